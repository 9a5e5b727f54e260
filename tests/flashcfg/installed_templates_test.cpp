// The flash table templates of the staged data folder: each one's walk
// reaches the fields the library reads at the offsets of their tables (and
// with the keyword that the library looks for), ends where its table ends,
// and writes any region out as a data file that compiles back to the same
// bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "flashcfg/BoardConfigPortBytes.h"
#include "flashcfg/BoardConfigSurvey.h"
#include "flashcfg/TemplateDataFile.h"
#include "tests/support/sandbox.h"

namespace {

struct Seen {
  uint32_t offset;
  uint16_t keyword;  // the keyword bit of table A
  uint32_t value;
};

struct Walked {
  uint32_t status = 0;
  uint32_t end = 0;
  std::map<std::string, Seen> fields;  // by field name
};

std::string TemplatePath(const std::string &name) { return hbatest::stageDir() + "/data/" + name; }

// The field name of a template line: the text before " [".
std::vector<std::string> Names(const std::string &path) {
  std::vector<std::string> names(1);
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(" [")));
  return names;
}

struct HookContext {
  const std::vector<std::string> *names;
  Walked *walked;
};

uint32_t Record(void *context, const FwAreaField *f, uint8_t *, uint32_t) {
  auto *c = static_cast<HookContext *>(context);
  if (f->Type & TEMPLATE_FIELD_NUMBER) {
    const uint16_t keyword = f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
    c->walked->fields[(*c->names)[f->Line]] = {f->ByteOffset, keyword, f->Value};
  }
  return 0;
}

Walked Walk(const std::string &name, uint32_t size) {
  Walked w;
  const std::string path = TemplatePath(name);
  const std::vector<std::string> names = Names(path);
  HookContext context{&names, &w};
  std::vector<uint8_t> image(size, 0);
  FwAreaCompileResult result{};
  w.status = FwAreaCompileFile(path.c_str(), FWAREA_KEYWORDS_TABLE_A, image.data(), size, Record, &context, &result);
  w.end = result.EndOffset;
  return w;
}

const uint16_t kSignature = 0x100, kChecksum = 0x20, kVendor = 0x40, kDevice = 0x80, kMinor = 0x200,
               kMajor = 0x400, kSubminor = 0x800, kEntries = 0x1000, kFec = 0x2000, kBbcr = 0x4000, kNone = 0;

struct Expect {
  std::string field;
  uint32_t offset;
  uint16_t keyword;
  uint32_t value = 0;  // checked for signatures
};

struct Table {
  const char *name;
  uint32_t size;  // of the region
  uint32_t end;   // where the template ends
  std::vector<Expect> fields;
};

// The rows of a table's head: its signature at 0, the version (subminor,
// minor and major from versionAt), its (first) checksum word and its
// subsystem ids; then the rows of its own.
std::vector<Expect> Head(const char *signature, uint32_t value, uint32_t versionAt, const char *checksum,
                         uint32_t checksumAt, uint32_t idsAt, std::vector<Expect> more) {
  std::vector<Expect> e = {{signature, 0, kSignature, value},
                           {"File version subminor", versionAt, kSubminor},
                           {"File version minor", versionAt + 1, kMinor},
                           {"File version major", versionAt + 2, kMajor},
                           {checksum, checksumAt, kChecksum},
                           {"Subsystem vendor id", idsAt, kVendor},
                           {"Subsystem device id", idsAt + 2, kDevice}};
  e.insert(e.end(), more.begin(), more.end());
  return e;
}

std::vector<Expect> Board(uint32_t board, std::vector<Expect> more) {
  return Head("Board configuration signature", board, 5, "Board configuration checksum", 8, 0xC, more);
}

std::vector<Expect> FourPortBoard(uint32_t board, uint32_t serdes) {
  std::vector<Expect> e = Board(board,
                                {{"SerDes table signature", 0x1200, kSignature, serdes},
                                 {"SerDes checksum", 0x1208, kChecksum},
                                 {"No of Serdes Entries", 0x1216, kEntries}});
  for (uint32_t p = 0; p < 4; ++p) {
    const std::string port = "Port " + std::to_string(p + 1) + " ";
    e.push_back({port + "FEC enable", 818 + 960 * p, kNone});
    e.push_back({port + "BB_SC_N enable", 818 + 960 * p, kBbcr});
    e.push_back({port + "HostFECsupport", 822 + 960 * p, kFec});
  }
  return e;
}

