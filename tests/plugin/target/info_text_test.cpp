// The text blocks of target and LUN information over a hand-made tree: the
// lines that have rules as one table, whole texts, and the LUN walks that
// stop at a list's count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/FCLunInfoCmdsProcessor.h"
#include "plugin/target/FCTargetInfoCmdsProcessor.h"
#include "plugin/target/TargetResult.h"
#include "plugin/target/TargetTreeWalk.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

// Checks the target and LUN text blocks by filling raw property bytes in a fake adapter tree and
// comparing the rendered lines. The InfoText fixture builds one adapter, port and target and
// points the global gpAdapterList at the tree; commands and resolvers read that pointer, while the
// text functions get their entry and target as arguments. Small helpers write records at fixed
// offsets, and Value picks one labelled line out of a block so that a test can ignore the rest.
// The LunInfoText tests build their LUNs on the stack and need no tree. Captured collects what a
// command prints together with its status.
void Put32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

// Writes the two 16-bit chip values at offsets 0 and 2. The tests vary only the second, and the
// rules for the Virtual Lane and I/O Throttling lines depend on it.
void SetChip(CoreProtocolEntry *e, uint16_t device) {
  sdm::Set16(e->Device.DeviceChipProperty, 0, 0x1D7A);
  sdm::Set16(e->Device.DeviceChipProperty, 2, device);
}

// The value of a labelled line of a text block ("" when it is missing).
std::string Value(const std::string &text, const std::string &label) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // On a last line without a newline, end is npos and the length becomes huge; substr then cuts
    // it at the end of the text.
    std::string line = text.substr(at, end - at);
    size_t start = line.find_first_not_of(' ');
    // The label must start the line after its indent and be followed by a colon and a space, so
    // "Lun" cannot match "Lun Count: 3". Trailing spaces of the value are kept.
    if (start != std::string::npos && line.compare(start, label.size() + 2, label + ": ") == 0)
      return line.substr(start + label.size() + 2);
    // Without this break, npos + 1 would wrap to 0 and the walk would start over for ever.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // An absent label gives this marker, which keeps it apart from a line that is there with nothing
  // after the colon, such as Luns at a count of 0.
  return "<missing>";
}

// Fixture with one ready, configured SCSI target that has LUNs 0, 1 and 5. Tests start from this
// Online state and change single fields.
class InfoText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gpAdapterList;
    gpAdapterList = tree_.list();
    CoreAdapterEntry *a = tree_.AddAdapter("HX6422", "ZSA001");
    port_ = tree_.AddFunction(tree_.AddPort(a, 1), 0x00);
    SetChip(port_, 0x2261);
    target_ = tree_.AddTarget(port_, 0x77, {0, 1, 5});
    // The node name differs from the port name in its seventh byte, 0x80 against 0x00, so a text
    // that mixed up the two names would fail.
    const uint8_t node[8] = {0x50, 0x0a, 0x1d, 0x00, 0x00, 0x00, 0x80, 0x77};
    memcpy(target_->DiscTargetProperty, node, 8);
    const uint8_t id[3] = {0x02, 0x01, 0x77};
    memcpy(sdm::TgtPortId(target_), id, 3);
    sdm::Set16(target_->DiscTargetProperty, 22, 7);
    // The 28 bytes are three fixed-width fields padded with spaces: 8 for the vendor, 16 for the
    // product and 4 for the revision. The padding is printed too, which is why the expected lines
    // end in spaces.
    memcpy(target_->InquiryData + 8, "ACME    BIGARRAY        0100", 28);
    memcpy(target_->TargetSerialNumber, "SER-0001", 8);
    // The Online status needs both this flag and the ready flag below; LinesWithRules takes away
    // one at a time.
    target_->TargetAgentFlags = kSdmAgentConfigured;
    target_->TargetFlags = kSdmTgtReady;
  }
  // The global must be put back here, because tree_ goes away with the fixture and the pointer
  // would be left dangling for later tests.
  void TearDown() override { gpAdapterList = saved_; }

  fixtures::AdapterTree tree_;
  CoreAdapterEntryList *saved_ = nullptr;
  CoreProtocolEntry *port_ = nullptr;
  SDMTarget *target_ = nullptr;
};

