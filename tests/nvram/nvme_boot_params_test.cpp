// The NVMe boot parameter block through the library API and its workers,
// against the simulated adapter: the port's slot read and validated, a write
// that keeps the other slots and the rest of its own, the host identity from
// the adapter library, the copy written on the 64 Gb family, refusals.
#include "tests/nvram/flash_host.h"

#include "nvram/NVMeBootParams.h"

using namespace nvramtest;
using hbafixture::NvmeBootBlock;
using hbafixture::NvmeEntry;
using hbafixture::WordSum;

namespace {

const ZDUAPI_STATUS kFailed = ZDUAPI_ERROR_GENERAL;

class NvmeBootTest : public FlashHostTest {
 protected:
  // A host whose NVMe region (0x21, or both copies on the 64 Gb family)
  // holds `contents`.
  SDMDevice *nvmeHost(uint32_t vcx, const Bytes &contents, unsigned ports = 2, const std::string &portKeys = "") {
    const std::string file = regionFile("nvme.bin", contents);
    char size[16];
    snprintf(size, sizeof size, "0x%zX", contents.size());
    std::string keys;
    if (vcx >= 27)
      keys = std::string("flash_layout = 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0x14E:") + size +
             ", 0x179:" + size + "\nregion.0x14E.file = " + file + "\nregion.0x179.file = " + file + "\n";
    else
      keys = std::string("flash_layout = 0x21:") + size + "\nregion.0x21.file = " + file + "\n";
    return host(vcx, keys, ports, portKeys);
  }
  static FcNVMeBootParams request(const std::vector<NvmeEntry> &entries) {
    const Bytes b = NvmeBootBlock(entries, "caller's host NQN is not used");
    FcNVMeBootParams p;
    memcpy(&p, b.data(), sizeof p);
    p.Signature = 0;  // nor is the caller's header
    memset(p.HostID, 0xEE, sizeof p.HostID);
    return p;
  }
};

// A pattern for the bytes no write may touch.
Bytes Patterned(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

const NvmeEntry kPrimary{{0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55}, {0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x56},
                         7, 0xFFFF, 1, "nqn.2014-08.com.example:array-1"};

TEST_F(NvmeBootTest, AWriteFillsThePortsSlotAndKeepsTheRest) {
  Bytes contents = Patterned(0x4000);
  memset(contents.data() + 4096, 0xFF, 4096);  // port 2's slot never written
  SDMDevice *d = nvmeHost(25, contents, 2, "nvme_host_nqn = nqn.2014-08.org.nvmexpress:uuid:host-a\n");
  SDMDevice *p2 = port(1);
  ZDUAPISDMDevice *h = handle(p2);
  FcNVMeBootParams out;
  EXPECT_EQ(ZDUAPI_GetNVMeBootDeviceEntries(h, &out), kFailed) << "an erased slot is invalid";
  EXPECT_EQ(GetNVMeBootDeviceEntries(p2, &out), 88u);

  const FcNVMeBootParams in = request({kPrimary});
  ASSERT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(h, &in), ZDUAPI_SUCCESS);
  const Bytes after = region(d, 0x21, 0x4000);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 4096, contents.begin())) << "port 1's slot";
  EXPECT_TRUE(std::equal(after.begin() + 4096 + 2560, after.end(), contents.begin() + 4096 + 2560))
      << "the rest of port 2's slot and the region";
  FcNVMeBootParams block;
  memcpy(&block, after.data() + 4096, sizeof block);
  EXPECT_EQ(block.Signature, kNVMeParamsSignature);
  EXPECT_EQ(block.Version, 2u);
  EXPECT_EQ(block.Length, 2560u);
  EXPECT_EQ(WordSum(after, 4096, 2560), 0u);
  const FcNVMeBootEntry &e = block.BootEntry[0];
  EXPECT_EQ(memcmp(e.TargetWWPN, kPrimary.wwpn, 8), 0);
  EXPECT_EQ(memcmp(e.TargetWWNN, kPrimary.wwnn, 8), 0);
  EXPECT_EQ(e.TargetNSID, 7u);
  EXPECT_EQ(e.TargetCtrlID, 0xFFFF);
  EXPECT_EQ(e.TargetFlags, 1);
  EXPECT_STREQ(e.TargetNQN, kPrimary.nqn.c_str());
  // The reserved bytes of the erased slot stay as they were.
  EXPECT_EQ(e.Reserved1[0] & e.Reserved2[2], 0xFF);
  EXPECT_EQ(memcmp(&block.BootEntry[1], &in.BootEntry[1], 22), 0) << "an empty entry";
  // The host identity comes from the adapter library, not from the caller.
  uint8_t host[512];
  ASSERT_EQ(SDGetNVMeHostInfo(p2->DeviceHandle, 0, host, 0), 0u);
  EXPECT_EQ(memcmp(block.HostNQN, host + 16, 255), 0);
  EXPECT_EQ(memcmp(block.HostID, host, 16), 0);

  ASSERT_EQ(ZDUAPI_GetNVMeBootDeviceEntries(h, &out), ZDUAPI_SUCCESS);
  EXPECT_EQ(memcmp(&out, after.data() + 4096, sizeof out), 0);
}

