// The port dmi verbs run as whole programs: the decoded and raw documents
// in both forms, the saved files byte for byte, and the module firmware
// update's checks, refusals and load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diag/SfpData.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/support/sandbox.h"

namespace {

using fixtures::SfpFirmwareImage;
using hbatest::Sandbox;

// The text documents built here open and close with this line. The builders put no line break in
// front of the closing one, so whatever precedes it must end its own line.
const char kStars[] = "****************************************************\n";
// The declaration and the opening output tag share one line. The builders append the matching
// closing tag themselves, so a change to this element must be made in their tails too.
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";

// Makes one pass over the input, so the ampersand of an entity just written is not escaped again:
// "<&" becomes "&lt;&amp;". DmiDoc applies it to field values in the XML form; names and messages
// go in as they are.
std::string Escape(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file that cannot be opened reads as "", the same as an empty file. The tests use this to check
// that no content was written, and for that reason assert that a reference file is not empty
// before comparing with it.
std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a program run started afterwards sees all the bytes. An empty vector still creates the
// file, as the empty image case needs.
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// HBA_SOURCE_DIR has to come from the build. A wrong name gives "" through ReadFile and raises no
// error here, so the caller must check the result.
std::string Golden(const std::string &name) { return ReadFile(std::string(HBA_SOURCE_DIR) + "/tests/plugin/port/golden/" + name); }

// The DMI document: the message and, when given, one list entry of fields.
using Fields = std::vector<std::pair<std::string, std::string>>;
// Mode 1 builds the XML form and any other value the text form. Empty fields stand for a failure:
// the XML keeps its empty list, while in the text the closing stars follow "Dmi Info: " on the
// same line.
std::string DmiDoc(int mode, const std::string &message, const Fields &fields) {
  if (mode == 1) {
    std::string d = std::string(kXmlHead) +
                    "<structure typeName=\"DMIInformation\">\n<field name=\"Message\">\n<string>" + message +
                    "</string></field>\n<field name=\"Dmi Info\">\n<list type=\"structure\">\n";
    // The entry's opening and closing tags are both written under this condition, so a failure
    // document has a list without any entry.
    if (!fields.empty()) {
      d += "<structure typeName=\"DMIInfoList\">\n";
      for (const auto &f : fields)
        d += "<field name=\"" + f.first + "\">\n<string>" + Escape(f.second) + "</string></field>\n";
      d += "</structure>\n";
    }
    return d + "</list>\n</field>\n</structure>\n</output>\n";
  }
  std::string d = std::string(kStars) + "DMIInformation:\nMessage: " + message + "\nDmi Info: ";
  if (!fields.empty()) {
    d += "DMIInfoList:\n";
    // The decoded text is written as it stands; the hex fields end their line.
    for (const auto &f : fields) d += f.first + ": " + f.second + (f.first == "Dmi Data" ? "" : "\n");
  }
  return d + kStars;
}

// For the save and update verbs, whose documents hold a message and no list. The structure name is
// the one part that differs between them, "SaveSFPData" or "SFPFirmwareUpdate".
std::string MessageDoc(int mode, const std::string &structure, const std::string &message) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"" + structure +
           "\">\n<field name=\"Message\">\n<string>" + message + "</string></field>\n</structure>\n</output>\n";
  return std::string(kStars) + structure + ":\nMessage: " + message + "\n" + kStars;
}

// Each byte becomes two lower-case digits and a blank, the last byte included, so n bytes give 3 *
// n characters and the text ends in a blank.
std::string Hex(const uint8_t *p, size_t n) {
  std::string s;
  // Two digits, a blank and the terminating zero fill the four characters exactly.
  char item[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(item, sizeof item, "%02x ", p[i]);
    s += item;
  }
  return s;
}

// The adapter is counted from zero here but from one in the name: Port(1, 3) is
// "FC_21:00:00:1d:7a:02:00:03", which is port B/3 of the fleet. Both numbers are written in hex.
std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// Takes the whole page, both the A0 and the A2 half, because the fleet's sfp key describes the
// complete module.
std::string ModuleHex(const fixtures::SfpPageBuilder &b) {
  const auto page = b.page();
  return fixtures::HexOf(page.data(), page.size());
}

// The module the update accepts: vendor name at byte 20 and part number at byte 40, each in a
// 16-byte field. The part number is exactly 16 characters long and fills its field. The checksums
// come last because the text calls change bytes of the page.
fixtures::SfpPageBuilder WtdModule() {
  return fixtures::sfp16GFcWithDiagnostics().text(20, 16, "WTD").text(40, 16, "KXLV318-240-E-ZP").sfpChecksums();
}

// Adapter A (16/32 Gb family): the fixture module, no module, a failed
// read, maintenance mode, a module whose vendor name holds markup, control
// and high bytes. Adapter B (64 Gb family, the update's adapter).
std::string Fleet() {
  const std::string fixture = ModuleHex(fixtures::sfp16GFcWithDiagnostics());
  std::vector<uint8_t> odd = {'A', '<', 'B', '&', 0x01, 0x7f, 0x80, 0xC3, 0xA9, 0xff, '"', '\''};
  fixtures::SfpPageBuilder oddModule = fixtures::sfp16GFcWithDiagnostics();
  // Twelve bytes go over the start of the 16-byte vendor name, so the last four keep what the
  // fixture put there. The test of odd bytes spells out this same sequence in its expected
  // strings, and both must change together.
  for (size_t i = 0; i < odd.size(); ++i) oddModule.byte(20 + i, odd[i]);
  const std::string wtd = ModuleHex(WtdModule());
  // The update tests depend on how the B ports differ: B/0 loads, B/1 fails in the mailbox, B/2
  // holds a module of another vendor, B/3 sets the adapter's ext_attributes back to 0, and B/4
  // fails when the flash update starts. Adapter C begins with a session already open. Moving a
  // port changes which refusal a test row gets.
  return "[adapter A]\ndevice = 0x2261\n"
         "[port A/0]\nsfp = " + fixture + "\n"
         "[port A/1]\nsfp = none\n"
         "[port A/2]\nfault.SDGetSFPData = 0x20000074\n"
         "[port A/3]\nsfp = " + fixture + "\ndriver_status_flags = 1\n"
         "[port A/4]\nsfp = " + ModuleHex(oddModule) + "\n"
         "[adapter B]\ndevice = 0x2281\nsupported_speeds = 16,32,64\next_attributes = 0x2\n"
         "[port B/0]\nsfp = " + wtd + "\n"
         "[port B/1]\nsfp = " + wtd + "\nsfp_load_mailbox = 0x74,2\n"
         "[port B/2]\nsfp = " + ModuleHex(fixtures::sfp16GFcWithDiagnostics()) + "\n"
         "[port B/3]\nsfp = " + wtd + "\next_attributes = 0\n"
         "[port B/4]\nsfp = " + wtd + "\nfault.SDStartFlashUpdate = 0x200000C0\n"
         "[adapter C]\ndevice = 0x2281\nsupported_speeds = 16,32,64\next_attributes = 0x2\n"
         "flash_update_session = 0x5e550042\n"
         "[port C/0]\nsfp = " + wtd + "\n";
}

TEST(PortDmiE2E, DecodedAndRawDocumentsInBothForms) {
  Sandbox sb("dmi_get");
  sb.writeFleet(Fleet());
  const auto page = fixtures::sfp16GFcWithDiagnostics().page();
  const std::string text = Golden("sfp16g_fc.txt");
  // A golden file that could not be read gives "", and the comparison below would then be made
  // against an empty decoded text.
  ASSERT_FALSE(text.empty());
  const Fields decoded = {{"Dmi Data", text}};
  // The 512-byte page splits at byte 256: the first half is the A0 data, the second the A2 data.
  const Fields raw = {{"Dmi A0Data In Hex", Hex(page.data(), 256)}, {"Dmi A2Data In Hex", Hex(page.data() + 256, 256)}};
  // 256 bytes at three characters each make 768, which checks the expected value itself before any
  // program run is compared with it.
  ASSERT_EQ(raw[0].second.size(), 768u);
  for (int mode : {1, 2}) {
    // The bare verb answers in XML and the one ending in "cli" in text, so the suffix must follow
    // the mode given to the document builders.
    const std::string suffix = mode == 1 ? "" : "cli";
    auto get = sb.plugin({"-t", "port", "-s", "dmi", "get" + suffix, Port(0, 0)});
    EXPECT_EQ(get.out, DmiDoc(mode, "Success", decoded)) << mode;
    auto rawRun = sb.plugin({"-t", "port", "-s", "dmi", "getraw" + suffix, Port(0, 0)});
    EXPECT_EQ(rawRun.out, DmiDoc(mode, "Success", raw)) << mode;
    if (mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(get.out));
      EXPECT_TRUE(hbatest::xmlWellFormed(rawRun.out));
    }
    // Ports 1 to 3 of adapter A carry the faults set up in Fleet(). The last name has adapter byte
    // 09, which no adapter of the fleet has, and is the one row that brings a usage line.
    struct Case {
      std::string port, message;
      bool usage;  // the text twin's usage follows an invalid parameter
    } failures[] = {
        {Port(0, 1), "Failed, Data not available", false},
        {Port(0, 2), "Failed, SFP DMI data read failed", false},
        {Port(0, 3), "Failed, Command not supported when adapter port in maintenance mode", false},
        {"FC_21:00:00:1d:7a:09:00:00", "Failed, Invalid parameter", true},
    };
    // The usage line names the verb without its suffix: "getrawcli" on the unknown port ends with
    // "Usage: getraw [port identifier]". The XML form has no such line, since text after the
    // closing tag would spoil the document.
    for (const Case &c : failures)
      for (const std::string verb : {"get", "getraw"})
        EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", verb + suffix, c.port}).out,
                  DmiDoc(mode, c.message, {}) +
                      (c.usage && mode == 2 ? "Usage: " + verb + " [port identifier]\r\n" : std::string()))
            << verb << " " << c.port;
  }
}

