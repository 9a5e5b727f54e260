// The template writer of the data folder: what a layout becomes, and the
// layouts it refuses because their stated offsets do not add up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// Runs the template writer as a separate program on layouts written to a temporary folder, and
// checks either the resulting text or the reason for refusal. make does one round: it writes
// t.layout, runs the writer and reads t.dat back, returning an empty string when the exit status
// is not 0. Each test gets its own folder, removed in TearDown, but all calls of make within a
// test share the same two file names.
class MakeTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/make-template-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { hbatest::runCommand({"/bin/rm", "-rf", dir_}); }
  // Runs the writer on the layout; the template's text, or "" when refused
  // (the reason in err).
  std::string make(const std::string &layout, std::string &err) {
    std::ofstream(dir_ + "/t.layout", std::ios::binary) << layout;
    auto r = hbatest::runCommand({HBA_MAKE_TEMPLATE, dir_ + "/t.layout", dir_ + "/t.dat"});
    err = r.err;
    if (r.status != 0) return "";
    std::ifstream in(dir_ + "/t.dat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(MakeTemplate, FieldsBlocksAndReservedRanges) {
  std::string err;
  const std::string out = make(
      "# a note\n; Table\n\n@0x00 32 Table signature = 5A5A0001\n@0x04 8 Flags\n@0x05 reserved 0x0A\n"
      "@0x0A repeat 2 stride 4 Port\n+0.0 1 Enable\n+0.1 7 Options\n+1 8 Speed\nend\n@0x10 end\n",
      err);
  // Reserved bytes are split at even offsets: 0x05 up to 0x0A becomes one byte at 5, then two each
  // at 6 and 8. A port block fills 2 bytes of its stride of 4, so the filler 0x000C separates port
  // 1 from port 2 at 0x0E. Port 2 ends at 0x10, where the layout ends, and needs none. The "#"
  // note is dropped, the ";" line is kept.
  EXPECT_EQ(out,
            "; Table\r\n\r\nTable signature [0-FFFFFFFFh] = 5A5A0001\r\nFlags [0-FFh] = 0\r\n"
            "Reserved 0x0005 [0-FFh] = 0\r\nReserved 0x0006 [0-FFFFh] = 0\r\nReserved 0x0008 [0-FFFFh] = 0\r\n"
            "Port 1 Enable [0-1] = 0\r\nPort 1 Options [0-7Fh] = 0\r\nPort 1 Speed [0-FFh] = 0\r\n"
            "Reserved 0x000C [0-FFFFh] = 0\r\n"
            "Port 2 Enable [0-1] = 0\r\nPort 2 Options [0-7Fh] = 0\r\nPort 2 Speed [0-FFh] = 0\r\n")
      << err;
}

TEST_F(MakeTemplate, LayoutsWhoseOffsetsDoNotAddUpAreRefused) {
  const struct {
    const char *what, *layout, *reason;
  } cases[] = {
      {"gap", "@0 32 A\n@8 32 B\n@12 end\n", "said to start at 0x8.0, the fields before end at 0x4.0"},
      {"overlap", "@0 32 A\n@2 16 B\n@4 end\n", "said to start at 0x2.0"},
      {"bits across a byte", "@0.0 4 A\n@0.4 6 B\n@1.2 end\n", "stays inside one byte"},
      {"bytes inside a byte", "@0.0 4 A\n@0.4 8 B\n@1.4 end\n", "starts on a byte boundary"},
      {"no end", "@0 32 A\n", "no '@OFF end'"},
      {"ends inside a byte", "@0.0 4 A\n@0.4 end\n", "ends inside a byte"},
      {"bad value", "@0 32 A = 0x12\n@4 end\n", "hexadecimal"},
      {"bracket in a name", "@0 32 A [x]\n@4 end\n", "holds none of"},
      {"too wide", "@0 33 A\n@5 end\n", "1 to 32 bits"},
      {"stride below the block", "@0 repeat 2 stride 2 P\n+0 32 A\nend\n@8 end\n", "smaller than the block"},
      {"field after the end", "@0 32 A\n@4 end\n@4 8 B\n", "after the end"},
  };
  // In the gap case, for example, A takes 32 bits from 0 and so ends at 4, while B claims to start
  // at 8.
  for (const auto &c : cases) {
    std::string err;
    EXPECT_EQ(make(c.layout, err), "") << c.what;
    // The reason is matched as a part of the error text, so the writer may add context around it.
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(access((dir_ + "/t.dat").c_str(), F_OK), 0) << c.what << ": a refused layout leaves no template";
  }
}

}  // namespace
