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

// /etc/hba.conf as a link or a mount point: a link of root's to a file of
// root's in folders only root can write is followed (the file it names gets
// the entry, the link stays), a file mounted there is written where it is;
// CT ping and trace route then reach the fabric through the entry. Anything
// else is left as it is (nothing new in /etc either), named once on standard
// error by each command, and CT ping and trace route say that the entry is
// missing.
TEST(LibraryE2E, HbaConfAsALinkOrAMountPoint) {
  const std::string other = "com.other.vendor /x.so\n";
  const std::string added = other + "\n" + kEntry;
  const std::string tail = ": the HBA API provider entry is not written, and the CT diagnostics cannot run\n";
  struct Case {
    const char *name;
    std::string setUp;     // shell commands
    std::string inspect;   // shell commands after the runs
    std::string expected;  // what inspect prints
    std::string err;       // each run's standard error
  } cases[] = {
      {"link", "mkdir /etc/hba; printf '" + other + "' > /etc/hba/hba.conf; ln -s hba/hba.conf /etc/hba.conf",
       "readlink /etc/hba.conf; cat /etc/hba/hba.conf", "hba/hba.conf\n" + added, ""},
      {"mounted file", "printf '" + other + "' > /tmp/m.conf; touch /etc/hba.conf; mount --bind /tmp/m.conf /etc/hba.conf",
       "[ /etc/hba.conf -ef /tmp/m.conf ] && echo same; cat /tmp/m.conf", "same\n" + added, ""},
      {"mounted file of /etc", "printf '" + other + "' > /etc/hba2.conf; touch /etc/hba.conf; mount --bind /etc/hba2.conf /etc/hba.conf",
       "[ /etc/hba.conf -ef /etc/hba2.conf ] && echo same; cat /etc/hba2.conf", "same\n" + added, ""},
      {"link to a file others may replace",
       "printf '" + other + "' > /tmp/o.conf; ln -s /tmp/o.conf /etc/hba.conf", "cat /tmp/o.conf", other,
       "/etc/hba.conf is a symbolic link to /tmp/o.conf, which is not a file of root's in folders only root can "
       "write" + tail},
      {"link root does not own",
       "mkdir /etc/hba; printf '" + other + "' > /etc/hba/hba.conf; ln -s hba/hba.conf /etc/hba.conf; "
       "chown -h nobody /etc/hba.conf",
       "cat /etc/hba/hba.conf", other, "/etc/hba.conf is a symbolic link that root does not own" + tail},
      {"directory", "mkdir /etc/hba.conf", "ls -A /etc/hba.conf", "", "/etc/hba.conf is not a regular file" + tail},
      {"read-only mounted file",
       "printf '" + other + "' > /tmp/m.conf; touch /etc/hba.conf; mount --bind /tmp/m.conf /etc/hba.conf; "
       "mount -o remount,ro,bind /etc/hba.conf",
       "cat /tmp/m.conf", other, "/etc/hba.conf lies on a read-only file system" + tail},
  };
  const auto ct = [](const std::string &test) {
    return "$P -t port -s ctdiag runcli FC_21:00:00:1d:7a:01:00:00 " + test + " 50:0a:1d:00:01:00:00:00 1 false";
  };
  const std::string stars = "****************************************************\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("hbaconf_link_mount");
    sb.writeFleet("[adapter A]\ndevice = 0x2261\n[port A/0]\n[target A/0/0]\n[lun A/0/0/0]\n");
    sb.removeHbaConf();
    sb.setEnv("HBACORE_NO_SLEEP=1");
    // Two runs; then what they left, and the names /etc gained beside it.
    const auto r = sb.run(
        {"/bin/sh", "-c",
         "set -e; P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; " + c.setUp + "; set +e; ls -A /etc > /tmp/before; " + ct("CTPing") +
             " >/tmp/out1 2>/tmp/err1; " + ct("CTFCTraceRoute") +
             " >/tmp/out2 2>/tmp/err2; ls -A /etc | diff /tmp/before - >&2; " +
             "for f in out1 err1 out2 err2; do cat /tmp/$f; echo @; done; " + c.inspect});
    EXPECT_EQ(r.err, "");
    const std::string result = c.err.empty() ? "Success" : "Failed, The HBA API provider entry is missing from /etc/hba.conf";
    const auto doc = [&](const std::string &test) {
      return stars + "CTDiagResult:\nDiagnostic Test: " + test + "\nTest Result: " + result + "\n" + stars;
    };
    EXPECT_EQ(r.out, doc("CTPing") + "@\n" + c.err + "@\n" + doc("CTFCTraceRoute") + "@\n" + c.err + "@\n" + c.expected);
  }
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
  auto r = sb.run({"/bin/sh", "-c",
                   "ln -s /tmp/victim /var/tmp/zduapi-output.log; "
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter listcli; ls /tmp/victim 2>/dev/null; "
                   "[ -L /var/tmp/zduapi-output.log ] && echo kept"});
  // The run is refused and the link stays as it was; nothing is written
  // where it pointed.
  EXPECT_EQ(r.out, "Failed, File Open Error: /var/tmp/zduapi-output.log\r\nkept\n");
}

}  // namespace
