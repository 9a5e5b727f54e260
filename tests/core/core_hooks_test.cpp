// The hooks through which core/ reaches the folders above it: registered by
// their owners when the library is loaded, and harmless when a hook is not.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authcfg/EDifConfig.h"
#include "core/AdapterList.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "flashcfg/FeatureMask.h"
#include "targets/BindMode.h"
#include "targets/UserLists.h"
#include "zduapi/src/zduapi.h"

namespace {

// Filled by Capture and emptied at the start of each FreeingLog call, so what a test gets back
// belongs to one run only.
std::vector<std::string> gLines;

// Takes the place of the real log sink. The message type is dropped, so the comparisons below are
// on text and order alone.
int Capture(uint32_t, const char *text) {
  gLines.emplace_back(text);
  return 0;
}

// The debug log of FreeMyDeviceList, caught at the log sink.
std::vector<std::string> FreeingLog(int freeUserVportOptions) {
  gLines.clear();
  // The debug switch is shared by the whole program and the lines of interest are debug lines: it
  // is saved, turned on for the one call and put back, so that tests run later see it as it was.
  const int debug = GetCoreEnableDebugMessage();
  SetCoreEnableDebugMessage(1);
  CoreSetLogSink(Capture);
  FreeMyDeviceList(freeUserVportOptions);
  CoreSetLogSink(PADMOSSLogMessage);
  SetCoreEnableDebugMessage(debug);
  return gLines;
}

// The text as the sink receives it, with no type word and no line end. The dots belong to the
// message, since lines are compared whole.
std::string Calling(const char *name) { return std::string("FreeMyDeviceList: Calling ") + name + "()..."; }

TEST(CoreHooks, FreeMyDeviceListFreesEveryRegisteredListInItsOrder) {
  // The two InitAdapterList lines come from the adapter step itself, which sets its list up again
  // before the next release is called. They therefore stand between the adapter line and the one
  // after it.
  const std::vector<std::string> expected = {
      "FreeMyDeviceList: enter...",
      Calling("DeleteAllDeviceFromDisableDiagList"),
      Calling("FreePersistentDeviceList"),
      Calling("FreeSetFeatureResultList"),
      Calling("FreeGetFeatureResultList"),
      Calling("FreeBeaconTargetList"),
      Calling("FreeHBAStatisticList"),
      Calling("FreeDiagLoopBackList"),
      Calling("FreeDiagRWBufferList"),
      Calling("FreeHBABoardTempList"),
      Calling("RemoveAllDevicesFromMyDeviceList"),
      Calling("RemoveAllAdaptersFromAdapterList"),
      "InitAdapterList: Enter...",
      "InitAdapterList: Exit...",
      Calling("FreeUserVportOptions"),
      Calling("FreeUservSANList"),
      Calling("freeUserOptionROMReq"),
      Calling("FreeQoSLunList"),
      "FreeMyDeviceList: exit...",
  };
  EXPECT_EQ(FreeingLog(1), expected);

  std::vector<std::string> withoutOptions = expected;
  // Index 14 counts from the enter line at 0 and includes both InitAdapterList lines. A step added
  // or removed ahead of the vport options shifts it.
  withoutOptions.erase(withoutOptions.begin() + 14);  // the user vport options stay
  EXPECT_EQ(FreeingLog(0), withoutOptions);
}

TEST(CoreHooks, AnUnregisteredListIsSkippedAndABadSlotIgnored) {
  // A null function takes the registration away. The list is then passed over without even its
  // Calling line.
  CoreSetListRelease(kReleaseQoSLuns, nullptr, nullptr);
  CoreSetListRelease(kReleaseCount, FreeQoSLunList, "FreeQoSLunList");           // no such list
  CoreSetListRelease(static_cast<CoreListRelease>(-1), FreeQoSLunList, "Other");  // nor this
  std::vector<std::string> lines = FreeingLog(0);
  // Registered again before the first ASSERT, which would leave the test at once on failure and
  // keep the list unregistered for the tests that follow.
  CoreSetListRelease(kReleaseQoSLuns, FreeQoSLunList, "FreeQoSLunList");
  ASSERT_GE(lines.size(), 2u);
  // With the QoS step gone, the step before it moves up to stand directly ahead of the exit line.
  EXPECT_EQ(lines[lines.size() - 2], Calling("freeUserOptionROMReq"));
  EXPECT_EQ(lines.back(), "FreeMyDeviceList: exit...");
  CoreReleaseList(kReleaseCount);  // nothing to free, nothing logged
}

TEST(CoreHooks, UnregisteredQuestionsAnswerNothingToSay) {
  SDMDevice device;
  memset(&device, 0, sizeof device);

  CoreSetFeatureMaskQuery(nullptr);
  // A value no default would produce, so an unchanged 7 proves the output was left alone. The 5 in
  // the bind mode case works the same way.
  uint8_t mask = 7;
  EXPECT_EQ(CoreAskFeatureMask(&device, &mask), 121u);
  EXPECT_EQ(mask, 7) << "the mask is not written";
  // Each hook is one setting for the whole program, so each block puts the library's own function
  // back before the next begins.
  CoreSetFeatureMaskQuery(GetAdapterFeatureMask);

  CoreSetEncryptionQuery(nullptr);
  EXPECT_EQ(CoreAskEncryption(&device), 0);
  CoreSetEncryptionQuery(CoreIsAdapterWithEncryption);

  CoreSetBindModeQuery(nullptr);
  uint32_t mode = 5;
  EXPECT_NE(CoreAskBindMode(&device, &mode), 0u) << "callers then bind by port name";
  EXPECT_EQ(mode, 5u);
  CoreSetBindModeQuery(isBindByPortName);

  CoreSetAlarmSink(nullptr);
  EXPECT_EQ(CoreGenerateHostNotificationAlarm(0, 13, 0, "text"), 0u);
  CoreSetAlarmSink(FC_GenerateHostNotificationAlarm);

  CoreSetLogSink(nullptr);
  EXPECT_EQ(CoreHandToLogSink(1, "line"), 0);
  CoreSetLogSink(PADMOSSLogMessage);
}

std::string gTraced;

// Joins place and text into one string for comparison. Text beyond 127 characters would be cut by
// vsnprintf, which the short messages here never reach.
void TraceInto(const char *file, int line, const char *format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gTraced = std::string(file) + ":" + std::to_string(line) + ": " + text;
}

TEST(CoreHooks, AnErrorTraceLineCarriesItsCallersPlaceOrGoesNowhere) {
  const CoreErrorTraceSink registered = CoreErrorTrace();
  ASSERT_EQ(registered, &LogError) << "the API's trace takes the lines of core/";
  CoreSetErrorTraceSink(TraceInto);
  gTraced.clear();
  // Must stay directly above the traced call: the macro reports the line it is written on, which
  // is this one plus one.
  const int line = __LINE__ + 1;
  CORE_TRACE_ERROR("adapter %s: %d", "A", 7);
  EXPECT_EQ(gTraced, std::string(__FILE__) + ":" + std::to_string(line) + ": adapter A: 7");
  CoreSetErrorTraceSink(nullptr);
  // Emptied again, otherwise the text of the first trace would still be there and the check for
  // silence would fail.
  gTraced.clear();
  CORE_TRACE_ERROR("nothing %d", 1);
  EXPECT_EQ(gTraced, "");
  CoreSetErrorTraceSink(registered);
}

TEST(CoreHooks, WithoutTheVirtualPortAnswersAnEntryHasNoVirtualPorts) {
  const CoreVirtualPortAnswers *registered = CoreVirtualPorts();
  CoreSetVirtualPortAnswers(nullptr);
  // With nothing registered the getter still hands out a usable table, not null, so its entries
  // can be called without a check.
  const CoreVirtualPortAnswers *none = CoreVirtualPorts();
  ASSERT_NE(none, registered);
  SDMDevice device;
  memset(&device, 0, sizeof device);
  EXPECT_EQ(none->maxQoSPorts(&device), 0u);
  SDMDevice *slots[kVirtualPortSlots];
  // Filled with a non-null pattern first, so finding nullptr everywhere shows that all
  // kVirtualPortSlots entries were written, not merely left empty.
  memset(slots, 0xA5, sizeof slots);
  none->vmwarePorts(&device, "serial", slots);
  for (SDMDevice *s : slots) EXPECT_EQ(s, nullptr);
  uint8_t wwpn[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t vpId = 9;
  // Zero means no port in that slot, and both outputs keep what the caller put there.
  EXPECT_EQ(none->portOfSlot(0, 0, wwpn, &vpId), 0);
  EXPECT_EQ(wwpn[0], 1);
  EXPECT_EQ(vpId, 9u);
  EXPECT_EQ(none->percentageToSpeed(50, 16), 0.0f);
  CoreSetVirtualPortAnswers(registered);
  EXPECT_EQ(CoreVirtualPorts(), registered);
}

}  // namespace