TEST_F(NvmeBootTest, ABlockOfAnotherLengthIsInvalidAndAWriteRenewsIt) {
  Bytes contents(0x4000, 0xFF);
  Bytes block = NvmeBootBlock({kPrimary});
  block[8] = 0x00;  // Length 0x0A00 -> 0x0A00 with the low byte cleared: 2560 -> 2560 & ~0xFF
  block[9] = 0x02;  // 512 bytes
  // The checksum made right for the words the header claims.
  block[12] = block[13] = block[14] = block[15] = 0;
  const uint32_t sum = WordSum(block, 0, 512);
  for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<uint8_t>((0u - sum) >> (8 * i));
  std::copy(block.begin(), block.end(), contents.begin());
  SDMDevice *d = nvmeHost(25, contents, 1);
  EXPECT_EQ(GetNVMeBootDeviceEntries(d, nullptr), 88u);
  const FcNVMeBootParams in = request({kPrimary});
  ASSERT_EQ(SetNVMeBootDeviceEntries(d, &in), 0u);
  const Bytes after = region(d, 0x21, 0x4000);
  EXPECT_EQ(after[8] | (after[9] << 8), 2560);
  EXPECT_EQ(WordSum(after, 0, 2560), 0u);
  EXPECT_EQ(GetNVMeBootDeviceEntries(d, nullptr), 0u);
}

TEST_F(NvmeBootTest, NewestFamilyWritesTheOtherCopyAndMakesItCurrent) {
  SDMDevice *d = nvmeHost(27, Bytes(0x4000, 0xFF), 1);
  ASSERT_EQ(active(d).ActiveNVMeParameters, 1);
  const FcNVMeBootParams in = request({kPrimary});
  ASSERT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(handle(d), &in), ZDUAPI_SUCCESS);
  d = rediscover();
  EXPECT_EQ(active(d).ActiveNVMeParameters, 2);
  EXPECT_EQ(region(d, 0x14E, 0x4000), Bytes(0x4000, 0xFF));
  const Bytes secondary = region(d, 0x179, 0x4000);
  EXPECT_EQ(WordSum(secondary, 0, 2560), 0u);
  FcNVMeBootParams out;
  ASSERT_EQ(ZDUAPI_GetNVMeBootDeviceEntries(handle(d), &out), ZDUAPI_SUCCESS) << "read from 0x179 now";
  EXPECT_EQ(out.BootEntry[0].TargetNSID, 7u);
}

// A write of the other copy answered done that stored nothing: the copy is
// read back, the command fails, and the copy in use stays the current one.
TEST_F(NvmeBootTest, NewestFamilyNeverMakesACopyCurrentThatDidNotReadBack) {
  SDMDevice *d = nvmeHost(27, Bytes(0x4000, 0xFF), 1, "fault.SDUpdateOptionRomEx2@0x179 = 0 x1\n");
  const FcNVMeBootParams in = request({kPrimary});
  EXPECT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(handle(d), &in), kFailed);
  d = rediscover();
  EXPECT_EQ(active(d).ActiveNVMeParameters, 1);
  EXPECT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(handle(d), &in), ZDUAPI_SUCCESS) << "the next write works";
  d = rediscover();
  EXPECT_EQ(active(d).ActiveNVMeParameters, 2);
}

