// The port hbaparams verbs run as whole programs: the exact documents of
// get, restoreDefaults and save in both forms, their refusals, and help.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Lines = std::vector<std::string>;

const char kStars[] = "****************************************************\n";
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A: a 32 Gb family-25 board (the congestion feature): a port, one in
// maintenance mode, a virtual port. G: an 8 Gb board. C: a converged board
// of the second converged family; K: the K9T board; D: a 64 Gb board.
const char kFleet[] =
    "[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\n"
    "[port A/0]\n"
    "[port A/1]\ndriver_status_flags = 1\n"
    "[port A/2]\nkind = npiv\nwwpn = 21:04:00:1d:7a:01:00:02\nparent = 0\n"
    "[adapter G]\ndevice = 0x2532\nsubsystem = 0x0412\n"
    "[port G/0]\n"
    "[adapter C]\ndevice = 0x8031\nsubsystem = 0x0410\n"
    "[adapter K]\ndevice = 0x8021\n"
    "[adapter D]\ndevice = 0x2081\nsubsystem = 0x0464\n";

// The parameters of a port with its factory NVRAM, label and value.
const std::vector<std::pair<std::string, std::string>> kFactory = {
    {"Connection Options", "Loop_Preferred_Otherwise_Point_To_Point"},
    {"Data Rate", "Auto"},
    {"Operation Mode", "Interrupt_For_Every_I/O_Completion"},
    {"Frame Size", "2048"},
    {"Enable Hard Loop Id", "false"},
    {"Hard Loop Id", "0"},
    {"Loop Reset Delay In Seconds", "0"},
    {"Interrupt Delay Timer In 100us", "0"},
    {"Execution Throttle", "65535"},
    {"Login Retry Count", "8"},
    {"Port Down Retry Count", "0"},
    {"Link Down Timeout In Seconds", "30"},
    {"Luns Per Target", "0"},
    {"Enable LR", "false"},
    {"Enable Host Hba Bios", "true"},
    {"Enable Fc Tape Support", "false"},
    {"Enable Lip Full Login", "false"},
    {"Enable Target Reset", "false"},
    {"Enable Fabric Assigned WWN", "false"},
    {"Enable HSCM", "true"},
    {"Virtual Lane", "NA"},
};

bool IsNumber(const std::string &label) {
  for (const char *n : {"Frame Size", "Hard Loop Id", "Loop Reset Delay In Seconds", "Interrupt Delay Timer In 100us",
                        "Execution Throttle", "Login Retry Count", "Port Down Retry Count",
                        "Link Down Timeout In Seconds", "Luns Per Target"})
    if (label == n) return true;
  return false;
}

std::string InfoDoc(int mode, const std::vector<std::pair<std::string, std::string>> &fields) {
  std::string doc;
  if (mode == 1) {
    doc = std::string(kXmlHead) + "<structure typeName=\"HBAParametersInfo\">\n<field name=\"Message\">\n"
          "<string>Success</string></field>\n<field name=\"HBAParameters\">\n<list type=\"structure\">\n"
          "<structure typeName=\"HBAParametersList\">\n";
    for (const auto &f : fields) {
      const char *kind = IsNumber(f.first) ? "int" : "string";
      doc += "<field name=\"" + f.first + "\">\n<" + kind + ">" + f.second + "</" + kind + "></field>\n";
    }
    return doc + "</structure>\n</list>\n</field>\n</structure>\n</output>\n";
  }
  doc = std::string(kStars) + "HBAParametersInfo:\nMessage: Success\nHBAParameters: HBAParametersList:\n";
  for (const auto &f : fields) doc += f.first + ": " + f.second + "\n";
  return doc + kStars;
}

// The text form with the reboot field after the message (a commit).
std::string CommittedDoc(const std::vector<std::pair<std::string, std::string>> &fields, bool reboot) {
  std::string doc = InfoDoc(2, fields);
  const std::string at = "Message: Success\n";
  return doc.insert(doc.find(at) + at.size(), std::string("Reboot Required: ") + (reboot ? "true" : "false") + "\n");
}

std::vector<std::pair<std::string, std::string>> With(std::vector<std::pair<std::string, std::string>> fields,
                                                      const std::vector<std::pair<std::string, std::string>> &changes) {
  for (const auto &c : changes)
    for (auto &f : fields)
      if (f.first == c.first) f.second = c.second;
  return fields;
}

