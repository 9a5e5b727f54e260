// Fuzz target: the key=value preference file grammar (core and engine
// readers and writers) and the two menu configuration parsers, over a file
// holding the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreSettings.h"
#include "core/PadmPreference.h"

namespace {

const std::string &workFile() {
  static std::string path = [] {
    char tmpl[] = "/tmp/fuzz-prefs-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    return std::string(tmpl);
  }();
  return path;
}

const std::string &workDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-merge-XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/nonexistent");
  }();
  return dir;
}

void putAt(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

void put(const uint8_t *data, size_t size) {
  FILE *f = fopen(workFile().c_str(), "wb");
  if (!f) return;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first line (up to 64 bytes) is the key; the rest is the file.
  size_t keyLen = 0;
  while (keyLen < size && keyLen < 64 && data[keyLen] != '\n') ++keyLen;
  std::string key(reinterpret_cast<const char *>(data), keyLen);
  if (key.find('\0') != std::string::npos) key.resize(key.find('\0'));
  const uint8_t *body = data + (keyLen < size ? keyLen + 1 : keyLen);
  size_t bodyLen = size - static_cast<size_t>(body - data);
  const char *path = workFile().c_str();

  put(body, bodyLen);
  if (FILE *f = fopen(path, "r+")) {
    PrefGetProperty(f, key.c_str());
    PrefGetProperty(f, "a");
    char value[512];
    PADMPrefGetProperty(f, key.c_str(), value);
    PrefSetProperty(f, key.c_str(), "v");
    PrefGetProperty(f, key.c_str());
    fclose(f);
  }
  put(body, bodyLen);
  PADMPrefSetProperty(path, key.c_str(), "1", bodyLen & 1);
  put(body, bodyLen);
  MC_ParseConfigFile(path);
  int lines = BuildAndParseMenuConfigFile(path);
  GetCommandLineOptionStatus(key.c_str(), lines);
  // The old and new copies of the core properties file, merged.
  size_t half = bodyLen / 2;
  putAt(workDir() + "/agent.properties", body, half);
  putAt(workDir() + "/agent.properties.orig", body + half, bodyLen - half);
  MergePropertiesFilesIn(workDir().c_str());
  return 0;
}