// Comparing the whole block also fixes the order of the lines and their indent: none on the first
// line, six spaces on the others.
TEST_F(InfoText, WholeScsiTarget) {
  EXPECT_EQ(TargetInfoText(port_, target_),
            "Target Node Name: 50:0a:1d:00:00:00:80:77\n"
            "      Target Port Name: 50:0a:1d:00:00:00:00:77\n"
            "      Target Port ID: 02:01:77\n"
            "      Target Number: 7\n"
            "      Vendor ID: ACME    \n"
            "      Product ID: BIGARRAY        \n"
            "      Product Revision: 0100\n"
            "      Product Type: FCP Disk\n"
            "      Serial Number: SER-0001\n"
            "      Lun Count: 3\n"
            "      Luns: LUN_0, LUN_1, LUN_5\n"
            "      Remote Type: Unknown\n"
            "      Session State: NA\n"
            "      Secure Mode: Disabled\n"
            "      Congestion Current State: Healthy\n"
            "      Virtual Lane: NA\n"
            "      I/O Throttling: None\n"
            "      Status: Online\n");
}

// The NVMe flag swaps the Lun labels for Namespace ones, adds the NQN and controller ID lines, and
// takes the revision from offset 64 of NvmeTargetInfo instead of the 0100 in the inquiry data. The
// ampersand in the NQN must come through unescaped in this text.
TEST_F(InfoText, WholeNvmeTarget) {
  target_->TargetFlags |= kSdmTgtNvme;
  memcpy(target_->NvmeTargetInfo + 64, "1.2.3   ", 8);
  sdm::Set16(target_->NvmeTargetInfo, 78, 0x1a);
  strcpy(reinterpret_cast<char *>(target_->NvmeTargetInfo + 96), "nqn.2014-08.com.example:array&one");
  const std::string text = TargetInfoText(port_, target_);
  EXPECT_NE(text.find("      Product ID: BIGARRAY        \n"
                      "      Product Revision: 1.2.3   \n"
                      "      Product Type: NVMe Disk\n"
                      "      Serial Number: SER-0001\n"
                      "      Storage NQN: nqn.2014-08.com.example:array&one\n"
                      "      Storage Controller ID: 0x1a\n"
                      "      Namespace Count: 3\n"
                      "      Namespaces: NSID_0, NSID_1, NSID_5\n"
                      "      Remote Type: Unknown\n"),
            std::string::npos)
      << text;
}

// Three LUNs stay linked throughout and only the count changes. A count of 2 hides LUN 5, a count
// of 9 must end at the last entry instead of running past it, and a count of 0 still prints the
// line with nothing in it.
TEST_F(InfoText, LunListStopsAtTheCountAndAtTheEnd) {
  target_->LunList.count = 2;
  EXPECT_EQ(Value(TargetInfoText(port_, target_), "Luns"), "LUN_0, LUN_1");
  target_->LunList.count = 9;
  EXPECT_EQ(Value(TargetInfoText(port_, target_), "Luns"), "LUN_0, LUN_1, LUN_5");
  target_->LunList.count = 0;
  const std::string text = TargetInfoText(port_, target_);
  EXPECT_NE(text.find("      Lun Count: 0\n      Luns: \n"), std::string::npos);
  // The list and the resolver walk the same entries.
  target_->LunList.count = 2;
  const std::string base = targetwalk::TargetIdentifier(port_, target_);
  FCLunCmdsProcessor lunNs(nullptr, "lun", "-t", "", 0, 0);
  CmdWords none;
  // CaptureStdout swaps the descriptor under stdout, so text still held in the stdio buffer has to
  // go out first or it would turn up in the capture.
  fflush(stdout);
  testing::internal::CaptureStdout();
  lunNs.CmdListCommon(none, OUTPUT_TEXT);
  fflush(stdout);
  const std::string listed = testing::internal::GetCapturedStdout();
  // The newline ties the match to the end of the identifier; without it "_LUN_1" would also be
  // found in a longer number such as "_LUN_12".
  EXPECT_NE(listed.find(base + "_LUN_1\n"), std::string::npos);
  EXPECT_EQ(listed.find(base + "_LUN_5\n"), std::string::npos);
  ZDUAPILun *lun = nullptr;
  EXPECT_EQ(FCLunCmdsProcessor::GetLunFromLunString({base + "_LUN_1"}, &lun), CMD_SUCCESS);
  // LUN 5 is still linked in the tree but lies past the count, so the resolver refuses it just as
  // the listing leaves it out.
  EXPECT_EQ(FCLunCmdsProcessor::GetLunFromLunString({base + "_LUN_5"}, &lun), CMD_INVALID_PARAM);
}

