// Option words, validators, option records and the proposal tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "authcfg_test_util.h"

namespace {

// Copies the return code, the message and the two globals, so that a later run cannot change a
// result already taken.
struct Parsed {
  int rc;
  std::string msg;
  int err;
  int op;
};

// Clears the globals before each call, because the validators report through them and an old value
// would look like a new result. An op of -1 therefore means that no operation was chosen. A null
// section selects the validator without a section argument.
Parsed run(const char *cmd, const char *name, const char *value, const char *section = nullptr) {
  char msg[256] = {0};
  bParseErr = 0;
  g_CmdOperation = -1;
  int rc = section ? ParseEConfigParametersEx(cmd, section, name, value, msg)
                   : ParseEConfigParameters(cmd, name, value, msg);
  return {rc, msg, bParseErr, g_CmdOperation};
}

// The selection flags live in global tables and survive from one call to the next, so a test that
// looks at them has to start here. The ESP table has 4 entries and the IKE table has 10.
void resetProposals() {
  InitESPAlgorithms(4);
  InitIKEAlgorithms(10);
}

}  // namespace

TEST(AuthCfgOptions, WordMappings) {
  EXPECT_EQ(GetEDifCmdOption("/list"), 0);
  EXPECT_EQ(GetEDifCmdOption("--ADD"), 1);
  EXPECT_EQ(GetEDifCmdOption("/del"), 2);
  EXPECT_EQ(GetEDifCmdOption("--set"), 3);
  // A command word without its prefix gives 0, the same value as the list command, so 0 alone does
  // not prove that a command was recognised.
  EXPECT_EQ(GetEDifCmdOption("set"), 0);
  EXPECT_STREQ(GetKeyName("/load"), "load");
  EXPECT_STREQ(GetKeyName("-esp"), "esp_proposal");
  EXPECT_STREQ(GetKeyName(nullptr), "esp_proposal");
  EXPECT_STREQ(GetKeyName("other"), "other");
  EXPECT_STREQ(GetGroupMemberName("-reauthtime"), "reauth_time");
  // An unmapped word is returned unchanged. Here the slash form of reauthtime is not mapped,
  // although the slash form of wwpn is.
  EXPECT_STREQ(GetGroupMemberName("/reauthtime"), "/reauthtime");
  EXPECT_STREQ(GetGroupMemberName("/wwpn"), "wwpn");
  EXPECT_STREQ(GetGroupName("remotes"), "disabled_remotes");
  EXPECT_STREQ(GetSubGroupName("sharedsecret"), "shared_secret_");
  // Only the option word maps to the numbered group prefix with its trailing underscore; the key
  // name itself passes through as it is.
  EXPECT_STREQ(GetSubGroupName("shared_secret"), "shared_secret");
  EXPECT_STREQ(GetGroupNameFromMember("reauth_time"), "rekey_1");
  EXPECT_STREQ(GetGroupNameFromMember("wwpn_separator"), "remote_");
  EXPECT_EQ(CheckRemoteHostName("REMOTE_"), 1);
  EXPECT_EQ(CheckRemoteHostName(nullptr), 0);
}

