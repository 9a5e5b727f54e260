// The adapter information verbs as whole program runs: the default fleet's
// plain, dual-bank and converged adapters in both forms, memo blocks that
// give no family version, the escaping of the XML form, which library calls
// run, and the identifiers that name no adapter.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using hbatest::flash::BuildFlashMemoBlock;
using hbatest::flash::FlashMemoSpec;
using hbatest::flash::RegionKey;

// The frame line of the text form, printed before and after the result. The helpers below build
// whole outputs around it, so the tests compare complete documents and notice any extra or missing
// line.
const char kStars[] = "****************************************************\n";

// data has to end with a newline, because the closing frame line follows it directly.
std::string TextDoc(const std::string &data) {
  return std::string(kStars) +
         "AdapterInformation:\nMessage: Success\nGeneral Parameters: GeneralParametersList:\nData: " + data + kStars;
}

// The XML form carries the same data as the text form, as one string element with its line breaks
// kept. The caller must pass data that is already escaped.
std::string XmlDoc(const std::string &data) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"AdapterInformation\">\n"
         "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"General Parameters\">\n"
         "<list type=\"structure\">\n<structure typeName=\"GeneralParametersList\">\n<field name=\"Data\">\n<string>" +
         data + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
}

// With no parameters to list, the closing frame line comes on the same line as "General
// Parameters: ". Usage text, where there is any, comes after this document and is added by the
// test.
std::string TextError(const std::string &message) {
  return std::string(kStars) + "AdapterInformation:\nMessage: " + message + "\nGeneral Parameters: " + kStars;
}

// A failure keeps the whole structure, with an empty list in the place of the data, so the output
// is still well-formed.
std::string XmlError(const std::string &message) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"AdapterInformation\">\n"
         "<field name=\"Message\">\n<string>" +
         message +
         "</string></field>\n<field name=\"General Parameters\">\n<list type=\"structure\">\n</list>\n</field>\n"
         "</structure>\n</output>\n";
}

// The verb chooses the form: "get" prints XML and "getcli" prints text. It is the fifth word, at
// index 4, which the identifier test relies on.
std::vector<std::string> Info(const std::string &verb, const std::string &id) {
  return {"-t", "adapter", "-s", "info", verb, id};
}

// The identity lines every adapter shows, up to the flash image versions.
std::string Identity(const std::string &model, const std::string &serial, const std::string &device,
                     const std::string &subsystem, const std::string &bus, const std::string &revision,
                     const std::string &type) {
  // The text starts with "Manufacturer: ", 14 characters, and then the six letters of the name.
  // FleetData replaces exactly that range, so a change to this beginning must be made there as
  // well.
  return "Manufacturer: Zendar\n      Model: " + model + "\n      Serial Number: " + serial +
         "\n      Vendor ID: 0x1d7a\n      Device ID: " + device + "\n      Subsystem Device ID: " + subsystem +
         "\n      Subsystem Vendor ID: 0x1d7a\n      PCI Bus ID: " + bus + "\n      Chip Revision: " + revision +
         "\n      Type: " + type + "\n";
}

// `board`: the FC board configuration line (an erased region reads 255.255.255);
// `preload`: the firmware preload table's (the stand-in's default table is 1.02.00).
std::string Images(const std::string &multiboot, const std::string &firmware, const std::string &bios,
                   const std::string &board = "NA", const std::string &preload = "1.02.00",
                   const std::string &fcode = "NA", const std::string &efi = "NA") {
  // The lines are not in the order of the arguments: FCode and EFI are printed before the preload
  // area and the board configuration, although they come last in the parameter list. They are last
  // so that a call can leave them out and get NA.
  return "      Multiboot Version: " + multiboot + "\n      Flash Firmware Version: " + firmware +
         "\n      Flash BIOS Version: " + bios + "\n      Flash FCode Version: " + fcode +
         "\n      Flash EFI Version: " + efi + "\n      Flash Preload Firmware Area Version: " + preload +
         "\n      Flash FC Board Config Version: " + board + "\n";
}

// The dual-bank families' lines (the stand-in's default PEP board
// configuration is 1.03.00).
const char kNewerFamilyLines[] =
    "      Flash MPI Firmware Version: NA\n      Flash PEP Firmware Version: NA\n"
    "      Flash PEP Board Config Version: 1.03.00\n      Flash PEP SoftROM Version: NA\n";
// Shown for the device 0x2281 adapters in these tests, after the lines of the newer families.
// Devices 0x2261 and 0x2971 have the newer families' lines but not these two.
const char kDovoLines[] = "      Flash MPI SoftROM Version: NA\n      Flash PCIE Serdes Version: NA\n";

