// Edit and display commands over a private configuration directory. The
// key-exchange reload is replaced here by a switch of the test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "authcfg/EDifConfig.h"
#include "authcfg_test_util.h"

using authtest::ConfigDir;
using authtest::kCanonical;

namespace {
int gReloadResult = 0;
int gReloads = 0;
}  // namespace

extern "C" int CoreRestartStrongSwanService(void) {
  ++gReloads;
  return gReloadResult;
}
extern "C" int bXmlOutPut __attribute__((weak));

namespace {

const char kUpdated[] = "Configuration updated. System reboot not required.";

std::string rekeyFile(const std::string &members) {
  return "auth-els\n{\n   load = yes\n   rekey_config\n   {\n      rekey_1\n      {\n" + members +
         "      }\n   }\n}\n\n";
}

std::string member(const char *name, int value, bool commented = false) {
  return std::string("            ") + (commented ? "# " : "") + name + " = " + std::to_string(value) + "\n";
}

struct Fixture : ::testing::Test {
  void SetUp() override {
    gReloadResult = 0;
    gReloads = 0;
    EDifSetOverrideAccessCode("47390736");
    DeleteEConfigParametersList();
  }
};

using AuthCfgEdit = Fixture;

}  // namespace

TEST_F(AuthCfgEdit, RekeyTimerFloorsAndRelations) {
  const std::string base = member("reauth_time", 86400) + member("rekey_time", 28800);
  const std::string lifted = member("override_lower_limits", 47390736);
  struct Case {
    int timer;  // 0 reauth, 1 rekey, 2 jitter
    std::string members;
    int value;
    int status;
    std::string message;
  } cases[] = {
      {0, base, 86399, 226, "Reauth time must be greater than or equal 86400!"},
      {0, base, 0, 0, kUpdated},
      {0, member("reauth_time", 90000) + member("rekey_time", 43201), 86400, 226, "Invalid reauth time (86400 secs)!"},
      {0, member("reauth_time", 90000) + member("rekey_time", 43200), 86400, 0, kUpdated},
      {0, base + lifted, 3600, 226, "Invalid reauth time (3600 secs)!"},
      {0, base, 86400, 226, "Config change not detected (86400 secs)"},
      {1, base, 0, 0, kUpdated},
      {1, base, 28799, 226, "Rekey time must be equal 0 or greater or equal 28800 secs!"},
      {1, base, 43200, 0, kUpdated},
      {1, base, 43201, 226, "Invalid rekey time (43201 secs)!"},
      {1, member("rekey_time", 28800), 44300, 0, kUpdated},
      {1, member("rekey_time", 28800), 44301, 226, "Invalid rekey time (44301 secs)!"},
      {1, base + lifted, 60, 0, kUpdated},
      {1, base, 28800, 226, "Config change not detected (28800 secs)\n"},
      {2, base, 0, 226, "Reauth rekey jitter time must be greater or equal 1800 secs!"},
      {2, base, 57599, 0, kUpdated},
      {2, base, 57600, 226, "Invalid reauth rekey jitter time (57600 secs)!"},
      {2, member("rekey_time", 28800) + lifted, 100, 226, "Invalid reauth rekey jitter time (100 secs)!"},
      // Only an active override line lifts the floors.
      {1, base + member("override_lower_limits", 47390736, true), 60, 226,
       "Rekey time must be equal 0 or greater or equal 28800 secs!"},
  };
  for (const Case &c : cases) {
    ConfigDir d(rekeyFile(c.members));
    const std::string before = d.content();
    int rc = c.timer == 0   ? CmdLineEDifConfigSetReauthTime("rekey_1", 5, "reauth_time", c.value)
             : c.timer == 1 ? CmdLineEDifConfigSetRekeyTime("rekey_1", 5, "rekey_time", c.value)
                            : CmdLineEDifConfigSetReauthRekeyJitterTime("rekey_1", 5, "x", c.value);
    SCOPED_TRACE(std::to_string(c.timer) + " " + std::to_string(c.value));
    EXPECT_EQ(rc, c.status);
    EXPECT_EQ(d.output(), c.message + "\n");
    static const char *const names[] = {"reauth_time", "rekey_time", "reauth_rekey_jitter"};
    if (c.status == 0)
      EXPECT_NE(d.content().find(std::string(names[c.timer]) + " = " + std::to_string(c.value) + "\n"),
                std::string::npos);
    else
      EXPECT_EQ(d.content(), before);
  }
}