TEST_F(InfoText, EveryLineOfALongLunList) {
  // Adds 2994 LUNs to the fixture's three, which takes the block far beyond 4096 bytes. The first
  // and last entries, and the Status line that follows the list, show that nothing is cut off.
  for (uint16_t n = 6; n < 3000; ++n) tree_.AddLun(target_, n);
  const std::string text = TargetInfoText(port_, target_);
  const std::string luns = Value(text, "Luns");
  EXPECT_EQ(luns.compare(0, 20, "LUN_0, LUN_1, LUN_5,"), 0);
  EXPECT_EQ(luns.substr(luns.size() - 18), "LUN_2998, LUN_2999");
  EXPECT_EQ(Value(text, "Status"), "Online");
  EXPECT_GT(text.size(), 4096u);
}

// One row of LinesWithRules. The setup function changes a fresh, ready target, and lines names
// just the labels to check with their exact values; the rest of the block is not looked at.
struct LineCase {
  const char *what;
  std::function<void(CoreProtocolEntry *, SDMTarget *)> setup;
  std::vector<std::pair<const char *, const char *>> lines;
};

// Fills the remote record with the target's own port ID in bytes 0 to 2 and port name in bytes 8
// to 15, then the role in byte 4 and the session as 32 bits at offset 32. The ID is copied from
// the target, so it must be set before the call.
void Remote(SDMTarget *t, uint8_t role, uint32_t session) {
  memcpy(t->RemotePortInfo, sdm::TgtPortId(t), 3);
  t->RemotePortInfo[4] = role;
  memcpy(t->RemotePortInfo + 8, sdm::PortWwn(t), 8);
  Put32(t->RemotePortInfo + 32, session);
}

// Fills the secure record in the same way, but here the name takes bytes 4 to 11, with type, state
// and auth in bytes 12 to 14. A row that wants a record of another name flips a bit in byte 11
// afterwards.
void Secure(SDMTarget *t, uint8_t type, uint8_t state, uint8_t auth) {
  memcpy(t->SecurePortInfo, sdm::TgtPortId(t), 3);
  memcpy(t->SecurePortInfo + 4, sdm::PortWwn(t), 8);
  t->SecurePortInfo[12] = type;
  t->SecurePortInfo[13] = state;
  t->SecurePortInfo[14] = auth;
}

// Writes both words at each call, so passing 0 for one clears it. Bits 30 and 31 of attributes
// affect the lane and throttling lines, and bit 0 of ext lets the remote record count.
void DriverBits(CoreProtocolEntry *e, uint32_t attributes, uint32_t ext) {
  Put32(e->Device.DeviceDriverProperty + 52, attributes);
  Put32(e->Device.DeviceDriverProperty + 72, ext);
}

void Peripheral(SDMTarget *t, uint32_t type) { t->TargetType = type; }

