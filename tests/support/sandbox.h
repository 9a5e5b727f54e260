// Test support: runs commands in the private host sandbox (hba-sandbox) with
// a simulated host of the test's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hbatest {

struct RunResult {
  int status = -1;   // exit status of the command (or 128 + signal)
  std::string out;   // standard output
  std::string err;   // standard error
};

// Runs argv (argv[0] an absolute path) and captures its output; stdin is
// /dev/null unless input is given.
RunResult runCommand(const std::vector<std::string> &argv, const std::string &input = "");

class Sandbox {
 public:
  // A fresh work directory under the build tree, named after the test, and
  // a simulated host of its own: its state directory, its /run (the host's
  // locks), its System V IPC objects and its network namespace, shared by
  // the runs of this sandbox (and of its copies) only.
  explicit Sandbox(const std::string &name);

  const std::string &workDir() const { return work_; }
  // Where the simulated host's state lives (outside the sandbox's view it is
  // the same directory).
  std::string stateDir() const { return work_ + "/state"; }

  // Writes a fleet description; later runs are seeded from it.
  void writeFleet(const std::string &text);
  // Replaces /etc/hba.conf of later runs (default: a comment line only).
  void setHbaConf(const std::string &text);
  // Later runs see no /etc/hba.conf at all.
  void removeHbaConf();
  void setEnv(const std::string &nameValue) { env_.push_back(nameValue); }
  // Later runs share the other sandbox's network namespace (two hosts of
  // their own, as containers, on one network).
  void shareNetworkWith(const Sandbox &other) { net_ = other.net_; }
  // Later runs see this tree at /opt/PelgFcEsxcliPlugin instead of the staged
  // one (a private copy, for tests that write into the installation).
  void setStageDir(const std::string &dir) { stage_ = dir; }
  // Later runs see a private copy of the staged tree with the test program
  // of that name (from the test binaries) beside hbaplugin in bin/; false
  // when the copy failed.
  bool useStageWithProgram(const std::string &program);

  // Runs a command inside the sandbox.
  RunResult run(const std::vector<std::string> &argv, const std::string &input = "") const;
  // Runs the installed program: /opt/PelgFcEsxcliPlugin/bin/hbaplugin ARGS.
  RunResult plugin(const std::vector<std::string> &args, const std::string &input = "") const;
  // Contents of a file as seen inside the sandbox after a command, read by
  // running cat there (files in /tmp, /var/tmp and /etc are private to a run,
  // so the command and the read must share one run: see runThenCat).
  RunResult runThenCat(const std::vector<std::string> &argv, const std::string &path) const;
  // Starts the installed program once per argument list, all at once in one
  // run, and waits for all: their exit statuses and outputs, in order (fewer
  // results than commands when the run itself failed).
  std::vector<RunResult> pluginsAtOnce(const std::vector<std::vector<std::string>> &commands) const;

 private:
  std::string work_;
  std::string fleet_;
  std::string hbaConf_;   // "" default, "none", or a file path
  std::vector<std::string> env_;
  std::string stage_;  // "" the staged tree
  std::shared_ptr<const int> ipc_;  // the host's IPC namespace (an open descriptor), or null
  std::shared_ptr<const int> net_;  // its network namespace, or null
};

// True when xmllint accepts the document.
bool xmlWellFormed(const std::string &doc);

// Path of the staged installation tree in the build directory.
std::string stageDir();

// Path of the running test program (to run it again inside a sandbox).
std::string selfPath();
// The running kernel's release (the directory under /lib/modules).
std::string kernelRelease();

// How many times longer than on a quiet machine a test lets a timed step
// take: HBA_TEST_TIME_FACTOR from the environment (a number of 1 or more),
// else 1. Bounds that tell one behaviour from another (a wait of one second
// from one of seven) are scaled by it.
double timeFactor();
// The seconds a step that should end within moments is given before it
// counts as hung: a minute, times timeFactor().
int hangSeconds();

// The running test's own folder under the sandboxes' work folder
// (<suite>-<test>), made anew: empty but for the folder `inside` (a path
// below it, when given).
std::string FreshTestFolder(const std::string &inside = "");

}  // namespace hbatest