TEST(AuthCfgOptions, SetValidatorRows) {
  // The -esp and -ike rows set selection flags, so the table starts with none selected.
  resetProposals();
  struct Case {
    const char *name, *value;
    int rc;
    const char *msg;
  } cases[] = {
      {"-load", "yes", 0, ""},
      {"/load", "7", 0, ""},
      {"-load", "0", 225, "Unsupported config load option (0)!"},
      {"-wwpn", "", 225, "Invalid input, wwpn cannot be empty!"},
      {"-wwpn", "0000000000000000", 0, ""},
      {"-wwpn", "2f:ff:00:01:02:03:04:0g", 130, "Invalid wwpn (2f:ff:00:01:02:03:04:0g)!"},
      {"-separator", "-.=", 0, ""},
      {"-separator", ":", 225, "Invalid wwpn separator (:)!"},
      {"-separator", ".:-", 225, "Invalid wwpn separator (.:-)!"},
      {"-keysize", "256", 0, ""},
      {"-keysize", "64", 64, "Key size must be 128 or 256!"},
      {"-keysize", "abc", -1, "Unsupported key size (abc)!"},
      {"-reauthtime", "12x", -1, "Invalid reauth time (12x)!"},
      {"-jittertime", "1800", 0, ""},
      {"-gmac", "maybe", 225, "Invalid GMAC mode option (maybe)!"},
      {"-ikeauth", "TRUE", 0, ""},
      {"-ikeauth", "on", 225, "Unsupported ike auth direct child option (on)!"},
      {"-secretkey", "anything", 0, ""},
      {"-esp", "aes128gmac,aes256gcm16", 0, ""},
      {"-esp", "aes128gmac-foo", -1, "Unsupported esp key (aes128gmac-foo)!"},
      {"-ike", "aes256gcm16-prfsha256-curve25519", 0, ""},
      {"-bogus", "1", 225, "Unsupported config option (-bogus=1)!"},
  };
  // The refusal code depends on the option: 225, 130, 64 or -1. Callers should therefore compare
  // with 0 and not with one error value. In these rows the parse error is set exactly when there
  // is a message. An all-zero WWPN passes here, though the delete command and the section
  // validator refuse it.
  for (const Case &c : cases) {
    Parsed p = run("--set", c.name, c.value);
    EXPECT_EQ(p.rc, c.rc) << c.name << " " << c.value;
    EXPECT_EQ(p.msg, c.msg) << c.name << " " << c.value;
    EXPECT_EQ(p.err, c.msg[0] ? 1 : 0) << c.name;
    if (c.rc == 0) {
      EXPECT_EQ(p.op, 212) << c.name;
    }
  }
}

TEST(AuthCfgOptions, ListAddDeleteValidators) {
  // Listing everything in a section selects operation 210, while naming one parameter or one
  // numbered group selects 211.
  EXPECT_EQ(run("--list", "auth", "all").op, 210);
  EXPECT_EQ(run("--list", "rekey", "-reauthtime").op, 211);
  EXPECT_EQ(run("--list", "remotes", "-wwpn").msg, "Invalid command line option (-wwpn)!");
  EXPECT_EQ(run("--list", "remote_2", "x").op, 211);
  EXPECT_EQ(run("--list", "nothing", "x").msg, "Unknown parameter name input (nothing)!");
  EXPECT_EQ(run("--list", "", "x").msg, "Invalid command line input!");

  Parsed add = run("--add", "-wwpn", "2f:ff:00:01:02:03:04:05");
  EXPECT_EQ(add.rc, 0);
  EXPECT_EQ(add.op, 213);
  // An accepted WWPN is also left in binary form in a global, so its first byte is the number 0x2f
  // and not the character '2'.
  EXPECT_EQ(targetWWPortName[0], 0x2f);
  EXPECT_EQ(run("--add", "remote_3", "x").msg, "Invald input (remote_3)!");
  EXPECT_EQ(run("--add", "shared_secret", "k").op, 215);

  // An all-zero WWPN is refused, and the refusal is not a success status.
  Parsed zero = run("/del", "remote_", "0000000000000000");
  EXPECT_EQ(zero.msg, "Invalid wwpn (0000000000000000)!");
  EXPECT_EQ(zero.err, 1);
  EXPECT_NE(zero.rc, 0);
  // This is still the value set by run(), so a refused delete leaves no operation behind that
  // could be carried out.
  EXPECT_EQ(zero.op, -1);
  // The same port name is accepted with dashes between the bytes as well as with colons.
  EXPECT_EQ(run("--del", "remote_", "2f-ff-00-01-02-03-04-05").op, 214);

  // Missing words set the parse error without a message; unknown command words set nothing.
  Parsed missing = run("--set", "-load", nullptr);
  EXPECT_EQ(missing.rc, 225);
  EXPECT_EQ(missing.err, 1);
  Parsed unknown = run("--frob", "-load", "yes");
  EXPECT_EQ(unknown.rc, 225);
  EXPECT_EQ(unknown.err, 0);
}