// The remote record decides when ext bit 0 is set and its port ID fits; otherwise a fitting secure
// record decides. In the first remote row, role 0x13 stands beside secure type 2 and the line
// shows Initiator-Target, whereas type 2 alone shows Initiator. In the row with the flipped port
// ID, secure type 1, state 1 and auth 3 give Target, Auth Complete and Enabled.
TEST_F(InfoText, LinesWithRules) {
  using E = CoreProtocolEntry *;
  using T = SDMTarget *;
  // The lane byte at offset 50 shows on devices 0x2281, 0x2889 and 0x2081; a 0 there gives
  // Non-Operational with attribute bit 30 and NA without it, while 0x2261 shows NA even for lane
  // 3. The throttling byte at offset 51 gives Active for 2 on 0x2261 but None on 0x2031, and a 0
  // with attribute bit 31 gives Disabled on 0x2289. A target that is not ready shows Unconfigured
  // when control bit 0x40 is set and Offline otherwise.
  const LineCase cases[] = {
      {"type 0", [](E, T t) { Peripheral(t, 0); }, {{"Product Type", "FCP Disk"}}},
      {"type 0 nvme", [](E, T t) { Peripheral(t, 0), t->TargetFlags |= kSdmTgtNvme; }, {{"Product Type", "NVMe Disk"}}},
      {"type 1", [](E, T t) { Peripheral(t, 1); }, {{"Product Type", "Tape"}}},
      {"type 4", [](E, T t) { Peripheral(t, 4); }, {{"Product Type", "Optical"}}},
      {"type 5", [](E, T t) { Peripheral(t, 5); }, {{"Product Type", "CDROM"}}},
      {"type 8", [](E, T t) { Peripheral(t, 8); }, {{"Product Type", "Changer"}}},
      {"type 12", [](E, T t) { Peripheral(t, 12); }, {{"Product Type", "RAID"}}},
      {"type 13", [](E, T t) { Peripheral(t, 13); }, {{"Product Type", "SAF-TE"}}},
      {"type 3", [](E, T t) { Peripheral(t, 3); }, {{"Product Type", "Device"}}},
      {"type 999", [](E, T t) { Peripheral(t, 999); }, {{"Product Type", "Device"}}},
      {"type -1", [](E, T t) { Peripheral(t, 0xFFFFFFFFu); }, {{"Product Type", "Device"}}},
      {"neither record", [](E, T) {},
       {{"Remote Type", "Unknown"}, {"Session State", "NA"}, {"Secure Mode", "Disabled"}}},
      {"remote record, secure initiator-target",
       [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x13, 4), Secure(t, 2, 0, 0); },
       {{"Remote Type", "Initiator-Target"}, {"Session State", "Auth Complete"}, {"Secure Mode", "Enabled"}}},
      {"remote record, target", [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x02, 1); },
       {{"Remote Type", "Target"}, {"Session State", "NA"}, {"Secure Mode", "Disabled"}}},
      {"remote record, initiator pending", [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x01, 2); },
       {{"Remote Type", "Initiator"}, {"Session State", "Auth Pending"}}},
      {"remote record, failed", [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x00, 3); },
       {{"Remote Type", "Unknown"}, {"Session State", "Auth Failed"}}},
      {"remote record, terminate", [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x02, 5); },
       {{"Session State", "Auth Terminate"}}},
      {"remote record, session 6", [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x02, 6); },
       {{"Session State", "Auth Unknown"}}},
      {"remote record without the driver bit", [](E, T t) { Remote(t, 0x12, 4); },
       {{"Remote Type", "Unknown"}, {"Session State", "NA"}, {"Secure Mode", "Disabled"}}},
      {"remote record of another port id, secure record decides",
       [](E e, T t) { DriverBits(e, 0, 1), Remote(t, 0x12, 4), t->RemotePortInfo[2] ^= 1, Secure(t, 1, 1, 3); },
       {{"Remote Type", "Target"}, {"Session State", "Auth Complete"}, {"Secure Mode", "Enabled"}}},
      {"secure bad state, auth 1", [](E, T t) { Secure(t, 2, 0, 1); },
       {{"Remote Type", "Initiator"}, {"Session State", "NA"}, {"Secure Mode", "Disabled"}}},
      {"secure bad state, auth 2", [](E, T t) { Secure(t, 3, 0, 2); },
       {{"Remote Type", "Initiator-Target"}, {"Session State", "Auth Pending"}, {"Secure Mode", "Disabled"}}},
      {"secure bad state, auth 6", [](E, T t) { Secure(t, 1, 0, 6); }, {{"Session State", "Auth Failed"}}},
      {"secure good state, auth 6", [](E, T t) { Secure(t, 1, 1, 6); },
       {{"Session State", "Auth Unknown"}, {"Secure Mode", "Disabled"}}},
      {"secure state 2", [](E, T t) { Secure(t, 4, 2, 0); },
       {{"Remote Type", "Unknown"}, {"Session State", "Auth Unknown"}, {"Secure Mode", "Disabled"}}},
      {"secure record of another name", [](E, T t) { Secure(t, 1, 1, 0), t->SecurePortInfo[11] ^= 1; },
       {{"Remote Type", "Unknown"}, {"Session State", "NA"}}},
      {"congested", [](E, T t) { t->DiscTargetProperty[48] = 1; }, {{"Congestion Current State", "Congested"}}},
      {"congestion 7", [](E, T t) { t->DiscTargetProperty[48] = 7; }, {{"Congestion Current State", "Unknown"}}},
      {"dovo lane 1", [](E e, T t) { SetChip(e, 0x2281), t->DiscTargetProperty[50] = 1; }, {{"Virtual Lane", "Slow"}}},
      {"dovo lane 2", [](E e, T t) { SetChip(e, 0x2889), t->DiscTargetProperty[50] = 2; },
       {{"Virtual Lane", "Normal"}}},
      {"dovo lane 3", [](E e, T t) { SetChip(e, 0x2081), t->DiscTargetProperty[50] = 3; }, {{"Virtual Lane", "Fast"}}},
      {"dovo lane 0, driver lanes", [](E e, T) { SetChip(e, 0x2281), DriverBits(e, 1u << 30, 0); },
       {{"Virtual Lane", "Non-Operational"}, {"I/O Throttling", "None"}}},
      {"dovo lane 0", [](E e, T) { SetChip(e, 0x2281); }, {{"Virtual Lane", "NA"}}},
      {"other family lane 3, driver lanes",
       [](E e, T t) { SetChip(e, 0x2261), DriverBits(e, 1u << 30, 0), t->DiscTargetProperty[50] = 3; },
       {{"Virtual Lane", "NA"}}},
      {"sarnick throttling 2", [](E, T t) { t->DiscTargetProperty[51] = 2; }, {{"I/O Throttling", "Active"}}},
      {"varek throttling 1", [](E e, T t) { SetChip(e, 0x2971), t->DiscTargetProperty[51] = 1; },
       {{"I/O Throttling", "None"}}},
      {"dovo throttling 0, driver throttling", [](E e, T) { SetChip(e, 0x2289), DriverBits(e, 1u << 31, 0); },
       {{"I/O Throttling", "Disabled"}, {"Virtual Lane", "NA"}}},
      {"sarnick throttling 0", [](E, T) {}, {{"I/O Throttling", "None"}}},
      {"orvia throttling 2, driver throttling",
       [](E e, T t) { SetChip(e, 0x2031), DriverBits(e, 1u << 31, 0), t->DiscTargetProperty[51] = 2; },
       {{"I/O Throttling", "None"}}},
      {"not ready, unconfigured", [](E, T t) { t->TargetFlags = 0, t->TargetMultipathControl = 0x40; },
       {{"Status", "Unconfigured"}}},
      {"not ready", [](E, T t) { t->TargetFlags = 0; }, {{"Status", "Offline"}}},
      {"ready, not configured", [](E, T t) { t->TargetAgentFlags = 1; }, {{"Status", "Offline"}}},
  };
  for (const LineCase &c : cases) {
    // A new tree for each row keeps bits set by one row out of the next. The global list still
    // points at the fixture's tree, which does not matter because the entry and target are passed
    // directly.
    fixtures::AdapterTree tree;
    CoreProtocolEntry *e = tree.AddFunction(tree.AddPort(tree.AddAdapter("M", "S"), 1), 0x00);
    SetChip(e, 0x2261);
    SDMTarget *t = tree.AddTarget(e, 0x42, {0});
    const uint8_t id[3] = {0x02, 0x00, 0x42};
    // This has to come before the row's setup, since Remote and Secure copy the ID into their
    // records.
    memcpy(sdm::TgtPortId(t), id, 3);
    t->TargetAgentFlags = kSdmAgentConfigured;
    t->TargetFlags = kSdmTgtReady;
    c.setup(e, t);
    const std::string text = TargetInfoText(e, t);
    for (const auto &line : c.lines) EXPECT_EQ(Value(text, line.first), line.second) << c.what << ": " << line.first;
  }
}

