// Transceiver module firmware: the image validators' matrix on files and
// buffers, and the update's refusals, session handling, mailbox failures
// and the load the adapter library receives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "diag/SfpModuleFirmware.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/sfp/sfp_host.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"

namespace {

using fixtures::SfpFirmwareImage;

std::string ModuleHex(const std::string &vendor, const std::string &part) {
  auto page = fixtures::sfp16GFcWithDiagnostics().text(20, 16, vendor).text(40, 16, part).sfpChecksums().page();
  return fixtures::HexOf(page.data(), page.size());
}

std::string Fleet() {
  const std::string wtd = ModuleHex("WTD", "KXLV318-240-E-ZP");
  return "[adapter D]\ndevice = 0x2281\nserial = SN-D\nmodel = HX6422\nsupported_speeds = 16,32,64\n"
         "ext_attributes = 0x2\n"
         "[port D/0]\nsfp = " + wtd + "\n"
         "[port D/1]\nsfp = " + wtd + "\nsfp_load_mailbox = 0x74,2\n"
         "[port D/2]\nsfp = " + ModuleHex("ACME OPTICS", "ZX-64G-SW") + "\n"
         "[port D/3]\nsfp = " + wtd + "\next_attributes = 0\n"
         "[port D/4]\nsfp = " + wtd + "\nfault.SDStartFlashUpdate = 0x200000C0 x1\n"
         "[port D/5]\nsfp = " + wtd + "\nfault.SDStartFlashUpdate = 0x20000074 x1\n"
         "[port D/6]\nsfp = " + wtd + "\nfault.SDEndFlashUpdate = 0x20000074\n"
         "[adapter S]\ndevice = 0x2261\nserial = SN-S\nsupported_speeds = 8,16,32\next_attributes = 0x2\n"
         "[port S/0]\n"
         "[adapter F]\ndevice = 0x8041\nserial = SN-F\next_attributes = 0x2\n[port F/0]\n";
}

std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) {
  const std::string path = std::string(HBA_SANDBOX_WORK) + "/sfp-fw-" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// One validator call: file, vendor code, installed part number, skip flag.
struct ValidatorCase {
  const char *name;
  std::string path;
  uint8_t vendor;
  const char *installed;
  int skip;
  int expected;
};

TEST(SfpFirmwareChecks, ChecksumIsTheBodyCrcComparedExactly) {
  const uint8_t check[] = "123456789";
  ASSERT_EQ(fixtures::Crc32(check, 9), 0xCBF43926u);
  SfpFirmwareImage good;
  const uint32_t crc = good.bodyCrc();
  EXPECT_EQ(CompareDataCheckSum(crc, crc), 1);
  EXPECT_EQ(CompareDataCheckSum(0u - crc, crc), 0) << "a negated checksum is not the checksum";
  const char *installed = "KXLV318-240-E-ZP";
  auto check1 = [&](const SfpFirmwareImage &image) {
    const std::vector<uint8_t> b = image.bytes();
    return SfpFirmwareImageCheck(b.data(), b.size(), installed, 0);
  };
  EXPECT_EQ(check1(good), 0);
  EXPECT_EQ(check1(SfpFirmwareImage().withChecksum(0u - crc)), kSfpFileBadChecksum);
  EXPECT_EQ(check1(SfpFirmwareImage().withChecksum(crc ^ 1)), kSfpFileBadChecksum);
}

TEST(SfpFirmwareChecks, ValidatorMatrix) {
  const std::string good = Write("good", SfpFirmwareImage().bytes());
  SfpFirmwareImage lower;
  lower.productId = "sfp-64gfc-sw-credo-v2";
  SfpFirmwareImage foreignProduct;
  foreignProduct.productId = "SFP-32GFC-SW-CREDO";
  SfpFirmwareImage otherPart;
  otherPart.partNumber = "KXLV318-241-E-ZP";
  std::vector<uint8_t> header256 = SfpFirmwareImage().bytes();
  header256.resize(256);
  const ValidatorCase cases[] = {
      {"fits", good, 2, "KXLV318-240-E-ZP", 0, 0},
      {"other branded part", good, 2, "KXLV318-240-C-ZP", 0, 0},  // the first 12 characters agree
      {"installed part in lower case", good, 2, "kxlv318-240-e-zp", 0, 0},
      {"unbranded installed part", good, 2, "KXLV318-240-X-ZP", 0, kSfpVendorUnsupported},
      {"vendor code 1", good, 1, "KXLV318-240-E-ZP", 0, kSfpVendorUnsupported},
      {"vendor code 4", good, 4, "KXLV318-240-E-ZP", 0, kSfpVendorUnsupported},
      {"no part, skip", good, 2, nullptr, 1, 0},
      {"no part, no skip", good, 2, nullptr, 0, kSfpFileRefused},
      {"no part, vendor 0", good, 0, nullptr, 1, kSfpVendorUnsupported},
      {"product id prefix in lower case", Write("lower", lower.bytes()), 2, "KXLV318-240-E-ZP", 0, 0},
      {"foreign product id", Write("product", foreignProduct.bytes()), 2, "KXLV318-240-E-ZP", 0, kSfpFileRefused},
      {"part number of another module", Write("part", otherPart.bytes()), 2, "KXLV318-240-E-ZP", 0,
       kSfpFileRefused},
      {"header only", Write("header", header256), 2, "KXLV318-240-E-ZP", 0, kSfpFileRefused},
      {"empty file", Write("empty", {}), 2, "KXLV318-240-E-ZP", 0, kSfpFileRefused},
      {"missing file", "/nonexistent-dir/image", 2, "KXLV318-240-E-ZP", 0, kSfpFileUnreadable},
  };
  for (const ValidatorCase &c : cases)
    EXPECT_EQ(CoreValidateSFPFirmwareFile(c.path.c_str(), c.vendor, c.installed, c.skip), c.expected) << c.name;
  EXPECT_EQ(CoreValidateSFPFirmwareFile(nullptr, 2, nullptr, 1), kSfpFileRefused);
}

TEST(SfpFirmwareChecks, FinisarValidatorMatrix) {
  const std::string good = Write("finisar", fixtures::FinisarImage("FINISAR", "00-90-65", "GVNB3217"));
  const ValidatorCase cases[] = {
      {"fits", good, 4, "GVNB3217K6DRT-ZP", 0, 0},
      {"no part, skip", good, 4, nullptr, 1, 0},
      {"no part, no skip", good, 4, nullptr, 0, kSfpFileRefused},
      {"vendor code 2", good, 2, "GVNB3217K6DRT-ZP", 0, kSfpVendorUnsupported},
      {"unbranded part", good, 4, "GVNB3217K6DRT-ZQ", 0, kSfpVendorUnsupported},
      {"other vendor", Write("finisar-v", fixtures::FinisarImage("ACME", "00-90-65", "GVNB3217")), 4, nullptr, 1,
       kSfpFileRefused},
      {"other OUI", Write("finisar-o", fixtures::FinisarImage("finisar", "00-17-6A", "GVNB3217")), 4, nullptr, 1,
       kSfpFileRefused},
      {"header cut at 188 bytes", Write("finisar-s", fixtures::FinisarImage("FINISAR", "00-90-65", "GVNB3217", 188)),
       4, nullptr, 1, kSfpFileRefused},
      {"exactly the header", Write("finisar-h", fixtures::FinisarImage("FINISAR", "00-90-65", "GVNB3217", 189)), 4,
       nullptr, 1, 0},
  };
  for (const ValidatorCase &c : cases)
    EXPECT_EQ(CoreValidateFiniSarSFPFirmwareFile(c.path.c_str(), c.vendor, c.installed, c.skip), c.expected)
        << c.name;
}

struct Tag {
  static constexpr const char *kName = "sfp-fw";
  static std::string Fleet() { return ::Fleet(); }
};

class SfpFirmwareUpdate : public sfptest::HostSuite<Tag> {
 protected:
  static std::vector<uint8_t> Loaded(uint32_t port) {
    std::vector<uint8_t> out;
    zarudevo::readBlob("sfp_firmware.D." + std::to_string(port), out);
    return out;
  }
  static uint64_t AdapterValue(const char *key) {
    uint64_t v = 0;
    zarudevo::withHost([&](zarudevo::Fleet &f) {
      v = f.adapters[0].section.number(key, 0);
      return false;
    });
    return v;
  }
  static uint64_t PortValue(uint32_t port, const char *key) {
    uint64_t v = 0;
    zarudevo::withHost([&](zarudevo::Fleet &f) {
      v = f.adapters[0].ports[port].section.number(key, 0);
      return false;
    });
    return v;
  }
};

TEST_F(SfpFirmwareUpdate, LoadsTheWholeFileWithItsOptionsAndEndsTheSession) {
  const std::vector<uint8_t> image = SfpFirmwareImage().bytes();
  const std::string path = Write("update", image);
  ASSERT_EQ(SfpModuleFirmwareUpdate(Port("D", 0), path.c_str(), 2, 0, 0), 0);
  EXPECT_EQ(Loaded(0), image);
  EXPECT_EQ(PortValue(0, "sfp_firmware_options"), 0xC001u);
  EXPECT_EQ(AdapterValue("flash_update_session"), 0u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SFP firmware upgrade in progress, please wait...",
                                              "SFP firmware upgrade complete"}));
}

