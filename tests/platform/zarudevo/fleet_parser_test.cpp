// The fleet description: what it accepts, the defaults it fills in and the
// message for each malformed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <cstdio>
#include <vector>
#include <map>
#include <sstream>

#include "platform/zarudevo/fleet_model.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using namespace zarudevo;

namespace {

// A gtest ASSERT_ returns without a value and so cannot stand in a function that returns a Fleet.
// A refused text is therefore recorded with EXPECT_, together with the parser's message, and the
// caller still gets a fleet. After a refusal that fleet has no adapters, as
// RefusesMalformedDescriptionsNamingFileAndLine checks, so a test that goes on to index adapters
// relies on its text being well formed.
Fleet parseOk(const std::string &text) {
  ParseResult r = parseFleet(text, "t.conf");
  EXPECT_TRUE(r.ok) << r.error;
  return r.fleet;
}

using zarudevo_test::hex;

TEST(FleetParser, ReadsSectionsKeysAndFaults) {
  // Port 1 is written before port 0, target 2 before target 1 and LUN 5 before LUN 0, so the
  // checks on index order below would fail if the parser kept the order of the text. Numbers come
  // in decimal and in hex, and the two WWNs with and without colons, to show that both spellings
  // end in the same value.
  Fleet f = parseOk(
      "# a host\n"
      "[adapter A]   # trailing comment\n"
      "device = 0x2261\n"
      "pci_bus = 17\n"
      "model = HX3222\n"
      "speed = 32\n"
      "fault.SDGetStatistics = 0x20000067\n"
      "[port A/1]\n"
      "wwpn = 2100001d7a000001\n"
      "wwnn = 20:00:00:1d:7a:00:00:01\n"
      "port_id = 0x0a0b0c\n"
      "state = linkdown\n"
      "supported_speeds = 8, 16,32\n"
      "fault.SDOpenDevice = 0x20000071 x7\n"
      "[port A/0]\n"
      "[target A/0/2]\n"
      "type = nvme\n"
      "[target A/0/1]\n"
      "[lun A/0/1/5]\n"
      "blocks = 0x100\n"
      "[lun A/0/1/0]\n"
      "fault.SDGetNVRam = sense:2/0x04/0x01 x2\n"
      "[adapter B]\n");
  ASSERT_EQ(f.adapters.size(), 2u);
  const Adapter &a = f.adapters[0];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.section.number("device", 0), 0x2261u);
  EXPECT_EQ(a.section.number("pci_bus", 0), 17u);
  EXPECT_EQ(a.section.text("model", ""), "HX3222");
  // Ports, targets and LUNs are kept in index order whatever the file order.
  ASSERT_EQ(a.ports.size(), 2u);
  EXPECT_EQ(a.ports[0].index, 0u);
  EXPECT_EQ(a.ports[1].index, 1u);
  ASSERT_EQ(a.ports[0].targets.size(), 2u);
  // Target 1 was written after target 2 but comes first, which moves the nvme target to place 1.
  // LUN 0 likewise precedes LUN 5, so blocks = 0x100, written under LUN 5, is found at luns[1] as
  // 256.
  EXPECT_EQ(a.ports[0].targets[0].index, 1u);
  EXPECT_TRUE(targetIsNvme(a.ports[0].targets[1]));
  ASSERT_EQ(a.ports[0].targets[0].luns.size(), 2u);
  EXPECT_EQ(a.ports[0].targets[0].luns[0].number, 0u);
  EXPECT_EQ(a.ports[0].targets[0].luns[1].section.number("blocks", 0), 256u);

  // The pair is the adapter's place and then the port's. Port 1 of adapter A carries the keys
  // written above, while `speed` is set only in the adapter's section and has to come through the
  // view.
  PortView p1 = viewPort(f, {0, 1});
  uint8_t w[8], id[3];
  p1.wwpn(w);
  EXPECT_EQ(hex(w, 8), "2100001d7a000001");
  p1.wwnn(w);
  EXPECT_EQ(hex(w, 8), "2000001d7a000001");
  p1.portId(id);
  EXPECT_EQ(hex(id, 3), "0a0b0c");
  // state() is one more than the word's place in the list of choices: linkdown is stored as 2 and
  // reads as 3 here, and online is stored as 0 and reads as 1 in DefaultsMakeDistinctOnlinePorts.
  // Code that mixes the stored number with the view's number is off by one.
  EXPECT_EQ(p1.state(), 3u);
  EXPECT_EQ(p1.speedGb(), 32u);  // inherited from the adapter
  EXPECT_EQ(p1.supportedSpeeds(), (std::vector<uint32_t>{8, 16, 32}));

  const Fault *open = a.ports[1].section.fault("SDOpenDevice");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->status, 0x20000071u);
  // The count after `x` becomes `remaining`: x7 gives 7. A fault written without a count has -1
  // instead, as the SDGetStatistics fault below shows, so -1 must not be taken for a used-up
  // count.
  EXPECT_EQ(open->remaining, 7);
  const Fault *stats = a.section.fault("SDGetStatistics");
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->remaining, -1);
  const Fault *sense = a.ports[0].targets[0].luns[0].section.fault("SDGetNVRam");
  ASSERT_NE(sense, nullptr);
  EXPECT_TRUE(sense->sense);
  // A sense triple names no status of its own. The parser sets the `sense` flag, fills in
  // 0x20000040 as the status and keeps the three numbers apart: 2/0x04/0x01 gives key 2, asc 4 and
  // ascq 1.
  EXPECT_EQ(sense->status, 0x20000040u);
  EXPECT_EQ(sense->senseKey, 2);
  EXPECT_EQ(sense->asc, 4);
  EXPECT_EQ(sense->ascq, 1);

  // An adapter without [port] sections has one default port.
  ASSERT_EQ(f.adapters[1].ports.size(), 1u);
  EXPECT_TRUE(f.adapters[1].ports[0].implicit);
  // Two written ports of adapter A and the one implicit port of adapter B make three instances; an
  // adapter without [port] sections still counts.
  EXPECT_EQ(instances(f).size(), 3u);
}

TEST(FleetParser, DefaultsMakeDistinctOnlinePorts) {
  // Three ports result: A/0, A/1 and the implicit one of B. Each adds its port name and its node
  // name to one set, which drops duplicates, so 3 x 2 = 6 entries means that no two of these names
  // agree, not even a node name of one port with a port name of another.
  Fleet f = parseOk("[adapter A]\n[port A/0]\n[port A/1]\n[adapter B]\n");
  std::set<std::string> names;
  for (const PortRef &r : instances(f)) {
    PortView v = viewPort(f, r);
    EXPECT_EQ(v.state(), 1u);
    EXPECT_EQ(v.speedGb(), 16u);
    EXPECT_EQ(v.supportedSpeeds(), (std::vector<uint32_t>{4, 8, 16}));
    EXPECT_EQ(v.interfaceType(), 1u);
    uint8_t w[8];
    v.wwpn(w);
    names.insert(hex(w, 8));
    v.wwnn(w);
    names.insert(hex(w, 8));
  }
  EXPECT_EQ(names.size(), 6u) << "every port has its own node and port name";

  // LUN 0 has no keys and shows the default size, LUN 1 sets both keys. The product 1 << 30 with a
  // block size of 512 fixes the default at 2097152 blocks, although the count itself is not
  // checked alone.
  Fleet g = parseOk("[adapter A]\n[port A/0]\n[target A/0/0]\n[lun A/0/0/0]\n[lun A/0/0/1]\nblocks = 8\nblock_size = 4096\n");
  const Target &t = g.adapters[0].ports[0].targets[0];
  EXPECT_EQ(lunBlocks(t.luns[0]) * lunBlockSize(t.luns[0]), 1ull << 30) << "1 GiB";
  EXPECT_EQ(lunBlockSize(t.luns[0]), 512u);
  EXPECT_EQ(lunBlocks(t.luns[1]), 8u);
  EXPECT_EQ(lunBlockSize(t.luns[1]), 4096u);
  EXPECT_FALSE(targetIsNvme(t));
}