std::string ErrorDoc(int mode, const std::string &message) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"HBAParametersInfo\">\n<field name=\"Message\">\n<string>" +
           message +
           "</string></field>\n<field name=\"HBAParameters\">\n<list type=\"structure\">\n</list>\n</field>\n"
           "</structure>\n</output>\n";
  return std::string(kStars) + "HBAParametersInfo:\nMessage: " + message + "\nHBAParameters: " + kStars;
}

std::string RestoreDoc(int mode, const std::string &message, bool reboot, bool success) {
  const std::string word = reboot ? "true" : "false";
  if (mode == 1) {
    const std::string msg = "<field name=\"Message\">\n<string>" + message + "</string></field>\n";
    const std::string rb = "<field name=\"Reboot Required\">\n<bool>" + word + "</bool></field>\n";
    return std::string(kXmlHead) + "<structure typeName=\"RestoreDefaultsInfo\">\n" + (success ? msg + rb : rb + msg) +
           "</structure>\n</output>\n";
  }
  const std::string msg = "Message: " + message + "\n", rb = "Reboot Required: " + word + "\n";
  return std::string(kStars) + "RestoreDefaultsInfo:\n" + (success ? msg + rb : rb + msg) + kStars;
}

std::string SaveDoc(int mode, const std::string &message) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"HBAParametersSave\">\n<field name=\"Message\">\n<string>" +
           message + "</string></field>\n</structure>\n</output>\n";
  return std::string(kStars) + "HBAParametersSave:\nMessage: " + message + "\n" + kStars;
}

TEST(HbaParamsE2E, GetShowsTheFamilysFields) {
  Sandbox sb("hbaparams_get");
  sb.writeFleet(kFleet);
  for (int mode : {1, 2}) {
    const auto run = sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "get" : "getcli", Port(0, 0)});
    EXPECT_EQ(run.out, InfoDoc(mode, kFactory)) << mode;
    if (mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(run.out));
    }
  }
  // The 8 Gb board has neither the fabric-assigned name nor the congestion
  // feature.
  auto g = kFactory;
  g[18].second = "NA";
  g[19].second = "NA";
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", Port(1, 0)}).out, InfoDoc(2, g));
  // The families that change fields.
  struct Family {
    int adapter;
    std::vector<std::pair<std::string, std::string>> changes;
  } families[] = {
      // The stored rate 5 is 10 Gb/s on this family.
      {2, {{"Data Rate", "10_Gbps"}, {"Enable Hard Loop Id", "NA"}, {"Execution Throttle", "0"}, {"Enable Lip Full Login", "NA"},
           {"Enable Fabric Assigned WWN", "NA"}, {"Enable HSCM", "NA"}}},
      {3, {{"Data Rate", "16_Gbps"}, {"Operation Mode", "NA"}, {"Enable Hard Loop Id", "NA"}, {"Enable LR", "NA"}, {"Enable Lip Full Login", "NA"},
           {"Enable Fabric Assigned WWN", "NA"}, {"Enable HSCM", "NA"}}},
      {4, {{"Virtual Lane", "false"}}},
  };
  for (const Family &f : families)
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", Port(f.adapter, 0)}).out,
              InfoDoc(2, With(kFactory, f.changes)))
        << f.adapter;
}

TEST(HbaParamsE2E, RefusalsInBothForms) {
  Sandbox sb("hbaparams_refused");
  sb.writeFleet(kFleet);
  struct Case {
    std::string port;
    std::string message;
    bool usage;  // the text twin adds its usage line
  } cases[] = {
      {"FC_21:04:00:1d:7a:01:00:02", "Failed, Feature not supported for virtual port", false},
      {"FC_21:00:00:1d:7a:09:00:00", "Failed, Invalid parameter", true},
      {"help", "Failed, Unknown", true},
  };
  for (const Case &c : cases)
    for (int mode : {1, 2}) {
      const auto run = sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "get" : "getcli", c.port});
      EXPECT_EQ(run.out, ErrorDoc(mode, c.message) + (mode == 2 && c.usage ? "Usage: get\r\n" : "")) << c.port;
    }
}