TEST(AdapterInfoE2E, DefaultFleetAdaptersInBothForms) {
  Sandbox sb("adapter_info_default");
  // One adapter for each shape of the output: without the dual-bank lines, with all of them, with
  // the dual-bank lines but not the last two, and converged. Where a family version is shown, it
  // repeats the multiboot version, such as 15.01.02 for the HX6422.
  struct Case {
    const char *id;
    std::string data;
  } cases[] = {
      {"Adapter_HX0822_ZSA08A0001",
       Identity("HX0822", "ZSA08A0001", "0x2532", "0x412", "0x5", "2", "Fibre Channel Adapter") +
           Images("0.00.00", "8.08.231", "3.67", "NA", "1.02.00", "4.10", "6.21")},
      {"Adapter_HX6422_ZSA64D0004",
       Identity("HX6422", "ZSA64D0004", "0x2281", "0x464", "0x5e", "0", "Fibre Channel Adapter") +
           Images("15.01.02", "9.14.02", "3.76", "NA", "1.02.00", "4.16", "7.30") + kNewerFamilyLines + kDovoLines +
           "      Family Firmware Version: 15.01.02\n"},
      {"Adapter_HX3222_ZSA32C0003",
       Identity("HX3222", "ZSA32C0003", "0x2261", "0x432", "0x3b", "1", "Fibre Channel Adapter") +
           Images("14.03.10", "9.12.01", "3.71", "NA", "1.02.00", "4.14", "7.12") + kNewerFamilyLines + "      Family Firmware Version: 14.03.10\n"},
      {"Adapter_CX1022_ZSC10E0005",
       Identity("CX1022", "ZSC10E0005", "0x8031", "0x410", "0x81", "2", "FCoE CNA") +
           Images("8.08.231", "8.08.231", "3.67", "255.255.255", "1.02.00", "4.12", "7.05")},
  };
  for (const Case &c : cases) {
    // Both forms are checked against the same data string, so a value cannot differ between text
    // and XML unnoticed.
    EXPECT_EQ(sb.plugin(Info("getcli", c.id)).out, TextDoc(c.data)) << c.id;
    auto xml = sb.plugin(Info("get", c.id));
    EXPECT_EQ(xml.out, XmlDoc(c.data)) << c.id;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.id;
  }
  // The identifier is matched without regard to case.
  EXPECT_EQ(sb.plugin(Info("getcli", "adapter_hx0822_zsa08a0001")).out,
            sb.plugin(Info("getcli", "Adapter_HX0822_ZSA08A0001")).out);
}

// A memo block that can be read and passes its check but names no version, as opposed to Unsealed,
// whose read fails.
FlashMemoSpec NoFamilyFirmware() {
  FlashMemoSpec s;
  s.ffv[0] = s.ffv[1] = s.ffv[2] = 0;
  s.ffv[3] = 7;  // the fourth byte alone does not make a version
  return s;
}

// Contents as in the default block, but left unsealed, so that reading it fails the check and its
// version must not be shown.
FlashMemoSpec Unsealed() {
  FlashMemoSpec s;
  s.sealed = false;
  return s;
}

// Model and serial are made from the name, so the adapter answers to "Adapter_M<name>_S<name>".
// The extra keys come last, while the adapter's section is still open; each must end with a
// newline, because another section may follow.
std::string Adapter(const std::string &name, const char *device, const std::string &keys) {
  return "[adapter " + name + "]\ndevice = " + device + "\nmodel = M" + name + "\nserial = S" + name +
         "\nfirmware_version = 9.12.01\noptionrom_version = 3.71\npci_bus = 0x3b\nchip_revision = 1\n" + keys;
}

// The expected data for an adapter written by Adapter(): the bus, revision, firmware and BIOS
// values here must stay equal to the ones there. For the XML form the manufacturer has to be
// passed already escaped.
std::string FleetData(const std::string &name, const std::string &device, const std::string &multiboot,
                      const std::string &manufacturer = "Zendar") {
  std::string identity = Identity("M" + name, "S" + name, device, "0x400", "0x3b", "1", "Fibre Channel Adapter");
  // Offset 14 and length 6 cover "Zendar" after "Manufacturer: "; the new name may have any
  // length.
  identity.replace(14, 6, manufacturer);
  return identity + Images(multiboot, "9.12.01", "3.71");
}

