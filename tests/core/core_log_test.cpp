// The library's own log, print and memory services, the engine's message
// log and the properties-key lookup of adapters.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "output/EngineServices.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa". The tests use it to show that a warning came exactly once.
size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A request for zero bytes yields NULL instead of a unique pointer, and freeing NULL is harmless
// but reported. Both warnings go to standard output.
TEST(CoreMemory, ZeroSizeAndNullAreRefusedWithOneWarning) {
  CaptureStdout();
  void *p = CoreZMalloc(0);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(count(out, "CoreMalloc: Attempted to allocate ZERO bytes - returning NULL..."), 1u) << out;

  CaptureStdout();
  CoreFree(nullptr);
  out = GetCapturedStdout();
  EXPECT_EQ(count(out, "CoreFree: Attempted to free NULL pointer..."), 1u) << out;

  // The memory arrives cleared, which callers may rely on for fresh records.
  auto *z = static_cast<unsigned char *>(CoreZMalloc(64));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(z[i], 0);
  CoreFree(z);
}

// The two translators differ in one row only: 200 is Profile to the core and Unknown to the
// engine. Numbers outside the table, such as 0 and 7, give Unknown in both.
TEST(CoreMessages, TypeWords) {
  struct {
    int type;
    const char *core, *engine;
  } cases[] = {{1, "Info", "Info"},          {2, "Warning", "Warning"}, {3, "Error", "Error"},
               {100, "Debug", "Debug"},      {200, "Profile", "Unknown"}, {7, "Unknown", "Unknown"},
               {0, "Unknown", "Unknown"}};
  for (const auto &c : cases) {
    EXPECT_STREQ(TranslateMessageTypeToString(c.type), c.core) << c.type;
    EXPECT_STREQ(PADMTranslateMessageTypeToString(c.type), c.engine) << c.type;
  }
}

TEST(CoreMessages, CorePrintWritesUnchangedAndHonoursQuietMode) {
  // Both streams are captured together, because the type picks the stream: 3 goes to standard
  // error and 1 to standard output. Neither a type word nor a line end is added.
  CaptureStderr();
  CaptureStdout();
  CorePrint(3, "bad %d", 7);
  CorePrint(1, "50%% done");
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err, "bad 7");
  EXPECT_EQ(out, "50% done");
  // Quiet mode silences even errors. It is switched off again below because it stays set for the
  // whole program.
  CoreSetQuietMode(1);
  CaptureStderr();
  CorePrint(3, "hidden");
  EXPECT_EQ(GetCapturedStderr(), "");
  CoreSetQuietMode(0);
}