TEST_F(AuthCfgEdit, OverrideCodeIsASettingAndCommentedTimersComeBackActive) {
  EXPECT_EQ(EDifSetOverrideAccessCode("1234"), -1);
  EXPECT_EQ(EDifSetOverrideAccessCode("1234567x"), -1);
  ASSERT_EQ(EDifSetOverrideAccessCode("12345678"), 0);
  ConfigDir d(rekeyFile(member("reauth_time", 86400, true) + member("override_lower_limits", 12345678)));
  EXPECT_EQ(GetEDifConfigOverrideLowerLimitOption(), 1);
  EXPECT_EQ(CmdLineEDifConfigSetReauthTime("rekey_1", 5, "reauth_time", 100000), 0);
  EXPECT_NE(d.content().find("            reauth_time = 100000\n"), std::string::npos);
  EXPECT_EQ(d.content().find("# reauth_time"), std::string::npos);
  d.set(rekeyFile(member("override_lower_limits", 47390736)));
  EXPECT_EQ(GetEDifConfigOverrideLowerLimitOption(), 0);
  d.set(rekeyFile(member("rekey_time", 28800)));
  EXPECT_EQ(GetEDifConfigOverrideLowerLimitOption(), 0);
}

TEST_F(AuthCfgEdit, MissingTimerGoesAfterTheGroupsOpeningBraceAndReloadFailureIsReported) {
  ConfigDir d(rekeyFile(""));
  gReloadResult = 3;
  EXPECT_EQ(CmdLineEDifConfigSetRekeyTime("rekey_1", 5, "rekey_time", 30000), 201);
  EXPECT_EQ(d.output(),
            "Configuration updated. Please reboot the system or restart strongswan service for the change to take "
            "effect.\n");
  EXPECT_NE(d.content().find("      rekey_1\n      {\n            rekey_time = 30000\n      }\n"), std::string::npos);
  d.set("auth-els\n{\n   load = yes\n}\n");
  EXPECT_EQ(CmdLineEDifConfigSetReauthTime("rekey_1", 5, "reauth_time", 90000), 226);
  EXPECT_EQ(gReloads, 1);
}

TEST_F(AuthCfgEdit, MemberSetters) {
  ConfigDir d;
  EXPECT_EQ(ModifyEDifCfgString("load", 1, "load", "no"), 0);
  EXPECT_NE(d.content().find("   load = no\n"), std::string::npos);
  EXPECT_EQ(ModifyEDifCfgString("remote_1", 3, "wwpn_separator", ".:-"), 225);
  EXPECT_EQ(ModifyEDifCfgString("rekey_1", 5, "rekey_time", "30000"), 226);  // commented out
  EXPECT_EQ(ModifyEDifCfgString("vmware", 1, "vmware", "no"), 226);          // read-only
  EXPECT_EQ(ModifyEDifCfgString("load", 1, "load", "yes\n}\nx"), 225);
  EXPECT_EQ(ModifyEDifCfgString("load", 1, "nothing", "yes"), 226);

  std::string keys = rekeyFile(member("reauth_time", 86400) + "            # second_keytime follows\n");
  d.set(keys);
  EXPECT_EQ(CmdLineEDifConfigSetKeyValue("rekey_1", 5, "other_key", 5), 226);
  EXPECT_EQ(CmdLineEDifConfigSetKeyValue("rekey_1", 5, "second_keytime", 60), 226);
  EXPECT_EQ(CmdLineEDifConfigSetKeyValue("rekey_1", 5, "second_keytime", -5), 225);
  EXPECT_EQ(d.content(), keys);
  EXPECT_EQ(CmdLineEDifConfigSetKeyValue("rekey_1", 5, "second_keytime", 30), 0);
  EXPECT_NE(d.content().find("# second_keytime follows\n            second_keytime = 30\n"), std::string::npos);
  EXPECT_EQ(CmdLineEDifConfigSetKeySize("rekey_1", 5, "key_size", 256), 226);

  d.set(rekeyFile(member("reauth_time", 86400)));
  EXPECT_EQ(CmdLineEDifConfigSetIKEAuthDirectChildKey("x", 0, "ike_auth_direct_child", "false"), 226);
  EXPECT_EQ(CmdLineEDifConfigSetIKEAuthDirectChildKey("x", 0, "ike_auth_direct_child", "true"), 0);
  EXPECT_NE(d.content().find("ike_auth_direct_child = true\n"), std::string::npos);
  EXPECT_EQ(CmdLineEDifConfigSetIKEAuthDirectChildKey("x", 0, "ike_auth_direct_child", "TRUE"), 226);
  EXPECT_NE(d.output().find("Config change not detected (TRUE)\n"), std::string::npos);
}

