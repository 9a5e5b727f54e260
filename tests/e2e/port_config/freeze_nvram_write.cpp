// Preloaded into hbaplugin by the staging lock tests: the process's first
// NVRAM write stops it (SIGSTOP) before the write reaches the adapter, as a
// driver call that hangs would, until the test lets it go on (SIGCONT).
#include <dlfcn.h>
#include <signal.h>

#include <cstdint>

extern "C" uint32_t SDUpdateNVRam(uint32_t handle, uint32_t option, uint32_t area, const uint8_t *image,
                                  uint32_t size) {
  using Write = uint32_t (*)(uint32_t, uint32_t, uint32_t, const uint8_t *, uint32_t);
  static const Write next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "SDUpdateNVRam"));
  static bool stopped = false;
  if (!stopped) {
    stopped = true;
    raise(SIGSTOP);
  }
  return next ? next(handle, option, area, image, size) : 1;
}