// An adapter's serial number without a `serial` key: its ordinal from 1 in
// at least six digits, as many as it takes beyond.
TEST(FleetParser, DefaultSerialNumbers) {
  // The ordinal counts from 0 and the serial number from 1, so 8 gives 000009 and 9 gives 000010.
  // At 999999 the number needs a seventh digit and must not be cut to six. SIZE_MAX - 1 is the
  // last ordinal that can be raised by one without wrapping to 0; with a 64-bit size_t its text is
  // 4 + 20 characters and a terminator, 25 bytes of the 32 in the buffer.
  const struct {
    size_t ordinal;
    const char *serial;
  } cases[] = {
      {0, "ZSIM000001"},      {8, "ZSIM000009"},       {9, "ZSIM000010"},
      {123455, "ZSIM123456"}, {999999, "ZSIM1000000"}, {SIZE_MAX - 1, "ZSIM18446744073709551615"},
  };
  for (const auto &c : cases) {
    char serial[32];
    // The buffer is filled with a visible character so that a missing terminator shows:
    // EXPECT_STREQ would then read on into the x's after the last digit and fail. A buffer that
    // happened to hold zeros would hide it.
    std::memset(serial, 'x', sizeof serial);
    defaultSerial(c.ordinal, serial);
    EXPECT_STREQ(serial, c.serial) << c.ordinal;
  }
}

TEST(FleetParser, SpeedCodesAndBits) {
  // The code writes the decimal digits of the rate as hex digits: 16 becomes 0x16, which is 22,
  // and 128 becomes 0x128, which is 296. It is not the rate itself and cannot be compared with
  // one.
  EXPECT_EQ(speedCode(16), 0x16u);
  EXPECT_EQ(speedCode(8), 0x8u);
  EXPECT_EQ(speedCode(10), 0x10u);
  EXPECT_EQ(speedCode(64), 0x64u);
  EXPECT_EQ(speedCode(128), 0x128u);
  // The bits do not follow the order of the rates: 10 has 0x04 and 4 has 0x08. A rate without a
  // bit gives 0, as 128 does here, so a mask built from these bits leaves such a rate out without
  // any sign of it.
  EXPECT_EQ(speedBit(4), 0x08);
  EXPECT_EQ(speedBit(32), 0x40);
  EXPECT_EQ(speedBit(10), 0x04);
  EXPECT_EQ(speedBit(128), 0);
}

// A refused text and the complete message expected for it, file name and line number included.
// Some tables give a whole description in `text`; others give only the lines that a test appends
// to a fixed head, and their line numbers then count from the start of that head.
struct Malformed {
  const char *text;
  const char *error;
};

TEST(FleetParser, RefusesMalformedDescriptionsNamingFileAndLine) {
  const Malformed cases[] = {
      {"model = X\n", "t.conf:1: key 'model' before any [section]"},
      {"[adapter A]\nmodel X\n", "t.conf:2: expected 'key = value' or a [section] header"},
      {"[adapter A\n", "t.conf:1: section header without closing ']'"},
      {"[adapter]\n", "t.conf:1: section header needs a kind and a name, e.g. [adapter A]"},
      {"[card A]\n", "t.conf:1: unknown section kind 'card' (adapter, port, target or lun)"},
      {"[port A]\n",
       "t.conf:1: bad section name 'A': expected the form [port A/0] (names of letters, digits, '_', '-', '.')"},
      {"[adapter A/0]\n",
       "t.conf:1: bad section name 'A/0': expected the form [adapter A] (names of letters, digits, '_', '-', '.')"},
      {"[adapter A]\n[port A/x]\n", "t.conf:2: bad port index 'x' (0 to 255)"},
      {"[adapter A]\n[port A/256]\n", "t.conf:2: bad port index '256' (0 to 255)"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/16384]\n", "t.conf:4: bad LUN number '16384' (0 to 16383)"},
      {"[adapter A]\n[adapter A]\n", "t.conf:2: duplicate section [adapter A]"},
      {"[adapter A]\n[port A/0]\n\n[port A/0]\n", "t.conf:4: duplicate section [port A/0]"},
      // [lun] sections in order and out of order, and a LUN of another
      // target between two of one target's.
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/5]\n[lun A/0/1/5]\n",
       "t.conf:5: duplicate section [lun A/0/1/5]"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/5]\n[lun A/0/1/2]\n[lun A/0/1/9]\n[lun A/0/1/2]\n",
       "t.conf:7: duplicate section [lun A/0/1/2]"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[target A/0/2]\n[lun A/0/1/3]\n[lun A/0/2/3]\n[lun A/0/1/3]\n",
       "t.conf:7: duplicate section [lun A/0/1/3]"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\nblocks = 8\nblocks = 9\n",
       "t.conf:6: duplicate key 'blocks' in [lun A/0/1/0]"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\nlun_count = 8\n",
       "t.conf:5: unknown key 'lun_count' in [lun A/0/1/0]"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\ntype = 32\n",
       "t.conf:5: bad value '32' for 'type': expected a number from 0 to 0x1f"},
      {"[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\nstate = gone\n",
       "t.conf:5: bad value 'gone' for 'state': expected one of ready, passive, nomedium, reserved"},
      {"[port B/0]\n", "t.conf:1: section [port B/0] names adapter 'B', which has no [adapter] section before it"},
      {"[adapter A]\n[target A/0/0]\n",
       "t.conf:2: section [target A/0/0] names port A/0, which has no [port] section before it"},
      {"[adapter A]\n[port A/0]\n[lun A/0/0/0]\n",
       "t.conf:3: section [lun A/0/0/0] names target A/0/0, which has no [target] section before it"},
      {"[adapter A]\ncolour = red\n", "t.conf:2: unknown key 'colour' in [adapter A]"},
      {"[adapter A]\n[port A/0]\nmodel = X\n", "t.conf:3: unknown key 'model' in [port A/0]"},
      {"[adapter A]\nmodel = X\nmodel = Y\n", "t.conf:3: duplicate key 'model' in [adapter A]"},
      {"[adapter A]\ndevice = 0x10000\n", "t.conf:2: bad value '0x10000' for 'device': expected a number from 0 to 0xffff"},
      {"[adapter A]\ndevice = -1\n", "t.conf:2: bad value '-1' for 'device': expected a number from 0 to 0xffff"},
      {"[adapter A]\ndevice =\n", "t.conf:2: bad value '' for 'device': expected a number from 0 to 0xffff"},
      {"[adapter A]\nserial = 0123456789012345678901234567890123\n",
       "t.conf:2: bad value '0123456789012345678901234567890123' for 'serial': text longer than 31 characters"},
      {"[adapter A]\n[port A/0]\nwwpn = 21:00:00:1d:7a:00:00\n",
       "t.conf:3: bad value '21:00:00:1d:7a:00:00' for 'wwpn': expected a WWN of 16 hex digits (pairs may be "
       "separated by ':')"},
      {"[adapter A]\n[port A/0]\nwwpn = 21-00-00-1d-7a-00-00-01\n",
       "t.conf:3: bad value '21-00-00-1d-7a-00-00-01' for 'wwpn': expected a WWN of 16 hex digits (pairs may be "
       "separated by ':')"},
      {"[adapter A]\n[port A/0]\nwwpn = 21:00:00:1d:7a:00:00:0g\n",
       "t.conf:3: bad value '21:00:00:1d:7a:00:00:0g' for 'wwpn': expected a WWN of 16 hex digits (pairs may be "
       "separated by ':')"},
      {"[adapter A]\n[port A/0]\nwwpn = 2100001d7a00000g\n",
       "t.conf:3: bad value '2100001d7a00000g' for 'wwpn': expected a WWN of 16 hex digits (pairs may be "
       "separated by ':')"},
      {"[adapter A]\n[port A/0]\nwwpn = 21:00:00:1d:7a:00:0001\n",
       "t.conf:3: bad value '21:00:00:1d:7a:00:0001' for 'wwpn': expected a WWN of 16 hex digits (pairs may be "
       "separated by ':')"},
      {"[adapter A]\nmode = X\n", "t.conf:2: unknown key 'mode' in [adapter A]"},
      {"[adapter A]\nmodels = X\n", "t.conf:2: unknown key 'models' in [adapter A]"},
      {"[adapter A]\n[port A/0]\nport_id = 12345\n",
       "t.conf:3: bad value '12345' for 'port_id': expected a port id of 6 hex digits"},
      {"[adapter A]\n[port A/0]\nstate = up\n",
       "t.conf:3: bad value 'up' for 'state': expected one of online, offline, linkdown"},
      {"[adapter A]\n[port A/0]\nspeed = 12\n",
       "t.conf:3: bad value '12' for 'speed': expected a data rate in Gb/s (1, 2, 4, 8, 10, 16, 32, 64 or 128)"},
      {"[adapter A]\n[port A/0]\nsupported_speeds = 8,,16\n",
       "t.conf:3: bad value '8,,16' for 'supported_speeds': expected a comma list of data rates in Gb/s"},
      {"[adapter A]\n[port A/0]\nnvram_current = 0g\n",
       "t.conf:3: bad value '0g' for 'nvram_current': expected hex bytes (at most 512)"},
      {"[adapter A]\nfault.SDFrobnicate = 1\n", "t.conf:2: fault for unknown call 'SDFrobnicate'"},
      {"[adapter A]\nfault.SDOpenDevice = 0x20000071 7\n",
       "t.conf:2: bad value '0x20000071 7' for 'fault.SDOpenDevice': expected '<status>' or '<status> x<count>' "
       "with a count from 1"},
      {"[adapter A]\nfault.SDOpenDevice = 0x20000071 x0\n",
       "t.conf:2: bad value '0x20000071 x0' for 'fault.SDOpenDevice': expected '<status>' or '<status> x<count>' "
       "with a count from 1"},
      {"[adapter A]\nfault.SDOpenDevice = busy\n",
       "t.conf:2: bad value 'busy' for 'fault.SDOpenDevice': expected a status number or a sense triple "
       "'sense:<key>/<asc>/<ascq>'"},
      {"[adapter A]\nfault.SDGetNVRam = sense:16/0x04/0x01\n",
       "t.conf:2: bad value 'sense:16/0x04/0x01' for 'fault.SDGetNVRam': expected a sense triple "
       "'sense:<key>/<asc>/<ascq>' (key 0-15, asc and ascq 0-255)"},
      {"[adapter A]\nfault.SDGetNVRam = sense:2/0x04\n",
       "t.conf:2: bad value 'sense:2/0x04' for 'fault.SDGetNVRam': expected a sense triple "
       "'sense:<key>/<asc>/<ascq>' (key 0-15, asc and ascq 0-255)"},
      {"[adapter A]\nfault.SDGetNVRam = drv:6\n",
       "t.conf:2: bad value 'drv:6' for 'fault.SDGetNVRam': expected driver status words "
       "'drv:<status>[/<detail>]' of zdapi_failover_command"},
      {"[adapter A]\nfault.zdapi_failover_command = drv:15/x x2\n",
       "t.conf:2: bad value 'drv:15/x x2' for 'fault.zdapi_failover_command': expected driver status words "
       "'drv:<status>[/<detail>]' of zdapi_failover_command"},
      {"[adapter A]\nfault.SDOpenDevice = 1\nfault.SDOpenDevice = 2\n",
       "t.conf:3: duplicate key 'fault.SDOpenDevice' in [adapter A]"},
      {"[adapter A]\nmodel = X\x01Y\n", "t.conf:2: control character in line"},
      {"[adapter A]\n= 5\n", "t.conf:2: missing key before '='"},
  };
  for (const Malformed &c : cases) {
    ParseResult r = parseFleet(c.text, "t.conf");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    // A refusal gives back no partial fleet. Even where the bad line is the seventh and the
    // sections before it were well formed, the adapters read so far are dropped.
    EXPECT_TRUE(r.fleet.adapters.empty());
  }
}

