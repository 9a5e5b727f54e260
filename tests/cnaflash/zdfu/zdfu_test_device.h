// A device of the flash-update library's tests: callback entries of its own
// in the library API's table, over an in-memory flash layout and flash, with
// the log lines it receives.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cnaflash/zdfu/ZdfuFrame.h"

namespace zdfutest {

struct Flash {
  std::vector<std::pair<uint32_t, uint32_t>> layout;  // region code, size
  std::map<uint32_t, std::vector<uint8_t>> regions;
  uint32_t layoutStatus = 0;
  int claimExtra = 0;  // entries the table claims beyond those it holds
  std::map<uint32_t, uint32_t> writeFaults;  // region code, status its writes answer
};

inline Flash &TheFlash() {
  static Flash flash;
  return flash;
}

inline std::vector<std::string> &Log() {
  static std::vector<std::string> lines;
  return lines;
}

inline void LogSink(int level, const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log().push_back(std::to_string(level) + " " + text);
}

inline bool Logged(const std::string &part) {
  for (const std::string &line : Log())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

inline uint32_t ReadRegion(SDMDevice *, uint32_t region, uint32_t size, uint8_t *buffer) {
  auto it = TheFlash().regions.find(region);
  if (it == TheFlash().regions.end() || it->second.size() < size) return 1;
  memcpy(buffer, it->second.data(), size);
  return 0;
}

inline uint32_t WriteRegion(SDMDevice *, uint32_t region, uint32_t size, const uint8_t *data) {
  auto fault = TheFlash().writeFaults.find(region);
  if (fault != TheFlash().writeFaults.end()) return fault->second;
  TheFlash().regions[region].assign(data, data + size);
  return 0;
}

inline uint32_t LayoutTable(SDMDevice *, uint8_t **layout, int *length) {
  const Flash &f = TheFlash();
  if (f.layoutStatus) return f.layoutStatus;
  size_t bytes = 8 + 8 * f.layout.size();
  uint8_t *table = static_cast<uint8_t *>(calloc(1, bytes));
  uint32_t claimed = static_cast<uint32_t>(f.layout.size() + f.claimExtra);
  memcpy(table + 4, &claimed, 4);
  for (size_t i = 0; i < f.layout.size(); ++i) {
    memcpy(table + 8 + 8 * i, &f.layout[i].first, 4);
    memcpy(table + 12 + 8 * i, &f.layout[i].second, 4);
  }
  *layout = table;
  *length = static_cast<int>(bytes);
  return 0;
}

// Empties the table and the log, forgets the sink and registers the ids.
inline void Register(std::initializer_list<uint32_t> ids) {
  gDeviceUpdateFunctionCount = 0;
  g_zdfuLogMsg = nullptr;
  Log().clear();
  TheFlash() = Flash();
  for (uint32_t id : ids) {
    DeviceUpdateFunctionEntry &e = gDeviceUpdateFunctions[gDeviceUpdateFunctionCount++];
    e = DeviceUpdateFunctionEntry{id, ReadRegion, WriteRegion, LayoutTable, LogSink, nullptr};
  }
}

// Registers one id and looks it up, so that the library logs to the sink.
inline void UseLoggingDevice(uint32_t id = 0x8021) {
  Register({id});
  zdfuLookupDevice(id);
}

}  // namespace zdfutest
