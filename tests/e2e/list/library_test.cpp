// What the library does to the host at every start: the provider entry of
// /etc/hba.conf, the library log with its rotation and profiler lines, and
// the real HBA API library loading the provider through that entry.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/list/e2e_docs.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kEntry[] = "com.pellago.zendar          /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\n";

std::string RunTwiceThenCat(Sandbox &sb, const std::string &path) {
  return sb.runThenCat({"/bin/sh", "-c",
                        "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; $P -t adapter list >/dev/null; "
                        "$P -t adapter list > /dev/null"},
                       path)
      .out;
}

TEST(LibraryE2E, HbaConfEntryIsAddedOnce) {
  struct Case {
    const char *name;
    const char *initial;  // nullptr: no file at all
    std::string expected;
  } cases[] = {
      {"hbaconf_missing", nullptr, kEntry},
      {"hbaconf_others",
       "com.other.vendor    /usr/lib/libother.so\ncom.pellago.zen /x.so\ncom.pellago.zenda\n",
       std::string("com.other.vendor    /usr/lib/libother.so\ncom.pellago.zen /x.so\ncom.pellago.zenda\n\n") +
           kEntry},
      {"hbaconf_present", "   com.pellago.zendar   /somewhere/else.so\n", "   com.pellago.zendar   /somewhere/else.so\n"},
  };
  for (const Case &c : cases) {
    Sandbox sb(c.name);
    sb.writeFleet(listdocs::ThreeAdapters());
    if (c.initial)
      sb.setHbaConf(c.initial);
    else
      sb.removeHbaConf();
    EXPECT_EQ(RunTwiceThenCat(sb, "/etc/hba.conf"), c.expected) << c.name;
  }
}

// Under the umask 000 of a careless caller the files keep the program's
// modes: a new /etc/hba.conf is 0644, one that others could write loses that
// when the entry is added, and the program's own files (the library log and
// its previous copy, the output and trace files, a staged setting) are 0600.
TEST(LibraryE2E, FilesTakeTheProgramsModesWhateverTheUmask) {
  struct Case {
    const char *name;
    const char *initial;  // nullptr: no file at all
    const char *mode;     // of the initial file
    std::string expected;
  } cases[] = {
      {"umask_hbaconf_missing", nullptr, "", "644 root\n" + std::string(kEntry)},
      {"umask_hbaconf_open", "com.other.vendor    /usr/lib/libother.so\n", "666",
       "644 root\ncom.other.vendor    /usr/lib/libother.so\n\n" + std::string(kEntry)},
      {"umask_hbaconf_private", "com.other.vendor    /usr/lib/libother.so\n", "600",
       "600 root\ncom.other.vendor    /usr/lib/libother.so\n\n" + std::string(kEntry)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(c.name);
    sb.writeFleet(listdocs::ThreeAdapters());
    sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
    if (c.initial)
      sb.setHbaConf(c.initial);
    else
      sb.removeHbaConf();
    const std::string chmod = c.initial ? std::string("chmod ") + c.mode + " /etc/hba.conf; " : "";
    auto r = sb.run({"/bin/sh", "-c",
                     chmod + "umask 000; P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; $P -t adapter list >/dev/null; "
                             "$P -t port -s hbaparams setFilecli FC_21:00:00:00:00:00:01:00 -u 20 >/dev/null; "
                             "$P -t adapter list >/dev/null; stat -c '%a %U' /etc/hba.conf; cat /etc/hba.conf; "
                             "cd /var/tmp && stat -c '%a %n' zduapi.log zduapi_prev.log zduapi-output.log "
                             "hbaplugin.log /opt/PelgFcEsxcliPlugin/tmp/*"});
    EXPECT_EQ(r.out, c.expected + "600 zduapi.log\n600 zduapi_prev.log\n600 zduapi-output.log\n600 hbaplugin.log\n"
                                  "600 /opt/PelgFcEsxcliPlugin/tmp/HBAParams_FC_21:00:00:00:00:00:01:00\n")
        << r.err;
  }
}

TEST(LibraryE2E, HbaApiClientsSeeTheProviderThroughTheEntry) {
  Sandbox sb("hbaconf_hbaapi");
  sb.writeFleet(listdocs::ThreeAdapters());
  sb.removeHbaConf();
  // The program writes the entry; the port list then needs nothing else.
  auto r = sb.run({"/bin/sh", "-c",
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t port listcli >/dev/null; "
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t port listcli"});
  EXPECT_NE(r.out.find("Ports: FC_21:00:00:00:00:00:03:00\n"), std::string::npos) << r.out << r.err;
}

TEST(LibraryE2E, LogIsRotatedAndCarriesProfilerFrames) {
  Sandbox sb("library_log");
  sb.writeFleet(listdocs::ThreeAdapters());
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  auto r = sb.run({"/bin/sh", "-c",
                   "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; $P -t adapter list >/dev/null; echo second > /dev/null; "
                   "$P -t adapter list >/dev/null; stat -c '%a %s' /var/tmp/zduapi.log; "
                   "grep -c 'PROFILER EXIT FUNCTION ZDUAPI_Initialize [0-9]* ms$' /var/tmp/zduapi.log /var/tmp/zduapi_prev.log; "
                   "grep -c 'PROFILER ERROR' /var/tmp/zduapi.log; grep -c 'PROFILER ENTER FUNCTION ZDUAPI_GetAdapterList' /var/tmp/zduapi.log; "
                   "grep -c '^Debug: ..:..:..\\....:zduapi.cpp([0-9]\\{4\\}):Before PADMReinitializeDevices()$' "
                   "/var/tmp/zduapi.log; "
                   "grep -c 'Begin Adapter = ZSA001' /var/tmp/zduapi.log"});
  std::string out = r.out;
  EXPECT_EQ(out.substr(0, 4), "600 ") << out;
  EXPECT_NE(out.find("/var/tmp/zduapi.log:1\n/var/tmp/zduapi_prev.log:1\n0\n1\n1\n1\n"), std::string::npos) << out;
}

TEST(LibraryE2E, TraceLevelZeroWritesNoLibraryLog) {
  Sandbox sb("library_no_log");
  sb.writeFleet(listdocs::ThreeAdapters());
  auto r = sb.run({"/bin/sh", "-c",
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter list >/dev/null; cd /var/tmp && ls -d *log*; "
                   "cat /var/tmp/zduapi-output.log"});
  EXPECT_EQ(r.out, "zduapi-output.log\nFC ESXCLI Debug level = 0\nZDUAPI Debug level = 0\n");
}

TEST(LibraryE2E, ALinkAtTheLibraryOutputFileIsNotFollowed) {
  Sandbox sb("library_output_link");
  sb.writeFleet(listdocs::ThreeAdapters());
  const std::string list = sb.plugin({"-t", "adapter", "listcli"}).out;
  auto r = sb.run({"/bin/sh", "-c",
                   "ln -s /tmp/victim /var/tmp/zduapi-output.log; "
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter listcli; ls /tmp/victim 2>/dev/null"});
  // The link gives way to a file of the program's own; nothing is written
  // where it pointed.
  EXPECT_EQ(r.out, list);
}

}  // namespace