TEST(AdapterInfoE2E, MemoBlocksWithoutAFamilyVersionAreNoFailure) {
  Sandbox sb("adapter_info_memo");
  // Three ways to have no family version and one adapter with a good block: a version of zeros, a
  // region never written, a block that fails its check, and the default block with 14.03.10.
  sb.writeFleet(Adapter("zero", "0x2031", RegionKey(0x89, BuildFlashMemoBlock(NoFamilyFirmware()))) +
                Adapter("blank", "0x2261", "") +
                Adapter("bad", "0x2971", RegionKey(0xDF, BuildFlashMemoBlock(Unsealed()))) +
                Adapter("dovo", "0x2281", RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec()))));
  struct Case {
    const char *id;
    std::string data;
  } cases[] = {
      // Chip families up to 24 take the multiboot version from the VPD (V9
      // here); the newer ones from the memo block, and from the VPD when the
      // block cannot be read.
      {"Adapter_Mzero_Szero", FleetData("zero", "0x2031", "9.12.01")},
      {"Adapter_Mblank_Sblank", FleetData("blank", "0x2261", "9.12.01") + kNewerFamilyLines},  // erased: no "FMBS"
      {"Adapter_Mbad_Sbad", FleetData("bad", "0x2971", "9.12.01") + kNewerFamilyLines},  // read fails its check
      {"Adapter_Mdovo_Sdovo", FleetData("dovo", "0x2281", "14.03.10") + kNewerFamilyLines + kDovoLines +
                                  "      Family Firmware Version: 14.03.10\n"},
  };
  // TextDoc and XmlDoc both carry "Message: Success", so a block that gives no version only drops
  // the family version line and never turns the command into a failure.
  for (const Case &c : cases) {
    EXPECT_EQ(sb.plugin(Info("getcli", c.id)).out, TextDoc(c.data)) << c.id;
    auto xml = sb.plugin(Info("get", c.id));
    EXPECT_EQ(xml.out, XmlDoc(c.data)) << c.id;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.id;
  }
}

// A converged adapter's multiboot version comes from its VPD keywords: VV
// first (split at its dots), then RM as digit pairs; with none of them the
// VPD walk shows nothing.
TEST(AdapterInfoE2E, ConvergedMultibootVersionFromTheVpd) {
  Sandbox sb("adapter_info_converged");
  // Puts the keywords into the read-only part of a VPD image in the order given, closes it and
  // writes it as hex text. The result opens a port section of its own, so it has to come after the
  // last key of its adapter.
  auto vpd = [](const std::string &adapter, const std::vector<std::pair<const char *, const char *>> &fields) {
    fixtures::VpdBuilder b;
    b.id("CNA").readOnly();
    for (const auto &f : fields) b.keyword(f.first, f.second);
    return "[port " + adapter + "/0]\nvpd = " + fixtures::HexText(b.rv(2).end().bytes()) + "\n";
  };
  std::string fleet;
  // The first case holds both keywords and shows which one wins: VV gives 1.02.05, where RM would
  // have given 12.08.51. The second has RM alone, and "120851" is read as 12, 08 and 51. The third
  // has neither and shows NA.
  const struct {
    const char *name;
    std::vector<std::pair<const char *, const char *>> fields;
    const char *multiboot;
  } cases[] = {
      {"vv", {{"VV", "FFV1.02.05"}, {"RM", "120851"}}, "1.02.05"},
      {"rm", {{"RM", "120851"}}, "12.08.51"},
      {"none", {{"PN", "CNA"}}, "NA"},
  };
  for (const auto &c : cases) fleet += Adapter(c.name, "0x8021", "") + vpd(c.name, c.fields);
  sb.writeFleet(fleet);
  for (const auto &c : cases) {
    const std::string out = sb.plugin(Info("getcli", std::string("Adapter_M") + c.name + "_S" + c.name)).out;
    const std::string name = std::string("M") + c.name, serial = std::string("S") + c.name;
    // The board configuration reads as erased, and the preload area is NA here, unlike the
    // converged adapter of the default fleet, which shows 1.02.00.
    const std::string data = Identity(name, serial, "0x8021", "0x400", "0x3b", "1", "FCoE CNA") +
                             Images(c.multiboot, "9.12.01", "3.71", "255.255.255", "NA", "NA", "NA");
    EXPECT_EQ(out, TextDoc(data)) << c.name;
    auto xml = sb.plugin(Info("get", "Adapter_" + name + "_" + serial));
    EXPECT_EQ(xml.out, XmlDoc(data)) << c.name;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.name;
  }
}