TEST_F(SfpFirmwareUpdate, RefusedFilesLoadNothingAndEndTheSession) {
  SfpFirmwareImage otherPart;
  otherPart.partNumber = "KXLV318-999-E-ZP";
  std::vector<uint8_t> header256 = SfpFirmwareImage().bytes();
  header256.resize(256);
  struct Case {
    const char *name;
    std::string path;
    uint8_t vendor;
    uint32_t port;
    int expected;
    const char *message;
  } cases[] = {
      {"bad checksum", Write("u-crc", SfpFirmwareImage().withChecksum(1).bytes()), 2, 0, 276,
       "The SFP firmware file has bad checksum!"},
      {"header only", Write("u-256", header256), 2, 0, 277,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
      {"part number", Write("u-part", otherPart.bytes()), 2, 0, 277,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
      {"vendor code 1 for the WTD module", Write("u-v1", SfpFirmwareImage().bytes()), 1, 0, 278,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
      {"foreign module", Write("u-foreign", SfpFirmwareImage().bytes()), 2, 2, 278,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
      {"unreadable file", "/nonexistent-dir/image", 2, 0, 277,
       "The SFP firmware file is not compatible with the current sfp transceiver!"},
  };
  for (const Case &c : cases) {
    zarudevo::writeBlob("sfp_firmware.D." + std::to_string(c.port), {});
    EXPECT_EQ(SfpModuleFirmwareUpdate(Port("D", c.port), c.path.c_str(), c.vendor, 0, 0), c.expected) << c.name;
    EXPECT_TRUE(Loaded(c.port).empty()) << c.name;
    EXPECT_EQ(AdapterValue("flash_update_session"), 0u) << c.name;
    EXPECT_EQ(Take(), std::vector<std::string>{c.message}) << c.name;
  }
}

TEST_F(SfpFirmwareUpdate, MailboxFailureNamesTheStep) {
  const std::string path = Write("mbx", SfpFirmwareImage().bytes());
  SDMDevice *d = Port("D", 1);
  EXPECT_EQ(SfpModuleFirmwareUpdate(d, path.c_str(), 2, 0, 0), 274);
  const std::vector<std::string> lines = Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "SFP firmware update for HBA " + std::to_string(d->Instance) +
                          " (HX6422) failed with frame checksum!");
  EXPECT_EQ(AdapterValue("flash_update_session"), 0u);
}

TEST_F(SfpFirmwareUpdate, SessionOfAnotherOwnerIsLeftAlone) {
  const std::string path = Write("session", SfpFirmwareImage().bytes());
  SDMDevice *d = Port("D", 0);
  uint32_t token = 0;
  ASSERT_EQ(SDStartFlashUpdate(d->DeviceHandle, 0, &token), 0u);
  EXPECT_EQ(SfpModuleFirmwareUpdate(d, path.c_str(), 2, 0, 0), 525);
  EXPECT_EQ(AdapterValue("flash_update_session"), token) << "still the other owner's";
  EXPECT_EQ(Take(), std::vector<std::string>{
                        "SFP firmware update session in progress, please wait 12 minutes and try again."});
  EXPECT_EQ(SDEndFlashUpdate(d->DeviceHandle, 0, token), 0u);
  // A scripted running session, and a start that fails otherwise: refused,
  // no session ended.
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("D", 4), path.c_str(), 2, 0, 0), 525);
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("D", 5), path.c_str(), 2, 0, 0), 274);
  EXPECT_TRUE(Loaded(4).empty());
  EXPECT_TRUE(Loaded(5).empty());
  Take();
}