TEST(AuthCfgOptions, SectionValidator) {
  // This refusal is silent: neither a message nor the parse error is set, so only the return code
  // shows it.
  Parsed vm = run("--set", "-vmware", "yes", "auth");
  EXPECT_EQ(vm.rc, 225);
  EXPECT_EQ(vm.msg, "");
  EXPECT_EQ(vm.err, 0);
  EXPECT_EQ(run("--set", "-load", "no", "auth").op, 212);
  EXPECT_EQ(run("--set", "-reauthtime", "86400", "rekey").op, 212);
  // The option itself is valid, but it does not belong to the rekey section. The plain validator,
  // which knows no section, accepts it.
  EXPECT_EQ(run("--set", "-secretkey", "k", "rekey").msg, "Unsupported config option (-secretkey=k)!");
  EXPECT_EQ(run("--set", "-wwpn", "0000000000000000", "remotes").msg, "Invalid wwpn (0000000000000000)!");
  EXPECT_EQ(run("--add", "-wwpn", "2f:ff:00:01:02:03:04:05", "remotes").op, 213);
  EXPECT_EQ(run("--add", "-esp", "x", "remotes").msg, "Invalid input (esp_proposal)!");
  char msg[256] = {0};
  // Called directly, because run() would take a null section as a request for the other validator.
  EXPECT_EQ(ParseEConfigParametersEx("--set", nullptr, "-load", "yes", msg), 225);
}

TEST(AuthCfgOptions, RecordBuilders) {
  // The records form one global list, so leftovers must go first or the head read below would
  // belong to someone else.
  DeleteEConfigParametersList();
  // Building a record does not validate it: the set validator refuses a lone colon as separator,
  // yet it is stored here. Callers have to validate first.
  ASSERT_EQ(AddEConfigParametersList("--set", "-separator", ":"), 0);
  ASSERT_EQ(AddEConfigParametersList("--set", "-reauthtime", "90000"), 0);
  ASSERT_EQ(AddEConfigParametersList("--list", "rekey", "all"), 0);
  ASSERT_EQ(AddEConfigParametersListEx("--set", "sharedsecret", "-secretkey", "k1"), 0);
  // Refused input adds no record, which is why the list checked below ends after the four accepted
  // ones.
  EXPECT_EQ(AddEConfigParametersList("--set", "-esp", "aes256gcm16"), 225);
  EXPECT_EQ(AddEConfigParametersList("--set", nullptr, "x"), 225);
  EConfigParameter *r = GetEConfigParameterList();
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Name, "wwpn");
  EXPECT_STREQ(r->svalue, ":");
  EXPECT_EQ(r->GroupID, 3);
  // Records come back in the order in which they were added.
  r = r->next;
  EXPECT_STREQ(r->Group, "rekey_1");
  EXPECT_EQ(r->Type, 2);
  EXPECT_EQ(r->ivalue, 90000);
  r = r->next;
  EXPECT_EQ(r->GroupID, 4);
  EXPECT_EQ(r->Type, 6);
  r = r->next;
  EXPECT_EQ(r->GroupID, 7);
  EXPECT_STREQ(r->Group, "shared_secret_");
  EXPECT_STREQ(r->Name, "shared_secret");
  EXPECT_EQ(r->next, nullptr);
  DeleteEConfigParametersList();
  EXPECT_EQ(GetEConfigParameterList(), nullptr);
}

