// Fuzzes the key=value cache files: reading a key from any content, and
// rewriting a file of any content, one key or several at once.
//
// Input: one byte n, then n bytes of key (cut at a NUL), then the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/runtime/FileOps.h"

namespace {

const std::string &ScratchFile() {
  static std::string path = [] {
    char dir[] = "./fuzz_plugin_kvfile_XXXXXX";
    if (!mkdtemp(dir)) abort();
    char cwd[4096];
    std::string d = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + (dir + 2);
    static std::string cleanup = d;
    atexit([] {
      std::string f = cleanup + "/cache";
      unlink(f.c_str());
      rmdir(cleanup.c_str());
    });
    return d + "/cache";
  }();
  return path;
}

void WriteContent(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

std::string ReadAll(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  fclose(f);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t n = data[0] % 33;
  if (n > size - 1) n = size - 1;
  std::string key(reinterpret_cast<const char *>(data + 1), n);
  key = key.c_str();
  const uint8_t *content = data + 1 + n;
  size_t contentSize = size - 1 - n;
  const std::string &path = ScratchFile();
  WriteContent(path, content, contentSize);

  // Values are cut to the buffer, whatever the lines hold.
  char small[4], big[512];
  memset(small, 0x55, sizeof small);
  int r = FileOps::GetKeyValueFromFile(path.c_str(), key.c_str(), small, sizeof small, '=');
  if (r == 1 && strnlen(small, sizeof small) >= sizeof small) abort();
  r = FileOps::GetKeyValueFromFile(path.c_str(), key.c_str(), big, sizeof big, '=');
  if (r == 1 && strnlen(big, sizeof big) >= sizeof big) abort();

  // A rewrite either succeeds with the new line in the file or leaves it.
  CmdStatus s = FileOps::UpdateKeyValueInFile(path.c_str(), key.c_str(), "v1");
  if (s == 0 && !key.empty()) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) abort();
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    fclose(f);
    if (text.find(key + "=v1\n") == std::string::npos) abort();
  }

  // Several keys in one rewrite give the bytes of one edit per key.
  if (!key.empty() && key.find_first_of("\r\n") == std::string::npos) {
    const std::string &many = path;  // reused: first the edits one by one
    WriteContent(many, content, contentSize);
    const std::vector<std::pair<std::string, std::string>> pairs = {{key, "v1"}, {"Z", ""}, {key, "v2"}};
    bool ok = true;
    for (const auto &kv : pairs) ok = ok && FileOps::UpdateKeyValueInFile(many.c_str(), kv.first.c_str(), kv.second.c_str()) == 0;
    const std::string single = ReadAll(many);
    WriteContent(many, content, contentSize);
    const bool together = FileOps::UpdateKeyValuesInFile(many.c_str(), pairs) == 0;
    if (ok != together || (ok && ReadAll(many) != single)) abort();
  }
  return 0;
}