std::vector<Expect> Preload(uint32_t signature, uint32_t versionAt, uint32_t checksumAt, uint32_t idsAt,
                            std::vector<Expect> more) {
  return Head("Preload table signature", signature, versionAt, "Preload table checksum", checksumAt, idsAt, more);
}

const std::vector<Table> &Tables() {
  static const std::vector<Table> tables = [] {
    std::vector<Table> t;
    std::vector<Expect> varek = FourPortBoard(0x75464243, 0x75534C55);
    varek.push_back({"Management processor table signature", 0x100, kSignature, 0x4D50493A});
    t.push_back({"fbc75xx.dat", 0x20000, 0xEE00, varek});
    t.push_back({"fbc77xx.dat", 0x20000, 0xEE00, FourPortBoard(0x77464243, 0x77534C55)});
    t.push_back({"serdes_table_orvia.dat", 0x3000, 0x3000,
                 Board(0x42434647,
                       {{"Port 1 FEC enable", 130, kNone},
                        {"Port 1 HostFECsupport", 1018, kFec},
                        {"Port 2 FEC enable", 1154, kNone},
                        {"Port 2 HostFECsupport", 2042, kFec},
                        {"SerDes table signature", 0x800, kSignature, 0x5343465A},
                        {"SerDes checksum", 0x804, kChecksum},
                        {"No of Serdes Entries", 0x80A, kEntries}})});
    t.push_back({"fwarea.dat", 0x10000, 0x120, Preload(0xCABA3821, 0x18, 4, 8, {})});
    for (const char *brenlow : {"brenlow_fwarea_a0.dat", "brenlow_fwarea.dat"})
      t.push_back({brenlow, 0x10000, 0x100,
                   Preload(0xCABA4821, 0x30, 4, 8,
                           {{"Board data 1 Word", 0x94, kNone}, {"Board data 4 Word", 0xA0, kNone}})});
    t.push_back({"fwarea97.dat", 0x10000, 0x2A00,
                 Preload(0xCABA8030, 5, 8, 0x29F8,
                         {{"Function data 1 Word", 0x80, kNone}, {"Board data 1 Word", 0x1540, kNone}})});
    for (const auto &p : {std::make_pair("pfwa75xx.dat", 0x54524F56u), std::make_pair("fwa77xx.dat", 0x444F564Au)})
      t.push_back({p.first, 0x10000, 0x1560, Preload(p.second, 5, 8, 0x10, {{"Board data 1 Word", 0x1540, kNone}})});
    const std::vector<Expect> serdes = {{"SerDes table signature", 0, kSignature, 0x5343465A},
                                        {"File version minor", 4, kMinor},
                                        {"File version major", 5, kMajor},
                                        {"No of Serdes Entries", 8, kEntries},
                                        {"SerDes entry 1 Speed", 0x10, kNone}};
    t.push_back({"serdes_table.dat", 0x8000, 0x90, serdes});
    std::vector<Expect> serdes32 = serdes;
    serdes32.push_back({"SerDes entry 17 Speed", 0x90, kNone});
    t.push_back({"serdes_table_32.dat", 0x8000, 0x110, serdes32});
    return t;
  }();
  return tables;
}

TEST(InstalledTemplates, EachWalkReachesItsTablesFieldsAtTheirOffsets) {
  for (const Table &t : Tables()) {
    SCOPED_TRACE(t.name);
    const Walked w = Walk(t.name, t.size);
    ASSERT_EQ(w.status, 0u) << GetFwAreaLastError();
    EXPECT_EQ(w.end, t.end);
    for (const Expect &e : t.fields) {
      auto it = w.fields.find(e.field);
      ASSERT_NE(it, w.fields.end()) << "no field " << e.field;
      EXPECT_EQ(it->second.offset, e.offset) << e.field;
      EXPECT_EQ(it->second.keyword, e.keyword) << e.field;
      if (e.keyword == kSignature) {
        EXPECT_EQ(it->second.value, e.value) << e.field;
      }
    }
    // Only the fields above carry keywords of their own: no other line is
    // taken for a signature, a checksum, an id or a FEC or credit recovery
    // field.
    for (const auto &f : w.fields) {
      if (f.second.keyword == kNone || f.second.keyword == 0x10) continue;
      bool expected = false;
      for (const Expect &e : t.fields) expected |= f.first == e.field;
      EXPECT_TRUE(expected) << "unexpected keyword 0x" << std::hex << f.second.keyword << " on " << f.first;
    }
  }
}