TEST(HbaParamsE2E, RestoreDefaultsAndSave) {
  Sandbox sb("hbaparams_restore");
  sb.writeFleet(kFleet);
  for (int mode : {1, 2}) {
    const std::string verb = mode == 1 ? "restoreDefaults" : "restoreDefaultscli";
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", verb, Port(0, 0)}).out,
              RestoreDoc(mode, "Success", false, true));
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", verb, Port(0, 1)}).out,
              RestoreDoc(mode, "Failed, Command not supported when adapter port in maintenance mode", false, false));
  }
  // save writes the port's parameters as a data file; without a name 6.
  const std::string file = sb.workDir() + "/saved.dat";
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "save", Port(1, 0), file}).out, SaveDoc(1, "Success"));
  EXPECT_NE(ReadFile(file).find("Execution throttle"), std::string::npos) << ReadFile(file);
  // A name of 250 characters, near the limit of a file name, is saved too.
  const std::string longName = sb.workDir() + "/" + std::string(246, 'n') + ".dat";
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "savecli", Port(1, 0), longName}).out,
            SaveDoc(2, "Success"));
  EXPECT_TRUE(ReadFile(longName) == ReadFile(file));
  const auto none = sb.plugin({"-t", "port", "-s", "hbaparams", "savecli", Port(1, 0)});
  EXPECT_EQ(none.out, SaveDoc(2, "Failed, Invalid parameter") + "Usage: save\r\n");
}

// Every port of the built-in host whose parameters can be read is saved;
// the file holds what the port's NVRAM holds (a value committed just
// before). The evaluation board that the supported-adapter list marks not
// supported has its parameters read and set, but not saved: no file, and
// standard error names the list and the board.
TEST(HbaParamsE2E, SaveOnEveryBuiltInPort) {
  Sandbox sb("hbaparams_save_builtin");
  for (const char *port : {"FC_21:00:00:1d:7a:08:00:00", "FC_21:00:00:1d:7a:08:00:01", "FC_21:00:00:1d:7a:16:00:00",
                           "FC_21:00:00:1d:7a:16:00:01", "FC_21:00:00:1d:7a:32:00:00", "FC_21:00:00:1d:7a:32:00:01",
                           "FC_21:00:00:1d:7a:64:00:00", "FC_21:00:00:1d:7a:64:00:01", "FC_21:00:00:1d:7a:10:00:00",
                           "FC_21:00:00:1d:7a:10:00:01", "FC_21:00:00:1d:7a:99:00:00"}) {
    SCOPED_TRACE(port);
    const bool supported = std::string(port).find(":99:") == std::string::npos;
    ASSERT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", port}).out.find("Message: Success"),
              std::string::npos);
    ASSERT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "17"}).out.find("Message: Success"),
              std::string::npos);
    ASSERT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", port}).out.find("Message: Success"),
              std::string::npos);
    const std::string file = sb.workDir() + "/saved-" + std::string(port + 3) + ".dat";
    if (!supported) {
      for (int mode : {1, 2}) {
        const auto run = sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "save" : "savecli", port, file});
        EXPECT_EQ(run.out, SaveDoc(mode, "Failed, Feature not supported for this adapter"));
        EXPECT_EQ(run.err, std::string(mode == 1 ? "save" : "savecli") +
                               ": the supported-adapter list (data/adapters_adapter_provider.properties) does not "
                               "enable this board (subsystem 0x0499 of vendor 0x1D7A)\n");
      }
      EXPECT_NE(access(file.c_str(), F_OK), 0) << "a file written for a board not supported";
      continue;
    }
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "savecli", port, file}).out, SaveDoc(2, "Success"));
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.find("Signature [\"4\"] = \"VCX \""), saved.find("Signature")) << saved;
    EXPECT_NE(saved.find("] = 17\r\n"), std::string::npos) << saved;
  }
}