TEST_F(AuthCfgEdit, Proposals) {
  ConfigDir d("auth-els\n{\n   algorithm_config\n   {\n      esp_proposal = aes256gcm16\n   }\n}\n\n");
  EXPECT_EQ(CmdLineEDifConfigSetGMacEncryption("algorithm_config", 9, "esp_proposal", "AES256GCM16"), 226);
  EXPECT_EQ(CmdLineEDifConfigSetGMacEncryption("algorithm_config", 9, "esp_proposal", nullptr), 225);
  EXPECT_EQ(CmdLineEDifConfigSetGMacEncryption("algorithm_config", 9, "esp_proposal", "aes999"), 225);
  EXPECT_EQ(CmdLineEDifConfigSetGMacEncryption("algorithm_config", 9, "ike_proposal", "aes256gcm16-prfsha256"), 0);
  EXPECT_EQ(d.content(),
            "auth-els\n{\n   algorithm_config\n   {\n      ike_proposal = aes256gcm16-prfsha256\n"
            "      esp_proposal = aes256gcm16\n   }\n}\n\n");
}

TEST_F(AuthCfgEdit, RemotePortGroups) {
  ConfigDir d;
  EXPECT_EQ(AddEDifCfgRemotePort("2F:FF:00:01:02:03:04:05"), 225);
  EXPECT_EQ(d.output(), "Duplicate remote port (wwpn=2F:FF:00:01:02:03:04:05)!\n");
  EXPECT_EQ(AddEDifCfgRemotePort("21:00:00:00:00:00:00:0a"), 0);
  const std::string added =
      "      }\n      remote_2\n      {\n            # WWPN of remote port\n"
      "            wwpn = 21:00:00:00:00:00:00:0a\n            # WWPN separated by: .:-\n"
      "            wwpn_separator = .:-\n      }\n   }\n   rekey_config\n";
  EXPECT_NE(d.content().find(added), std::string::npos);
  EXPECT_EQ(AddEDifCfgRemotePort("bad wwpn"), 225);

  EXPECT_EQ(DeleteEDifCfgRemotePort("remote_9", "x"), 226);
  EXPECT_EQ(DeleteEDifCfgRemotePort("remote_1", "21:00:00:00:00:00:00:0a"), 226);
  EXPECT_EQ(DeleteEDifCfgRemotePort("remote_1", "2F:FF:00:01:02:03:04:05"), 0);
  EXPECT_EQ(d.content().find("remote_1"), std::string::npos);
  EXPECT_NE(d.content().find("   disabled_remotes\n   {\n      remote_2\n"), std::string::npos);
  // The gap left by remote_1 is filled next, right after the opening brace.
  EXPECT_EQ(AddEDifCfgRemotePort("22:00:00:00:00:00:00:0b"), 0);
  EXPECT_NE(d.content().find("   {\n      remote_1\n      {\n"), std::string::npos);
  std::string out = d.output();
  EXPECT_NE(out.find("Remote name remote_9 not found. Command aborted!\n"), std::string::npos);
  EXPECT_NE(out.find("Incorrect wwpn 21:00:00:00:00:00:00:0a. Command aborted!\n"), std::string::npos);

  d.set("auth-els\n{\n   load = yes\n}\n");
  const std::string before = d.content();
  EXPECT_EQ(AddEDifCfgRemotePort("22:00:00:00:00:00:00:0b"), 226);
  EXPECT_EQ(d.content(), before);
}