// A 64 Gb board whose driver answers the active regions as its firmware
// started (the primary copy of the FC board configuration) while the
// auxiliary image status makes the secondary copy current. An update that
// writes its board configuration into the copy not in effect and then fails
// leaves that copy as the update wrote it: the information shows the copy
// in effect, before the update, after it and after the firmware restarted.
TEST(AdapterInfoE2E, AFailedUpdateLeavesTheBoardConfigurationInEffectShown) {
  Sandbox sb("adapter_info_board_copy");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  using namespace hbatest::flash;
  StatusHeaderSpec aux;
  aux.mask = 1;
  aux.bitmap = 0x01;  // the FC board configuration in its secondary copy
  aux.signature = kAuxStatusSignature;
  // The driver reports each region's primary copy as active, while the auxiliary header names the
  // secondary copy for the board configuration. The two sources disagree on purpose, so the output
  // shows which one the command follows. The fault hits the firmware write, when the board
  // configuration has already been written, and so leaves the set half updated.
  sb.writeFleet("[adapter D]\ndevice = 0x2281\nsubvendor = 0x1D7A\nsubsystem = 0x0464\nmodel = HX6422\n"
                "serial = ZSD\nfirmware_version = 9.14.02\noptionrom_version = 3.76\npci_bus = 0x5e\n"
                "chip_revision = 0\nactive_regions = 01 01 01 01 01 01\n" +
                RegionKey(0x125, BuildImageStatusHeader(aux)) +
                // The written set's firmware, after its board configuration.
                "fault.SDUpdateOptionRomEx2@0x2 = 0x20000074 x1\n[port D/0]\nspeed = 16\n[port D/1]\nspeed = 16\n");
  // Built for the same device and subsystem as the adapter above, so that the update gets as far
  // as the injected fault instead of being refused for a wrong board.
  const Bytes image = BuildMultibootImage(ShippedBoardImageSpec(ComponentFamily::kDovo, 0x2281, 0x0464));
  // The stream is a temporary, so the file is closed at the end of this statement and complete
  // before the plugin opens it.
  std::ofstream(sb.workDir() + "/mbi.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
  // The fleet has no memo block, so the multiboot version falls back to 9.14.02 from the VPD and
  // there is no family version line. The board configuration is NA, and every later check expects
  // this same text.
  const std::string data = Identity("HX6422", "ZSD", "0x2281", "0x464", "0x5e", "0", "Fibre Channel Adapter") +
                           Images("9.14.02", "9.14.02", "3.76") + kNewerFamilyLines + kDovoLines;
  const std::string id = "Adapter_HX6422_ZSD";
  // Taken before the update, so that a wrong copy shown later is known to come from the update and
  // not from the starting state.
  EXPECT_EQ(sb.plugin(Info("getcli", id)).out, TextDoc(data));
  EXPECT_EQ(sb.plugin({"-t", "adapter", "updatecli", id, "mbi.bin", "MBI"}).out,
            std::string(kStars) + "FlashUpdate:\nReboot Required: false\nMessage: Failed, Flash Update Error\n" +
                kStars);
  const std::string port = "FC_21:00:00:1d:7a:01:00:00";
  // One body serves both moments: the first pass checks the state right after the failed update,
  // and the NVRAM commit at its end restarts the firmware for the second pass.
  for (const char *when : {"after the update", "after the firmware restarted"}) {
    SCOPED_TRACE(when);
    EXPECT_EQ(sb.plugin(Info("getcli", id)).out, TextDoc(data));
    auto xml = sb.plugin(Info("get", id));
    EXPECT_EQ(xml.out, XmlDoc(data));
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
    // The port's own information must name the same copy, so the adapter and port verbs cannot
    // disagree about the board configuration.
    const std::string info = sb.plugin({"-t", "port", "-s", "info", "getcli", port}).out;
    EXPECT_NE(info.find("\n      Flash FC Board Config Version: NA\n"), std::string::npos) << info;
    // An NVRAM commit reloads the firmware: the driver then answers the copy
    // the headers name.
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "5"}).status, 0);
    EXPECT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", port}).out.find("Message: Success\n"),
              std::string::npos);
  }
}

TEST(AdapterInfoE2E, AdapterTextsAreEscapedInXml) {
  Sandbox sb("adapter_info_markup");
  // The name holds the five characters that XML reserves. The text form must print them as they
  // are, and the XML form must replace each one once: the "&" becomes "&amp;" and is not escaped
  // again.
  sb.writeFleet(Adapter("markup", "0x2532", "manufacturer = Z<&>'\"\n"));
  EXPECT_EQ(sb.plugin(Info("getcli", "Adapter_Mmarkup_Smarkup")).out,
            TextDoc(FleetData("markup", "0x2532", "0.00.00", "Z<&>'\"")));
  auto xml = sb.plugin(Info("get", "Adapter_Mmarkup_Smarkup"));
  EXPECT_EQ(xml.out, XmlDoc(FleetData("markup", "0x2532", "0.00.00", "Z&lt;&amp;&gt;&apos;&quot;")));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
}

