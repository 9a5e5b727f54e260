// Replays every file of the given directories (or the given files) through
// LLVMFuzzerTestOneInput once, so that corpora are checked in every build.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static int runFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}

int main(int argc, char **argv) {
  int failures = 0;
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      std::fprintf(stderr, "missing corpus %s\n", argv[i]);
      return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
      failures += runFile(argv[i]);
      ++count;
      continue;
    }
    DIR *dir = opendir(argv[i]);
    if (!dir) return 1;
    std::vector<std::string> names;
    while (dirent *e = readdir(dir)) {
      if (e->d_name[0] != '.') names.push_back(std::string(argv[i]) + "/" + e->d_name);
    }
    closedir(dir);
    for (const auto &n : names) {
      failures += runFile(n);
      ++count;
    }
  }
  // An empty run is allowed (the target still ran once on no input).
  uint8_t none = 0;
  LLVMFuzzerTestOneInput(&none, 0);
  std::printf("replayed %zu inputs\n", count);
  return failures ? 1 : 0;
}
