// A temporary pair of alias files and device records with known names.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "output/AdapterAlias.h"

namespace aliastest {

// A port of a chip family whose serial number comes from the node property.
inline void makeDevice(SDMDevice *d, uint8_t last, const char *serial) {
  memset(d, 0, sizeof *d);
  sdm::Set16(d->DeviceChipProperty, 2, 0x8000);
  const uint8_t wwnn[8] = {0x20, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, last};
  const uint8_t wwpn[8] = {0x21, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, last};
  memcpy(d->DeviceNodeProperty, wwnn, 8);
  memcpy(d->DevicePortProperty, wwpn, 8);
  snprintf(reinterpret_cast<char *>(d->DeviceNodeProperty + 120), 32, "%s", serial);
}

class AliasFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/alias-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    useFiles("global", "local");
    g_SetAliasPaths = 0;
    makeDevice(&port_, 0x55, "SER123");
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    memset(g_GlobalAliasFileName, 0, sizeof g_GlobalAliasFileName);
    memset(g_AliasFileName, 0, sizeof g_AliasFileName);
  }
  void useFiles(const char *global, const char *local) {
    snprintf(g_GlobalAliasFileName, 260, "%s/%s", dir_.c_str(), global);
    snprintf(g_AliasFileName, 260, "%s/%s", dir_.c_str(), local);
  }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  void write(const char *name, const std::string &data) const {
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::string read(const char *name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const char *name) const { return access(path(name).c_str(), F_OK) == 0; }

  std::string dir_;
  SDMDevice port_;
};

const char kPortKey[] = "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.name";
const char kAdapterKey[] = "host.SER123.hba.alias";

}  // namespace aliastest
