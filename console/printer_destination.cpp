#include "console/printer_destination.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "console/dos_files.h"

extern char** environ;

namespace console {
namespace {

constexpr std::string_view kOption = "--printer=";
constexpr const char* kDefaultDestination = "Ostrelan.PRN";

// Signals the command starts with at their default action, whatever the program does with them.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                   SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};

// Sets what the command inherits: the pipe as its standard input, /dev/null as its output (the
// screen belongs to the program), default signal actions and no blocked signals.
bool PrepareSpawn(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes, int readEnd) {
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : kDefaultSignals) sigaddset(&defaults, s);
  sigemptyset(&none);
  return posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO) == 0 &&
         posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0 &&
         posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
         posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

}  // namespace

PrinterDestination::PrinterDestination(std::string destination)
    : destination_(std::move(destination)) {}

PrinterDestination::~PrinterDestination() {
  EndJob();
}

bool PrinterDestination::Write(std::string_view bytes) {
  if (!jobOpen_) {
    jobOpen_ = true;
    jobFailed_ = !Open();
  }
  if (jobFailed_) return false;
  if (!bytes.empty() && !Send(bytes)) jobFailed_ = true;
  return !jobFailed_;
}

void PrinterDestination::EndJob() {
  if (!jobOpen_) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
    }
    lastStatus_ = (done == child_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    child_ = -1;
  }
  jobOpen_ = false;
  jobFailed_ = false;
}

bool PrinterDestination::FinishJob() {
  if (!jobOpen_) return true;
  const bool sent = !jobFailed_;
  const bool command = child_ > 0;
  EndJob();
  return sent && (!command || lastStatus_ == 0);
}

bool PrinterDestination::Open() {
  if (destination_.empty()) return false;
  if (destination_.front() == '|') return StartCommand(destination_.substr(1));
  return OpenFile(destination_);
}

bool PrinterDestination::OpenFile(const std::string& path) {
  // Not blocking while opening, so that a FIFO without a reader cannot hang the program.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd_ < 0) return false;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

// Starts /bin/sh -c command with a pipe to its standard input; false when that fails.
bool PrinterDestination::StartCommand(const std::string& command) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  pid_t pid = -1;
  int rc = -1;
  if (PrepareSpawn(actions, attributes, ends[0])) {
    char shell[] = "/bin/sh", dashC[] = "-c";
    std::string text = command;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (rc != 0) {
    close(ends[1]);
    return false;
  }
  fd_ = ends[1];
  child_ = pid;
  return true;
}

// Writes the bytes with SIGPIPE held back, so that a command that stopped reading makes the
// write fail instead of ending the program; a SIGPIPE raised here is taken off again.
bool PrinterDestination::Send(std::string_view bytes) {
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigpending(&pending);
  bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  bool ok = WriteAll(fd_, bytes) == 0;
  if (!ok && errno == EPIPE && !wasPending) {
    const struct timespec noWait = {0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

std::string ChoosePrinterDestination(int argc, const char* const* argv,
                                     const char* environmentValue) {
  std::string chosen;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    if (arg.starts_with(kOption) && arg.size() > kOption.size()) {
      chosen = std::string(arg.substr(kOption.size()));
    }
  }
  if (!chosen.empty()) return chosen;
  if (environmentValue != nullptr && *environmentValue != '\0') return environmentValue;
  return kDefaultDestination;
}

std::string ChoosePrinterDestination(int argc, const char* const* argv) {
  return ChoosePrinterDestination(argc, argv, std::getenv("OSTRELAN_PRINTER"));
}

}  // namespace console