TEST(AuthCfgProposals, ChecksSelectAndBuild) {
  resetProposals();
  // Checking a key also selects its algorithms: these two names set flags 0 and 3. A comma and a
  // dash both separate names on input, but the built key uses dashes.
  EXPECT_EQ(CheckdESPAlgorithmKey("aes128gmac,aes256gcm16"), 0);
  EXPECT_EQ(esp_proposal[0].flag, 1);
  EXPECT_EQ(esp_proposal[3].flag, 1);
  EXPECT_EQ(GetESPAlgorithmCnt(4), 2);
  char buf[64];
  EXPECT_EQ(BuildESPAlgorithmKey(buf, sizeof buf, 4), 0);
  EXPECT_STREQ(buf, "aes128gmac-aes256gcm16");
  char tiny[8];
  // A key of 22 characters cannot fit in 8 bytes, yet the call still gives 0. Success therefore
  // does not mean that the text is complete, only that it ends inside the buffer.
  EXPECT_EQ(BuildESPAlgorithmKey(tiny, sizeof tiny, 4), 0);
  EXPECT_LT(strlen(tiny), sizeof tiny);

  resetProposals();
  EXPECT_EQ(CheckdESPAlgorithmKey("aes128gmac-foo"), -1);
  // The check marks names as it goes, so the valid first name stays selected although the second
  // one fails. A caller must reset the table after a failure.
  EXPECT_EQ(esp_proposal[0].flag, 1);
  EXPECT_EQ(CheckdESPAlgorithmKey(""), -1);
  EXPECT_EQ(CheckdESPAlgorithmKey(nullptr), -1);
  // Five names are more than the four table entries, which has its own code, even though each name
  // is valid.
  EXPECT_EQ(CheckdESPAlgorithmKey("aes128gmac-aes128gmac-aes128gmac-aes128gmac-aes128gmac"), -2);
  // The last argument limits how many entries are searched. aes256gcm16 is at index 3, so a limit
  // of 3 misses it and 4 finds it.
  EXPECT_EQ(ValidateESPAlgorithmKey("aes256gcm16", 3), -1);
  EXPECT_EQ(ValidateESPAlgorithmKey("AES256GCM16", 4), 0);

  resetProposals();
  EXPECT_EQ(CheckIKEAlgorithmKey("aes256gcm16-prfsha256-curve25519"), 0);
  // The three words select entries 1, 6 and 8, one flag each, which makes 3.
  EXPECT_EQ(ike_proposal[1].flag + ike_proposal[6].flag + ike_proposal[8].flag, 3);
  EXPECT_EQ(GetIKEAlgorithmIndex("prfaesxcbc", 10), 7);
  // The two tables report an unknown name differently, 226 for IKE and -1 for ESP.
  EXPECT_EQ(SetIKEAlgorithmFlag("nothing", 1, 10), 226);
  EXPECT_EQ(SetESPAlgorithmFlag("nothing", 1, 4), -1);
  char name[16];
  EXPECT_EQ(GetIKEAlgorithmFlag("PRFSHA256", name, sizeof name, 10), 1);
  EXPECT_STREQ(name, "prfsha256");
  resetProposals();
  // With nothing selected the build fails, and it also empties the buffer, which still held the
  // ESP key from above.
  EXPECT_EQ(BuildIKEAlgorithmKey(buf, sizeof buf, 10), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(ike_proposal[9].bits, 256);
}

TEST(AuthCfgProposals, SelectionLoadsFromTheFile) {
  authtest::ConfigDir d;
  resetProposals();
  // The canonical file names one ESP algorithm, found at index 3, and three IKE words, hence the
  // count of 3 below.
  EXPECT_EQ(UpdateESPProposalKeyInfo(), 0);
  EXPECT_EQ(esp_proposal[3].flag, 1);
  EXPECT_EQ(UpdateIKEProposalKeyInfo(), 0);
  EXPECT_EQ(GetIKEAlgorithmCount(10), 3);
  char buf[32] = "unchanged";
  // An unknown key leaves the caller's buffer untouched, so the return code must be checked before
  // the text is used.
  EXPECT_EQ(GetEDifConfigAlgorithmKeyInfo("nothing", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "unchanged");
  d.set("auth-els\n{\n   algorithm_config\n   {\n      esp_proposal = aes999\n   }\n}\n");
  EXPECT_EQ(UpdateESPProposalKeyInfo(), -1);
  CoreSetEDiffConfigPath("");
  EXPECT_EQ(UpdateESPProposalKeyInfo(), 227);
}

TEST(AuthCfgAdapter, EncryptionBoards) {
  struct Case {
    uint16_t ssvid, ssdid;
    int want;
  } cases[] = {{0x1D7A, 0x2EF, 1}, {0x1D7A, 0x2EE, 0}, {0x1D7A, 0x2F0, 0}, {0x1D7A, 0x308, 1},
               {0x1014, 0x6C5, 1}, {0x1014, 0x2E8, 0}, {0x1D7A, 0x6C5, 0}, {0x1014, 0x6C6, 1}};
  // Vendor and device id must match as a pair: 0x6C5 counts under 0x1014 but not under 0x1D7A. The
  // ids 0x2EE and 0x2F0 on either side of 0x2EF show that no range is taken.
  for (const Case &c : cases) EXPECT_EQ(CoreIsEncryptionBoard(c.ssvid, c.ssdid), c.want) << c.ssdid;
  EXPECT_EQ(CoreIsAdapterWithEncryption(nullptr), 0);
}