TEST(AdapterInfoE2E, MemoBlockIsReadOnlyForTheNewerFamilies) {
  Sandbox sb("adapter_info_calls");
  // The counts below come from the function entries the API library writes to its log, and this
  // setting turns that logging on.
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  struct Case {
    const char *id;
    const char *counts;  // component version reads, memo block reads
  } cases[] = {
      {"Adapter_HX0822_ZSA08A0001", "1\n0\n"}, {"Adapter_CX1022_ZSC10E0005", "1\n0\n"},
      {"Adapter_HX1622_ZSA16B0002", "1\n1\n"}, {"Adapter_HX3222_ZSA32C0003", "1\n1\n"},
      {"Adapter_HX6422_ZSA64D0004", "1\n1\n"}, {"Adapter_HX3212U_ZSE32F0006", "1\n1\n"},
  };
  for (const Case &c : cases) {
    // The plugin's own output is discarded, so what remains is one count per grep. The commands
    // are joined with ";" because grep -c exits with 1 when it counts 0, and "&&" would then skip
    // the second count. Each row expects the counts of a single run, so entries must not pile up
    // in the log from one adapter to the next.
    auto r = sb.run({"/bin/sh", "-c",
                     std::string("/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter -s info get ") + c.id +
                         " >/dev/null; "
                         "grep -c 'PROFILER ENTER FUNCTION ZDUAPI_GetFlashComponentVersion' /var/tmp/zduapi.log; "
                         "grep -c 'PROFILER ENTER FUNCTION ZDUAPI_GetAdapterFlashMemoBlock' /var/tmp/zduapi.log"});
    EXPECT_EQ(r.out, c.counts) << c.id;
  }
}

TEST(AdapterInfoE2E, IdentifiersThatNameNoAdapterAndHelp) {
  Sandbox sb("adapter_info_ids");
  const std::string usage = "Usage: get [adapter identifier]\r\n";
  const std::string invalid = "Failed, Invalid parameter";
  // The cases cover an unknown serial, a port's identifier, a model without its serial, no
  // identifier at all and the word help. In the text form the usage follows the closing frame
  // line, and it says "get" even for getcli. The XML form leaves the usage out, since text after
  // the root element would make the document malformed.
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {Info("getcli", "Adapter_HX0822_NOSUCH"), TextError(invalid) + usage},
      {Info("getcli", "FC_21:00:00:1d:7a:08:00:00"), TextError(invalid) + usage},
      {Info("getcli", "Adapter_HX0822"), TextError(invalid) + usage},
      {{"-t", "adapter", "-s", "info", "getcli"}, TextError(invalid) + usage},
      {Info("getcli", "help"), TextError("Failed, Unknown") + usage},
      {Info("get", "Adapter_HX0822_NOSUCH"), XmlError(invalid)},
      {{"-t", "adapter", "-s", "info", "get"}, XmlError(invalid)},
      {Info("get", "help"), XmlError("Failed, Unknown")},
  };
  for (const Case &c : cases) {
    auto r = sb.plugin(c.words);
    EXPECT_EQ(r.out, c.expected) << c.words.back();
    // Index 4 is the verb, also in the cases written without an identifier; only "get" prints XML
    // that can be checked for form.
    if (c.words[4] == "get") {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << c.words.back();
    }
  }
  EXPECT_EQ(sb.plugin({"-t", "adapter", "-s", "info", "help"}).out,
            "\r\nFollowing is the list of available commands in the Adapter info command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "get         : get Zendar Adapter information\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar Adapter information\r\n");
  // Only this run of lines is looked for, so commands listed before or after it can change, but
  // the order and wording of these may not.
  const std::string adapterHelp = sb.plugin({"-t", "adapter", "help"}).out;
  EXPECT_NE(adapterHelp.find("listcli     : Discover list of Zendar adapters\r\n"
                             "updatecli   : Update firmware on the Zendar Adapter\r\n"
                             "info        : use this command to get Zendar Adapter info\r\n"
                             "personality : use this command to get/set Zendar Adapter personality\r\n"
                             "flashinfo   : "),
            std::string::npos)
      << adapterHelp;
}

}  // namespace
