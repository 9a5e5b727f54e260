// The flash jump table and the flash layout table compiled from data files
// and written to the simulated adapter: the bytes the adapter holds
// afterwards, the keyword table of jump table files, the refusals that
// leave the region as it was, and the manufacturing forms.
#include <gtest/gtest.h>

#include "core/ChipFamily.h"
#include "flash/FlashLayoutTable.h"
#include "flashcfg/FlashJumpTable.h"
#include "flashcfg/FlashLayoutTableFile.h"
#include "flashcfg/TemplateDataFile.h"
#include "tests/flashcfg/jump_layout_builder.h"
#include "tests/flashcfg/table_host.h"

using namespace flashcfgtest;

namespace {

const uint32_t kOrviaJump = 0x464A5400, kVarekJump = 0x504B474E;
const uint32_t kTable = 0x1000;

struct Board {
  const char *what;
  const char *device;
  uint16_t ssdid;
  uint32_t jumpRegion;
  uint32_t jumpSignature;
};
const Board kOrvia16{"family 24", "0x2031", 0x0416, 0xA5, kOrviaJump};
const Board kConverged{"family 21", "0x8031", 0x0410, 0xA5, kOrviaJump};
const Board kVarek{"family 25", "0x2261", 0x0432, 0xCE, kVarekJump};
const Board kDovo{"family 27", "0x2281", 0x0464, 0xA5, kVarekJump};

std::string Adapter(const char *name, const char *device, uint16_t ssdid, const std::string &keys = "",
                    uint32_t tableSize = kTable) {
  char text[512];
  snprintf(text, sizeof text,
           "[adapter %s]\nmodel = HX%s\ndevice = %s\nsubvendor = 0x1D7A\nsubsystem = 0x%04X\n"
           "flash_layout = 0xA5:0x%X, 0xCE:0x%X, 0x1C:0x%X\n",
           name, name, device, ssdid, tableSize, tableSize, tableSize);
  return text + keys + "\n[port " + name + "/0]\n";
}

class FlashTablesTest : public TableHostTest {
 protected:
  SDMDevice *one(const Board &b, const std::string &keys = "", uint32_t size = kTable) {
    return fleet(Adapter("A", b.device, b.ssdid, keys, size));
  }
  const Bytes blank_ = Bytes(kTable, 0xFF);
};

TEST_F(FlashTablesTest, JumpTableKeywords) {
  struct Case {
    const char *line;
    uint16_t type;
  } cases[] = {
      {"Table checksum [0-FFFFFFFFh] = 0", 0x10 | 4},
      {"Subsystem Vendor ID [0-FFFFh] = 1D7A", 0x20 | 4},
      {"subsystem device id [0-FFFFh] = 0", 0x40 | 4},
      {"FJT Signature [0-FFFFFFFFh] = 464A5400", 0x80 | 4},
      {"FJT Signature[0-FFFFFFFFh] = 464A5400", 4},  // the keyword ends with a blank
      {"Minor Version Number [0-FFh] = 1", 0x100 | 4},
      {"SubMinor Version Number [0-FFh] = 1", 0x100 | 4},  // holds the minor keyword
      {"Major Version Number [0-FFh] = 1", 0x200 | 4},
      {"Test Version Number [0-FFh] = 1", 0x800 | 4},
      {"Board name [\"4\"] = \"ABCD\"", 2},
      {"; Major Version Number [0-FFh] = 1", 1},
      {"   short", 1},
  };
  for (const Case &c : cases) {
    char line[128];
    snprintf(line, sizeof line, "%s", c.line);
    parseFJTableDataType(line);
    EXPECT_EQ(getFwAreaDataType(), c.type) << c.line;
  }
}

TEST_F(FlashTablesTest, JumpTableWrittenPerFamily) {
  for (const Board &b : {kOrvia16, kConverged, kVarek, kDovo}) {
    SDMDevice *d = one(b);
    ASSERT_NE(d, nullptr) << b.what;
    // A vendor id of 0 takes the adapter's, low byte first.
    TableFile f = MakeJumpTable(b.jumpSignature, 0, b.ssdid);
    TableFile expected = MakeJumpTable(b.jumpSignature, 0x1D7A, b.ssdid);
    Lines().clear();
    EXPECT_EQ(UpdateAdapterFlashJumpTableFromFile(d, file(f.text).c_str()), 0u) << b.what << all();
    EXPECT_EQ(Lines(), std::vector<std::string>({"Updating FC Preload Table Jump Area of HBA instance 0 - HX" +
                                                     std::string("A") + "...\n",
                                                 "Success\n"}))
        << b.what;
    d = rediscover();
    const Bytes got = region(d, b.jumpRegion, kTable);
    EXPECT_EQ(got, Over(expected, 32, blank_)) << b.what;
    uint32_t sum = 0;
    for (size_t i = 0; i < expected.bytes.size(); i += 4)
      sum += got[i] | got[i + 1] << 8 | got[i + 2] << 16 | uint32_t(got[i + 3]) << 24;
    EXPECT_EQ(sum, 0u) << b.what;
    // The other jump table region of the layout is left alone.
    EXPECT_EQ(region(d, b.jumpRegion == 0xA5 ? 0xCE : 0xA5, kTable), blank_) << b.what;
  }
}

TEST_F(FlashTablesTest, ResetDisabledAnswerIsWrittenWithRebootNeeded) {
  const std::string script = "flash_reset_disabled = always\n";
  struct Case {
    const char *what;
    uint32_t (*update)(SDMDevice *, const char *);
    const char *device;
    uint16_t ssdid;
    bool layout;
    uint32_t status;
  } cases[] = {
      {"jump table", UpdateAdapterFlashJumpTableFromFile, "0x2031", 0x0416, false, 201},
      // Both families ask for the reboot the table takes.
      {"layout table, board configuration family", UpdateOrviaFlashLayoutTableFromDatFile, "0x2281", 0x0464, true, 201},
      {"layout table, K9T", UpdateK9TFlashLayoutTableFromDatFile, "0x8020", 0x0410, true, 201},
  };
  for (const Case &c : cases) {
    for (int xml = 0; xml < 2; ++xml) {
      SDMDevice *d = fleet(Adapter("A", c.device, c.ssdid, script));
      const std::string text = c.layout ? MakeLayoutTable().text : MakeJumpTable(kOrviaJump, 0x1D7A, c.ssdid).text;
      bXmlOutPut = xml;
      Lines().clear();
      EXPECT_EQ(c.update(d, file(text).c_str()), c.status) << c.what;
      if (xml) {
        EXPECT_NE(all().find("<Status> 0 </Status>"), std::string::npos) << c.what << all();
        EXPECT_NE(all().find("<Reboot> 1 </Reboot>"), std::string::npos) << c.what << all();
      } else {
        EXPECT_EQ(message(), "Success\n") << c.what;
      }
    }
  }
}

// A layout table write answered done that did not store the table reads
// back different: a failure with the table's message, never a success.
TEST_F(FlashTablesTest, LayoutTableThatReadsBackDifferentFails) {
  const struct {
    const char *what;
    uint32_t (*update)(SDMDevice *, const char *);
    const char *device, *name;
    uint16_t ssdid;
  } cases[] = {
      {"board configuration family", UpdateOrviaFlashLayoutTableFromDatFile, "0x2281", "Flash Layout Table", 0x0464},
      {"K9T", UpdateK9TFlashLayoutTableFromDatFile, "0x8020", "Board Config Parameters", 0x0410},
  };
  for (const auto &c : cases) {
    SDMDevice *d = fleet(Adapter("A", c.device, c.ssdid, "fault.SDUpdateOptionRomEx2@0x1C = 0 x1\n"));
    bXmlOutPut = 0;
    Lines().clear();
    EXPECT_EQ(c.update(d, file(MakeLayoutTable().text).c_str()), 1805u) << c.what;
    EXPECT_EQ(message(), std::string("Unable to update ") + c.name +
                             " of HBA 0. Error 0xffffffeb (Flash region reads back different from the data written)!\n")
        << c.what;
    EXPECT_EQ(region(rediscover(), 0x1C, kTable), blank_) << c.what;
  }
}

TEST_F(FlashTablesTest, JumpTableRefusalsLeaveTheRegion) {
  const std::string good = MakeJumpTable(kOrviaJump, 0x1D7A, 0x0416).text;
  TableFile unsealed = MakeJumpTable(kOrviaJump, 0x1D7A, 0x0416);
  std::string noChecksum = unsealed.text;
  noChecksum.replace(noChecksum.find("Checksum"), 8, "Reserved");
  TableFile narrow;
  ChecksumField(narrow.Field("FJT Signature", 32, kOrviaJump), 16);
  struct Case {
    const char *what;
    Board board;
    std::string text;
    const char *keys;
    uint32_t size;
    uint32_t status;
    std::string message;  // "%s" stands for the path
  } cases[] = {
      {"another board", kOrvia16, MakeJumpTable(kOrviaJump, 0x1D7A, 0x0999).text, "", kTable, 11,
       "Incorrect file for HBA 0 (HXA) (ssvid or ssvid)!\n"},
      {"another vendor", kOrvia16, MakeJumpTable(kOrviaJump, 0x1077, 0x0416).text, "", kTable, 11,
       "Incorrect file for HBA 0 (HXA) (ssvid or ssvid)!\n"},
      {"Orvia signature on family 25", kVarek, MakeJumpTable(kOrviaJump, 0x1D7A, 0x0432).text, "", kTable, 35,
       "Incorrect input data file for HBA 0 (HXA)!\n"},
      {"Varek signature on family 24", kOrvia16, MakeJumpTable(kVarekJump, 0x1D7A, 0x0416).text, "", kTable, 35,
       "Incorrect input data file for HBA 0 (HXA)!\n"},
      {"a line without its value", kOrvia16, good + "Jump entry [0-FFh] =\r\n", "", kTable, 15,
       "Selected file has invalid data (%s)!\n"},
      {"no checksum field", kOrvia16, noChecksum, "", kTable, 15, "Selected file has invalid data (%s)!\n"},
      {"checksum narrower than its word", kOrvia16, narrow.text, "", kTable, 15,
       "Selected file has invalid data (%s)!\n"},
      {"fields past the region", kOrvia16, good, "", 0x20, 15, "Selected file has invalid data (%s)!\n"},
      {"empty file", kOrvia16, "", "", kTable, 13, "Selected file (%s) appears to be corrupted!\n"},
      {"write fails", kOrvia16, good, "fault.SDUpdateOptionRomEx2@0xA5 = 0x20000074 x1\n", kTable, 1806,
       "Unable to update FC Preload table jump area of HBA 0. Error 0x20000074 ("},
      {"family without a jump table", {"family 12", "0x2532", 0x0412, 0xA5, kOrviaJump}, good, "", kTable, 121,
       "Option is not supported with current HBA 0 (HXA)!\n"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = one(c.board, c.keys, c.size);
    const std::string path = file(c.text);
    Lines().clear();
    EXPECT_EQ(UpdateAdapterFlashJumpTableFromFile(d, path.c_str()), c.status) << c.what;
    EXPECT_EQ(message().substr(0, WithPath(c.message, path).size()), WithPath(c.message, path)) << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, c.board.jumpRegion, c.size), Bytes(c.size, 0xFF)) << c.what;
  }
}