TEST(PortDmiE2E, ModuleTextWithMarkupControlAndHighBytesStaysValidXml) {
  Sandbox sb("dmi_bytes");
  sb.writeFleet(Fleet());
  auto get = sb.plugin({"-t", "port", "-s", "dmi", "get", Port(0, 4)});
  EXPECT_TRUE(hbatest::xmlWellFormed(get.out)) << get.out.substr(0, 800);
  // Traced byte by byte: 01, the lone 80 and ff each become "?", 7f stays, and C3 A9 stays because
  // together they are one valid UTF-8 character. Markup and quotes turn into entities. The literal
  // is split by escapes, so "\xA9?" must not be followed by a hex digit.
  EXPECT_NE(get.out.find("Vendor: A&lt;B&amp;?\x7f?\xC3\xA9?&quot;&apos;"), std::string::npos);
  auto raw = sb.plugin({"-t", "port", "-s", "dmi", "getraw", Port(0, 4)});
  EXPECT_TRUE(hbatest::xmlWellFormed(raw.out));
  // The raw form shows the same twelve bytes unchanged, including those the decoded form replaces
  // with "?".
  EXPECT_NE(raw.out.find("41 3c 42 26 01 7f 80 c3 a9 ff 22 27 "), std::string::npos);
}

TEST(PortDmiE2E, SavesWriteTheImageOrItsDumpByteForByte) {
  Sandbox sb("dmi_save");
  sb.writeFleet(Fleet());
  const auto page = fixtures::sfp16GFcWithDiagnostics().page();
  const std::string bin = sb.workDir() + "/sfp.bin", txt = sb.workDir() + "/sfp.txt", ref = sb.workDir() + "/ref.txt";
  // The expected text dump is made by calling the dump function directly on the same 512 bytes.
  // Asserting its result matters because an absent reference would read as "".
  ASSERT_EQ(DoRawBinaryDump(page.data(), 512, ref.c_str()), 0);
  // The mode word is matched without regard to case, so the rows vary its spelling. Each file
  // format is saved through both verbs, and the bytes expected do not depend on the verb.
  struct Case {
    const char *verb, *file, *how;
    std::string expected;
  } cases[] = {
      {"save", "/sfp.bin", "Binary", std::string(page.begin(), page.end())},
      {"savecli", "/sfp.bin", "binary", std::string(page.begin(), page.end())},
      {"save", "/sfp.txt", "TEXT", ReadFile(ref)},
      {"savecli", "/sfp.txt", "Text", ReadFile(ref)},
  };
  for (const Case &c : cases) {
    const std::string path = sb.workDir() + c.file;
    // Two rows share each path. Removing the file first means the content compared below must come
    // from this row's run and not from the one before.
    std::remove(path.c_str());
    const int mode = std::string(c.verb) == "save" ? 1 : 2;
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", c.verb, Port(0, 0), path, c.how}).out,
              MessageDoc(mode, "SaveSFPData", "Success"))
        << c.verb << " " << c.how;
    EXPECT_EQ(ReadFile(path), c.expected) << c.verb << " " << c.how;
  }
  // Checks the file left by the last text row: 59 + 32 * 76 + 9 is 2500 bytes. The size is pinned
  // separately because the reference comes from the same dump function and would change along with
  // it.
  EXPECT_EQ(ReadFile(txt).size(), 59u + 32 * 76 + 9);
  // Refusals: the mode word, maintenance mode, a file that cannot be
  // created, an unknown port, missing words (with the twin's usage).
  std::remove(bin.c_str());
  // The words that follow the verb. Rows with two words or one leave out the mode, or the file and
  // the mode, and get the same answer as a wrong mode word.
  struct Refusal {
    std::vector<std::string> words;
    std::string message;
  } refusals[] = {
      {{Port(0, 0), bin, "xml"}, "Failed, Invalid parameter"},
      {{Port(0, 3), bin, "Binary"}, "Failed, Command not supported when adapter port in maintenance mode"},
      {{Port(0, 0), sb.workDir() + "/none/sfp.bin", "Binary"}, "Failed, File Open Error"},
      {{Port(0, 0), sb.workDir() + "/none/sfp.txt", "Text"}, "Failed, File Open Error"},
      {{"FC_21:00:00:1d:7a:09:00:00", bin, "Binary"}, "Failed, Invalid parameter"},
      {{Port(0, 0), bin}, "Failed, Invalid parameter"},
      {{Port(0, 0)}, "Failed, Invalid parameter"},
  };
  for (const Refusal &r : refusals) {
    std::vector<std::string> args = {"-t", "port", "-s", "dmi", "save"};
    args.insert(args.end(), r.words.begin(), r.words.end());
    EXPECT_EQ(sb.plugin(args).out, MessageDoc(1, "SaveSFPData", r.message)) << r.words.size();
  }
  // The binary file was removed before the refusals, so any content found here would come from a
  // save that should have been refused.
  EXPECT_EQ(ReadFile(bin), "") << "no file written";
  // The text twin adds the usage after the closing stars, and it names the verb as "save" although
  // "savecli" was run.
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "savecli", Port(0, 0), bin}).out,
            MessageDoc(2, "SaveSFPData", "Failed, Invalid parameter") +
                "Usage: save [port identifier] [sfpfile] [mode]\r\n");
}