// The 4 Gb and 2 Gb families, on an installation whose supported-adapter
// list enables one board of each: the data folder holds no NVRAM template
// of their series, so the save fails naming the template it looked for on
// stderr, and writes no file.
TEST(HbaParamsE2E, ASaveWithoutTheSeriesTemplateNamesIt) {
  Sandbox sb("hbaparams_save_no_template");
  const std::string stage = sb.workDir() + "/stage";
  ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
  const struct {
    const char *device, *subsystem, *chip, *stem;
  } kBoards[] = {
      {"0x2422", "0x0401", "VCX2422", "nvram49a"}, {"0x2432", "0x0402", "VCX2432", "nvram49b"},
      {"0x2312", "0x0403", "VCX2312", "nvram47"},  {"0x2300", "0x0404", "VCX2300", "nvram47"},
      {"0x5432", "0x0405", "VCX5432", "nvram49b"}, {"0x8432", "0x0406", "VCX8432", "nvram99"},
  };
  std::string fleet;
  {
    std::ofstream list(stage + "/data/adapters_adapter_provider.properties", std::ios::app);
    for (size_t i = 0; i < std::size(kBoards); ++i) {
      list << kBoards[i].subsystem << ",0x1D7A," << kBoards[i].chip << ",HX24 4Gb FC Adapter,TRUE,FALSE,FALSE\n";
      fleet += "[adapter " + std::string(1, char('A' + i)) + "]\ndevice = " + kBoards[i].device +
               "\nsubsystem = " + kBoards[i].subsystem + "\n";
    }
  }
  sb.setStageDir(stage);
  sb.writeFleet(fleet);
  for (size_t i = 0; i < std::size(kBoards); ++i) {
    SCOPED_TRACE(kBoards[i].device);
    const std::string file = sb.workDir() + "/saved.dat";
    for (int mode : {1, 2}) {
      const auto run =
          sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "save" : "savecli", Port(int(i), 0), file});
      EXPECT_EQ(run.out, SaveDoc(mode, "Failed, File not found"));
      EXPECT_EQ(run.err, "The NVRAM template /opt/PelgFcEsxcliPlugin/bin/../data/default_" +
                             std::string(kBoards[i].stem) + ".dat of HBA " + std::to_string(i) +
                             " cannot be opened (No such file or directory); nothing is saved.\n");
    }
    EXPECT_NE(access(file.c_str(), F_OK), 0);
  }
}

// The file creation writes: every key in byte order, the factory values.
const char kFactoryFile[] =
    "Connection_Options=2\nData_Rate=2\nDisable_BIOS=0\nDisable_SCM=0\nEnable_Fabric_Assign_WWN=0\n"
    "Enable_Fibre_Channel_Tape_Support=0\nEnable_Hard_Loop_Id=0\nEnable_LR=0\nEnable_Lip_Full_Login=0\n"
    "Enable_Receive_Out_Of_Order_Frames=0\nEnable_Target_Reset=0\nEnable_Virtual_Lane=0\nExecution_Throttle=65535\n"
    "Frame_Size=2048\nHard_Loop_ID=0\nInterrupt_Delay_Timer=0\nLink_Down_Timeout=30\nLogin_Retry_Count=8\n"
    "Loop_Reset_Delay=0\nLuns_Per_Target=0\nOperation_Mode=0\nPort_Down_Retry_Count=0\n";

TEST(HbaParamsE2E, SetFileStagesAndSetCommits) {
  Sandbox sb("hbaparams_stage");
  sb.writeFleet(kFleet);
  const std::string file = sb.workDir() + "/opt-tmp/HBAParams_" + Port(0, 0);
  auto run = sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", Port(0, 0)});
  EXPECT_EQ(run.out, InfoDoc(2, kFactory));
  EXPECT_EQ(ReadFile(file), kFactoryFile);
  // Two edits keep each other's keys; the values shown are the staged ones.
  sb.plugin({"-t", "port", "-s", "hbaparams", "setFile", Port(0, 0), "--login-retry-count", "20", "-b", "FALSE"});
  run = sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", Port(0, 0), "-w", "9"});
  const auto staged =
      With(kFactory, {{"Login Retry Count", "20"}, {"Port Down Retry Count", "9"}, {"Enable Host Hba Bios", "false"}});
  EXPECT_EQ(run.out, InfoDoc(2, staged));
  std::string want = kFactoryFile;
  for (const auto &edit : std::vector<std::pair<std::string, std::string>>{
           {"Disable_BIOS=0", "Disable_BIOS=1"}, {"Login_Retry_Count=8", "Login_Retry_Count=20"},
           {"Port_Down_Retry_Count=0", "Port_Down_Retry_Count=9"}})
    want.replace(want.find(edit.first), edit.first.size(), edit.second);
  EXPECT_EQ(ReadFile(file), want);
  // get shows the adapter, not the staged values.
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", Port(0, 0)}).out, InfoDoc(2, kFactory));
  // set commits, removes the file; a second set has nothing to commit.
  run = sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", Port(0, 0)});
  EXPECT_EQ(run.out, CommittedDoc(staged, false));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadFile(file).empty());
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", Port(0, 0)}).out, InfoDoc(2, staged));
  run = sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", Port(0, 0)});
  EXPECT_EQ(run.out, std::string(kStars) + "HBAParametersInfo:\nReboot Required: false\nMessage: Failed, Invalid Request\n"
                                           "HBAParameters: " + kStars);
}

