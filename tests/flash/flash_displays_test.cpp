// The engine's displays of the memo block and of the active regions, as
// the lines they hand to the print sink: the record's lines and month
// names, the family firmware line's absence, and the auxiliary lines of
// the active regions in text and XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "flash/FlashMemoBlock.h"
#include "flash/ImageStatusSet.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::flash::BuildFlashMemoBlock;
using hbatest::flash::FlashMemoSpec;
using hbatest::flash::RegionKey;

std::vector<std::string> gLines;

class FlashDisplays : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.emplace_back(line); });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
    SimAdapterTest::TearDown();
  }
  // The lines from the first one starting with `from`.
  static std::vector<std::string> From(const std::string &from) {
    for (size_t i = 0; i < gLines.size(); ++i)
      if (gLines[i].compare(0, from.size(), from) == 0) return std::vector<std::string>(gLines.begin() + i, gLines.end());
    return {};
  }
};

TEST_F(FlashDisplays, MemoBlockRecordLines) {
  FlashMemoSpec spec;
  spec.ffv[0] = spec.ffv[1] = spec.ffv[2] = 0;
  spec.buildDate = "20261305";  // month characters 13 show January
  spec.month = 0;               // no month name in the update time
  spec.toolId = "abcd";
  host(0x2261, RegionKey(0xDF, BuildFlashMemoBlock(spec)));
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(&device, 0), 0);
  EXPECT_EQ(From("FMB Version"), (std::vector<std::string>{
                                     "FMB Version       : 3",
                                     "MBI Version       : 14.03.10",
                                     "MBI Build Date    : Jan. 05, 2026",
                                     "Flash Tool ID     : Unknown",
                                     "Flash Tool Version: 1.05.05.00",
                                     "Last Update Time  : 14:05:09  03, 2026",
                                 }));
  gLines.clear();
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(&device, 1), 0);
  EXPECT_EQ(From("Family"), std::vector<std::string>{"Family FW Version : 14.03.10"}) << "the MBI version stands in";
  gLines.clear();
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(&device, 2), 0);
  const std::vector<std::string> record = From("<FlashRecord>");
  ASSERT_GE(record.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 5),
            (std::vector<std::string>{"<FlashRecord>", "<MBIVer>", "14.03.10", "</MBIVer>", "</FlashRecord>"}));
  bXmlOutPut = 0;

  host(0x2261);  // blank: signature or checksum error
  gLines.clear();
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(&device, 0), 35);
  ASSERT_FALSE(gLines.empty());
  EXPECT_EQ(gLines.back().find("Signature or Checksum error!") != std::string::npos, true) << gLines.back();
  host(0x2532);
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(&device, 0), 7);
  EXPECT_EQ(DisplayAdapterFlashMemoBlock(nullptr, 0), 8);
}

TEST_F(FlashDisplays, ActiveRegionsAuxiliaryLines) {
  host(hbatest::kVarekDevice);
  EXPECT_EQ(DisplayAdapterActiveRegions(&device), 0);
  EXPECT_EQ(From("Active Region"),
            (std::vector<std::string>{"Active Region: Primary", "Active Generation Number: 1", "Active Fw: 1 "}));
  gLines.clear();
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterActiveRegions(&device), 0);
  const std::vector<std::string> xml = From("\t\t<ActiveRegion>");
  ASSERT_GE(xml.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(xml.begin(), xml.begin() + 8),
            (std::vector<std::string>{"\t\t<ActiveRegion>Primary</ActiveRegion>", "\t\t<GenerationNo>1</GenerationNo>",
                                      "\t\t<ActiveFw>1</ActiveFw>", "\t\t<ActiveFBC>0</ActiveFBC>",
                                      "\t\t<ActiveVpdNVRam>0</ActiveVpdNVRam>", "\t\t<ActiveNPIV01>0</ActiveNPIV01>",
                                      "\t\t<ActiveNPIV23>0</ActiveNPIV23>", "</Info>"}));
  bXmlOutPut = 0;
  gLines.clear();
  host(hbatest::kDovoDevice);
  EXPECT_EQ(DisplayAdapterActiveRegions(&device), 0);
  EXPECT_EQ(From("Active FC Board Config").size(), 6u);
  host(hbatest::kOrviaDevice);
  EXPECT_EQ(DisplayAdapterActiveRegions(&device), -1);
}

}  // namespace