TEST(PortDmiE2E, SaveToALinkReplacesTheLinkNotItsTarget) {
  Sandbox sb("dmi_save_link");
  sb.writeFleet(Fleet());
  const auto page = fixtures::sfp16GFcWithDiagnostics().page();
  const std::string victim = sb.workDir() + "/victim", link = sb.workDir() + "/sfp.link";
  const std::string ref = sb.workDir() + "/ref.txt";
  ASSERT_EQ(DoRawBinaryDump(page.data(), 512, ref.c_str()), 0);
  for (const char *how : {"Binary", "Text"}) {
    // The first round leaves a regular file at the link's path, and symlink() fails when the path
    // exists. The victim is written again as well, so each round starts from the same content.
    std::remove(link.c_str());
    std::ofstream(victim) << "keep\n";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "save", Port(0, 0), link, how}).out,
              MessageDoc(1, "SaveSFPData", "Success"))
        << how;
    EXPECT_EQ(ReadFile(victim), "keep\n") << how;
    struct stat st;
    // lstat() looks at the path itself. stat() would follow a link to the victim, also a regular
    // file, and the check would pass without the link having been replaced.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << how;
    EXPECT_TRUE(ReadFile(link) == (std::string(how) == "Binary" ? std::string(page.begin(), page.end()) : ReadFile(ref)))
        << how;
  }
}

