// The DCBX and ETS elements by chip family and value.
#include <gtest/gtest.h>

#include <string>

#include "cnacfg/XmlNicMpiParams.h"
#include "core/CoreConsole.h"
#include "core/SdmDevice.h"

namespace {

std::string g_out;

std::string Emit(uint16_t pciDevice, const MpiConfigTableParams &p) {
  SDMDevice d{};
  sdm::Set16(d.DeviceChipProperty, 2, pciDevice);
  g_out.clear();
  CoreSetPrintSink([](const char *line) { g_out += std::string(line) + "\n"; });
  EXPECT_EQ(XML_EmitNicMpiParams(&d, &p, 0, 0, 0), 0);
  CoreSetPrintSink(nullptr);
  return g_out;
}

TEST(XmlNicMpi, ElementsByFamily) {
  MpiConfigTableParams p{};
  p.DCBXEnable = 1;
  p.Willing = 5;
  p.PortPauseType = 7;
  p.SANPriorityCoS = 3;
  p.iSCSIPriorityCoS = 4;
  p.PriorityTxtMode = 1;
  p.SANBandwidthPerc = 60;
  p.SANUnusedBwToLAN = 2;
  p.LANUnusedBwToSAN = 1;
  p.PriorityGroupBw[0] = 10;
  p.PriorityGroupBw[7] = 90;
  const std::string k9t = Emit(0x8021, p);
  EXPECT_EQ(k9t,
            "\t\t<DCBX>\n\t\t\t<Parameters \n\t\t\tDCBXEnable=\"Enabled\"\n\t\t\tPortPauseType=\"7\"\n"
            "\t\t\tSANPriorityCoS=\"3\"/>\n\t\t</DCBX>\n\t\t<ETS>\n\t\t\t<Parameters \n"
            "\t\t\tPriorityTxMode=\"Strict\"\n\t\t\tSANBandwidthPercent=\"60\"\n"
            "\t\t\tSANUnusedBwToLAN=\"Unknown\"\n\t\t\tLANUnusedBwToSAN=\"Enabled\"/>\n\t\t</ETS>\n");
  const std::string orvia = Emit(0x8031, p);
  EXPECT_NE(orvia.find("\t\t\tFCoEPriorityCoS=\"3\"\n\t\t\tiSCSIPriorityCoS=\"4\"/>\n"), std::string::npos) << orvia;
  EXPECT_NE(orvia.find("\t\t\tPriorityGroup0=\"10\"\n"), std::string::npos) << orvia;
  EXPECT_NE(orvia.find("\t\t\tPriorityGroup7=\"90\"\n"), std::string::npos) << orvia;
  EXPECT_EQ(orvia.find("SANBandwidthPercent"), std::string::npos) << orvia;
}

}  // namespace
