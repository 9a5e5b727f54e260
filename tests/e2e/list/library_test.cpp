// What the library does to the host at every start: the provider entry of
// /etc/hba.conf, the library log with its rotation and profiler lines, and
// the real HBA API library loading the provider through that entry.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// The entry is the provider's name with the path of the installed library,
// on one line of that name: another provider's line stays, the first line
// of our name with another path (or none) is replaced, later lines of our
// name are taken out, and nothing else changes; a CRLF file keeps its CRLF
// lines (the entry's own line ends as the HBA API library reads it), and
// nothing is added before what is appended. The second run finds the entry
// and writes nothing.
TEST(LibraryE2E, HbaConfEntryIsAddedOnce) {
  const std::string other = "com.other.vendor    /usr/lib/libother.so\n";
  struct Case {
    const char *name;
    const char *initial;  // nullptr: no file at all
    std::string expected;
  } cases[] = {
      {"hbaconf_missing", nullptr, kEntry},
      {"hbaconf_others",
       "com.other.vendor    /usr/lib/libother.so\ncom.pellago.zen /x.so\ncom.pellago.zenda\n"
       "com.pellago.zendar_old /usr/lib/gone.so\n",
       std::string("com.other.vendor    /usr/lib/libother.so\ncom.pellago.zen /x.so\ncom.pellago.zenda\n"
                   "com.pellago.zendar_old /usr/lib/gone.so\n") +
           kEntry},
      {"hbaconf_no_newline", "com.other.vendor    /usr/lib/libother.so", other + kEntry},
      {"hbaconf_present", "   com.pellago.zendar   /opt/PelgFcEsxcliPlugin/bin/../lib64/libzarudevo.so\n",
       "   com.pellago.zendar   /opt/PelgFcEsxcliPlugin/bin/../lib64/libzarudevo.so\n"},
      {"hbaconf_other_path", "com.other.vendor    /usr/lib/libother.so\n   com.pellago.zendar   /somewhere/else.so\n# end\n",
       other + kEntry + "# end\n"},
      {"hbaconf_name_alone", "com.pellago.zendar\ncom.other.vendor    /usr/lib/libother.so\n", kEntry + other},
      {"hbaconf_other_path_then_ours",
       "com.pellago.zendar /somewhere/else.so\ncom.other.vendor    /usr/lib/libother.so\n"
       "   com.pellago.zendar   /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\n",
       kEntry + other},
      {"hbaconf_crlf_other_path_then_ours",
       "# c\r\ncom.pellago.zendar /somewhere/else.so\r\ncom.pellago.zendar /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\r\n"
       "com.other.vendor /x.so",
       std::string("# c\r\n") + kEntry + "com.other.vendor /x.so"},
      {"hbaconf_crlf_no_newline", "com.other.vendor /x.so\r\n# c", std::string("com.other.vendor /x.so\r\n# c\r\n") + kEntry},
      {"hbaconf_crlf", "com.other.vendor /x.so\r\n# c\r\n", std::string("com.other.vendor /x.so\r\n# c\r\n") + kEntry},
      {"hbaconf_crlf_entry",
       "# c\r\ncom.pellago.zendar          /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\r\n# d\r\n",
       std::string("# c\r\n") + kEntry + "# d\r\n"},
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

// A line of our name with another path before the entry made CT ping fail
// (the HBA API library takes the first line of a name and passes the others
// by): mended, the ping runs as with the entry alone.
TEST(LibraryE2E, CtPingRunsOnceALineOfOurNameWithAnotherPathIsMended) {
  const char *kPing[] = {"-t", "port", "-s", "ctdiag", "runcli", "FC_21:00:00:1d:7a:01:00:00", "ctping",
                         "50:0a:1d:00:01:00:00:00", "2", "yes"};
  const std::vector<std::string> ping(std::begin(kPing), std::end(kPing));
  const char *fleet = "[adapter A]\ndevice = 0x2261\n[port A/0]\n[target A/0/0]\n[lun A/0/0/0]\n";
  Sandbox plain("hbaconf_ping_entry");
  plain.writeFleet(fleet);
  plain.setHbaConf(kEntry);
  const hbatest::RunResult expected = plain.plugin(ping);
  ASSERT_NE(expected.out.find("Test Result: Success"), std::string::npos) << expected.out;
  for (const char *lines : {"com.pellago.zendar /somewhere/else.so\n", "com.pellago.zendar /somewhere/else.so\r\n"}) {
    SCOPED_TRACE(lines);
    Sandbox sb("hbaconf_ping_mended");
    sb.writeFleet(fleet);
    sb.setHbaConf(std::string(lines) + kEntry);
    const hbatest::RunResult r = sb.plugin(ping);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, "");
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
       "644 root\ncom.other.vendor    /usr/lib/libother.so\n" + std::string(kEntry)},
      {"umask_hbaconf_private", "com.other.vendor    /usr/lib/libother.so\n", "600",
       "600 root\ncom.other.vendor    /usr/lib/libother.so\n" + std::string(kEntry)},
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

// /etc/hba.conf as a link, a mount point, a FIFO or a device: links of
// root's, each in folders only root can write, to a file of root's there are
// followed (the file they lead to gets the entry, the links stay), a file
// mounted there is written where it is; CT ping and trace route then reach
// the fabric through the entry. Anything else is left as it is (nothing new
// in /etc either), named once on standard error by each command, and CT ping
// and trace route say that the entry is missing: the HBA API library is not
// let read a file that is not a regular one (no command waits on a FIFO).
TEST(LibraryE2E, HbaConfAsALinkOrAMountPoint) {
  const std::string other = "com.other.vendor /x.so\n";
  const std::string added = other + kEntry;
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
      {"links of root's", "mkdir -p /etc/hba/real; printf '" + other + "' > /etc/hba/real/hba.conf; "
       "ln -s real/hba.conf /etc/hba/l; ln -s ../etc/hba/l /etc/hba.conf",
       "readlink /etc/hba.conf /etc/hba/l; cat /etc/hba/real/hba.conf", "../etc/hba/l\nreal/hba.conf\n" + added, ""},
      {"a later link root does not own",
       "mkdir /etc/hba; printf '" + other + "' > /etc/hba/hba.conf; ln -s hba.conf /etc/hba/l; chown -h nobody /etc/hba/l; "
       "ln -s hba/l /etc/hba.conf",
       "cat /etc/hba/hba.conf", other,
       "/etc/hba.conf is a symbolic link to /etc/hba/l, which is not a file of root's in folders only root can write" +
           tail},
      {"a file in a folder another account owns",
       "mkdir /etc/u; printf '" + other + "' > /etc/u/hba.conf; chown nobody /etc/u; ln -s u/hba.conf /etc/hba.conf",
       "cat /etc/u/hba.conf", other,
       "/etc/hba.conf is a symbolic link to /etc/u/hba.conf, which is not a file of root's in folders only root can "
       "write" + tail},
      {"a CRLF line of ours, mended to a line the HBA API library reads",
       "printf '# c\\r\\ncom.pellago.zendar /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\\r\\n' > /etc/hba.conf",
       "cat /etc/hba.conf", std::string("# c\r\n") + kEntry, ""},
      {"directory", "mkdir /etc/hba.conf", "ls -A /etc/hba.conf", "", "/etc/hba.conf is not a regular file" + tail},
      {"FIFO", "mkfifo /etc/hba.conf", "stat -c %F /etc/hba.conf", "fifo\n", "/etc/hba.conf is not a regular file" + tail},
      {"device", "mknod /etc/hba.conf c 1 3", "stat -c %F /etc/hba.conf", "character special file\n",
       "/etc/hba.conf is not a regular file" + tail},
      {"a link to a FIFO", "mkdir /etc/hba; mkfifo /etc/hba/p; ln -s hba/p /etc/hba.conf", "stat -c %F /etc/hba/p",
       "fifo\n",
       "/etc/hba.conf is a symbolic link to /etc/hba/p, which is not a file of root's in folders only root can write" +
           tail},
      {"read-only mounted file",
       "printf '" + other + "' > /tmp/m.conf; touch /etc/hba.conf; mount --bind /tmp/m.conf /etc/hba.conf; "
       "mount -o remount,ro,bind /etc/hba.conf",
       "cat /tmp/m.conf", other, "/etc/hba.conf lies on a read-only file system" + tail},
  };
  const auto ct = [](const std::string &test) {
    // A bound that only a command waiting for ever meets.
    return "timeout 120 $P -t port -s ctdiag runcli FC_21:00:00:1d:7a:01:00:00 " + test +
           " 50:0a:1d:00:01:00:00:00 1 false";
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

// Another account owns the folder a link of root's at /etc/hba.conf leads
// to, and keeps turning the file there between a file of its own and a link
// to a file of root's while the commands run: no command writes anything
// through it (the file of root's keeps its lines), and each names the link
// on standard error in the same words.
TEST(LibraryE2E, ALinkAnotherAccountTurnsIsNeverFollowed) {
  Sandbox sb("hbaconf_turned_link");
  sb.writeFleet(listdocs::ThreeAdapters());
  sb.removeHbaConf();
  const auto r = sb.run(
      {"/bin/sh", "-c",
       "set -e; P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; printf 'root:x:0:0:root:/root:/bin/sh\n' > /etc/victim; "
       "mkdir /etc/u; chown nobody /etc/u; ln -s /etc/u/hba.conf /etc/hba.conf; set +e; "
       "setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c 'cd /etc/u; n=0; "
       "while [ ! -e stop ]; do printf \"com.other.vendor /x.so\\n\" > f; mv -f f hba.conf; "
       "ln -s /etc/victim l; mv -f l hba.conf; n=$((n+1)); done; echo $n > count' & "
       "for i in $(seq 40); do timeout 120 $P -t adapter list >/dev/null 2>>/tmp/err; done; "
       "touch /etc/u/stop; wait; cat /etc/victim; sort /tmp/err | uniq -c; "
       "[ \"$(cat /etc/u/count)\" -gt 0 ] && echo turned; grep -l zendar /etc/victim /etc/u/*"});
  EXPECT_EQ(r.out,
            "root:x:0:0:root:/root:/bin/sh\n"
            "     40 /etc/hba.conf is a symbolic link to /etc/u/hba.conf, which is not a file of root's in folders "
            "only root can write: the HBA API provider entry is not written, and the CT diagnostics cannot run\n"
            "turned\n")
      << r.err;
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
  const hbatest::RunResult list = sb.plugin({"-t", "adapter", "listcli"});
  auto r = sb.run({"/bin/sh", "-c",
                   "ln -s /tmp/victim /var/tmp/zduapi-output.log; "
                   "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter listcli 2>/dev/null; ls /tmp/victim 2>/dev/null; "
                   "[ -L /var/tmp/zduapi-output.log.aside-* ] && [ -f /var/tmp/zduapi-output.log ] && echo aside"});
  // The run answers as always and the link is moved aside as it was; nothing
  // is written where it pointed.
  EXPECT_EQ(r.out, list.out + "aside\n");
}

}  // namespace