// Keys set on a parsed section are found beside the ones written, removed
// ones are gone, and setting one again finds it again.
TEST(FleetParser, SectionKeysSetAndRemovedInPlace) {
  Fleet f = parseOk("[adapter A]\n[port A/0]\nlink_state1 = 5\n");
  // The reference points into the fleet, so setValue below changes the parsed section itself. The
  // section starts with one key, link_state1, which must come through the additions and removals
  // around it unchanged.
  Section &port = f.adapters[0].ports[0].section;
  const struct {
    const char *key, *raw;
  } set[] = {{"link_state2", "6"}, {"link_state3", "7"}, {"speed", "8"}, {"supported_speeds", "4,8"},
             {"wwpn", "2100001d7a000001"}, {"state", "offline"}, {"topology", "loop"}, {"port_type", "3"}};
  // Absence is checked right before each insertion, so a lookup that confused a new key with one
  // added in an earlier round would show here and not only in the final comparison.
  for (const auto &c : set) {
    EXPECT_FALSE(port.has(c.key)) << c.key;
    ASSERT_TRUE(setValue(port, c.key, c.raw)) << c.key;
  }
  EXPECT_EQ(port.number("link_state1", 0), 5u);
  for (const auto &c : set) {
    ASSERT_TRUE(port.has(c.key)) << c.key;
    EXPECT_EQ(port.get(c.key)->raw, c.raw) << c.key;
  }
  // An empty raw text removes the key instead of storing an empty value. This differs from a
  // parsed line such as `serial =` in a [lun] section, which leaves the key present with empty
  // text.
  for (const auto &c : set) ASSERT_TRUE(setValue(port, c.key, "")) << c.key;
  for (const auto &c : set) EXPECT_FALSE(port.has(c.key)) << c.key;
  ASSERT_TRUE(setValue(port, "speed", "16"));
  EXPECT_EQ(port.number("speed", 0), 16u);
  EXPECT_EQ(port.number("link_state1", 0), 5u);
}

// Every key of every table is known in its own section kind (a bad value is
// refused naming it, not as an unknown key); an [adapter] takes the inherited
// [port] keys and the region keys besides its own; names next to a key's
// (a letter more or less, another case) are unknown.
TEST(FleetParser, EveryTableKeyIsFoundByItsNameAndNoNeighbourIs) {
  // Each head opens the section under test together with the parent sections it needs, since a
  // section whose parent has not been seen is refused before its keys matter. The title is the
  // section's name as messages spell it.
  const struct {
    SectionKind kind;
    const char *head;
    const char *title;
  } kinds[] = {
      {SectionKind::Adapter, "[adapter A]\n", "[adapter A]"},
      {SectionKind::Port, "[adapter A]\n[port A/0]\n", "[port A/0]"},
      {SectionKind::Target, "[adapter A]\n[port A/0]\n[target A/0/1]\n", "[target A/0/1]"},
      {SectionKind::Lun, "[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\n", "[lun A/0/1/0]"},
  };
  // Text can be wrong here only by its length, so the value is one character longer than the key's
  // limit: the adapter's serial, limited to 31 characters, gets 32. For the other kinds `zz!`
  // stands as a value that none of them accepts, so a new kind of value must refuse it too.
  const auto badValue = [](const KeySpec &k) {
    return k.kind == ValueKind::Text ? std::string(k.limit + 1, 'x') : std::string("zz!");
  };
  const auto message = [](const std::string &text) {
    ParseResult r = parseFleet(text, "t.conf");
    EXPECT_FALSE(r.ok) << text;
    return r.error;
  };
  for (const auto &c : kinds) {
    const int line = static_cast<int>(std::count(c.head, c.head + std::strlen(c.head), '\n')) + 1;
    const std::string at = "t.conf:" + std::to_string(line) + ": ";
    std::vector<const KeySpec *> keys;
    // A key table ends with an entry whose name is null. Every walk over a table in these tests
    // stops there, so a table without that entry would be read past its end.
    for (const KeySpec *k = keyTable(c.kind); k->name; ++k) keys.push_back(k);
    if (c.kind == SectionKind::Adapter) {
      for (const KeySpec *k = keyTable(SectionKind::Port); k->name; ++k) {
        if (k->inherited) keys.push_back(k);
      }
    }
    // The names are collected before the loop because a neighbour of one key may itself be a key,
    // and it may stand later in the list than the one being tried.
    std::set<std::string> names;
    for (const KeySpec *k : keys) names.insert(k->name);
    for (const KeySpec *k : keys) {
      const std::string name = k->name, bad = badValue(*k);
      // rfind with position 0 can match only at the start, so a result of 0 means `starts with`.
      // The rest of the message depends on the kind of value and is left out; what matters here is
      // that the key was recognised and its value refused.
      EXPECT_EQ(message(c.head + name + " = " + bad + "\n").rfind(at + "bad value '" + bad + "' for '" + name + "'", 0),
                0u)
          << c.title << " " << name;
      // Neighbouring names that are no key of the section.
      std::string upper = name;
      // The arithmetic turns a lower-case first letter into its capital, for example `m` into `M`.
      // It relies on the names in the key tables starting with a letter from a to z.
      upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
      // For the key `model` the neighbours are `modelx`, `mode`, `Model` and `xmodel`. They catch
      // a lookup that compares only a prefix, only a length or without regard to case.
      for (const std::string &other : {name + "x", name.substr(0, name.size() - 1), upper, "x" + name}) {
        if (names.count(other)) continue;  // a key itself ("vsan" beside "vsans")
        EXPECT_EQ(message(c.head + other + " = 1\n"), at + "unknown key '" + other + "' in " + c.title)
            << c.title << " " << other;
      }
    }
  }
  // The [port] keys that do not stand for all ports, and the region keys
  // anywhere but in an [adapter].
  for (const KeySpec *k = keyTable(SectionKind::Port); k->name; ++k) {
    if (k->inherited) continue;
    EXPECT_EQ(message(std::string("[adapter A]\n") + k->name + " = 1\n"),
              std::string("t.conf:2: unknown key '") + k->name + "' in [adapter A]");
  }
  // A region key takes hex bytes, and the same key with `.file` takes a path as text. Both forms
  // are built around a number and so cannot stand as fixed names in a key table; the loop below
  // tries the near misses: no number, a number that is none, and the suffix cut short or doubled.
  Fleet f = parseOk("[adapter A]\nregion.0x18 = 0102\nregion.0x19.file = /tmp/r\n");
  EXPECT_EQ(hex(f.adapters[0].section.get("region.0x18")->bytes.data(), f.adapters[0].section.get("region.0x18")->bytes.size()), "0102");
  EXPECT_EQ(f.adapters[0].section.text("region.0x19.file", ""), "/tmp/r");
  for (const char *name : {"region.", "region.x", "region.0x18.fil", "region.0x18.file.file"}) {
    EXPECT_EQ(message(std::string("[adapter A]\n") + name + " = 01\n"),
              std::string("t.conf:2: unknown key '") + name + "' in [adapter A]");
  }
  EXPECT_EQ(message("[adapter A]\n[port A/0]\nregion.0x18 = 01\n"),
            "t.conf:3: unknown key 'region.0x18' in [port A/0]");
}