// The module holds the image once the load answered: a session that would
// not end afterwards answers the load, and stays to be closed by its owner.
TEST_F(SfpFirmwareUpdate, ASessionThatWillNotEndAnswersTheLoad) {
  const std::vector<uint8_t> image = SfpFirmwareImage().bytes();
  const std::string path = Write("end", image);
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("D", 6), path.c_str(), 2, 0, 0), 0);
  EXPECT_EQ(Loaded(6), image);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SFP firmware upgrade in progress, please wait...",
                                              "SFP firmware upgrade complete"}));
  const uint32_t token = static_cast<uint32_t>(AdapterValue("flash_update_session"));
  ASSERT_NE(token, 0u);
  EXPECT_EQ(SDEndFlashUpdate(Port("D", 0)->DeviceHandle, 0, token), 0u);
}

TEST_F(SfpFirmwareUpdate, RefusalsBeforeTheSession) {
  const std::string path = Write("refusals", SfpFirmwareImage().bytes());
  EXPECT_EQ(SfpModuleFirmwareUpdate(nullptr, path.c_str(), 2, 0, 0), 8);
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("D", 3), path.c_str(), 2, 0, 0), 120);
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("S", 0), path.c_str(), 2, 0, 0), 7);
  // A converged family that always boots from SAN: refused before any session.
  EXPECT_EQ(SfpModuleFirmwareUpdate(Port("F", 0), path.c_str(), 2, 0, 0), 136);
  EXPECT_EQ(AdapterValue("flash_update_session"), 0u);
  EXPECT_EQ(UpgradeSFPModuleFirmware(nullptr), 8);
  EXPECT_EQ(UpgradeSFPModuleFirmware(Port("D", 0)), 136);
  Take();
}

}  // namespace
