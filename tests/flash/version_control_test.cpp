// The flash version control list: version texts into their fields, the
// list file's lines (comments, separator runs, inherited fields, long lines,
// extra fields) and the update policy per flash mode and chip family.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/VersionControl.h"
#include "output/EngineServices.h"
#include "tests/support/sandbox.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(VersionControl, FillVersionStaysInsideItsField) {
  struct Row {
    const char *text;
    size_t width;
    Bytes expect;  // the field and the two bytes after it
  } rows[] = {
      {"3.10", 2, {3, 10, 0xEE, 0xEE}},
      {"8.07.12", 3, {8, 7, 12, 0xEE, 0xEE}},
      {"4", 3, {4, 0, 0xEE, 0xEE, 0xEE}},
      {"1..2", 3, {1, 2, 0, 0xEE, 0xEE}},
      {"1.2.3.4.5", 3, {1, 2, 3, 0xEE, 0xEE}},
      {"300.1", 2, {44, 1, 0xEE, 0xEE}},
      {"", 2, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"1.2.3.4.5.6.7", 9, {1, 2, 3, 4, 5, 6, 0, 0xEE, 0xEE, 0xEE, 0xEE}},  // cut to 11 characters
  };
  for (const Row &r : rows) {
    Bytes field(r.expect.size(), 0xEE);
    EXPECT_EQ(FillVersion(r.text, field.data(), r.width), 0) << r.text;
    EXPECT_EQ(field, r.expect) << r.text;
  }
  uint8_t b[2];
  EXPECT_EQ(FillVersion(nullptr, b, 2), -1);
}

class VersionListTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DeleteFlashCtrVersionList();
    g_iFlashMode = 0;
  }
  std::string write(const std::string &text) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(HBA_SANDBOX_WORK) + "/" + info->test_suite_name() + "-" + info->name();
    hbatest::runCommand({"/bin/mkdir", "-p", dir});
    const std::string path = dir + "/versions.cfg";
    std::ofstream(path, std::ios::trunc) << text;
    return path;
  }
  static std::vector<const VersionCtrEntry *> entries() {
    std::vector<const VersionCtrEntry *> v;
    for (const VersionCtrEntry *e = g_VersionCtrEntryList; e; e = e->next) v.push_back(e);
    return v;
  }
};

TEST_F(VersionListTest, LinesOfTheFile) {
  const std::string longLine(300, 'x');
  const std::string path = write(
      "# comment\n"
      "   ; indented comment\n"
      "\t \n"
      "0x0170,0x1D7A,MODEL-A,3.10,6.02,4.05,8.07.12,image.bin,1.2.3\n"
      "0x170,,\t,0x1D7A\tMODEL-B,3.11\n"
      "0x0180,0x1D7A,MODEL-C,1.00,1.00,1.00,9.99.99,  other.bin,4.5.6,extra,fields\n" +
      longLine + "\n");
  ASSERT_EQ(BuildFlashCtrListFromFile(path.c_str()), 0u);
  const auto e = entries();
  // The 300-character line is read as a 254-character line and the rest.
  ASSERT_EQ(e.size(), 5u);
  const VersionCtrEntry &a = *e[0];
  EXPECT_STREQ(a.SubsystemDeviceId, "0x0170");
  EXPECT_STREQ(a.SubsystemVendorId, "0x1D7A");
  EXPECT_STREQ(a.Model, "MODEL-A");
  EXPECT_EQ(Bytes(a.BiosVersion, a.BiosVersion + 2), (Bytes{3, 10}));
  EXPECT_EQ(Bytes(a.EfiVersion, a.EfiVersion + 2), (Bytes{6, 2}));
  EXPECT_EQ(Bytes(a.FCodeVersion, a.FCodeVersion + 2), (Bytes{4, 5}));
  EXPECT_EQ(Bytes(a.FirmwareVersion, a.FirmwareVersion + 3), (Bytes{8, 7, 12}));
  EXPECT_STREQ(a.ImageFile, "image.bin");
  EXPECT_EQ(Bytes(a.MultibootVersion, a.MultibootVersion + 3), (Bytes{1, 2, 3}));
  // Separator runs count as one; the fields the line lacks are inherited.
  const VersionCtrEntry &b = *e[1];
  EXPECT_STREQ(b.SubsystemDeviceId, "0x170");
  EXPECT_STREQ(b.Model, "MODEL-B");
  EXPECT_EQ(Bytes(b.BiosVersion, b.BiosVersion + 2), (Bytes{3, 11}));
  EXPECT_EQ(Bytes(b.FirmwareVersion, b.FirmwareVersion + 3), (Bytes{8, 7, 12}));
  EXPECT_STREQ(b.ImageFile, "image.bin");
  EXPECT_EQ(Bytes(b.MultibootVersion, b.MultibootVersion + 3), (Bytes{1, 2, 3}));
  EXPECT_STREQ(e[2]->ImageFile, "other.bin");
  EXPECT_EQ(Bytes(e[2]->MultibootVersion, e[2]->MultibootVersion + 3), (Bytes{4, 5, 6}));
  EXPECT_EQ(std::string(e[3]->SubsystemDeviceId), std::string(9, 'x'));
  EXPECT_EQ(e[3]->next, e[4]);
  EXPECT_EQ(e[4]->next, nullptr);
  // Loading again appends; a missing file leaves the list as it was.
  ASSERT_EQ(BuildFlashCtrListFromFile(path.c_str()), 0u);
  EXPECT_EQ(entries().size(), 10u);
  EXPECT_EQ(BuildFlashCtrListFromFile((path + ".missing").c_str()), 330u);
  EXPECT_EQ(entries().size(), 10u);
  DeleteFlashCtrVersionList();
  EXPECT_EQ(g_VersionCtrEntryList, nullptr);
}