TEST_F(AuthCfgEdit, SharedSecretIsWrittenButNeverShown) {
  ConfigDir d(rekeyFile(member("reauth_time", 86400)));
  EXPECT_EQ(AddEDifCfgSharedSecretGroup("Top5ecret"), 0);
  EXPECT_NE(d.content().find("   }\n   shared_secret_config\n   {\n      shared_secret_1\n      {\n"
                             "            # Shared key between initiator and target\n"
                             "            shared_secret = Top5ecret\n      }\n   }\n}\n\n"),
            std::string::npos);
  EXPECT_EQ(AddEDifCfgSharedSecretGroup("Other"), 226);
  EXPECT_EQ(CmdLineEDifConfigSetSharedSecretKey("ignored", 0, "shared_secret", "N3wSecret"), 0);
  EXPECT_NE(d.content().find("shared_secret = N3wSecret\n"), std::string::npos);
  EXPECT_EQ(CmdLineEDifConfigSetSharedSecretKey("ignored", 0, "shared_secret", "two words"), 225);

  ASSERT_EQ(AddEConfigParametersList("--list", "shared_secret_1", "all"), 0);
  EXPECT_EQ(CmdLineDisplayEDifRemoteGroup(), 0);
  EXPECT_NE(d.output().find("shared_secret: ********\n"), std::string::npos);
  EXPECT_EQ(d.output().find("Secret"), std::string::npos);
  EDifConfigNode *list = nullptr;
  ASSERT_EQ(CoreEDifConfigCreateListFromFile(&list, d.file().c_str()), 1);
  EXPECT_EQ(DisplayHostEDifConfiguration(list, 1, 1), 0);
  CoreEDifConfigDestroyList(&list);
  EXPECT_EQ(d.output().find("Secret"), std::string::npos);

  // A file without any shared-secret group gets the whole block from the set command.
  d.set(kCanonical);
  std::string canonical = d.content();
  d.set(canonical.substr(0, canonical.find("   shared_secret_config")) +
        canonical.substr(canonical.find("   algorithm_config")));
  EXPECT_EQ(CmdLineEDifConfigSetSharedSecretKey("x", 0, "shared_secret", "Again1"), 0);
  EXPECT_NE(d.content().find("shared_secret_1\n      {\n            # Shared key"), std::string::npos);
}

TEST_F(AuthCfgEdit, WithoutADirectoryNothingIsReadOrWrittenAtTheRoot) {
  ConfigDir d;
  CoreSetEDiffConfigPath("");
  char path[260];
  EXPECT_EQ(EDifConfigFilePath(path, sizeof path), -1);
  bool existed = access("/auth-els.conf", F_OK) == 0;
  EXPECT_EQ(ModifyEDifCfgString("load", 1, "load", "no"), 227);
  EXPECT_EQ(AddEDifCfgRemotePort("22:00:00:00:00:00:00:0b"), 226);
  EXPECT_EQ(AddEDifCfgSharedSecretGroup("k"), 227);
  EXPECT_EQ(TestEDiffConfig(), -2);
  EXPECT_EQ(access("/auth-els.conf", F_OK) == 0, existed);
  EXPECT_EQ(gReloads, 0);
  std::string longDir(300, 'd');
  CoreSetEDiffConfigPath(("/tmp/" + longDir).c_str());
  EXPECT_EQ(EDifConfigFilePath(path, sizeof path), -1);
}

TEST_F(AuthCfgEdit, DisplaysAndTheSetDispatcher) {
  ConfigDir d;
  ASSERT_EQ(AddEConfigParametersListEx("--set", "rekey", "-rekeytime", "43200"), 0);
  EXPECT_EQ(CmdLineModifyEDifCfg(), 0);
  EXPECT_NE(d.content().find("            rekey_time = 43200\n"), std::string::npos);
  EXPECT_EQ(GetEConfigParameterList(), nullptr);

  d.set(kCanonical);
  ConfigDir::lines().clear();
  ASSERT_EQ(AddEConfigParametersList("--list", "rekey_1", "all"), 0);
  EXPECT_EQ(CmdLineDisplayEDifRemoteGroup(), 0);
  EXPECT_EQ(d.output(),
            "----------------------------\nrekey_1\n----------------------------\n"
            "reauth_time: 86400\nrekey_time: 28800 (*)\n");
  ConfigDir::lines().clear();
  ASSERT_EQ(AddEConfigParametersList("--list", "remote_1", "all"), 0);
  EXPECT_EQ(CmdLineDisplayEDifRemoteGroup(), 0);
  EXPECT_NE(d.output().find("wwpn: 2f:ff:00:01:02:03:04:05\nwwpn_separator: .:-\n"), std::string::npos);
  ConfigDir::lines().clear();
  ASSERT_EQ(AddEConfigParametersList("--list", "auth", "auth-els"), 0);
  EXPECT_EQ(CmdLineDisplayEDifRemoteGroup(), 0);
  EXPECT_NE(d.output().find("load: yes\nvmware: yes (RO)\n"), std::string::npos);
  ConfigDir::lines().clear();
  EXPECT_EQ(CmdLineDisplayEDifRemoteGroup(), 225);
  EXPECT_EQ(d.output(), "");
}

TEST_F(AuthCfgEdit, XmlReportCarriesTheReloadOutcome) {
  if (!&bXmlOutPut) GTEST_SKIP() << "engine output flags not built";
  ConfigDir d;
  bXmlOutPut = 1;
  gReloadResult = 1;
  int rc = ModifyEDifCfgString("load", 1, "load", "no");
  bXmlOutPut = 0;
  EXPECT_EQ(rc, 201);
}