TEST(PortDmiE2E, UpdateChecksInOrderBeforeAnyLibraryCall) {
  Sandbox sb("dmi_update_checks");
  sb.writeFleet(Fleet());
  const std::string image = sb.workDir() + "/module.img";
  WriteFile(image, SfpFirmwareImage().bytes());
  const std::string missing = sb.workDir() + "/missing.img";
  // The first rows break several conditions at once, so the message shows which check comes first.
  // Row one has a missing file, a wrong vendor and an adapter of the wrong family, and the answer
  // names the file. Row two supplies the file and the answer moves on to the vendor. "wtd" in the
  // third row passes the vendor check in lower case.
  struct Case {
    const char *name;
    std::string port, file, vendor, message;
  } cases[] = {
      {"missing file before the vendor", Port(0, 0), missing, "FINISAR", "Failed, File not found"},
      {"vendor before the adapter", Port(0, 0), image, "FINISAR",
       "Failed, SFP FW update not supported for this SFP vendor"},
      {"adapter family", Port(0, 0), image, "wtd", "Failed, Feature not supported for this adapter"},
      {"driver attribute", Port(1, 3), image, "WTD", "Failed, Feature not supported by driver"},
      {"unknown port", "FC_21:00:00:1d:7a:09:00:00", image, "WTD", "Failed, Invalid parameter"},
  };
  for (const Case &c : cases)
    for (int mode : {1, 2})
      EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", mode == 1 ? "update" : "updatecli", c.port, c.file, c.vendor}).out,
                MessageDoc(mode, "SFPFirmwareUpdate", c.message) +
                    (mode == 2 && c.message == "Failed, Invalid parameter" ? "Usage: update [port identifier]\r\n"
                                                                          : ""))
          << c.name;
  // The vendor word is missing although port and file are good. The next call leaves out the file
  // too and uses the text twin, which adds the usage.
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "update", Port(1, 0), image}).out,
            MessageDoc(1, "SFPFirmwareUpdate", "Failed, Invalid parameter"));
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "updatecli", Port(1, 0)}).out,
            MessageDoc(2, "SFPFirmwareUpdate", "Failed, Invalid parameter") + "Usage: update [port identifier]\r\n");
  // Nothing reached the module.
  EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/sfp_firmware.B.3"), "");
}