// The memset leaves zero in all that is not set here, so the result counts as a SCSI LUN until a
// test sets LunFlags. Note that lastLba is the address of the last block, one less than the number
// of blocks.
ZDUAPILun MakeLun(uint16_t number, uint64_t lastLba, uint32_t blockLength) {
  ZDUAPILun l;
  memset(&l, 0, sizeof l);
  l.LunID = number;
  memcpy(l.InquiryData + 8, "ACME    BIGARRAY        0100", 28);
  l.LastLBA = lastLba;
  l.BlockLength = blockLength;
  return l;
}

TEST(LunInfoText, ScsiAndNvme) {
  // Blocks 0 to 2097151 are 2097152 blocks of 512 bytes, which makes 1 GiB, or 1024 MB.
  ZDUAPILun scsi = MakeLun(12, 2097151, 512);
  for (uint8_t i = 0; i < 16; ++i) scsi.WWULN[i] = static_cast<uint8_t>(0x60 + i);
  scsi.WWULNLength = 16;
  EXPECT_EQ(LunInfoText(&scsi),
            "Vendor ID: ACME    \n"
            "      Product ID: BIGARRAY        \n"
            "      Product Revision: 0100\n"
            "      Lun Number: 12\n"
            "      Lun Size In MB: 1024\n"
            "      Lun Worldwide Unique ID: 60:61:62:63:64:65:66:67:68:69:6a:6b:6c:6d:6e:6f\n");
  ZDUAPILun nvme = MakeLun(3, 262143, 4096);
  // Flag 1 selects the Namespace wording and the revision from NvmeLunRevision. The unique ID line
  // is then absent, although a WWULN byte is set below.
  nvme.LunFlags = 1;
  memcpy(nvme.NvmeLunRevision, "1.2.3   ", 8);
  nvme.WWULN[0] = 1;
  EXPECT_EQ(LunInfoText(&nvme),
            "Vendor ID: ACME    \n"
            "      Product ID: BIGARRAY        \n"
            "      Product Revision: 1.2.3   \n"
            "      Namespace ID: 3\n"
            "      Namespace Size In MB: 1024\n");
}

