#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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

}  // namespace

std::string stageDir() { return HBA_STAGE_DIR; }

RunResult runCommand(const std::vector<std::string> &argv, const std::string &input) {
  RunResult r;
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
    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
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

Sandbox::Sandbox(const std::string &name) {
  std::string base = HBA_SANDBOX_WORK;
  mkdir(base.c_str(), 0755);
  work_ = base + "/" + sanitizeName(name);
  runCommand({"/bin/rm", "-rf", work_});
  if (mkdir(work_.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + work_);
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

std::vector<std::string> Sandbox::prefix() const {
  std::vector<std::string> p = {"/bin/bash", HBA_SANDBOX_SCRIPT, "--stage", stage_.empty() ? HBA_STAGE_DIR : stage_,
                                "--work", work_};
  if (!fleet_.empty()) {
    p.push_back("--fleet");
    p.push_back(fleet_);
  }
  if (!hbaConf_.empty()) {
    p.push_back("--hba-conf");
    p.push_back(hbaConf_);
  }
  for (const auto &e : env_) {
    p.push_back("--env");
    p.push_back(e);
  }
  p.push_back("--");
  return p;
}

RunResult Sandbox::run(const std::vector<std::string> &argv, const std::string &input) const {
  std::vector<std::string> all = prefix();
  all.insert(all.end(), argv.begin(), argv.end());
  return runCommand(all, input);
}

RunResult Sandbox::plugin(const std::vector<std::string> &args, const std::string &input) const {
  std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, input);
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