// The value after "<label>: " in a text document ("" when absent).
std::string Field(const std::string &doc, const std::string &label) {
  const std::string at = label + ": ";
  const size_t from = doc.find(at);
  if (from == std::string::npos) return "";
  const size_t start = from + at.size();
  return doc.substr(start, doc.find('\n', start) - start);
}

// The built-in host's two-port 64 Gb adapter keeps its NVRAM in two copies,
// and one status word chooses the copy for both ports: a commit on one port
// (HBA parameters or boot settings) leaves what the other port reads.
TEST(HbaParamsE2E, ACommitOnOnePortLeavesTheOtherPortOfTheAdapter) {
  Sandbox sb("hbaparams_two_ports");  // the built-in fleet
  const std::string ports[2] = {"FC_21:00:00:1d:7a:64:00:00", "FC_21:00:00:1d:7a:64:00:01"};
  auto commit = [&](const std::string &port, const std::string &value) {
    EXPECT_EQ(Field(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "--login-retry-count", value}).out,
                    "Message"),
              "Success");
    const auto run = sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", port});
    EXPECT_EQ(Field(run.out, "Message"), "Success") << run.out << run.err;
  };
  auto retries = [&](const std::string &port) {
    return Field(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", port}).out, "Login Retry Count");
  };
  commit(ports[0], "40");
  commit(ports[1], "41");
  EXPECT_EQ(retries(ports[0]), "40");
  EXPECT_EQ(retries(ports[1]), "41");
  commit(ports[0], "42");
  EXPECT_EQ(retries(ports[0]), "42");
  EXPECT_EQ(retries(ports[1]), "41");
  // The boot settings alike, on a board of the family with a boot ROM: those
  // of port 0 survive commits of port 1.
  Sandbox boot("hbaparams_two_ports_boot");
  boot.writeFleet("[adapter D]\ndevice = 0x2281\nsubsystem = 0x0464\noptionrom_flags = 0x000A\n[port D/0]\n[port D/1]\n");
  const std::string bootPorts[2] = {Port(0, 0), Port(0, 1)};
  auto selectable = [&](const std::string &port) {
    return Field(boot.plugin({"-t", "port", "-s", "bootconfig", "getcli", port}).out, "Selectable Boot");
  };
  auto setBoot = [&](const std::string &port, const char *value) {
    EXPECT_EQ(Field(boot.plugin({"-t", "port", "-s", "bootconfig", "setFilecli", port, "-d", value}).out, "Message"),
              "Success");
    EXPECT_EQ(Field(boot.plugin({"-t", "port", "-s", "bootconfig", "setcli", port}).out, "Message"), "Success");
  };
  setBoot(bootPorts[0], "true");
  EXPECT_EQ(selectable(bootPorts[0]), "true");
  setBoot(bootPorts[1], "false");
  EXPECT_EQ(selectable(bootPorts[0]), "true");
  EXPECT_EQ(Field(boot.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", bootPorts[1], "-w", "7"}).out, "Message"),
            "Success");
  EXPECT_EQ(Field(boot.plugin({"-t", "port", "-s", "hbaparams", "setcli", bootPorts[1]}).out, "Message"), "Success");
  EXPECT_EQ(selectable(bootPorts[0]), "true");
  EXPECT_EQ(selectable(bootPorts[1]), "false");
}

// A port that keeps one NVRAM copy: a write the adapter acknowledged but did
// not store whole is a failed commit, and the image before it is written
// back; a write the power cut short leaves a broken image, which is shown as
// a failed read (never as Success with its values) until it is written again.
TEST(HbaParamsE2E, OneCopyWritesThatDoNotArriveWhole) {
  const std::string port = Port(0, 0);
  for (const char *fault : {"torn", "poweroff"}) {
    Sandbox sb(std::string("hbaparams_one_copy_") + fault);
    sb.writeFleet(std::string("[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\n[port A/0]\nfault.SDUpdateNVRam = ") +
                  fault + " x1\n");
    sb.plugin({"-t", "port", "-s", "hbaparams", "setFile", port, "--login-retry-count", "20", "-w", "9"});
    const auto set = sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", port});
    if (std::string(fault) == "torn") {
      EXPECT_EQ(set.out, std::string(kStars) + "HBAParametersInfo:\nReboot Required: false\nMessage: Failed, NVRAM "
                                               "update failed\nHBAParameters: " + kStars);
      for (int mode : {1, 2})
        EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "get" : "getcli", port}).out,
                  InfoDoc(mode, kFactory))
            << "the image before the commit, whole";
      continue;
    }
    EXPECT_EQ(set.status, 137);
    for (int mode : {1, 2})
      EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", mode == 1 ? "get" : "getcli", port}).out,
                ErrorDoc(mode, "Failed, NVRAM read failed"));
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "restoreDefaultscli", port}).out,
              RestoreDoc(2, "Success", false, true));
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", port}).out, InfoDoc(2, kFactory));
  }
}