// Discovery marks a unit without a capacity (a tape, a changer) in both
// members; that is no size. Only the pair is the marker.
TEST(LunInfoText, UnitWithoutCapacityShowsNoSize) {
  // With 512-byte blocks, 0xFEFEFEFE is an ordinary last address: 4278124287 blocks at 2048 per MB
  // give 2088927, rounded down.
  struct Case {
    uint64_t lastLba;
    uint32_t blockLength;
    bool nvme;
    std::string size;
  } cases[] = {
      {0xFEFEFEFE, 0xFEFEFEFE, false, "NA"},
      {0xFEFEFEFE, 0xFEFEFEFE, true, "NA"},
      {0xFEFEFEFE, 512, false, "2088927"},
      {2097151, 512, false, "1024"},
  };
  for (const Case &c : cases) {
    ZDUAPILun l = MakeLun(4, c.lastLba, c.blockLength);
    // All rows get this device type and two of them still show a number, so the type does not
    // decide whether there is a size.
    l.InquiryData[0] = 0x01;  // sequential-access device
    l.LunFlags = c.nvme ? 1 : 0;
    EXPECT_EQ(Value(LunInfoText(&l), c.nvme ? "Namespace Size In MB" : "Lun Size In MB"), c.size) << c.lastLba;
  }
}

// "a0:a1:..." for the first n bytes of the identifier of WorldwideIdentifier.
std::string Pairs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    // Two hex digits and the terminator fit, as the largest value used is 0xa0 + 31 = 0xbf.
    char pair[4];
    snprintf(pair, sizeof pair, "%02x", 0xa0 + i);
    text += (i ? ":" : "") + std::string(pair);
  }
  return text;
}

TEST(LunInfoText, WorldwideIdentifier) {
  // Sixteen zero bytes count as no identifier and give NA, while a length of 0 gives an empty
  // value even though the bytes are filled in. A length of 200 is cut to 32 bytes.
  struct Case {
    uint8_t length;
    bool zero;
    std::string expected;
  } cases[] = {
      {16, true, "NA"},     {0, false, ""},          {1, false, "a0"},
      {3, false, Pairs(3)}, {32, false, Pairs(32)}, {200, false, Pairs(32)},
  };
  for (const Case &c : cases) {
    ZDUAPILun l = MakeLun(0, 0, 512);
    if (!c.zero)
      for (int i = 0; i < 32; ++i) l.WWULN[i] = static_cast<uint8_t>(0xa0 + i);
    l.WWULNLength = c.length;
    EXPECT_EQ(Value(LunInfoText(&l), "Lun Worldwide Unique ID"), c.expected) << unsigned(c.length);
  }
}

