#include "core/AtomicFile.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hbacore {

int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write) {
  if (!path || !*path) return 1;
  std::string target(path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return 1;
  FILE *out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    unlink(temp.c_str());
    return 1;
  }
  int32_t status = write(out);
  bool written = fflush(out) == 0 && !ferror(out);
  if (status == 0 && written) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  written = fclose(out) == 0 && written;
  if (status == 0 && !written) status = 1;
  if (status == 0 && rename(temp.c_str(), path) != 0) status = 1;
  if (status != 0) unlink(temp.c_str());
  return status;
}

}  // namespace hbacore