// The survey record the build writes beside each board configuration
// template is that of the template's bytes as staged, and holds what a walk
// of them finds: every port's FEC and credit recovery field, both checksum
// words and the SerDes part.
TEST(InstalledTemplates, EachBoardConfigTemplateHasTheRecordOfItsWalk) {
  const struct {
    const char *name;
    uint32_t vcx, size, checksums[2], serdesStart, end;
    uint8_t fecPorts, bbcrPorts;
  } templates[] = {
      {"serdes_table_orvia.dat", 24, 0x3000, {8, 0x804}, 0x800, 0x3000, 0x03, 0x00},
      {"fbc75xx.dat", 25, 0x20000, {8, 0x1208}, 0x1200, 0xEE00, 0x0F, 0x0F},
      {"fbc77xx.dat", 27, 0x20000, {8, 0x1208}, 0x1200, 0xEE00, 0x0F, 0x0F},
  };
  for (const auto &t : templates) {
    SCOPED_TRACE(t.name);
    FwAreaAdapterInfo adapter{};
    adapter.VCXType = t.vcx;
    fwarea::BoardConfigSurveyKey key;
    fwarea::BoardConfigSurvey walked;
    ASSERT_EQ(WalkBoardConfigTemplate(&adapter, TemplatePath(t.name).c_str(), t.size, &key, &walked), 0u)
        << GetFwAreaLastError();
    EXPECT_EQ(walked.boardChecksumAt, t.checksums[0]);
    EXPECT_EQ(walked.serdesChecksumAt, t.checksums[1]);
    EXPECT_EQ(walked.serdesStart, t.serdesStart);
    EXPECT_EQ(walked.endOffset, t.end);
    EXPECT_EQ(walked.fecPorts, t.fecPorts);
    EXPECT_EQ(walked.bbcrPorts, t.bbcrPorts);
    std::ifstream in(TemplatePath(fwarea::BoardConfigSurveyName(key)), std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fwarea::BoardConfigSurvey kept;
    ASSERT_TRUE(fwarea::DecodeBoardConfigSurvey(record, key, &kept)) << "no sound record of the staged template";
    EXPECT_EQ(fwarea::EncodeBoardConfigSurvey(key, kept), fwarea::EncodeBoardConfigSurvey(key, walked));
  }
}

// A region of a pattern, written as a data file through each template and
// compiled back, gives the same bytes up to the template's end.
TEST(InstalledTemplates, EveryFieldWritesAndCompilesBackToItsBytes) {
  char dir[] = "/tmp/installed-templates-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const Table &t : Tables()) {
    SCOPED_TRACE(t.name);
    std::vector<uint8_t> region(t.size);
    for (size_t i = 0; i < region.size(); ++i) region[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string out = std::string(dir) + "/" + t.name;
    ASSERT_EQ(WriteFwAreaBufferToFile(region.data(), TemplatePath(t.name).c_str(), out.c_str(), 0, 0, t.size), 0u)
        << GetFwAreaLastError();
    std::vector<uint8_t> back(t.size, 0);
    FwAreaCompileResult result{};
    ASSERT_EQ(FwAreaCompileFile(out.c_str(), FWAREA_KEYWORDS_TABLE_A, back.data(), t.size, nullptr, nullptr, &result),
              0u)
        << GetFwAreaLastError();
    EXPECT_EQ(result.EndOffset, t.end);
    EXPECT_TRUE(std::equal(region.begin(), region.begin() + t.end, back.begin()));
    unlink(out.c_str());
  }
  rmdir(dir);
}

}  // namespace