TEST(LunInfoText, SizeInMegabytes) {
  // The size is (lastLba + 1) * blockLength divided by 2^20, rounded down. The all-ones row means
  // 2^64 blocks of 2^12 bytes, so 2^76 / 2^20 = 2^56; neither the block count nor the byte count
  // fits in 64 bits, and plain 64-bit arithmetic would go wrong. The last row is the pair that
  // LunInfoText shows as NA: LunSizeInMb itself knows no marker and just computes.
  struct Case {
    uint64_t lastLba;
    uint32_t blockLength;
    uint64_t mb;
  } cases[] = {
      {2097151, 512, 1024},           // 1 GiB
      {262143, 4096, 1024},           // 1 GiB of 4 KiB blocks
      {0, 512, 0},                    // one block
      {2047, 512, 1},                 // exactly 1 MiB
      {0xFFFFFFFFull, 512, 2097152},  // 2 TiB: beyond 32 bits
      {0xFFFFFFFFFFFFFFFFull, 4096, 1ull << 56},
      {0xFEFEFEFE, 0xFEFEFEFE, (0xFEFEFEFFull * 0xFEFEFEFEull) >> 20},
  };
  for (const Case &c : cases) EXPECT_EQ(LunSizeInMb(c.lastLba, c.blockLength), c.mb) << c.lastLba;
}

// Returns the printed text and hands the status back through the pointer. The first flush keeps
// earlier output out of the capture, and the second moves what the command left in the buffer into
// it.
std::string Captured(const std::function<CmdStatus()> &run, CmdStatus *status) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  *status = run();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The command statuses of the info verbs and the message each shows: the
// resolver's status, "Failed, Host not found" without an adapter list.
TEST_F(InfoText, CommandStatuses) {
  FCTargetInfoCmdsProcessor targetInfo(nullptr, "info", "-v", "", 0, 0);
  FCLunInfoCmdsProcessor lunInfo(nullptr, "info", "-v", "", 0, 0);
  // Built once while the tree is in place, so the rows without a tree can use an identifier that
  // would otherwise resolve.
  const std::string id = targetwalk::TargetIdentifier(port_, target_);
  struct Case {
    bool lun;
    std::string word;
    bool tree;
    CmdStatus status;
    const char *message;
  } cases[] = {
      {false, id, true, CMD_SUCCESS, "Success"},
      {false, id + "x", true, CMD_INVALID_PARAM, "Failed, Invalid parameter"},
      {false, "help", true, CMD_HELP_REQUESTED, "Failed, Unknown"},
      {false, id, false, CMD_HOST_NOT_FOUND, "Failed, Host not found"},
      {true, id + "_LUN_5", true, CMD_SUCCESS, "Success"},
      {true, id + "_LUN_6", true, CMD_INVALID_PARAM, "Failed, Invalid parameter"},
      {true, "?", true, CMD_HELP_REQUESTED, "Failed, Unknown"},
      {true, id + "_LUN_5", false, CMD_HOST_NOT_FOUND, "Failed, Host not found"},
  };
  for (const Case &c : cases) {
    gpAdapterList = c.tree ? tree_.list() : nullptr;
    CmdWords words = {c.word};
    CmdStatus status = 0;
    const std::string out = Captured(
        [&] { return c.lun ? lunInfo.CmdGetCommon(words, OUTPUT_TEXT) : targetInfo.CmdGetCommon(words, OUTPUT_TEXT); },
        &status);
    EXPECT_EQ(status, c.status) << c.word;
    // The newline makes the match cover the whole message, not just its start.
    EXPECT_NE(out.find(std::string("Message: ") + c.message + "\n"), std::string::npos) << c.word << "\n" << out;
  }
  // A text that gets no memory: the error document of status 42, and 42.
  const TargetResultNames names = {"FCLunInfoCmdsProcessor", "LunInformation", "LunInfo", "LunInfoList"};
  CmdStatus status = 0;
  // The text builder throws instead of returning, and DisplayInfoDocument turns that into a
  // document with an empty list and a status of its own. The global list is still null from the
  // last row, so this path works without a tree.
  EXPECT_EQ(Captured(
                [&] {
                  return DisplayInfoDocument(lunInfo, names, "DisplayLunInfo", OUTPUT_ESXCLI,
                                             []() -> std::string { throw std::bad_alloc(); });
                },
                &status),
            "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"LunInformation\">\n"
            "<field name=\"Message\">\n<string>Failed, Memory Error</string></field>\n<field name=\"LunInfo\">\n"
            "<list type=\"structure\">\n</list>\n</field>\n</structure>\n</output>\n");
  EXPECT_EQ(status, CMD_MEMORY_ERROR);
}

}  // namespace