TEST(PortDmiE2E, UpdateLoadsOrRefusesAndLeavesTheSessionsAsTheyWere) {
  Sandbox sb("dmi_update");
  sb.writeFleet(Fleet());
  const std::vector<uint8_t> good = SfpFirmwareImage().bytes();
  std::vector<uint8_t> header = good;
  // Keeps the first 256 bytes and drops the rest, which makes an image without a body.
  header.resize(256);
  SfpFirmwareImage otherPart;
  // Differs from the module's KXLV318-240-E-ZP in the middle digits alone, so the refusal must
  // come from comparing part numbers.
  otherPart.partNumber = "KXLV318-999-E-ZP";
  const std::string goodPath = sb.workDir() + "/good.img";
  WriteFile(goodPath, good);
  // Writes the image while the table below is being built and returns its path, so each file
  // exists before the first run.
  auto file = [&](const char *name, const std::vector<uint8_t> &bytes) {
    const std::string path = sb.workDir() + "/" + name;
    WriteFile(path, bytes);
    return path;
  };
  // The first five rows use port B/0, which the successful load below uses again. The image is
  // good from the "foreign module" row on, and the port decides the answer.
  struct Case {
    const char *name;
    std::string port, file, message;
  } cases[] = {
      {"bad checksum", Port(1, 0), file("crc.img", SfpFirmwareImage().withChecksum(1).bytes()),
       "Failed, Checksum Error"},
      {"negated checksum", Port(1, 0), file("neg.img", SfpFirmwareImage().withChecksum(0u - SfpFirmwareImage().bodyCrc()).bytes()),
       "Failed, Checksum Error"},
      {"header only", Port(1, 0), file("header.img", header), "Failed, SFP FW file not supported for this SFP"},
      {"empty file", Port(1, 0), file("empty.img", {}), "Failed, Invalid File Size"},
      {"part number", Port(1, 0), file("part.img", otherPart.bytes()),
       "Failed, SFP FW file not supported for this SFP"},
      {"foreign module", Port(1, 2), goodPath, "Failed, SFP FW update not supported for this SFP vendor"},
      {"mailbox failure", Port(1, 1), goodPath, "Failed, SFP FW update failed"},
      {"scripted running session", Port(1, 4), goodPath, "Failed, Unknown"},
      {"session of another process", Port(2, 0), goodPath, "Failed, Unknown"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "update", c.port, c.file, "WTD"}).out,
              MessageDoc(1, "SFPFirmwareUpdate", c.message))
        << c.name;
  for (const char *blob : {"sfp_firmware.B.0", "sfp_firmware.B.1", "sfp_firmware.B.2", "sfp_firmware.B.4",
                           "sfp_firmware.C.0"})
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/" + blob), "") << blob;
  // Success: the whole file with options 0xC001; the page is unchanged.
  const auto before = sb.plugin({"-t", "port", "-s", "dmi", "getraw", Port(1, 0)}).out;
  // This time the text twin runs, with the vendor in mixed case. It uses the same port the image
  // faults were tried on, so those refusals must have left it able to start an update.
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "updatecli", Port(1, 0), goodPath, "Wtd"}).out,
            MessageDoc(2, "SFPFirmwareUpdate", "Success"));
  // The module receives the whole file, header included, and not just the body that the checksum
  // covers.
  EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/sfp_firmware.B.0"), std::string(good.begin(), good.end()));
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "dmi", "getraw", Port(1, 0)}).out, before);
  const std::string state = ReadFile(sb.stateDir() + "/state.conf");
  EXPECT_NE(state.find("sfp_firmware_options = 0xc001"), std::string::npos);
  // The other process's session is still open.
  EXPECT_NE(state.find("flash_update_session = 0x5e550042"), std::string::npos);
}

}  // namespace