// Keys of one length and first character in one section: each is told apart
// from the others, and a missing one of that form is not found.
TEST(FleetParser, KeysOfOneLengthAndFirstCharacterAreToldApart) {
  // link_state1, link_state3 and lockdown_fw are each 11 characters long and start with `l`, so
  // length and first character cannot separate them. lockdown_mpi is one character longer.
  // link_state2 is set in the adapter alone, to tell a section's own keys from inherited ones.
  Fleet f = parseOk(
      "[adapter A]\nlink_state2 = 8\n"
      "[port A/0]\nlink_state1 = 5\nlink_state3 = 7\nlockdown_fw = 1\nlockdown_mpi = 2\n");
  const Section &port = f.adapters[0].ports[0].section;
  EXPECT_EQ(port.number("link_state1", 0), 5u);
  EXPECT_EQ(port.number("link_state3", 0), 7u);
  // A section looks only at its own keys and returns the given default, 99. Falling back to the
  // adapter is the work of PortView, which finds 8 for the same key below.
  EXPECT_EQ(port.number("link_state2", 99), 99u) << "only the adapter has it";
  EXPECT_EQ(port.number("lockdown_fw", 0), 1u);
  EXPECT_EQ(port.number("lockdown_mpi", 0), 2u);
  // A missing key of the usual length, a single letter and an empty name must all give nullptr.
  // The last two matter for a lookup that works with the length or the first character of a name.
  EXPECT_EQ(port.get("link_state4"), nullptr);
  EXPECT_EQ(port.get("l"), nullptr);
  EXPECT_EQ(port.get(""), nullptr);
  const PortView v = viewPort(f, PortRef{0, 0});
  EXPECT_EQ(v.number("link_state2", 0), 8u) << "inherited from the adapter";
  EXPECT_EQ(v.number("link_state1", 0), 5u);
}

// A section with many keys, some set and removed in place, as parsed and as
// copied: every key holds its own value and the removed ones are gone.
TEST(FleetParser, ManyKeysSetAndRemovedKeepTheirValues) {
  std::vector<std::string> numbers;
  for (const KeySpec *k = keyTable(SectionKind::Port); k->name; ++k) {
    // The test writes a key's place in this list, or 99, as its value, so the limit has to admit
    // these numbers. With a limit of at least 100, the places fit as long as the list has no more
    // than 101 names.
    if (k->kind == ValueKind::Number && k->limit >= 100) numbers.push_back(k->name);
  }
  ASSERT_GT(numbers.size(), 40u);
  std::string text = "[adapter A]\n[port A/0]\n";
  // The first half of the keys goes through the parser and the second half through setValue, so
  // both ways of filling a section are mixed. Then every third key is removed and key 1, which is
  // not among the removed ones, gets a new value.
  for (size_t i = 0; i < numbers.size() / 2; ++i) text += numbers[i] + " = " + std::to_string(i) + "\n";
  Fleet f = parseOk(text);
  Section &port = f.adapters[0].ports[0].section;
  for (size_t i = numbers.size() / 2; i < numbers.size(); ++i) ASSERT_TRUE(setValue(port, numbers[i], std::to_string(i)));
  for (size_t i = 0; i < numbers.size(); i += 3) ASSERT_TRUE(setValue(port, numbers[i], ""));
  ASSERT_TRUE(setValue(port, numbers[1], "99"));
  // The copy is taken after the changes and checked with the same loop as the original, so
  // whatever a section keeps to find its keys has to be right in the copy as well.
  const Section copy = port;
  for (const Section *s : {static_cast<const Section *>(&port), &copy}) {
    for (size_t i = 0; i < numbers.size(); ++i) {
      // Removed keys must return the default, 1000. Place 0 gives 1000, place 1 gives 99, place 2
      // gives 2, place 3 gives 1000 and place 4 gives 4.
      const uint64_t want = i % 3 == 0 ? 1000 : i == 1 ? 99 : i;
      EXPECT_EQ(s->number(numbers[i], 1000), want) << numbers[i];
    }
  }
}

