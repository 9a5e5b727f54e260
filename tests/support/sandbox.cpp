#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hbatest {

namespace {

void writeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << text;
}

std::string sanitizeName(const std::string &name) {
  std::string s;
  for (char c : name) s += (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return s;
}

// A step of the child's set-up between fork and exec. Everything is worked
// out before the fork: the child (of a process that may run threads) only
// makes system calls.
struct ChildStep {
  enum Kind { kMkdirs, kMount, kUnlink, kWrite, kBindKept, kUmount, kRmdir } kind;
  std::string a, b, fstype, data;  // paths; for kWrite b is the content
  unsigned long flags = 0;
  mode_t mode = 0;  // kWrite: the new file's mode; kMkdirs unused
  bool chmod = false;  // kWrite: the mode set even on an existing file
};

struct ChildSetup {
  int ipc = -1;  // the IPC namespace to enter
  int net = -1;  // the network namespace to enter
  std::vector<ChildStep> steps;
  std::string dir;  // the working directory of the command
  std::vector<std::string> env;
};

void childFail(const char *what, const std::string &path) {
  const int e = errno;
  char num[16];
  int n = 0;
  for (int v = e; n == 0 || v > 0; v /= 10) num[n++] = static_cast<char>('0' + v % 10);
  const auto put = [](const char *s, size_t len) { (void)!write(2, s, len); };
  put("hba-sandbox: ", 13);
  put(what, strlen(what));
  put(" ", 1);
  put(path.c_str(), path.size());
  put(": errno ", 8);
  while (n > 0) put(&num[--n], 1);
  put("\n", 1);
  _exit(1);
}

// mkdir -p, in a buffer of the stack.
bool childMkdirs(const std::string &path) {
  char buf[4096];
  if (path.size() >= sizeof buf) return false;
  memcpy(buf, path.c_str(), path.size() + 1);
  for (size_t i = 1; i <= path.size(); ++i) {
    if (buf[i] != '/' && buf[i] != '\0') continue;
    const char keep = buf[i];
    buf[i] = '\0';
    if (mkdir(buf, 0777) != 0 && errno != EEXIST) return false;
    buf[i] = keep;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void childRun(const ChildSetup &setup) {
  if (setup.ipc >= 0 && setns(setup.ipc, CLONE_NEWIPC) != 0) childFail("enter the IPC namespace", "");
  if (setup.net >= 0 && setns(setup.net, CLONE_NEWNET) != 0) childFail("enter the network namespace", "");
  if (unshare(CLONE_NEWNS) != 0) childFail("unshare", "");
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) childFail("make private", "/");
  for (const ChildStep &s : setup.steps) {
    switch (s.kind) {
      case ChildStep::kMkdirs:
        if (!childMkdirs(s.a)) childFail("mkdir", s.a);
        break;
      case ChildStep::kMount:
        if (mount(s.a.c_str(), s.b.c_str(), s.fstype.empty() ? nullptr : s.fstype.c_str(), s.flags,
                  s.data.empty() ? nullptr : s.data.c_str()) != 0)
          childFail("mount", s.b);
        break;
      case ChildStep::kUnlink:
        if (unlink(s.a.c_str()) != 0 && errno != ENOENT) childFail("rm", s.a);
        break;
      case ChildStep::kWrite: {
        const int fd = open(s.a.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, s.mode);
        if (fd < 0) childFail("write", s.a);
        for (size_t done = 0; done < s.b.size();) {
          const ssize_t n = write(fd, s.b.data() + done, s.b.size() - done);
          if (n <= 0) childFail("write", s.a);
          done += static_cast<size_t>(n);
        }
        if (s.chmod && fchmod(fd, s.mode) != 0) childFail("chmod", s.a);
        close(fd);
        break;
      }
      case ChildStep::kBindKept: {  // a = the kept path, b = where the host's copy shows
        struct stat st;
        if (lstat(s.a.c_str(), &st) == 0) break;
        if (stat(s.b.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
          if (!childMkdirs(s.a)) childFail("mkdir", s.a);
        } else {
          const int fd = open(s.a.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
          if (fd < 0) childFail("create", s.a);
          close(fd);
        }
        if (mount(s.b.c_str(), s.a.c_str(), nullptr, MS_BIND, nullptr) != 0) childFail("mount", s.a);
        break;
      }
      case ChildStep::kUmount:
        if (umount2(s.a.c_str(), 0) != 0) childFail("umount", s.a);
        break;
      case ChildStep::kRmdir:
        if (rmdir(s.a.c_str()) != 0) childFail("rmdir", s.a);
        break;
    }
  }
  if (chdir(setup.dir.c_str()) != 0) childFail("cd", setup.dir);
}

// Runs argv; with a set-up, the child makes it (and takes its environment)
// before the exec.
RunResult runProcess(const std::vector<std::string> &argv, const std::string &input, const ChildSetup *setup) {
  RunResult r;
  std::vector<char *> args;
  for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char *> envp;
  if (setup) {
    for (const auto &e : setup->env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
  }
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec: a command another thread starts meanwhile does not hold
  // this one's pipes open.
  if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
    throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (setup) {
      childRun(*setup);
      // As a shell's exec: a bare name is looked up on the PATH.
      if (strchr(args[0], '/')) execve(args[0], args.data(), envp.data());
      else execvpe(args[0], args.data(), envp.data());
    } else {
      execv(args[0], args.data());
    }
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  size_t written = 0;
  if (input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  }
  struct pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
  int open = 2;
  while (open > 0 || fds[2].fd >= 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[65536];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        } else {
          (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
        }
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = (fds[2].revents & POLLOUT) ? write(fds[2].fd, input.data() + written, input.size() - written) : -1;
      if (n > 0) written += static_cast<size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}


// A new namespace of that kind (CLONE_NEWIPC "ipc", CLONE_NEWNET "net"),
// kept by an open descriptor (null when none can be made: the runs then
// refuse, as they do for anyone but root). A child makes it and stops until
// the descriptor is open (no pipe: a child another thread forks meanwhile
// would hold it open).
std::shared_ptr<const int> tryNewNamespace(int kind, const char *file) {
  const pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    if (unshare(kind) != 0) _exit(1);
    raise(SIGSTOP);
    _exit(0);
  }
  int status = 0, fd = -1;
  while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (WIFSTOPPED(status))
    fd = open(("/proc/" + std::to_string(pid) + "/ns/" + file).c_str(), O_RDONLY | O_CLOEXEC);
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (fd < 0) return nullptr;
  return std::shared_ptr<const int>(new int(fd), [](const int *p) {
    close(*p);
    delete p;
  });
}

// On a loaded machine that makes many namespaces at once, making one can
// fail for a moment (a fork refused, namespaces freed only some time after
// their last user): a few tries, a little apart, before the runs refuse.
std::shared_ptr<const int> newNamespace(int kind, const char *file) {
  if (geteuid() != 0) return nullptr;
  for (int attempt = 0;; ++attempt) {
    if (auto ns = tryNewNamespace(kind, file)) return ns;
    if (attempt == 20) return nullptr;
    usleep(50000);
  }
}

}  // namespace

std::string stageDir() { return HBA_STAGE_DIR; }

RunResult runCommand(const std::vector<std::string> &argv, const std::string &input) {
  return runProcess(argv, input, nullptr);
}

Sandbox::Sandbox(const std::string &name) {
  std::string base = HBA_SANDBOX_WORK;
  mkdir(base.c_str(), 0755);
  work_ = base + "/" + sanitizeName(name);
  runCommand({"/bin/rm", "-rf", work_});
  if (mkdir(work_.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + work_);
  // The host's /run: root's, and nobody else may write it, whatever the umask.
  const std::string run = work_ + "/run";
  if (mkdir(run.c_str(), 0755) != 0 || chmod(run.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + run);
  ipc_ = newNamespace(CLONE_NEWIPC, "ipc");
  net_ = newNamespace(CLONE_NEWNET, "net");
}

void Sandbox::writeFleet(const std::string &text) {
  fleet_ = work_ + "/fleet.conf";
  writeFile(fleet_, text);
}

void Sandbox::setHbaConf(const std::string &text) {
  hbaConf_ = work_ + "/hba.conf";
  writeFile(hbaConf_, text);
}

void Sandbox::removeHbaConf() { hbaConf_ = "none"; }

// The host the command sees: a private mount namespace made like an
// installed host (what tests/support/hba-sandbox makes for a command run by
// hand; see there). The command runs in the work directory.
RunResult Sandbox::run(const std::vector<std::string> &argv, const std::string &input) const {
  RunResult refused;
  if (geteuid() != 0 || !ipc_ || !net_) {
    refused.status = 2;
    refused.err = geteuid() ? "hba-sandbox: must run as root\n"
                  : !ipc_   ? "hba-sandbox: no IPC namespace for the host\n"
                            : "hba-sandbox: no network namespace for the host\n";
    return refused;
  }
  const std::string stage = stage_.empty() ? HBA_STAGE_DIR : stage_;
  const std::string &w = work_;
  ChildSetup setup;
  setup.ipc = *ipc_;
  setup.net = *net_;
  std::vector<ChildStep> &steps = setup.steps;
  const auto mkdirs = [&](const std::string &path) { steps.push_back({ChildStep::kMkdirs, path, "", "", ""}); };
  const auto mountFs = [&](const char *fstype, const std::string &source, const std::string &target,
                           const std::string &data) {
    steps.push_back({ChildStep::kMount, source, target, fstype, data});
  };
  const auto bind = [&](const std::string &from, const std::string &to) {
    ChildStep s{ChildStep::kMount, from, to, "", ""};
    s.flags = MS_BIND;
    steps.push_back(s);
  };
  const auto writeNew = [&](const std::string &path, const std::string &text, mode_t mode, bool chmod) {
    ChildStep s{ChildStep::kWrite, path, text, "", ""};
    s.mode = mode;
    s.chmod = chmod;
    steps.push_back(s);
  };
  for (const char *d : {"/state", "/opt-tmp", "/etc-layer", "/run"}) mkdirs(w + d);
  // Private /etc: an overlay whose upper layer lives on a tmpfs of its own.
  mountFs("tmpfs", "hba-etc", w + "/etc-layer", "mode=0755");
  mkdirs(w + "/etc-layer/upper");
  mkdirs(w + "/etc-layer/work");
  mountFs("overlay", "overlay", "/etc", "lowerdir=/etc,upperdir=" + w + "/etc-layer/upper,workdir=" + w +
                                            "/etc-layer/work");
  if (hbaConf_ == "none") {
    steps.push_back({ChildStep::kUnlink, "/etc/hba.conf", "", "", ""});
  } else if (!hbaConf_.empty()) {
    std::ifstream in(hbaConf_, std::ios::binary);
    struct stat st;
    if (!in || stat(hbaConf_.c_str(), &st) != 0) {
      refused.status = 1;
      refused.err = "hba-sandbox: cannot read " + hbaConf_ + "\n";
      return refused;
    }
    writeNew("/etc/hba.conf", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
             st.st_mode & 07777, false);
  } else {
    writeNew("/etc/hba.conf", "# HBA API libraries of the sandbox\n", 0666, false);
  }
  // Private /lib/modules and a depmod that only notes its calls: overlays of
  // /usr/lib and /usr/sbin whose upper layers live on their own tmpfs.
  mkdirs(w + "/modules");
  mkdirs(w + "/usr-layer");
  mountFs("tmpfs", "hba-usr", w + "/usr-layer", "mode=0755");
  for (const std::string d : {"lib", "sbin"}) {
    const std::string layer = w + "/usr-layer/" + d;
    mkdirs(layer + "/upper");
    mkdirs(layer + "/work");
    mountFs("overlay", "overlay", "/usr/" + d, "lowerdir=/usr/" + d + ",upperdir=" + layer + "/upper,workdir=" +
                                                   layer + "/work");
  }
  mkdirs("/usr/lib/modules");
  bind(w + "/modules", "/usr/lib/modules");
  writeNew("/usr/sbin/depmod", "#!/bin/sh\necho \"depmod $*\" >> " + w + "/depmod.log\n", 0755, true);
  // The sandbox's own files may lie under /tmp or /var/tmp, which the fresh
  // tmpfs below hide: keep the host's folders reachable through a private
  // mount, then bind back only the top-level entries those paths go through.
  mkdirs("/opt");
  mountFs("tmpfs", "hba-opt", "/opt", "mode=0755");
  std::vector<std::string> keep;
  char cwd[4096];
  const std::string here = getcwd(cwd, sizeof cwd) ? cwd : "";
  std::string script = HBA_SANDBOX_SCRIPT;
  script = script.substr(0, script.rfind('/'));
  for (const std::string &p : {stage, w, fleet_, hbaConf_, script, here, argv.empty() ? std::string() : argv[0]}) {
    for (const std::string t : {"/tmp/", "/var/tmp/"}) {
      if (p.size() <= t.size() || p.compare(0, t.size(), t) != 0) continue;
      keep.push_back(p.substr(0, p.find('/', t.size())));
    }
  }
  if (!keep.empty()) {
    mkdirs("/opt/.host-tmp");
    mkdirs("/opt/.host-vartmp");
    bind("/tmp", "/opt/.host-tmp");
    bind("/var/tmp", "/opt/.host-vartmp");
  }
  mountFs("tmpfs", "hba-tmp", "/tmp", "mode=1777");
  mountFs("tmpfs", "hba-vartmp", "/var/tmp", "mode=1777");
  // The locks' marks file lives in /dev/shm: a private one too.
  struct stat shm;
  if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode)) mountFs("tmpfs", "hba-shm", "/dev/shm", "mode=1777");
  if (!keep.empty()) {
    for (const std::string &k : keep) {
      const bool inTmp = k.compare(0, 5, "/tmp/") == 0;
      steps.push_back({ChildStep::kBindKept, k,
                       (inTmp ? "/opt/.host-tmp/" + k.substr(5) : "/opt/.host-vartmp/" + k.substr(9)), "", ""});
    }
    for (const char *d : {"/opt/.host-tmp", "/opt/.host-vartmp"}) steps.push_back({ChildStep::kUmount, d, "", "", ""});
    for (const char *d : {"/opt/.host-tmp", "/opt/.host-vartmp"}) steps.push_back({ChildStep::kRmdir, d, "", "", ""});
  }
  mkdirs("/opt/PelgFcEsxcliPlugin");
  bind(stage, "/opt/PelgFcEsxcliPlugin");
  bind(w + "/opt-tmp", "/opt/PelgFcEsxcliPlugin/tmp");
  // A private /run (the host's locks live there), kept between runs.
  bind(w + "/run", "/run");

  // The environment: this process's, the simulated host's state and fleet,
  // the test's own settings over them.
  setup.dir = w;
  std::vector<std::string> set = {"ZARUDEVO_STATE=" + w + "/state", "PWD=" + w};
  if (!fleet_.empty()) set.push_back("ZARUDEVO_FLEET=" + fleet_);
  for (const std::string &e : env_)
    if (e.find('=') != std::string::npos) set.push_back(e);
  const auto name = [](const std::string &e) { return e.substr(0, e.find('=')); };
  for (char **e = environ; *e; ++e) {
    const std::string entry = *e, n = name(entry);
    if (n == "ZARUDEVO_FLEET" || n == "HBA_SANDBOX_INNER") continue;
    bool replaced = false;
    for (const std::string &s : set) replaced = replaced || name(s) == n;
    if (!replaced) setup.env.push_back(entry);
  }
  // A name set twice takes its last value, as exported in turn.
  for (size_t i = 0; i < set.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < set.size(); ++j) later = later || name(set[j]) == name(set[i]);
    if (!later) setup.env.push_back(set[i]);
  }
  return runProcess(argv, input, &setup);
}

RunResult Sandbox::plugin(const std::vector<std::string> &args, const std::string &input) const {
  std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, input);
}

std::vector<RunResult> Sandbox::pluginsAtOnce(const std::vector<std::vector<std::string>> &commands) const {
  auto quoted = [](const std::string &word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string script = "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n";
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string n = std::to_string(i);
    std::string line = "( \"$P\"";
    for (const std::string &a : commands[i]) line += " " + quoted(a);
    script += line + " >/tmp/out." + n + " 2>&1; echo $? >/tmp/rc." + n + " ) &\n";
  }
  script += "wait\n";
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string n = std::to_string(i);
    script += "printf '\\n@@@ %s\\n' \"$(cat /tmp/rc." + n + ")\"; cat /tmp/out." + n + "\n";
  }
  const RunResult all = run({"/bin/bash", "-c", script});
  std::vector<RunResult> results;
  for (size_t at = all.out.find("\n@@@ "); at != std::string::npos;) {
    const size_t body = all.out.find('\n', at + 5);
    if (body == std::string::npos) break;
    RunResult r;
    r.status = atoi(all.out.substr(at + 5, body - at - 5).c_str());
    const size_t next = all.out.find("\n@@@ ", body);
    r.out = all.out.substr(body + 1, next == std::string::npos ? std::string::npos : next - body - 1);
    results.push_back(r);
    at = next;
  }
  return results;
}

RunResult Sandbox::runThenCat(const std::vector<std::string> &argv, const std::string &path) const {
  // One shell inside the sandbox: the command's output is discarded, the file
  // is printed. Arguments are passed as positional parameters, not spliced.
  std::vector<std::string> all = {"/bin/sh", "-c", "\"$@\" >/dev/null 2>&1; exec cat -- \"$0\"", path};
  all.insert(all.end(), argv.begin(), argv.end());
  return run(all);
}

bool xmlWellFormed(const std::string &doc) {
  RunResult r = runCommand({"/usr/bin/xmllint", "--noout", "-"}, doc);
  return r.status == 0;
}

std::string selfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string kernelRelease() {
  struct utsname u;
  uname(&u);
  return u.release;
}

double timeFactor() {
  const char *text = getenv("HBA_TEST_TIME_FACTOR");
  char *end = nullptr;
  const double f = text ? strtod(text, &end) : 1.0;
  return text && end != text && *end == '\0' && f >= 1.0 ? f : 1.0;
}

int hangSeconds() { return static_cast<int>(60 * timeFactor()); }

std::string FreshTestFolder(const std::string &inside) {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = std::string(HBA_SANDBOX_WORK) + "/" + info->test_suite_name() + "-" + info->name();
  runCommand({"/bin/rm", "-rf", dir});
  runCommand({"/bin/mkdir", "-p", inside.empty() ? dir : dir + "/" + inside});
  return dir;
}

}  // namespace hbatest

namespace hbatest {

bool Sandbox::useStageWithProgram(const std::string &program) {
  const std::string stage = work_ + "/stage";
  if (runCommand({"/bin/cp", "-a", stageDir(), stage}).status != 0) return false;
  if (runCommand({"/bin/cp", std::string(HBA_TEST_BIN_DIR) + "/" + program, stage + "/bin/"}).status != 0)
    return false;
  stage_ = stage;
  return true;
}

}  // namespace hbatest
