// WriteAll and ReadAll through a pipe whose other end is slow, while a timer signal without
// SA_RESTART keeps interrupting them: every byte still arrives, in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "console/dos_files.h"

namespace {

volatile std::sig_atomic_t g_ticks = 0;

void Tick(int) {
  g_ticks = g_ticks + 1;
}

// A timer signal every 2 ms, without restarting interrupted calls, while the object lives.
class Interruptions {
 public:
  Interruptions() {
    struct sigaction sa {};
    sa.sa_handler = Tick;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGALRM, &sa, &old_);
    const itimerval every = {{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    const itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

// A child that writes bytes into the pipe fds in pieces, pausing between them.
pid_t SlowWriter(const int fds[2], const std::string& bytes, std::size_t piece) {
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int fd = fds[1];
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      usleep(10000);
      console::WriteAll(fd, std::string_view(bytes).substr(at, piece));
    }
    _exit(0);
  }
  return pid;
}

// A child that reads the pipe fds to its end in small pieces, pausing between them; exits 0
// when it read exactly the expected bytes.
pid_t SlowReader(const int fds[2], const std::string& expected) {
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);  // else the pipe never ends
    const int fd = fds[0];
    std::string got;
    char buffer[4096];
    while (true) {
      usleep(1000);
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    _exit(got == expected ? 0 : 1);
  }
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadAll, ReadsEverythingThoughSignalsInterruptIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = Pattern(20000);
  const pid_t writer = SlowWriter(fds, bytes, 1000);
  close(fds[1]);
  std::string got(bytes.size() + 10, '\0');
  long n = 0;
  {
    Interruptions interruptions;
    g_ticks = 0;
    n = console::ReadAll(fds[0], got.data(), got.size());
    EXPECT_GT(g_ticks, 10);  // the reads were interrupted again and again
  }
  close(fds[0]);
  ASSERT_EQ(n, static_cast<long>(bytes.size()));  // the end of the pipe ends the read
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(ExitCode(writer), 0);
}

TEST(WriteAll, WritesEverythingThoughSignalsInterruptIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = Pattern(1 << 20);  // far more than a pipe holds
  const pid_t reader = SlowReader(fds, bytes);
  close(fds[0]);
  {
    Interruptions interruptions;
    g_ticks = 0;
    EXPECT_EQ(console::WriteAll(fds[1], bytes), 0);
    EXPECT_GT(g_ticks, 10);
  }
  close(fds[1]);
  EXPECT_EQ(ExitCode(reader), 0);
}

TEST(WriteAll, GivesTheErrorOfAFailedWrite) {
  EXPECT_EQ(console::WriteAll(-1, "x"), EBADF);
  EXPECT_EQ(console::WriteAll(-1, ""), 0);  // nothing to write
}

}  // namespace