TEST_F(FlashTablesTest, JumpTableChecksumAtTheLastChecksumField) {
  SDMDevice *d = one(kOrvia16);
  TableFile f = MakeJumpTable(kOrviaJump, 0x1D7A, 0x0416);
  const size_t first = f.checksumAt;
  ChecksumField(f, 32);  // a second checksum field
  f.text.replace(f.text.find("Checksum [0-FFFFFFFFh] = 0"), 26, "Checksum [0-FFFFFFFFh] = CAFE");
  f.bytes[first] = 0xFE;
  f.bytes[first + 1] = 0xCA;
  f.bytes[first + 2] = f.bytes[first + 3] = 0;
  ASSERT_EQ(UpdateAdapterFlashJumpTableFromFile(d, file(f.text).c_str()), 0u) << all();
  d = rediscover();
  EXPECT_EQ(region(d, 0xA5, kTable), Over(f, 32, blank_));
}

TEST_F(FlashTablesTest, LayoutTableKeepsTheBytesPastItsFields) {
  // The adapter's copy: a pattern, of which the bytes from 40 on stay.
  std::string hex;
  for (int i = 0; i < 64; ++i) {
    char b[4];
    snprintf(b, sizeof b, "%02X", (i * 7 + 3) & 0xFF);
    hex += b;
  }
  Bytes before(kTable, 0xFF);
  for (int i = 0; i < 64; ++i) before[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
  SDMDevice *d = one(kDovo, "region.0x1C = " + hex + "\n");
  TableFile f = MakeLayoutTable();
  ASSERT_EQ(f.bytes.size(), 40u);
  EXPECT_EQ(UpdateOrviaFlashLayoutTableFromDatFile(d, file(f.text).c_str()), 0u) << all();
  EXPECT_EQ(Lines(), std::vector<std::string>({"Updating flash layout table of HBA instance 0 (HXA)...\n",
                                               "Success\n"}));
  d = rediscover();
  const Bytes got = region(d, 0x1C, kTable);
  EXPECT_EQ(got, Over(f, 16, before));
  uint16_t sum = 0;
  for (size_t i = 0; i < 40; i += 2) sum = static_cast<uint16_t>(sum + (got[i] | got[i + 1] << 8));
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(ValidateFlashLayout2(reinterpret_cast<const FlashLayoutTable *>(got.data()), kTable), 1);
}

TEST_F(FlashTablesTest, LayoutTableRefusalsLeaveTheRegion) {
  const std::string good = MakeLayoutTable().text;
  std::string noVersion = good, noChecksum = good;
  noVersion.replace(noVersion.find("Layout version"), 14, "Layout word");
  noChecksum.replace(noChecksum.find("Checksum"), 8, "Reserved");
  TableFile narrow;
  ChecksumField(narrow.Field("Layout version", 16, 1), 8).Field("Length", 8, 0);
  struct Case {
    const char *what;
    uint32_t (*update)(SDMDevice *, const char *);
    const char *device;
    uint16_t ssdid;
    std::string text;
    const char *keys;
    uint32_t size;
    uint32_t status;
    std::string message;
  } cases[] = {
      {"no version field", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, noVersion, "", kTable, 15,
       "Selected file has invalid data (%s)!\n"},
      {"no checksum field", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, noChecksum, "", kTable, 15,
       "Selected file has invalid data (%s)!\n"},
      {"checksum of one byte", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, narrow.text, "", kTable,
       15, "Selected file has invalid data (%s)!\n"},
      {"K9T: no checksum field", UpdateK9TFlashLayoutTableFromDatFile, "0x8020", 0x0410, noChecksum, "", kTable, 15,
       "Unable to read file %s (Read error) !\n"},
      {"fields past the region", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, good, "", 0x20, 15,
       "Selected file has invalid data (%s)!\n"},
      {"empty file", UpdateK9TFlashLayoutTableFromDatFile, "0x8021", 0x0410, "", "", kTable, 13,
       "Selected file (%s) appears to be corrupted!\n"},
      {"adapter not enabled", UpdateOrviaFlashLayoutTableFromDatFile, "0x2071", 0x0499, good, "", kTable, 7,
       "Operation is not supported with current HBA 0 (HXA)!\n"},
      {"K9T: adapter not enabled", UpdateK9TFlashLayoutTableFromDatFile, "0x8022", 0x0499, good, "", kTable, 7,
       "Operation is not supported with current HBA 0 (HXA)!\n"},
      {"K9T form on family 25", UpdateK9TFlashLayoutTableFromDatFile, "0x2261", 0x0432, good, "", kTable, 121,
       "Option is not supported with current HBA 0 (HXA)!\n"},
      {"board configuration form on family 26", UpdateOrviaFlashLayoutTableFromDatFile, "0x8041", 0x0410, good, "",
       kTable, 121, "Option is not supported with current HBA 0 (HXA)!\n"},
      {"region unreadable", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, good,
       "fault.SDGetOptionRomEx@0x1C = 0x20000074 x1\n", kTable, 36,
       "Unable to retrieve firmware area data of this HBA 0 (HXA)!\n"},
      {"write fails", UpdateOrviaFlashLayoutTableFromDatFile, "0x2261", 0x0432, good,
       "fault.SDUpdateOptionRomEx2@0x1C = 0x20000074 x1\n", kTable, 1805,
       "Unable to update Flash Layout Table of HBA 0. Error 0x20000074 ("},
      {"K9T: write fails", UpdateK9TFlashLayoutTableFromDatFile, "0x8020", 0x0410, good,
       "fault.SDUpdateOptionRomEx2@0x1C = 0x20000074 x1\n", kTable, 1805,
       "Unable to update Board Config Parameters of HBA 0. Error 0x20000074 ("},
  };
  for (const Case &c : cases) {
    SDMDevice *d = fleet(Adapter("A", c.device, c.ssdid, c.keys, c.size));
    const std::string path = file(c.text);
    Lines().clear();
    EXPECT_EQ(c.update(d, path.c_str()), c.status) << c.what;
    EXPECT_EQ(message().substr(0, WithPath(c.message, path).size()), WithPath(c.message, path)) << c.what;
    d = rediscover();
    EXPECT_EQ(region(d, 0x1C, c.size), Bytes(c.size, 0xFF)) << c.what;
  }
}

TEST_F(FlashTablesTest, ManufacturingFormsChooseByAreaKind) {
  const std::string layout = MakeLayoutTable().text;
  const Bytes expected = Over(MakeLayoutTable(), 16, blank_);
  struct Case {
    const char *what;
    const char *device;
    uint16_t ssdid;
    uint32_t (*run)(const std::string &path);
    uint32_t status;
    bool written;
  } cases[] = {
      {"port form, Tamra", "0x8041", 0x0410,
       [](const std::string &p) { return ZMFGUpdateFlashLayOutTableFromFileToTamraHBAPort(port(0), p.c_str(), 6); },
       1805, false},
      {"port dispatcher, kind 9 on family 27", "0x2281", 0x0464,
       [](const std::string &p) { return ZMFGUpdateFlashLayOutTableFromFileToHBAPort(port(0), p.c_str(), 9); }, 0,
       true},
      {"port dispatcher, kind 2 on family 27", "0x2281", 0x0464,
       [](const std::string &p) { return ZMFGUpdateFlashLayOutTableFromFileToHBAPort(port(0), p.c_str(), 2); }, 1805,
       false},
      {"port dispatcher, no device", "0x2281", 0x0464,
       [](const std::string &p) { return ZMFGUpdateFlashLayOutTableFromFileToHBAPort(nullptr, p.c_str(), 9); }, 8,
       false},
      // Kinds 7 to 9 reach their families through the all-port dispatcher
      // as through the port dispatcher.
      {"all-port dispatcher, kind 9", "0x2281", 0x0464,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(p.c_str(), 9, 0xFFFF); }, 0,
       true},
      {"all-port dispatcher, kind 7", "0x2261", 0x0432,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(p.c_str(), 7, 0xFFFF); }, 0,
       true},
      {"all-port dispatcher, kind 2", "0x8020", 0x0410,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(p.c_str(), 2, 0xFFFF); }, 0,
       true},
      {"all-port dispatcher, kind 2, another subsystem", "0x8020", 0x0410,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(p.c_str(), 2, 0x0411); }, 0,
       false},
      {"all-port Tamra form", "0x8041", 0x0410,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllTamraHBAs(p.c_str(), 6, 0xFFFF); },
       360, false},
      {"all-port Orvia form, kind 8 on family 25", "0x2261", 0x0432,
       [](const std::string &p) { return ZMFGUpdateFlashLayoutTableFromFileToAllOrviaHBAs(p.c_str(), 8, 0xFFFF); }, 0,
       true},
  };
  for (const Case &c : cases) {
    SDMDevice *d = fleet(Adapter("A", c.device, c.ssdid));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c.run(file(layout)), c.status) << c.what << all();
    d = rediscover();
    EXPECT_EQ(region(d, 0x1C, kTable), c.written ? expected : blank_) << c.what;
  }
}

