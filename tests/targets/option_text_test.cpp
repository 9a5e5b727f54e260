// The driver option text: decoder and encoder of the new store, the old
// modules-file line, and the device index check of stored port summaries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "targets/FoRecords.h"
#include "targets/OldOptionStore.h"
#include "targets/OptionText.h"
#include "targets/StoreValidate.h"

namespace {

// Two forms of one port name: the hex text lists the eight bytes in order, two digits each. Tests
// build texts from one and compare decoded bytes with the other, so they must change together.
const uint8_t kAdapter[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x01, 0, 0};
const char kAdapterHex[] = "2100001d7a010000";

// The instance table as the stand-in would fill it: every instance LUN-level
// failover capable, with the given library switches in record 0.
void SetInstances(uint32_t switches, uint32_t capability = 1) {
  memset(api_priv_data, 0, sizeof api_priv_data);
  for (uint32_t i = 0; i < 4; ++i) {
    api_priv_data[i].InUse = 1;
    strcpy(api_priv_data[i].DriverName, "zda2xxx");
    api_priv_data[i].Capability = capability;
    // Only record 0 carries the switches under test. The two values used in this file differ in
    // one bit: 0x14A is 0x4A plus 0x100, so bit 8 is on in the first and off in the second.
    api_priv_data[i].Flags = i == 0 ? switches : 0x0A;
  }
}

// Tok(2, 5, 1, "pid", "010203") yields scsi-zda2-tgt-5-di-1-pid=010203\; with a backslash and a
// semicolon as the end of the token. Slot, target and device index are written in decimal.
std::string Tok(unsigned slot, unsigned t, unsigned d, const std::string &key, const std::string &value) {
  return "scsi-zda" + std::to_string(slot) + "-tgt-" + std::to_string(t) + "-di-" + std::to_string(d) + "-" + key +
         "=" + value + "\\;";
}
std::string AdapterTok(unsigned slot, const std::string &hex = kAdapterHex) {
  return "scsi-zda" + std::to_string(slot) + "-adapter-port=" + hex + "\\;";
}
// 64 mask digits: `first` as the first byte, `last` as the last, zero between.
std::string Mask(uint8_t first, uint8_t last) {
  // Bits count from the right: bit 0 of the last byte is the first LUN of a group of 256, and the
  // top bit of the first byte is its last. The digits add up to 2 + 60 + 2 = 64, four LUNs each,
  // so Mask(0x80, 1) names both ends of a group.
  char b[8];
  std::string m;
  snprintf(b, sizeof b, "%02x", first);
  m += b;
  m += std::string(60, '0');
  snprintf(b, sizeof b, "%02x", last);
  m += b;
  return m;
}

class OptionText : public ::testing::Test {
 protected:
  void SetUp() override {
    SetInstances(0x4A);
    ASSERT_TRUE(table_.ok());
  }
  FoStoreSlot *slots() { return table_.slots(); }
  FoStoreSlot &slot(unsigned i) { return table_.slots()[i]; }
  // The text is taken by value because it is padded here with zeros to the full buffer size; a
  // longer text would be cut, not refused. The result goes into table_, which this helper does not
  // clear between calls.
  uint32_t decode(std::string text) {
    text.resize(kFoOptionTextSize, '\0');
    return zdapi_get_data_from_line(&text[0], slots());
  }
  // The buffer starts as all 'x', so the returned string ends correctly only if the encoder wrote
  // its own terminator. On a nonzero status the buffer is not read and an empty string comes back.
  std::string encode(uint32_t mode, uint32_t *rc = nullptr) {
    std::vector<char> out(kFoOptionTextSize, 'x');
    uint32_t r = zdapi_set_data_to_line(slots(), out.data(), mode);
    if (rc) *rc = r;
    return r == 0 ? std::string(out.data()) : std::string();
  }
  FoSlotTable table_;
};

TEST_F(OptionText, DecodesEachKeyIntoBothLists) {
  // A target's tokens are gathered until its control token, which ends the entry: two control
  // tokens give an EntryCount of 2 in both lists. The scsi-lbtype token between them belongs to no
  // slot and has to be passed over without a status.
  std::string text = AdapterTok(2) + Tok(2, 5, 1, "node", "200000e08b000001") + Tok(2, 5, 1, "port", "210000e08b000001") +
                     Tok(2, 5, 1, "pid", "010203") + Tok(2, 5, 1, "control", "10") + "scsi-lbtype-0-key0-tgtname=00\\;" +
                     Tok(2, 6, 0, "node", "200000e08b000002") + Tok(2, 6, 0, "control", "40") + "\n";
  ASSERT_EQ(decode(text), 0u);
  const FoStoreSlot &s = slot(2);
  EXPECT_EQ(memcmp(s.PortName, kAdapter, 8), 0);
  EXPECT_EQ(s.PortSummary->EntryCount, 2);
  EXPECT_EQ(s.LunData->EntryCount, 2);
  const FoPortSummaryEntry &p = s.PortSummary->Entry[0];
  const FoLunDataEntry &l = s.LunData->Entry[0];
  EXPECT_EQ(p.TargetId, 5);
  EXPECT_EQ(p.DeviceIndex, 1);
  EXPECT_EQ(l.TargetId, 5);
  EXPECT_EQ(l.DeviceIndex, 1);
  const uint8_t node[8] = {0x20, 0, 0, 0xe0, 0x8b, 0, 0, 1}, port[8] = {0x21, 0, 0, 0xe0, 0x8b, 0, 0, 1};
  EXPECT_EQ(memcmp(p.NodeName, node, 8), 0);
  EXPECT_EQ(memcmp(l.NodeName, node, 8), 0);
  EXPECT_EQ(memcmp(p.PortName, port, 8), 0);
  EXPECT_EQ(memcmp(l.PortName, port, 8), 0);
  EXPECT_EQ(p.PortId[0], 1);
  EXPECT_EQ(p.PortId[2], 3);
  EXPECT_EQ(p.Control, 0x10);
  EXPECT_EQ(s.PortSummary->Entry[1].TargetId, 6);
  EXPECT_EQ(s.PortSummary->Entry[1].Control, 0x40);
  // Without mask tokens every LUN is enabled and preferred (switch bit 8 off).
  EXPECT_EQ(l.Lun[0], 0xC0);
  EXPECT_EQ(l.Lun[4095], 0xC0);
  // Slots without an adapter token stay free.
  EXPECT_TRUE(FoAllZero(slot(0).PortName, 8));
}

// A LUN byte holds two flags here: 0x80 for enabled and 0x40 for preferred. A disabled mask clears
// 0x80 for the LUNs it names, while a preferred mask leaves 0x40 just on the LUNs of its group
// that it names. A number after the key is the first LUN of the group, so group 3840 ends at 3840
// + 255 = 4095.
TEST_F(OptionText, MasksReachTheirLuns) {
  struct Case {
    const char *name;
    std::string tokens;
    uint32_t switches;
    std::function<void(const uint8_t *lun)> check;
  };
  const Case cases[] = {
      {"disabled bit 0 of the last byte masks LUN 0", Tok(0, 0, 0, "lun-disabled", Mask(0, 1)), 0x4A,
       [](const uint8_t *l) {
         EXPECT_EQ(l[0], 0x40);
         EXPECT_EQ(l[1], 0xC0);
       }},
      {"disabled top bit of the first byte masks LUN 255", Tok(0, 0, 0, "lun-disabled", Mask(0x80, 0)), 0x4A,
       [](const uint8_t *l) {
         EXPECT_EQ(l[255], 0x40);
         EXPECT_EQ(l[254], 0xC0);
       }},
      {"last group reaches LUN 4095", Tok(0, 0, 0, "lun_disabled-3840", Mask(0x80, 1)), 0x4A,
       [](const uint8_t *l) {
         EXPECT_EQ(l[4095], 0x40);
         EXPECT_EQ(l[3840], 0x40);
         EXPECT_EQ(l[3839], 0xC0);
       }},
      {"preferred mask clears unlisted LUNs of its group only", Tok(0, 0, 0, "preferred", Mask(0, 2)), 0x4A,
       [](const uint8_t *l) {
         // Mask(0, 2) has just bit 1 set, so LUN 1 stays 0xC0 and the rest of the group drops to
         // 0x80. LUN 256 opens the next group, which has no token and keeps its start value.
         EXPECT_EQ(l[1], 0xC0);
         EXPECT_EQ(l[0], 0x80);
         EXPECT_EQ(l[255], 0x80);
         EXPECT_EQ(l[256], 0xC0);
       }},
      {"numbered preferred group", Tok(0, 0, 0, "lun_preferred-512", Mask(0x80, 0)), 0x14A,
       [](const uint8_t *l) {
         // 512 + 255 = 767. With switch bit 8 on, LUNs start at 0x80, so this mask adds 0x40 to
         // one LUN instead of taking it from the others.
         EXPECT_EQ(l[767], 0xC0);
         EXPECT_EQ(l[766], 0x80);
       }},
      {"switch bit 8 on: LUNs start enabled, not preferred", "", 0x14A,
       [](const uint8_t *l) { EXPECT_EQ(l[7], 0x80); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The switches must be in place before decoding, since bit 8 of record 0 decides whether LUNs
    // start as 0xC0 or 0x80.
    SetInstances(c.switches);
    // The mask tokens stand before the control token because control closes their entry. All cases
    // reuse slot 0, so a mask kept from an earlier one would show: the first case disables LUN 0
    // and the fourth expects it enabled.
    ASSERT_EQ(decode(AdapterTok(0) + Tok(0, 0, 0, "node", "2000000000000001") + c.tokens +
                     Tok(0, 0, 0, "control", "00")),
              0u);
    c.check(slot(0).LunData->Entry[0].Lun);
  }
}

// Only a control token moves on to the next entry. Target 3 has none, so target 4 writes into the
// same one: the node name of 3 stays, the port name of 4 is added and the target id becomes 4.
TEST_F(OptionText, TargetWithoutControlSharesTheNextOnesEntry) {
  ASSERT_EQ(decode(AdapterTok(1) + Tok(1, 3, 0, "node", "2000000000000003") + Tok(1, 4, 0, "port", "2100000000000004") +
                   Tok(1, 4, 0, "control", "00")),
            0u);
  const FoPortSummaryEntry &e = slot(1).PortSummary->Entry[0];
  EXPECT_EQ(e.NodeName[7], 3);
  EXPECT_EQ(e.PortName[7], 4);
  EXPECT_EQ(e.TargetId, 4);
  EXPECT_TRUE(FoAllZero(slot(1).PortSummary->Entry[1].PortName, 8));
}

TEST_F(OptionText, RefusedTexts) {
  std::string tooMany = AdapterTok(0);
  // The bound is inclusive: targets 0 to 256 make 257 entries, one more than a slot takes.
  for (unsigned t = 0; t <= 256; ++t) tooMany += Tok(0, t, 0, "control", "00");
  struct Case {
    const char *name;
    std::string text;
    uint32_t status;
  };
  // 0x20000076 stands for the leading digit and the overfull slot, 0x20000078 for a part that is
  // absent or wrong. Group 0 is written with the key "preferred", without a number, so
  // lun_preferred-0 is refused.
  const Case cases[] = {
      {"starts with a digit", "5scsi-zda0-adapter-port=00", 0x20000076},
      {"no scsi-zda", "options zda2xxx\n", 0x20000078},
      {"adapter token without =", "scsi-zda0-adapter-port\\;", 0x20000078},
      {"target token without =", AdapterTok(0) + "scsi-zda0-tgt-0-di-0-node\\;", 0x20000078},
      {"preferred group 0", AdapterTok(0) + Tok(0, 0, 0, "lun_preferred-0", Mask(0, 1)), 0x20000078},
      {"more than 256 targets in a slot", tooMany, 0x20000076},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.text), c.status);
  }
  // A buffer without a terminator is not read past its end.
  std::vector<char> full(kFoOptionTextSize, 's');
  EXPECT_EQ(zdapi_get_data_from_line(full.data(), slots()), 0x20000078u);
}

// Texts in the encoder's own form decode and encode back to themselves.
TEST_F(OptionText, EncoderWritesWhatTheDecoderRead) {
  // One token per group, 16 * 256 = 4096 LUNs. The masks have ones just in their first and last
  // byte, so LUNs 0 to 7 and 248 to 255 of a group are preferred; the 0x7f of group 1 leaves out
  // its top LUN, 511.
  std::string pref16;
  for (unsigned g = 0; g < 16; ++g) {
    pref16 += Tok(3, 7, 2, g == 0 ? "preferred" : "lun_preferred-" + std::to_string(256 * g), Mask(g == 1 ? 0x7f : 0xff, 0xff));
  }
  struct Case {
    const char *name;
    uint32_t switches;
    uint32_t capability;
    std::string text;
  };
  // Equality needs the encoder's token order: node, port, pid, preferred, disabled, control. An
  // all-zero pid and a disabled mask without a set bit are not written. With bit 8 on, LUNs decode
  // as not preferred, so a group without a preferred LUN can be dropped; with it off all 16 are
  // written, unless control bit 6 is set or LUN-level failover is absent.
  const Case cases[] = {
      {"bit 8 on: only groups with a preferred LUN; disabled masks of LUN 0 and 255", 0x14A, 1,
       AdapterTok(3) + Tok(3, 7, 2, "node", "2000000000000007") + Tok(3, 7, 2, "port", "2100000000000007") +
           Tok(3, 7, 2, "pid", "0a0b0c") + Tok(3, 7, 2, "lun_preferred-256", Mask(0x80, 0)) +
           Tok(3, 7, 2, "lun-disabled", Mask(0x80, 1)) + Tok(3, 7, 2, "control", "00") + "\n"},
      {"bit 8 off: all 16 preferred tokens", 0x4A, 1,
       AdapterTok(3) + Tok(3, 7, 2, "node", "2000000000000007") + Tok(3, 7, 2, "port", "2100000000000007") + pref16 +
           Tok(3, 7, 2, "lun_disabled-3840", Mask(0, 0x10)) + Tok(3, 7, 2, "control", "00") + "\n"},
      {"control bit 6: no preferred tokens", 0x4A, 1,
       AdapterTok(3) + Tok(3, 7, 2, "node", "2000000000000007") + Tok(3, 7, 2, "port", "2100000000000007") +
           Tok(3, 7, 2, "control", "40") + "\n"},
      {"no LUN-level failover: no preferred tokens", 0x4A, 0,
       AdapterTok(3) + Tok(3, 7, 2, "node", "2000000000000007") + Tok(3, 7, 2, "port", "2100000000000007") +
           Tok(3, 7, 2, "control", "10") + "\n"},
      {"two slots", 0x14A, 1,
       AdapterTok(0, "2100000000000000") + AdapterTok(31, "21000000000000ff") +
           Tok(31, 255, 9, "node", "20000000000000ff") + Tok(31, 255, 9, "port", "21000000000000fe") +
           Tok(31, 255, 9, "control", "10") + "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetInstances(c.switches, c.capability);
    FoSlotTable fresh;
    std::string text = c.text;
    text.resize(kFoOptionTextSize, '\0');
    ASSERT_EQ(zdapi_get_data_from_line(&text[0], fresh.slots()), 0u);
    for (uint32_t mode : {1u, 2u}) {
      std::vector<char> out(kFoOptionTextSize, 'x');
      ASSERT_EQ(zdapi_set_data_to_line(fresh.slots(), out.data(), mode), 0u);
      EXPECT_EQ(std::string(out.data()), c.text) << "mode " << mode;
    }
  }
}

TEST_F(OptionText, EncoderModesAndLimits) {
  // An empty table is one newline.
  EXPECT_EQ(encode(1), "\n");
  memcpy(slot(0).PortName, kAdapter, 8);
  FoPortSummaryEntry &p = slot(0).PortSummary->Entry[0];
  FoLunDataEntry &l = slot(0).LunData->Entry[0];
  // The two lists get different names and target ids, so the encoded text shows which list each
  // part came from.
  p.PortName[0] = 0x21;
  p.NodeName[0] = 0x20;
  p.TargetId = 1;
  p.PortId[2] = 9;
  p.Control = 0x40;
  l.PortName[0] = 0x22;
  l.NodeName[0] = 0x23;
  l.TargetId = 2;
  l.DeviceIndex = 3;
  memset(l.Lun, 0xC0, sizeof l.Lun);
  // Mode 2 takes the identity from the LUN data and the port id and control
  // byte from the port summary entry of the same position.
  EXPECT_EQ(encode(2), AdapterTok(0) + Tok(0, 2, 3, "node", "2300000000000000") + Tok(0, 2, 3, "port", "2200000000000000") +
                           Tok(0, 2, 3, "pid", "000009") + Tok(0, 2, 3, "control", "40") + "\n");
  // Another mode writes the adapters only.
  EXPECT_EQ(encode(0), AdapterTok(0) + "\n");
  // A text that would pass the buffer is refused and the output left alone.
  memset(l.Lun, 0x00, sizeof l.Lun);
  // Control 0 brings back the 16 preferred tokens, as switch bit 8 is off, and LUN bytes of 0 call
  // for 16 disabled masks. That is 32 * 64 = 2048 mask digits for one entry, repeated over all
  // entries and slots.
  p.Control = 0;
  for (unsigned s = 0; s < kFoSlots; ++s) {
    memcpy(slot(s).PortName, kAdapter, 8);
    for (unsigned j = 0; j < kFoEntries; ++j) {
      slot(s).PortSummary->Entry[j] = p;
      memset(slot(s).LunData->Entry[j].Lun, 0, kFoLuns);
    }
  }
  std::vector<char> out(kFoOptionTextSize, 'x');
  EXPECT_EQ(zdapi_set_data_to_line(slots(), out.data(), 1), 0x20000076u);
  EXPECT_EQ(out[0], 'x');
}

TEST_F(OptionText, DecodesOneAdapterByPortName) {
  std::string text = AdapterTok(4, "2100000000000004") + AdapterTok(9, "2100000000000009") +
                     Tok(4, 1, 0, "node", "2000000000000041") + Tok(4, 1, 0, "control", "00") +
                     Tok(9, 2, 0, "node", "2000000000000092") + Tok(9, 2, 0, "control", "00");
  text.resize(kFoOptionTextSize, '\0');
  // The name matches the adapter of scsi-zda9, yet its data is expected in slot 0: the result does
  // not keep the slot number of the text. Node 0x92 shows that the tokens of scsi-zda4 were passed
  // over.
  const uint8_t want[8] = {0x21, 0, 0, 0, 0, 0, 0, 9};
  ASSERT_EQ(zdapi_get_data_from_line_for_wwpn(&text[0], slots(), want), 0u);
  EXPECT_EQ(slot(0).PortSummary->EntryCount, 1);
  EXPECT_EQ(slot(0).PortSummary->Entry[0].NodeName[7], 0x92);
  EXPECT_EQ(slot(0).PortSummary->Entry[0].TargetId, 2);
}

TEST_F(OptionText, OldLineDecoding) {
  struct Case {
    const char *name;
    std::string line;
    uint32_t status;
    std::function<void(const FoLunDataEntry &)> check;
  };
  std::string head = "options zda2xxx ConfigRequired=1 zd2xopts=" + AdapterTok(3) + Tok(3, 0, 0, "node", "2000000000000001");
  const Case cases[] = {
      {"LUN lists: 3, 7 and 4095 masked, 5000 ignored", head + Tok(3, 0, 0, "lun_disabled", "3,7,4095,5000") +
                                                               Tok(3, 0, 0, "lun_preferred", "9") + Tok(3, 0, 0, "control", "00") + "\n",
       0,
       [](const FoLunDataEntry &e) {
         // In this form the values are lists of decimal LUN numbers, and 5000 lies above the last
         // LUN, 4095. Unlike a preferred mask, the list "9" leaves LUN 4, which it does not name,
         // at 0xC0.
         EXPECT_EQ(e.Lun[3], 0x40);
         EXPECT_EQ(e.Lun[7], 0x40);
         EXPECT_EQ(e.Lun[4095], 0x40);
         EXPECT_EQ(e.Lun[4], 0xC0);
         EXPECT_EQ(e.Lun[9], 0xC0);
       }},
      {"numbered masks as the writer writes them", head + Tok(3, 0, 0, "lun_disabled-256", Mask(0, 1)) +
                                                         Tok(3, 0, 0, "control", "00") + "\n",
       0, [](const FoLunDataEntry &e) { EXPECT_EQ(e.Lun[256], 0x40); }},
      {"zd2xopts= followed by a digit", "options zda2xxx zd2xopts=5\n", 0x20000076, nullptr},
      {"target token without -di", head + "scsi-zda3-tgt-0-node=00\\;\n", 0x20000078, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // memcpy brings no terminator here; the zero fill supplies it, so a line must be shorter than
    // kFoOldLineSize.
    std::vector<char> line(kFoOldLineSize, 0);
    memcpy(line.data(), c.line.data(), c.line.size());
    ASSERT_EQ(zdapi_get_data_from_old_line(line.data(), slots()), c.status);
    if (c.check) c.check(slot(3).LunData->Entry[0]);
  }
}

TEST_F(OptionText, OldLineEncoding) {
  SetInstances(0x14A);
  memcpy(slot(3).PortName, kAdapter, 8);
  FoPortSummaryEntry &p = slot(3).PortSummary->Entry[0];
  p.PortName[0] = 0x21;
  p.NodeName[0] = 0x20;
  p.Control = 0x10;
  memset(slot(3).LunData->Entry[0].Lun, 0x80, kFoLuns);
  slot(3).LunData->Entry[0].Lun[300] = 0x00;  // masked
  struct Case {
    const char *name;
    std::string line, prefix;
  };
  const Case cases[] = {
      {"tokens replace those of the line", "options zda2xxx ConfigRequired=1 zd2xopts=scsi-zda0-adapter-port=00\\;\n",
       "options zda2xxx ConfigRequired=1 zd2xopts="},
      {"a line without tokens keeps its text and one blank", "options zda2xxx ConfigRequired=1\n",
       "options zda2xxx ConfigRequired=1 "},
  };
  // LUN 300 is bit 4 of byte 26 of the group of 256 (top 511).
  std::string mask(64, '0');
  // 300 - 256 = 44. Counted from the left that is bit 255 - 44 = 211, and 211 / 4 gives digit 52
  // with remainder 3, the lowest bit of that digit, hence the character 1.
  mask[52] = '1';
  std::string body = AdapterTok(3) + Tok(3, 0, 0, "node", "2000000000000000") + Tok(3, 0, 0, "port", "2100000000000000") +
                     Tok(3, 0, 0, "lun_disabled-256", mask) + Tok(3, 0, 0, "control", "10") + "\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> line(kFoOldLineSize, 0);
    memcpy(line.data(), c.line.data(), c.line.size());
    // The line is rewritten in place. In the first case the scsi-zda0 token must be gone
    // afterwards; in the second the newline gives way to a blank and returns after the new tokens.
    ASSERT_EQ(zdapi_set_data_to_old_line(line.data(), slots(), 1), 0u);
    EXPECT_EQ(std::string(line.data()), c.prefix + body);
  }
}

TEST(PortSummaryCheck, DeviceIndexesOfOneTarget) {
  FoSlotTable t;
  ASSERT_TRUE(t.ok());
  auto add = [&](unsigned s, uint8_t port, uint8_t node, uint8_t control, uint8_t di) {
    FoPortSummaryList *ps = t.slots()[s].PortSummary;
    FoPortSummaryEntry &e = ps->Entry[ps->EntryCount++];
    e.PortName[7] = port;
    e.NodeName[7] = node;
    e.Control = control;
    e.DeviceIndex = di;
  };
  add(0, 1, 0xA, 0x10, 1);  // target A by port name, seen through slots 0 and 1: indexes 1, 1
  add(1, 1, 0xA, 0x10, 1);
  add(0, 2, 0xB, 0x00, 5);  // target B by node name, two paths with control 0
  add(1, 3, 0xB, 0x00, 6);
  add(2, 4, 0xC, 0x10, 0);  // target C alone, already valid
  zdapi_validate_portsummary_data(t.slots());
  // Target A's entries carry control 0x10 and clash with indexes 1 and 1; they become 0 and 1 in
  // slot order. Target B's entries, grouped by node name, both become 0 in place of 5 and 6, and C
  // keeps its 0.
  EXPECT_EQ(t.slots()[0].PortSummary->Entry[0].DeviceIndex, 0);
  EXPECT_EQ(t.slots()[1].PortSummary->Entry[0].DeviceIndex, 1);
  EXPECT_EQ(t.slots()[0].PortSummary->Entry[1].DeviceIndex, 0);
  EXPECT_EQ(t.slots()[1].PortSummary->Entry[1].DeviceIndex, 0);
  EXPECT_EQ(t.slots()[2].PortSummary->Entry[0].DeviceIndex, 0);
}

}  // namespace
