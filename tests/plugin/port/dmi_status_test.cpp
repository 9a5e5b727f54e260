// The dmi namespace's status answers: an all-zero image is "not available"
// (status 8, not success), and the library's save and update refusals map
// to the plug-in's statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "plugin/port/PhysicalPortDMICmdsProcessor.h"
#include "tests/fixtures/sfp_pages.h"

namespace {

// Gives one processor a 512-byte image of zeros and then a populated fixture page, comparing the
// returned status, and checks the two status mappers row by row against a table.
TEST(PortDmiStatus, AllZeroImageAnswersNotAvailable) {
  PhysicalPortDMICmdsProcessor dmi(nullptr, "dmi", "-s", "", 0, 0);
  uint8_t zero[512] = {};
  testing::internal::CaptureStdout();
  EXPECT_EQ(dmi.DisplayDMIInfo(2, zero), 8u);
  EXPECT_EQ(dmi.DisplayRawDMIInfo(2, zero), 8u);
  // One capture spans both calls, so the search shows that the message was printed, not that each
  // call printed it.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Message: Failed, Data not available"), std::string::npos);
  // The counter-case: a page with data gives 0, so the 8 above depends on the contents. Its text
  // is captured to keep it out of the test log.
  const auto page = fixtures::sfp16GFcWithDiagnostics().page();
  testing::internal::CaptureStdout();
  EXPECT_EQ(dmi.DisplayRawDMIInfo(2, page.data()), 0u);
  testing::internal::GetCapturedStdout();
}

TEST(PortDmiStatus, LibraryRefusalsMapToPluginStatuses) {
  struct Case {
    uint32_t library;
    uint32_t save, update;
  } cases[] = {
      {3, 19, 50},    {40, 42, 50},   {100, 51, 50},  {101, 22, 22},  {107, 13, 30},  {113, 35, 35},
      {114, 21, 21},  {118, 13, 45},  {121, 35, 50},  {144, 13, 59},  {145, 13, 58},  {146, 13, 57},
      {150, 60, 60},  {102, 13, 50},  {0xFFFFFFFFu, 13, 50},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SfpSaveStatusFromLibrary(c.library), c.save) << c.library;
    EXPECT_EQ(SfpUpdateStatusFromLibrary(c.library), c.update) << c.library;
  }
}

}  // namespace