TEST_F(FlashTablesTest, JumpTableOverEveryPort) {
  // A family 24 adapter of two ports (only the first carries the flash), a
  // virtual port, a family 27 adapter and one of family 25.
  SDMDevice *d = fleet(Adapter("A", "0x2031", 0x0416) + "[port A/1]\n[port A/2]\nkind = npiv\n" +
                       Adapter("B", "0x2281", 0x0464) + Adapter("C", "0x2261", 0x0432));
  ASSERT_NE(d, nullptr);
  const std::string orvia = file(MakeJumpTable(kOrviaJump, 0, 0).text, "orvia.dat");
  const std::string varek = file(MakeJumpTable(kVarekJump, 0, 0).text, "varek.dat");
  // Kind 9 selects the family 27 adapter, which the port form refuses.
  EXPECT_EQ(ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs(varek.c_str(), 9, 0xFFFF), 360u);
  EXPECT_EQ(ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs(orvia.c_str(), 3, 0xFFFF), 0u) << all();
  EXPECT_EQ(ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs(varek.c_str(), 7, 0x0433), 0u);
  d = rediscover();
  EXPECT_EQ(region(port(0), 0xA5, kTable), Over(MakeJumpTable(kOrviaJump, 0x1D7A, 0x0416), 32, blank_));
  for (SDMDevice *p = d; p; p = p->next) {
    if (CoreGetVCXType(p) == 24) continue;  // adapter A
    EXPECT_EQ(region(p, 0xA5, kTable), blank_);
    EXPECT_EQ(region(p, 0xCE, kTable), blank_);
  }
  EXPECT_EQ(ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs((dir_ + "/none.dat").c_str(), 3, 0xFFFF), 1u);
  EXPECT_EQ(ZMFGUpdatePreloadTableJumpAreaFromFileToHBAPort(port(0), orvia.c_str(), 7), 1806u);
}

}  // namespace