TEST(HbaParamsE2E, RefusedOptionsLeaveTheFileAsItWas) {
  Sandbox sb("hbaparams_refusals");
  sb.writeFleet(kFleet);
  struct Case {
    int adapter;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {0, {"-u", "30", "-x", "100"}, "Failed, Feature not supported for this adapter"},
      {0, {"-u", "30", "-d", "10_Gbps"}, "Failed, Invalid parameter"},
      {0, {"-d", "32_Gbps"}, "Failed, Invalid parameter"},  // no 32 Gb/s rate on this port
      {0, {"-z", "2112"}, "Failed, Invalid parameter"},
      {0, {"-l", "126"}, "Failed, Invalid parameter"},
      {0, {"-q", "maybe"}, "Failed, Invalid parameter"},
      {0, {"-m", "Interrupt_For_Every_I/O_Completion", "-e", "5"},
       "Failed, Interrupt Delay Timer value > 0 not supported for Operation Mode value "
       "Interrupt_For_Every_I/O_Completion"},
      {0, {"-c", "Loop_Only", "-d", "16_Gbps"},
       "Failed, Connection Options value Loop_Only not supported for data rate value 16 Gbps and above"},
      {0, {"-d", "16_Gbps", "-c", "Loop_Only"},
       "Failed, Connection Options value Loop_Only not supported for data rate value 16 Gbps and above"},
      {0, {"-j", "true"}, "Failed, Feature not supported for this adapter"},
      {1, {"-n", "true"}, "Failed, Feature not supported for this adapter"},
      {1, {"-q", "true"}, "Failed, Feature not supported for this adapter"},
  };
  for (const Case &c : cases) {
    const std::string port = Port(c.adapter, 0);
    const std::string file = sb.workDir() + "/opt-tmp/HBAParams_" + port;
    sb.plugin({"-t", "port", "-s", "hbaparams", "setFile", port, "-u", "12"});
    const std::string before = ReadFile(file);
    ASSERT_FALSE(before.empty());
    std::vector<std::string> args = {"-t", "port", "-s", "hbaparams", "setFilecli", port};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const bool usage = c.message == "Failed, Invalid parameter";
    EXPECT_EQ(sb.plugin(args).out, ErrorDoc(2, c.message) + (usage ? "Usage: setFile\r\n" : "")) << c.options[0];
    EXPECT_EQ(ReadFile(file), before) << c.options[0];
  }
  // Loop only with the automatic rate passes while the file's rate is 4 or
  // less; once 16 Gb/s is staged (over point to point), loop only is refused.
  const std::string port = Port(0, 0);
  const auto ok = sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-c", "Loop_Only", "-d", "auto", "-m",
                             "Interrupt_When_Interrupt_Delay_Timer_Expires", "-e", "7"});
  EXPECT_NE(ok.out.find("Message: Success"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("Interrupt Delay Timer In 100us: 7"), std::string::npos) << ok.out;
  const auto rate =
      sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-c", "Point_To_Point_Only", "-d", "16_gbps"});
  EXPECT_NE(rate.out.find("Data Rate: 16_Gbps"), std::string::npos) << rate.out;
  const auto loop = sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-c", "Loop_Only"});
  EXPECT_EQ(loop.out, ErrorDoc(2, "Failed, Connection Options value Loop_Only not supported for data rate value 16 "
                                  "Gbps and above"));
}