// A device record of the chip family of a PCI device id.
SDMDevice Device(uint16_t deviceId) {
  SDMDevice d;
  memset(&d, 0, sizeof d);
  sdm::Set16(d.DeviceChipProperty, 2, deviceId);
  return d;
}

// Versions given as parts; missing parts are 0.
VersionCtrEntry Entry(Bytes bios, Bytes efi, Bytes fcode, Bytes fw, Bytes mb) {
  for (Bytes *b : {&bios, &efi, &fcode, &fw, &mb}) b->resize(3, 0);
  VersionCtrEntry e;
  memset(&e, 0, sizeof e);
  memcpy(e.BiosVersion, bios.data(), 2);
  memcpy(e.EfiVersion, efi.data(), 2);
  memcpy(e.FCodeVersion, fcode.data(), 2);
  memcpy(e.FirmwareVersion, fw.data(), 3);
  memcpy(e.MultibootVersion, mb.data(), 3);
  return e;
}

TEST_F(VersionListTest, PolicyByModeAndFamily) {
  const VersionCtrEntry base = Entry({3, 10}, {6, 2}, {4, 5}, {8, 7, 12}, {1, 2, 3});
  struct Row {
    const char *what;
    uint16_t device;  // 0: no device (family 2)
    int mode;
    VersionCtrEntry adapter, file;
    int expect;
  } rows[] = {
      {"older BIOS, standard", 0x2422, 0, Entry({3, 9}, {6, 2}, {4, 5}, {8, 7, 12}, {}), base, 1},
      {"all equal, standard", 0x2422, 0, base, base, 0},
      {"all equal, force rewrite", 0x2422, 2, base, base, 1},
      {"all equal, force downgrade", 0x2422, 3, base, base, 0},
      {"file EFI lower, force downgrade", 0x2422, 3, base, Entry({3, 10}, {6, 1}, {4, 5}, {8, 7, 12}, {1, 2, 3}), 1},
      {"file EFI lower, standard", 0x2422, 0, base, Entry({3, 10}, {6, 1}, {4, 5}, {8, 7, 12}, {1, 2, 3}), 0},
      {"adapter 10.00 newer than file 9.00", 0x2422, 0, Entry({10, 0}, {}, {}, {}, {}),
       Entry({9, 0}, {}, {}, {}, {}), 0},
      {"family 12: multiboot counts in standard mode", 0x2532, 0, Entry({3, 10}, {6, 2}, {4, 5}, {8, 7, 12}, {1, 2, 2}),
       base, 1},
      {"family 10: multiboot does not count", 0x2422, 0, Entry({3, 10}, {6, 2}, {4, 5}, {8, 7, 12}, {1, 2, 2}), base, 0},
      {"family 27: only the multiboot version", 0x2281, 0, Entry({1, 0}, {}, {}, {}, {1, 2, 3}), base, 0},
      {"family 27: older multiboot", 0x2281, 0, Entry({9, 9}, {9, 9}, {9, 9}, {9, 9, 9}, {1, 2, 2}), base, 1},
      {"family 14: only the BIOS version", 0x8000, 0, Entry({3, 10}, {}, {}, {}, {}), base, 0},
      {"no device: family 2, BIOS", 0, 0, Entry({3, 9}, {9, 9}, {9, 9}, {9, 9, 9}, {9, 9, 9}), base, 1},
      {"force write", 0x2422, 1, base, base, 1},
      {"unknown mode", 0x2422, 7, Entry({1, 0}, {}, {}, {}, {}), base, 0},
  };
  for (const Row &r : rows) {
    g_iFlashMode = r.mode;
    SDMDevice d = Device(r.device);
    EXPECT_EQ(GetFlashUpdatePolicy(r.device ? &d : nullptr, &r.adapter, &r.file), r.expect) << r.what;
  }
}

}  // namespace