TEST(CoreMessages, TimestampStyles) {
  EXPECT_TRUE(std::regex_match(std::string(CoreGetTimestamp(0)), std::regex(R"(\d\d/\d\d/\d{4})")));
  EXPECT_TRUE(std::regex_match(std::string(CoreGetTimestamp(1)), std::regex(R"(\d\d:\d\d:\d\d)")));
  // Fourteen digits without separators, the same shape that the trace file name carries further
  // down.
  EXPECT_TRUE(std::regex_match(std::string(CoreGetTimestamp(0x103)), std::regex(R"(\d{14})")));
  EXPECT_TRUE(
      std::regex_match(std::string(CoreGetTimestamp(7)), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")));
  // Both styles return the same address, so a second call overwrites the text of the first. A
  // caller who needs two stamps must copy one, as the std::string conversions above do.
  char *a = CoreGetTimestamp(0);
  EXPECT_EQ(a, CoreGetTimestamp(1)) << "one shared buffer";
}

// Each row sets three switches and a type. XML output hides Debug lines but not errors, silent
// mode hides everything unless the syslog switch is on too, and type 0 is printed without a type
// word.
TEST(EngineLog, PrintMessageFollowsTheEngineSwitches) {
  struct {
    int silent, syslog, xml, type;
    const char *out, *err;
  } cases[] = {
      {0, 0, 0, 100, "Debug: t\n", ""}, {0, 0, 1, 100, "", ""},        {0, 0, 0, 3, "", "Error: t\n"},
      {0, 0, 1, 3, "", "Error: t\n"},   {0, 0, 1, 0, "t\n", ""},       {0, 0, 0, 200, "Unknown: t\n", ""},
      {1, 0, 0, 3, "", ""},             {1, 1, 0, 2, "Warning: t\n", ""},
  };
  for (const auto &c : cases) {
    bSilent = c.silent;
    bSysLog = c.syslog;
    bXmlOutPut = c.xml;
    CaptureStderr();
    CaptureStdout();
    PrintMessage(c.type, "t\n");
    EXPECT_EQ(GetCapturedStdout(), c.out) << c.silent << c.syslog << c.xml << " " << c.type;
    EXPECT_EQ(GetCapturedStderr(), c.err) << c.silent << c.syslog << c.xml << " " << c.type;
  }
  // The switches are globals, so they go back to zero here for the checks below and for later
  // tests.
  bSilent = bSysLog = bXmlOutPut = 0;
  CaptureStdout();
  // A null text prints nothing at all, not even its type word: the captured output holds the
  // PadmPrint line alone.
  PrintMessage(1, nullptr);
  PadmPrint(1, "n=%d\n", 3);
  EXPECT_EQ(GetCapturedStdout(), "Info: n=3\n");
}

TEST(EngineLog, MenuLogAndDebugSwitch) {
  SetCoreEnableDebugMessage(0);
  CaptureStdout();
  // Type 0 is plain text without a prefix. Debug lines depend on the core's debug switch, which
  // starts off here, so the second call leaves no trace.
  PADMMenuLogMessage(0, "plain %s\n", "text");
  PADMMenuLogMessage(100, "hidden\n");
  PADMMenuLogMessage(2, "careful\n");
  EXPECT_EQ(GetCapturedStdout(), "plain text\nWarning: careful\n");
  // The setter returns the new value, not the previous one, which was 0.
  EXPECT_EQ(SetCoreEnableDebugMessage(1), 1);
  CaptureStdout();
  PADMMenuLogMessage(100, "shown\n");
  EXPECT_EQ(GetCapturedStdout(), "Debug: shown\n");
  EXPECT_EQ(GetCoreEnableDebugMessage(), 1);
  SetCoreEnableDebugMessage(0);
  EXPECT_EQ(PADMLogMessage(100, "%s", "nothing"), 0);
}

TEST(EngineLog, LogFileNameAndFile) {
  // The result is the length of the name now held: 10 for this one. A null name changes nothing
  // and returns the length of the name already there.
  EXPECT_EQ(SetLogFileName("/tmp/x.log"), 10);
  EXPECT_EQ(SetLogFileName(nullptr), 10);
  EXPECT_STREQ(GetLogFileName(), "/tmp/x.log");
  std::string longName(400, 'n');
  // 400 characters are cut to 255, and the result tells the caller the length that was kept.
  EXPECT_EQ(SetLogFileName(longName.c_str()), 255);
  EXPECT_EQ(PADMInitializeLogFile(nullptr), 1);

  // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
  char tmpl[] = "/tmp/engine-log-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/engine.log";
  SetLogFileName(file.c_str());
  ASSERT_EQ(PADMInitializeLogFile("a+"), 0);
  PrintMessage(2, "to file\n");
  // Closed before reading, so the buffered line has reached the file. The handle is null
  // afterwards.
  PADMUnInitializeLogFile();
  EXPECT_EQ(PADMGetLogFile(), nullptr);
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Warning: to file");
  // The folder in between does not exist, so the open fails and the result is 1.
  SetLogFileName((std::string(tmpl) + "/missing/engine.log").c_str());
  EXPECT_EQ(PADMInitializeLogFile("r"), 1);
  std::system(("rm -rf " + std::string(tmpl)).c_str());
}

// The library log at its fixed name in a shared folder: only the program's
// own file is written, what else is there moved aside first.
TEST(EngineLog, TheLibraryLogIsTheProgramsOwnFile) {
  char tmpl[] = "/tmp/engine-log-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string file = std::string(tmpl) + "/zduapi.log", target = std::string(tmpl) + "/target";
  std::ofstream(target) << "keep\n";
  // The log name is a link to another file here, so a plain open for append would have written
  // into the target.
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  SetLogFileName(file.c_str());
  testing::internal::CaptureStderr();
  ASSERT_EQ(PADMInitializeOwnLogFile(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(file + ": a symbolic link of user"), std::string::npos) << err;
  PrintMessage(2, "to file\n");
  PADMUnInitializeLogFile();
  // lstat looks at the name itself. With stat, a link still in place would pass as the regular
  // file it points to.
  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file), kept(target);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Warning: to file");
  // The target still holds its own line, so nothing was written through the link.
  std::getline(kept, line);
  EXPECT_EQ(line, "keep");
  std::system(("rm -rf " + std::string(tmpl)).c_str());
}

TEST(EngineLog, ApplicationTraceFileNameGetsTheTime) {
  char tmpl[] = "/tmp/engine-trace-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // The folder is set before PADMSetReferenceFile, so that the preference file is looked for in
  // the temporary folder.
  PADMSetInstallationDir(tmpl, 260);
  PADMSetReferenceFile();
  EXPECT_EQ(SetAppTraceFileName(), -1) << "no preference file";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next call reads it.
  std::ofstream(std::string(tmpl) + "/pfadm.properties") << "node.app.messages.trace.file=trace.log\n";
  EXPECT_EQ(SetAppTraceFileName(), 0);
  EXPECT_TRUE(std::regex_match(std::string(GetAppTraceFileName()), std::regex(R"(trace\.\d{14}\.log)")))
      << GetAppTraceFileName();
  // A name without an extension gets .log, with the time put in front of it: trace becomes trace,
  // the fourteen digits and .log.
  std::ofstream(std::string(tmpl) + "/pfadm.properties") << "node.app.messages.trace.file=trace\n";
  EXPECT_EQ(SetAppTraceFileName(), 0);
  EXPECT_TRUE(std::regex_match(std::string(GetAppTraceFileName()), std::regex(R"(trace\.\d{14}\.log)")))
      << GetAppTraceFileName();
  // A file that can be read but lacks the key gives -1, just as a missing file does.
  std::ofstream(std::string(tmpl) + "/pfadm.properties") << "other=1\n";
  EXPECT_EQ(SetAppTraceFileName(), -1);
  std::system(("rm -rf " + std::string(tmpl)).c_str());
}

TEST(CoreProperties, KeysFindTheirAdapterInAnyLetterCase) {
  SDMDevice *d = CreateNewDevice();
  ASSERT_NE(d, nullptr);
  // The two names differ in the first byte only, 0x21 against 0x20, so a lookup in the wrong one
  // of them is noticed.
  const uint8_t wwpn[8] = {0x21, 0x00, 0x00, 0x24, 0xff, 0x7a, 0xbc, 0xde};
  const uint8_t wwnn[8] = {0x20, 0x00, 0x00, 0x24, 0xff, 0x7a, 0xbc, 0xde};
  memcpy(d->DevicePortProperty, wwpn, 8);
  memcpy(d->DeviceNodeProperty, wwnn, 8);
  d->Instance = 3;
  ASSERT_EQ(AddDeviceToDeviceList(d), 0u);
  EXPECT_EQ(GetAdapterNumberFromWWPNString("node.agent.alias.wwpn.21:00:00:24:FF:7A:BC:DE.name"), 3);
  EXPECT_EQ(GetAdapterNumberFromWWPNString("node.agent.alias.wwpn.21:00:00:24:ff:7a:bc:de.name"), 3);
  EXPECT_EQ(GetAdapterNumberFromWWNNString("node.agent.alias.wwnn.20:00:00:24:ff:7a:bc:de.name"), 3);
  // This is the port name put into a node name key. It must not match, although the adapter does
  // own that number as its port name.
  EXPECT_EQ(GetAdapterNumberFromWWNNString("node.agent.alias.wwnn.21:00:00:24:ff:7a:bc:de.name"), -1);
  EXPECT_EQ(GetAdapterNumberFromWWPNString("x.name"), -1) << "too short a key";
  EXPECT_EQ(GetAdapterNumberFromWWPNString(nullptr), -1);
  // The list lets go of the record before it is freed, otherwise its head would point to released
  // memory.
  InitDeviceList();
  CoreFree(d);
  // The core preference file is never opened in this system.
  char value[64] = "unchanged";
  EXPECT_EQ(CoreGetStringValueFromPropertiesFile("k", value), -1);
  EXPECT_STREQ(value, "unchanged");
  EXPECT_EQ(CoreSetStringIntoPropertiesFile("k=v", "v"), -1);
  ReclaimLinkedListMemory(nullptr);
}

}  // namespace