TEST(HbaParamsE2E, HandEditedFilesAreReadLikeTheReader) {
  Sandbox sb("hbaparams_hand");
  sb.writeFleet(kFleet);
  ASSERT_EQ(hbatest::runCommand({"/bin/mkdir", "-p", sb.workDir() + "/opt-tmp"}).status, 0);
  const std::string file = sb.workDir() + "/opt-tmp/HBAParams_" + Port(0, 0);
  // The first of two lines counts; blanks around "=", comments and case
  // are allowed; values out of range leave the adapter's.
  {
    std::ofstream(file) << "# staged by hand\n"
                           "  login_retry_count =  17   # first\n"
                           "Login_Retry_Count=18\n"
                           "\n"
                           "Link_Down_Timeout=241\n"
                           "Frame_Size=1000\n"
                           "Hard_Loop_ID=125\n"
                           "Disable_BIOS=1\n"
                           "Operation_Mode=5\n";
  }
  const auto staged = With(kFactory, {{"Login Retry Count", "17"},
                                      {"Hard Loop Id", "125"},
                                      {"Enable Host Hba Bios", "false"},
                                      {"Operation Mode", "Interrupt_When_Interrupt_Delay_Timer_Expires"}});
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", Port(0, 0)}).out, InfoDoc(2, staged));
  // An edit of a key replaces both of its lines and nothing else.
  sb.plugin({"-t", "port", "-s", "hbaparams", "setFile", Port(0, 0), "-u", "3"});
  EXPECT_EQ(ReadFile(file), "# staged by hand\nLogin_Retry_Count=3\nLogin_Retry_Count=3\n\nLink_Down_Timeout=241\n"
                            "Frame_Size=1000\nHard_Loop_ID=125\nDisable_BIOS=1\nOperation_Mode=5\n");
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", Port(0, 0)}).out,
            CommittedDoc(With(staged, {{"Login Retry Count", "3"}}), false));
}

TEST(HbaParamsE2E, ALinkAtTheCachePathIsNeverFollowed) {
  Sandbox sb("hbaparams_link");
  sb.writeFleet(kFleet);
  const std::string target = sb.workDir() + "/elsewhere";
  { std::ofstream(target) << "Login_Retry_Count=99\n"; }
  ASSERT_EQ(hbatest::runCommand({"/bin/mkdir", "-p", sb.workDir() + "/opt-tmp"}).status, 0);
  ASSERT_EQ(hbatest::runCommand({"/bin/ln", "-s", target, sb.workDir() + "/opt-tmp/HBAParams_" + Port(0, 0)}).status, 0);
  // Both verbs name the cause: the staged file cannot be opened (set takes
  // no options: it commits what is staged).
  for (const std::vector<std::string> &words : {std::vector<std::string>{"setFilecli", Port(0, 0), "-u", "5"},
                                                std::vector<std::string>{"setcli", Port(0, 0)}}) {
    std::vector<std::string> args = {"-t", "port", "-s", "hbaparams"};
    args.insert(args.end(), words.begin(), words.end());
    const auto run = sb.plugin(args);
    EXPECT_EQ(Field(run.out, "Message"), "Failed, File Open Error") << words[0] << run.out;
  }
  EXPECT_EQ(ReadFile(target), "Login_Retry_Count=99\n");
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", Port(0, 0)}).out, InfoDoc(2, kFactory));
}

// The built-in host's 32 Gb port starts with, and is restored to, a setting it
// accepts: loop preferred at its own rate, so a setFile of one option (the
// rate below included) is taken without naming the connection options.
TEST(HbaParamsE2E, TheBuiltInPortsDefaultsTakeAnyOneOption) {
  Sandbox sb("hbaparams_builtin_defaults");  // the built-in fleet
  const std::string port = "FC_21:00:00:1d:7a:32:00:00";
  auto hba = [&](const std::string &verb, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"-t", "port", "-s", "hbaparams", verb, port};
    args.insert(args.end(), options.begin(), options.end());
    return sb.plugin(args).out;
  };
  for (const char *when : {"as the host starts", "after restoreDefaults"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "after restoreDefaults") {
      ASSERT_EQ(Field(hba("setFilecli", {"-c", "Point_To_Point_Only", "-d", "8_Gbps"}), "Message"), "Success");
      ASSERT_EQ(Field(hba("setcli"), "Message"), "Success");
      EXPECT_EQ(hba("restoreDefaultscli"), RestoreDoc(2, "Success", false, true));
    }
    const std::string get = hba("getcli");
    EXPECT_EQ(Field(get, "Connection Options"), "Loop_Preferred_Otherwise_Point_To_Point") << get;
    EXPECT_EQ(Field(get, "Data Rate"), "32_Gbps") << get;
    const std::string staged = hba("setFilecli", {"-d", "16_Gbps"});
    EXPECT_EQ(Field(staged, "Message"), "Success") << staged;
    EXPECT_EQ(Field(staged, "Data Rate"), "16_Gbps") << staged;
    EXPECT_EQ(Field(hba("setFilecli", {"-u", "9"}), "Message"), "Success");
    const std::string set = hba("setcli");
    EXPECT_EQ(Field(set, "Message"), "Success") << set;
    EXPECT_EQ(Field(set, "Data Rate"), "16_Gbps") << set;
    EXPECT_EQ(Field(set, "Login Retry Count"), "9") << set;
  }
}