// Choice and word-or-bytes values: each word gives its place and its text;
// any other value is refused with the list of words.
TEST(FleetParser, ChoiceWordsAndWordOrBytesValues) {
  // A word's number is its place in its own list, from 0: linkdown is 2. For `sfp` the number is 0
  // for the word none and for bytes alike, so it does not tell them apart; the text is `none` in
  // one case and empty in the other.
  const struct {
    const char *line;
    uint64_t number;
    const char *text;
    const char *bytes;
  } good[] = {
      {"state = online", 0, "online", ""},    {"state = linkdown", 2, "linkdown", ""},
      {"beacon = unknown", 3, "unknown", ""}, {"failover = none", 0, "none", ""},
      {"sfp = none", 0, "none", ""},           {"sfp = 0a:0B", 0, "", "0a0b"},
  };
  for (const auto &c : good) {
    Fleet f = parseOk(std::string("[adapter A]\n[port A/0]\n") + c.line + "\n");
    // The section holds just the one key of the case, so its value is the first entry. The test
    // for an empty list keeps a refused line from indexing it and lets the ASSERT_ below report
    // the case instead.
    const Value *v = f.adapters[0].ports[0].section.values.empty() ? nullptr
                                                                   : &f.adapters[0].ports[0].section.values[0].second;
    ASSERT_NE(v, nullptr) << c.line;
    EXPECT_EQ(v->number, c.number) << c.line;
    EXPECT_EQ(v->text, c.text) << c.line;
    EXPECT_EQ(hex(v->bytes.data(), v->bytes.size()), c.bytes) << c.line;
  }
  // A word cut short, a word with a letter too many and a lone comma: a word has to match whole,
  // and the comma that separates words in the message is not a value itself.
  const Malformed bad[] = {
      {"[adapter A]\n[port A/0]\nstate = onlin\n",
       "t.conf:3: bad value 'onlin' for 'state': expected one of online, offline, linkdown"},
      {"[adapter A]\n[port A/0]\nstate = onlinex\n",
       "t.conf:3: bad value 'onlinex' for 'state': expected one of online, offline, linkdown"},
      {"[adapter A]\n[port A/0]\nstate = ,\n",
       "t.conf:3: bad value ',' for 'state': expected one of online, offline, linkdown"},
      {"[adapter A]\n[port A/0]\nsfp = non\n",
       "t.conf:3: bad value 'non' for 'sfp': expected hex bytes (at most 512) or none"},
  };
  for (const Malformed &c : bad) {
    ParseResult r = parseFleet(c.text, "t.conf");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

// The kinds of value and fault script not refused above: each names what it
// expects; their edge values are taken.
TEST(FleetParser, OtherKindsOfValueNameWhatTheyExpect) {
  const char *const head = "[adapter A]\n[port A/0]\n";
  // The numbers lie just outside their ranges: -41 and 151 degrees, domain 240, and 4294967296,
  // which is 2^32. An `@` suffix has its own rules: SDUpdateOptionRomEx@0x18 is accepted further
  // down, but the same call with @18 and SDGetNVRam with @0x18 are refused as unknown calls.
  const struct {
    const char *line, *error;
  } bad[] = {
      {"temperature = -41", "bad value '-41' for 'temperature': expected degrees Celsius from -40 to 150"},
      {"temperature = 151", "bad value '151' for 'temperature': expected degrees Celsius from -40 to 150"},
      {"events = 1,,2", "bad value '1,,2' for 'events': expected a comma list of numbers (at most 4096)"},
      {"statistics = 4294967296",
       "bad value '4294967296' for 'statistics': expected a comma list of numbers (at most 4096)"},
      {"nvram_vars = 0xFFFF:1",
       "bad value '0xFFFF:1' for 'nvram_vars': expected a comma list of '<variable id>:<value>' (known ids, values "
       "that fit the variable, at most 256)"},
      {"fabric_switches = 100000051e000001/240",
       "bad value '100000051e000001/240' for 'fabric_switches': expected a comma list of '<wwn>/<domain id>' "
       "(domain 0-239, at most 256 switches)"},
      {"fault.SDGetNVRam = poweroff",
       "bad value 'poweroff' for 'fault.SDGetNVRam': poweroff stands only for flash and NVRAM writes and region "
       "reads"},
      {"fault.SDGetNVRam = torn", "bad value 'torn' for 'fault.SDGetNVRam': torn stands only for flash and NVRAM writes"},
      {"fault.SDOpenDevice = 1 after x",
       "bad value '1 after x' for 'fault.SDOpenDevice': expected 'after <n>' with a count of calls that pass"},
      {"fault.SDUpdateOptionRomEx@18 = 1", "fault for unknown call 'SDUpdateOptionRomEx@18'"},
      {"fault.SDGetNVRam@0x18 = 1", "fault for unknown call 'SDGetNVRam@0x18'"},
      {"[target A/0/256]", "bad target index '256' (0 to 255)"},
  };
  for (const auto &c : bad) {
    ParseResult r = parseFleet(std::string(head) + c.line + "\n", "t.conf");
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_EQ(r.error, std::string("t.conf:3: ") + c.error);
  }
  // The adapter and its port both script SDUpdateNVRam, in different ways, and each section must
  // keep its own script. Empty lists are accepted for `events` and `nvram_vars`, whereas an empty
  // number such as `device =` is refused.
  Fleet f = parseOk(
      "[adapter A]\nfault.SDUpdateNVRam = torn x2\n[port A/0]\ntemperature = -40\nevents =\nnvram_vars =\n"
      "fault.SDUpdateNVRam = poweroff after 2\nfault.SDUpdateOptionRomEx@0x18 = poweroff\n");
  const Section &port = f.adapters[0].ports[0].section;
  // Values are held as unsigned 64-bit numbers, so -40 is stored as 2^64 - 40 =
  // 18446744073709551576. A reader of this key has to convert it back to a signed type before
  // comparing it with a temperature.
  EXPECT_EQ(port.number("temperature", 0), static_cast<uint64_t>(-40));
  EXPECT_TRUE(port.get("events")->list.empty());
  EXPECT_TRUE(port.get("nvram_vars")->list.empty());
  ASSERT_NE(port.fault("SDUpdateNVRam"), nullptr);
  EXPECT_TRUE(port.fault("SDUpdateNVRam")->poweroff);
  EXPECT_EQ(port.fault("SDUpdateNVRam")->passes, 2);
  // Faults stay in the order of the text: `after 2` of the first one became passes = 2, and the
  // one bound to region 0x18 comes second as an entry of its own.
  ASSERT_EQ(port.faults.size(), 2u);
  EXPECT_TRUE(port.faults[1].poweroff);
  ASSERT_NE(f.adapters[0].section.fault("SDUpdateNVRam"), nullptr);
  EXPECT_TRUE(f.adapters[0].section.fault("SDUpdateNVRam")->torn);
  EXPECT_EQ(f.adapters[0].section.fault("SDUpdateNVRam")->remaining, 2);
}

// A [lun] section's keys as written, read by their own rules, changed and
// removed in place, and written back in the key table's order.
TEST(FleetParser, LunSectionKeys) {
  Fleet f = parseOk(
      "[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/4]\nblocks = 0x100\nserial = S 4\nstate = passive\n"
      "wwuln = 60:0a:1d\nfault.ReadCapacity = 0x20000064 x1\n[lun A/0/1/2]\n");
  Target &t = f.adapters[0].ports[0].targets[0];
  ASSERT_EQ(t.luns.size(), 2u);
  EXPECT_EQ(t.luns[0].number, 2u);
  // LUN 4 is written first but sorted behind LUN 2, so its section is at place 1. LunSection
  // answers number, text, bytes and has like a port's section; `state` has both a number, 1, and
  // its word, passive.
  LunSection &l = t.luns[1].section;
  EXPECT_EQ(l.number("blocks", 0), 256u);
  EXPECT_EQ(l.number("state", 0), 1u);
  EXPECT_EQ(l.number("qos", 3), 3u);
  EXPECT_EQ(l.text("serial", ""), "S 4");
  EXPECT_EQ(l.text("state", ""), "passive");
  EXPECT_EQ(l.bytes("wwuln"), (std::vector<uint8_t>{0x60, 0x0a, 0x1d}));
  EXPECT_FALSE(l.has("os_name"));
  EXPECT_FALSE(t.luns[0].section.has("blocks"));
  EXPECT_TRUE(setValue(l, "serial", "S 44"));
  EXPECT_TRUE(setValue(l, "qos", "2"));
  EXPECT_TRUE(setValue(l, "blocks", ""));
  // A refused change returns false and leaves the old value: qos is still 2 afterwards. The second
  // refusal is for a key that a [lun] section does not know.
  EXPECT_FALSE(setValue(l, "qos", "4"));
  EXPECT_FALSE(setValue(l, "lun_count", "1"));
  EXPECT_EQ(l.number("blocks", 7), 7u);
  EXPECT_EQ(l.number("qos", 0), 2u);
  // The text is normalised, not a copy of what was read: LUNs by number, keys in table order,
  // faults last, the bytes of wwuln without colons. The removed `blocks` does not appear, and the
  // changed serial and the added qos do.
  EXPECT_EQ(serializeFleet(f),
            "[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/2]\n[lun A/0/1/4]\nwwuln = 600a1d\nstate = passive\n"
            "serial = S 44\nqos = 2\nfault.ReadCapacity = 0x20000064 x1\n");
}

// The usual forms of [lun] headers and key lines are read in one pass; every
// other form the description allows reads the same.
TEST(FleetParser, LunHeadersAndKeyLinesInEveryForm) {
  struct Case {
    const char *lines;
    uint32_t lun;
    uint64_t blocks;
  };
  // LUN numbers may have leading zeros or be hex: 007 is 7 and 0x1F is 31. Spaces and tabs around
  // names and `=`, a carriage return before the newline and a comment directly after the value
  // must not change what is read.
  const Case cases[] = {
      {"[lun A/0/1/7]\nblocks = 5\n", 7, 5},
      {"[lun A/0/1/007]\nblocks=5\n", 7, 5},
      {"[lun A/0/1/0x1F]\nblocks  =  0x5\n", 31, 5},
      {"[lun  A/0/1/3 ]\nblocks\t= 5 # five\n", 3, 5},
      {"[ lun A/0/1/16383]\r\n  blocks = 5\r\n", 16383, 5},
      {"[lun A/0/1/2]   # a comment\nblocks = 5#\n", 2, 5},
  };
  for (const Case &c : cases) {
    // After the target's own section, and after another target's LUN.
    for (const std::string &before : {std::string(), std::string("[lun A/0/2/0]\n")}) {
      const std::string text = "[adapter A]\n[port A/0]\n[target A/0/1]\n[target A/0/2]\n" + before + c.lines;
      Fleet f = parseOk(text);
      const Target &t = f.adapters[0].ports[0].targets[0];
      ASSERT_EQ(t.luns.size(), 1u) << text;
      EXPECT_EQ(t.luns[0].number, c.lun) << text;
      EXPECT_EQ(t.luns[0].section.number("blocks", 0), c.blocks) << text;
    }
  }
  const Malformed bad[] = {
      {"[lun A/0/1/123456]\n", "t.conf:4: bad LUN number '123456' (0 to 16383)"},
      {"[lun A/0/1/5/6]\n", "t.conf:4: bad section name 'A/0/1/5/6': expected the form [lun A/0/1/5] (names of "
                              "letters, digits, '_', '-', '.')"},
      {"[lun A/0/3/5]\n", "t.conf:4: section [lun A/0/3/5] names target A/0/3, which has no [target] section before it"},
      {"[lun A/0/1/5]\nblocks = x\n", "t.conf:5: bad value 'x' for 'blocks': expected a number from 0 to 0xffffffffffffffff"},
      {"[lun A/0/1/5]\nblock = 1\n", "t.conf:5: unknown key 'block' in [lun A/0/1/5]"},
      {"[lun A/0/1/5]\nserial = a\nserial = b\n", "t.conf:6: duplicate key 'serial' in [lun A/0/1/5]"},
  };
  for (const Malformed &c : bad) {
    ParseResult r = parseFleet(std::string("[adapter A]\n[port A/0]\n[target A/0/1]\n") + c.text, "t.conf");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// Runs of [lun] sections in the form the state writer gives them, broken
// by a line of any other form: what follows is read as before, and a bad
// line gets its message with its own line number.
TEST(FleetParser, RunsOfWrittenLunSectionsTakeEveryOtherLineAsBefore) {
  const std::string head =
      "[adapter A]\n[port A/0]\n[target A/0/1]\n[target A/0/2]\n[lun A/0/1/0]\nblocks = 1\nserial = S0\n"
      "[lun A/0/1/1]\nblocks = 2\n";  // lines 1-9
  const std::string target = "[adapter A]\n[port A/0]\n[target A/0/1]\n";
  struct Good {
    const char *lines;  // after the head
    const char *written;  // the LUNs of target A/0/1 as serialised, after the head's first
    std::vector<int> sectionLines;
  };
  const Good good[] = {
      {"[lun A/0/1/2]\n", "[lun A/0/1/1]\nblocks = 2\n[lun A/0/1/2]\n", {5, 8, 10}},
      {"serial = S1 # one\n[lun A/0/1/2]\nblocks = 3\n", "[lun A/0/1/1]\nblocks = 2\nserial = S1\n[lun A/0/1/2]\nblocks = 3\n",
       {5, 8, 11}},
      {"serial = S1 \r\n\n[lun A/0/1/2]\r\nblocks = 0x10\n",
       "[lun A/0/1/1]\nblocks = 2\nserial = S1\n[lun A/0/1/2]\nblocks = 16\n", {5, 8, 12}},
      {"serial\t= S1\n[lun A/0/2/0]\n[lun A/0/1/5]\nblocks = 5\n",
       "[lun A/0/1/1]\nblocks = 2\nserial = S1\n[lun A/0/1/5]\nblocks = 5\n", {5, 8, 12}},
      {"[lun A/0/1/7]\n[lun A/0/1/3]\nblock_size = 4096\ntype = 00031\n",
       "[lun A/0/1/1]\nblocks = 2\n[lun A/0/1/3]\nblock_size = 4096\ntype = 31\n[lun A/0/1/7]\n", {5, 8, 11, 10}},
      {"[lun A/0/1/2]\nstate = passive\nqos = 2\nwwuln = 600A1D\nfault.Inquiry = 0x20000040 x2\n",
       "[lun A/0/1/1]\nblocks = 2\n[lun A/0/1/2]\nwwuln = 600a1d\nstate = passive\nqos = 2\n"
       "fault.Inquiry = 0x20000040 x2\n",
       {5, 8, 10}},
  };
  for (const Good &c : good) {
    Fleet f = parseOk(head + c.lines);
    const Target &t = f.adapters[0].ports[0].targets[0];
    // Target A/0/2 is dropped before writing, together with a LUN a case may have given it, so
    // that the expected text describes target A/0/1 alone.
    f.adapters[0].ports[0].targets.pop_back();
    EXPECT_EQ(serializeFleet(f), target + "[lun A/0/1/0]\nblocks = 1\nserial = S0\n" + c.written) << c.lines;
    ASSERT_EQ(t.luns.size(), c.sectionLines.size()) << c.lines;
    for (size_t i = 0; i < t.luns.size(); ++i) EXPECT_EQ(t.luns[i].section.line, c.sectionLines[i]) << c.lines;
  }
  // The control characters are written as separate string literals because `b` is a hex digit: in
  // one literal, \x01b would be a single escape and the character under test would be a different
  // one. Most lines are number 10, the first after the head, and would be the next line of LUN 1.
  const Malformed bad[] = {
      {"blocks = 3\n", "t.conf:10: duplicate key 'blocks' in [lun A/0/1/1]"},
      {"[lun A/0/1/0]\n", "t.conf:10: duplicate section [lun A/0/1/0]"},
      {"[lun A/0/1/1]\n", "t.conf:10: duplicate section [lun A/0/1/1]"},
      {"[lun A/0/1/2]\n[lun A/0/1/3]\n[lun A/0/1/2]\n", "t.conf:12: duplicate section [lun A/0/1/2]"},
      {"[lun A/0/1/16384]\n", "t.conf:10: bad LUN number '16384' (0 to 16383)"},
      {"serial = x\nblock_size = 1x\n", "t.conf:11: bad value '1x' for 'block_size': expected a number from 0 to 0xffffffff"},
      {"type = 32\n", "t.conf:10: bad value '32' for 'type': expected a number from 0 to 0x1f"},
      {"block_size = 99999999999999999999\n",
       "t.conf:10: bad value '99999999999999999999' for 'block_size': expected a number from 0 to 0xffffffff"},
      {"serial = 0123456789012345678901234567890123456789012345678901234567890\n",
       "t.conf:10: bad value '0123456789012345678901234567890123456789012345678901234567890' for 'serial': text longer "
       "than 60 characters"},
      {"state = gone\n", "t.conf:10: bad value 'gone' for 'state': expected one of ready, passive, nomedium, reserved"},
      {"colour = red\n", "t.conf:10: unknown key 'colour' in [lun A/0/1/1]"},
      {"fault.Bogus = 1\n", "t.conf:10: fault for unknown call 'Bogus'"},
      {"serial = a\x01" "b\n", "t.conf:10: control character in line"},
      {"serial = a\x7f" "b\n", "t.conf:10: control character in line"},
      {"[lun A/0/3/0]\n", "t.conf:10: section [lun A/0/3/0] names target A/0/3, which has no [target] section before it"},
  };
  for (const Malformed &c : bad) {
    ParseResult r = parseFleet(head + c.text, "t.conf");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// Every [lun] key, alone and all together in the order of the file, keeps its
// own value: the section holds them packed, the small ones side by side.
TEST(FleetParser, EveryLunKeyKeepsItsValue) {
  const KeySpec *table = keyTable(SectionKind::Lun);
  // lunKeyIndex must return the key's place in the table, so a table put in another order needs
  // its counterpart changed with it. Names outside the table give -1, also `blockz`, which differs
  // from a real key in its last letter alone.
  for (int i = 0; table[i].name; ++i) EXPECT_EQ(lunKeyIndex(table[i].name), i) << table[i].name;
  EXPECT_EQ(lunKeyIndex("lun_count"), -1);
  EXPECT_EQ(lunKeyIndex("blockz"), -1);

  struct Case {
    const char *key, *value;
    uint64_t number;
    const char *text;
    std::vector<uint8_t> bytes;
  };
  // Number, text and bytes are what the three readers return for a key that is set; a reader that
  // does not fit the kind gives 0, empty text or no bytes. For `selected` the number is the word's
  // place, so `no` reads as 1 and must not be used as a truth value. An empty serial still counts
  // as set.
  const Case cases[] = {
      {"selected", "no", 1, "no", {}},
      {"qos", "3", 3, "", {}},
      {"udev_names", "a b,c", 0, "a b,c", {}},
      {"os_name", "vmhba1:C0:T2:L3", 0, "vmhba1:C0:T2:L3", {}},
      {"serial", "", 0, "", {}},
      {"state", "reserved", 3, "reserved", {}},
      {"type", "0x1f", 31, "", {}},
      {"wwuln", "60 0a:1d", 0, "", {0x60, 0x0a, 0x1d}},
      {"revision", "R1", 0, "R1", {}},
      {"product", "0123456789abcdef", 0, "0123456789abcdef", {}},
      {"vendor", "V", 0, "V", {}},
      {"block_size", "4096", 4096, "", {}},
      {"blocks", "0xFFFFFFFFFFFFFFFF", UINT64_MAX, "", {}},
  };
  // The defaults 77 and `none` are expected by no case, so a key that was lost cannot pass by
  // returning its default.
  const auto check = [&](const LunSection &l, const Case &c, const std::string &where) {
    EXPECT_TRUE(l.has(c.key)) << where << c.key;
    EXPECT_EQ(l.number(c.key, 77), c.number) << where << c.key;
    EXPECT_EQ(l.text(c.key, "none"), c.text) << where << c.key;
    EXPECT_EQ(l.bytes(c.key), c.bytes) << where << c.key;
  };
  const std::string head = "[adapter A]\n[port A/0]\n[target A/0/1]\n[lun A/0/1/0]\n";
  std::string all = head;
  for (const Case &c : cases) {
    const std::string text = head + c.key + " = " + c.value + "\n";
    Fleet f = parseOk(text);
    const LunSection &l = f.adapters[0].ports[0].targets[0].luns[0].section;
    check(l, c, "alone: ");
    // A key stored alone must not make another one look present, which would happen if two packed
    // keys shared a place or a mark for being set.
    for (const Case &other : cases) {
      if (std::string(other.key) != c.key) {
        EXPECT_FALSE(l.has(other.key)) << c.key << " " << other.key;
      }
    }
    all += std::string(c.key) + " = " + c.value + "\n";
  }
  Fleet f = parseOk(all);
  // The collected text follows the order of the cases, not that of the key table, so the written
  // text is compared with a second writing of itself and not with the input. The values are then
  // checked in the fleet read back from it.
  const std::string once = serializeFleet(f);
  Fleet again = parseOk(once);
  EXPECT_EQ(serializeFleet(again), once);
  LunSection &l = again.adapters[0].ports[0].targets[0].luns[0].section;
  for (const Case &c : cases) check(l, c, "together: ");
  // Changing and removing one leaves the others as they were.
  EXPECT_TRUE(setValue(l, "state", "ready"));
  EXPECT_TRUE(setValue(l, "product", "P"));
  EXPECT_TRUE(setValue(l, "os_name", ""));
  EXPECT_EQ(l.number("state", 9), 0u);
  EXPECT_EQ(l.text("product", ""), "P");
  EXPECT_FALSE(l.has("os_name"));
  for (const Case &c : cases) {
    const std::string key = c.key;
    if (key != "state" && key != "product" && key != "os_name") check(l, c, "after changes: ");
  }
}

TEST(FleetParser, SerialisedFleetParsesBackToTheSame) {
  const std::string text =
      "[adapter A]\nmodel = M 1\ndevice=0x2031\nfault.SDGetNVRam = sense:2/0x04/0x01 x2\n"
      "[port A/0]\nwwpn = 2100001d7a000001\nnvram_current = 56 43 58 20\nfault.SDOpenDevice = 0x20000071\n"
      "[target A/0/3]\ntype = nvme\n[lun A/0/3/7]\nwwuln = 60:0a:1d\n[adapter B]\n";
  Fleet f = parseOk(text);
  // The first writing normalises the input, such as `device=0x2031` without spaces and the colons
  // in wwuln, so what must be stable is the second writing against the first. A change to the
  // writer that loses something in both rounds would pass that comparison; the single values below
  // catch it.
  std::string once = serializeFleet(f);
  Fleet again = parseOk(once);
  EXPECT_EQ(serializeFleet(again), once);
  ASSERT_EQ(again.adapters.size(), 2u);
  EXPECT_EQ(again.adapters[0].section.text("model", ""), "M 1");
  EXPECT_EQ(again.adapters[0].section.fault("SDGetNVRam")->remaining, 2);
  EXPECT_EQ(again.adapters[0].ports[0].section.get("nvram_current")->bytes, (std::vector<uint8_t>{0x56, 0x43, 0x58, 0x20}));
  // Adapter B's port has to stay implicit through writing and reading. Had the writer given it a
  // [port] section, it would come back as a written port.
  EXPECT_TRUE(again.adapters[1].ports[0].implicit);
}

TEST(FleetParser, EmptyAndCommentOnlyDescriptionsHaveNoAdapters) {
  EXPECT_TRUE(parseOk("").adapters.empty());
  EXPECT_TRUE(parseOk("# nothing\n\n   \n").adapters.empty());
  // The last line counts even without a newline, and a carriage return at the end of a line is not
  // part of the value: the model is `X` and nothing more.
  EXPECT_EQ(parseOk("[adapter A]").adapters.size(), 1u) << "no newline at the end";
  EXPECT_EQ(parseOk("[adapter A]\r\nmodel = X\r\n").adapters[0].section.text("model", ""), "X");
}

// The built-in default fleet: one adapter of each main chip family, dual-port,
// with targets and LUNs, and the same text as the shipped file; beside them
// one single-port board of the same maker that the supported-adapter list
// does not mark supported.
TEST(DefaultFleet, CoversTheMainChipFamilies) {
  Fleet f = parseOk(kDefaultFleet);
  std::set<uint64_t> devices;
  bool converged = false, nvme = false;
  size_t luns = 0;
  for (const Adapter &a : f.adapters) {
    devices.insert(a.section.number("device", 0));
    EXPECT_EQ(a.section.number("vendor", 0), 0x1D7Au);
    EXPECT_EQ(a.ports.size(), a.section.number("device", 0) == 0x2071 ? 1u : 2u) << a.name;
    // The converged adapter's Fibre Channel functions are physical ports of
    // its chip; only the chip family tells them apart.
    if (a.section.number("device", 0) == 0x8031) converged = a.section.number("kind", 0) == 0;
    for (const Port &p : a.ports) {
      for (const Target &t : p.targets) {
        nvme = nvme || targetIsNvme(t);
        luns += t.luns.size();
      }
    }
  }
  // Comparing whole sets makes an additional chip family fail just as a missing one does. The
  // device number is also what the port count above depends on, with one port for 0x2071 and two
  // for the others.
  EXPECT_EQ(devices, (std::set<uint64_t>{0x2532, 0x2031, 0x2261, 0x2281, 0x8031, 0x2071}));
  EXPECT_TRUE(converged);
  EXPECT_TRUE(nvme);
  EXPECT_GE(luns, 6u);
}

// Every default adapter is in the shipped supported-adapter list by its
// subsystem ids; the evaluation board is listed as not supported.
TEST(DefaultFleet, SupportedAdapterListMarksAllButTheEvaluationBoard) {
  // The list is read as comma-separated text. The first two fields form the key and the fifth is
  // the flag; comment lines and lines with fewer fields are passed over, and if an id pair occurs
  // twice, the later line wins.
  std::ifstream in(std::string(HBA_SOURCE_DIR) + "/data/adapters_adapter_provider.properties");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::string> flag;  // "SSDID,SSVID" -> TRUE/FALSE
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, ',');) fields.push_back(x);
    if (fields.size() >= 5) flag[fields[0] + "," + fields[1]] = fields[4];
  }
  Fleet f = parseOk(kDefaultFleet);
  for (const Adapter &a : f.adapters) {
    char key[32];
    // The key is compared as text, so it has to be spelled like the file: 0x, then at least four
    // digits in upper case, as in 0x1D7A. An adapter without these ids would look for
    // 0x0000,0x0000.
    snprintf(key, sizeof key, "0x%04llX,0x%04llX", static_cast<unsigned long long>(a.section.number("subsystem", 0)),
             static_cast<unsigned long long>(a.section.number("subvendor", 0)));
    // ASSERT_ is needed here: operator[] on a missing key would insert an empty flag, and the
    // comparison below would then report a wrong flag instead of a missing entry.
    ASSERT_TRUE(flag.count(key)) << a.name << " " << key;
    EXPECT_EQ(flag[key], a.section.number("device", 0) == 0x2071 ? "FALSE" : "TRUE") << a.name;
  }
}

TEST(DefaultFleet, ShippedFileIsTheBuiltInText) {
  // The file is read in binary mode and compared as a whole, comments and line ends included, so
  // an edit of the shipped file needs the same edit in the built-in text and the reverse.
  std::ifstream in(std::string(HBA_SOURCE_DIR) + "/platform/zarudevo/default-fleet.conf", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), kDefaultFleet);
}

// A state text the library wrote, read with each port's target sections kept
// unread: their counts known at once, their values read at their first use,
// their text written back as it was while unread.
namespace written {

// onRead is given a plain function, so its reports are collected in a global. It outlives a single
// test, which is why the tests that look at it clear it first.
std::vector<std::string> gReads;  // what onRead was told ("" for a good read)
void noteRead(const std::string *error) { gReads.push_back(error ? *error : ""); }

// Target sections are read from this text long after the parse has returned, so it is shared and
// is a copy that does not depend on the caller's string. fileName is what messages of a late read
// begin with.
std::shared_ptr<WrittenText> textOf(const std::string &text) {
  auto w = std::make_shared<WrittenText>();
  w->data.reset(new char[text.size() + 1]);
  std::memcpy(w->data.get(), text.data(), text.size());
  w->size = text.size();
  w->fileName = "s.conf";
  w->onRead = noteRead;
  return w;
}

TEST(WrittenState, KeepsEachPortsTargetSectionsUnreadUntilTheirFirstUse) {
  // The text is produced by the writer itself from a parsed fleet, so it is in the order and form
  // that parseWrittenState takes. Port A/0 has a hidden target, one with presence fabric and one
  // without a presence key; the other ports show the offline case and ports without targets.
  const std::string text = serializeFleet(parseOk(
      "[adapter A]\n[port A/0]\n"
      "[target A/0/1]\npresence = hidden\nfault.Inquiry = sense:5/0x24/0x00 x2\n[lun A/0/1/3]\nblocks = 8\n"
      "[target A/0/2]\npresence = fabric\n[target A/0/4]\nvendor = ARRAY\n"
      "[port A/1]\nstate = offline\n[target A/1/0]\n[adapter B]\n[adapter C]\n[port C/0]\n"));
  gReads.clear();
  ParseResult r = parseWrittenState(textOf(text), text.size());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.fleet.adapters.size(), 3u);
  const Port &p0 = r.fleet.adapters[0].ports[0];
  const UnreadTargets *u = p0.targets.unread();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->targets, 3u);
  EXPECT_EQ(u->hidden, 1u);
  EXPECT_EQ(u->away, 1u);
  const PortView v0 = viewPort(r.fleet, {0, 0}), v1 = viewPort(r.fleet, {0, 1});
  // These numbers come while the sections are still text: of three targets one is hidden and one
  // has presence fabric, and the port reports 1 discovered and 2 logged in. After the sections
  // have been read, the same two calls must give the same answers.
  EXPECT_EQ(v0.discoveredCount(), 1u);
  EXPECT_EQ(v0.loggedInCount(), 2u);
  EXPECT_EQ(v1.discoveredCount(), 0u) << "an offline port lists none";
  EXPECT_EQ(v1.loggedInCount(), 0u);
  EXPECT_EQ(r.fleet.adapters[1].ports.size(), 1u) << "an adapter without ports has its one port";
  EXPECT_EQ(r.fleet.adapters[2].ports[0].targets.unread(), nullptr) << "a port without targets keeps no text";
  // Had one of the calls above read the sections, onRead would have left an entry here. Code that
  // asks a port for its counts must therefore not go through the targets themselves.
  EXPECT_TRUE(gReads.empty());
  EXPECT_EQ(serializeFleet(r.fleet), text) << "written back unread, the same text";

  // Read at their first use, with the values the whole text gives them.
  ASSERT_EQ(p0.targets.size(), 3u);
  EXPECT_EQ(gReads, std::vector<std::string>{""});
  EXPECT_EQ(p0.targets.unread(), nullptr);
  EXPECT_NE(r.fleet.adapters[0].ports[1].targets.unread(), nullptr) << "the other port's stay unread";
  EXPECT_EQ(p0.targets[1].index, 2u);
  EXPECT_EQ(targetPresence(p0.targets[1]), Presence::Fabric);
  EXPECT_EQ(p0.targets[2].section.text("vendor", ""), "ARRAY");
  ASSERT_EQ(p0.targets[0].luns.size(), 1u);
  EXPECT_EQ(lunBlocks(p0.targets[0].luns[0]), 8u);
  ASSERT_NE(p0.targets[0].section.fault("Inquiry"), nullptr);
  EXPECT_EQ(p0.targets[0].section.fault("Inquiry")->remaining, 2);
  EXPECT_EQ(v0.discoveredCount(), 1u);
  EXPECT_EQ(v0.loggedInCount(), 2u);
  EXPECT_EQ(serializeFleet(r.fleet), text);
  ParseResult whole = parseFleet(text, "s.conf");
  ASSERT_TRUE(whole.ok);
  // The same change is made in a fleet read late and in one read at once by parseFleet. Equal
  // texts show that the late reader's port is now written from its sections and no longer from the
  // text it was read from.
  r.fleet.adapters[0].ports[0].targets[0].section.fault("Inquiry")->remaining = 1;
  whole.fleet.adapters[0].ports[0].targets[0].section.fault("Inquiry")->remaining = 1;
  EXPECT_EQ(serializeFleet(r.fleet), serializeFleet(whole.fleet)) << "a change is written as from the whole text";
}

// Sections that do not parse when read late: refused with the parser's own
// message and line, the port without targets, the text written back as it was.
TEST(WrittenState, SectionsThatDoNotParseWhenReadAreRefusedAndKeptAsText) {
  const std::string text =
      "# seed 0 x\n[adapter A]\n[port A/0]\n[target A/0/0]\n[target A/0/1]\ncolour = red\n[port A/1]\n[target A/1/0]\n";
  gReads.clear();
  ParseResult r = parseWrittenState(textOf(text), text.size());
  // The parse succeeds because the sections of port A/0 have only been counted, not read; the bad
  // key shows at their first use.
  ASSERT_TRUE(r.ok) << r.error;
  const Port &p0 = r.fleet.adapters[0].ports[0];
  EXPECT_EQ(viewPort(r.fleet, {0, 0}).discoveredCount(), 2u) << "counted from the text";
  // empty() is the first use and triggers the read. The port then has no targets and is marked as
  // refused, and its discovered count falls from the 2 counted in the text to 0.
  EXPECT_TRUE(p0.targets.empty());
  EXPECT_TRUE(p0.targets.refused());
  EXPECT_EQ(gReads, std::vector<std::string>{"s.conf:6: unknown key 'colour' in [target A/0/1]"});
  EXPECT_EQ(viewPort(r.fleet, {0, 0}).discoveredCount(), 0u);
  EXPECT_TRUE(p0.targets.empty());
  EXPECT_EQ(gReads.size(), 1u) << "read once";
  EXPECT_EQ(r.fleet.adapters[0].ports[1].targets.size(), 1u);
  // The comment at the top is not written back, so the comparison starts after the first newline.
  // Port A/0 is written from the text it kept, with the bad key in it, so a refused section is not
  // lost when the state is saved; port A/1 has been read and gives the same text from its
  // sections.
  EXPECT_EQ(serializeFleet(r.fleet), text.substr(text.find('\n') + 1));
}

// Text not in the state writer's order is not read this way (the whole
// parse then reads it, with its messages).
TEST(WrittenState, TextNotInTheWritersOrderIsLeftToTheWholeParse) {
  for (const char *text : {
           "[adapter A]\n[port A/0]\n[port A/1]\n[target A/0/1]\n",      // a target after another port
           "[adapter A]\n[target A/0/1]\n",                              // before any port
           "[adapter A]\n[port A/0]\n[target A/0/1]\npresence = near\n",  // no presence word
           "[adapter A]\n[port A/0]\n[target B/0/1]\n[adapter B]\n",     // of another adapter
           "[adapter A]\n[port A/0]\n[target A/0/1]\n[port A/1]\n[lun A/0/1/0]\n",
       }) {
    // The loop tries several texts with one and the same check; the trace adds the text at hand to
    // a failure, which would otherwise not tell which one was accepted.
    SCOPED_TRACE(text);
    const std::string s = text;
    EXPECT_FALSE(parseWrittenState(textOf(s), s.size()).ok);
  }
}

}  // namespace written

}  // namespace