TEST_F(NvmeBootTest, RefusalsChangeNothing) {
  const FcNVMeBootParams in = request({kPrimary});
  struct Case {
    const char *what;
    uint32_t vcx;
    size_t size;
    unsigned port;
    std::string keys;
    uint32_t worker;
    ZDUAPI_STATUS api;
  } cases[] = {
      {"region too small for port 2", 25, 0x1000, 1, "", 36, 9},
      {"the write fails", 25, 0x4000, 0, "fault.SDUpdateOptionRomEx2@0x21 = 0x20000113\n", 0x20000113, kFailed},
      // Nothing is written without the host's identity: the slot would
      // keep whatever it held there.
      {"the host identity cannot be read", 25, 0x4000, 0, "fault.SDGetNVMeHostInfo = 0x20000074\n", 0x20000074,
       kFailed},
      // Port 2's block crosses the half of the region a torn write keeps:
      // the write does not read back (-21) and the region is given its
      // contents before back (both calls' writes torn, and the first
      // write-back too, which still rewrites the half the torn write changed).
      {"the write is torn", 25, 0x3000, 1, "fault.SDUpdateOptionRomEx2@0x21 = torn x3\n", static_cast<uint32_t>(-21),
       kFailed},
  };
  for (const Case &c : cases) {
    const Bytes contents(c.size, 0xFF);
    nvmeHost(c.vcx, contents, 2, c.keys);
    SDMDevice *d = port(c.port);
    EXPECT_EQ(SetNVMeBootDeviceEntries(d, &in), c.worker) << c.what;
    EXPECT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(handle(d), &in), c.api) << c.what;
    EXPECT_EQ(region(rediscover(), 0x21, static_cast<uint32_t>(c.size)), contents) << c.what;
  }
  // NVMe boot needs family 24 or later.
  SDMDevice *d = host(21, "");
  EXPECT_EQ(GetNVMeBootDeviceEntries(d, nullptr), 121u);
  EXPECT_EQ(ZDUAPI_GetNVMeBootDeviceEntries(handle(d), nullptr), kFailed);
  EXPECT_EQ(ZDUAPI_GetNVMeBootDeviceEntries(nullptr, nullptr), ZDUAPI_ERROR_ADAPTER_NOT_FOUND);
  ZDUAPISDMDevice *stranger = handle(d);
  stranger->DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_SetNVMeBootDeviceEntries(stranger, &in), ZDUAPI_ERROR_INVALID_PARAMETER);
}

TEST(NvmeBootBlockCheck, SignatureLengthAndChecksum) {
  Bytes good = NvmeBootBlock({kPrimary});
  FcNVMeBootParams b;
  memcpy(&b, good.data(), sizeof b);
  EXPECT_EQ(CheckNVMeBootParametersAndDriveMapping(&b), 0u);
  EXPECT_EQ(CheckNVMeBootParametersAndDriveMapping(nullptr), 88u);
  b.BootEntry[3].TargetNSID ^= 1;
  EXPECT_EQ(CheckNVMeBootParametersAndDriveMapping(&b), 88u) << "checksum";
  memcpy(&b, good.data(), sizeof b);
  b.Signature ^= 0x100;
  EXPECT_EQ(CheckNVMeBootParametersAndDriveMapping(&b), 88u) << "signature";
  EXPECT_EQ(isValidNVMeParamsSignature(0x4D564E5A), 1);
  EXPECT_EQ(isValidNVMeParamsSignature(0x5A4E564D), 0);
}

TEST_F(NvmeBootTest, BootFromSanAnswer) {
  SDMDevice *d = nvmeHost(25, Bytes(0x4000, 0xFF), 1);
  uint8_t answer = 9;
  EXPECT_EQ(ZDUAPI_FCIsConfigureToBootFromSAN(handle(d), &answer), ZDUAPI_SUCCESS);
  EXPECT_EQ(answer, 0);
  ZDUAPISDMDevice *stranger = handle(d);
  stranger->DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_FCIsConfigureToBootFromSAN(stranger, &answer), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_FCIsConfigureToBootFromSAN(handle(d), nullptr), ZDUAPI_ERROR_INVALID_PARAMETER);
}

}  // namespace