// A commit that the adapter takes at once (no reboot) brings the link up
// again as the NVRAM sets it: port info shows the committed rate (Auto: the
// port's top speed) and the topology of the connection options (loop
// preferred: what the port is attached to, a fabric here).
TEST(HbaParamsE2E, PortInfoShowsTheLinkACommitPutInEffect) {
  Sandbox sb("hbaparams_link_after_set");  // the built-in fleet
  struct Case {
    const char *port;
    std::vector<std::string> options;
    const char *speed, *mode;
  } cases[] = {
      // Loop only with a rate below 16 Gb/s in one command, in either order,
      // over a port that runs 32 Gb/s.
      {"FC_21:00:00:1d:7a:32:00:00", {"-c", "Loop_Only", "-d", "8_Gbps"}, "8 Gbps", "Loop"},
      {"FC_21:00:00:1d:7a:32:00:00", {"-c", "Point_To_Point_Only", "-d", "32_Gbps"}, "32 Gbps", "Point to Point"},
      {"FC_21:00:00:1d:7a:32:00:00", {"-d", "8_Gbps", "-c", "Loop_Only"}, "8 Gbps", "Loop"},
      {"FC_21:00:00:1d:7a:32:00:00", {"-c", "Point_To_Point_Only", "-d", "16_Gbps"}, "16 Gbps", "Point to Point"},
      {"FC_21:00:00:1d:7a:32:00:00", {"-d", "8_Gbps"}, "8 Gbps", "Point to Point"},
      {"FC_21:00:00:1d:7a:32:00:00", {"-c", "Loop_Preferred_Otherwise_Point_To_Point", "-d", "Auto"}, "32 Gbps",
       "Point to Point"},
      {"FC_21:00:00:1d:7a:08:00:00", {"-c", "Loop_Only", "-d", "4_Gbps"}, "4 Gbps", "Loop"},
      {"FC_21:00:00:1d:7a:08:00:00", {"-c", "Point_To_Point_Only", "-d", "Auto"}, "8 Gbps", "Point to Point"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> setFile = {"-t", "port", "-s", "hbaparams", "setFilecli", c.port};
    setFile.insert(setFile.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(std::string(c.port) + " " + c.options[0] + " " + c.options[1]);
    ASSERT_EQ(Field(sb.plugin(setFile).out, "Message"), "Success");
    const std::string set = sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", c.port}).out;
    ASSERT_EQ(Field(set, "Message"), "Success") << set;
    ASSERT_EQ(Field(set, "Reboot Required"), "false") << set;
    const std::string info = sb.plugin({"-t", "port", "-s", "info", "getcli", c.port}).out;
    EXPECT_EQ(Field(info, "      Port Speed"), c.speed) << info;
    EXPECT_EQ(Field(info, "      Port Connection Mode"), c.mode) << info;
  }
}

TEST(HbaParamsE2E, HelpListsTheVerbs) {
  Sandbox sb("hbaparams_help");
  sb.writeFleet(kFleet);
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "help"}).out,
            "\r\nFollowing is the list of available commands in the hbaparams command mode.\r\n"
            "For detailed information of each command, please type 'command ?'\r\nAll commands are case "
            "insensitive.\r\n\r\n"
            "get         : get Zendar HBA Parameters information\r\n"
            "setFile     : set Zendar HBA Parameters information in a local cache file\r\n"
            "set         : set Zendar HBA Parameters information\r\n"
            "restoreDefaults: Restore default values of Zendar HBA Parameters\r\n"
            "save        : save Zendar HBA Parameters information in a text file\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar HBA Parameters information\r\n"
            "setFilecli  : set Zendar HBA Parameters information in a local cache file\r\n"
            "setcli      : set Zendar HBA Parameters information\r\n"
            "restoreDefaultscli: Restore default values of Zendar HBA Parameters\r\n"
            "savecli     : Save Zendar HBA Parameters information in a file\r\n");
}

}  // namespace
