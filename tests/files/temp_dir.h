// Helpers for the file tests: a temporary directory that is the current directory while it lives,
// file creation, and running a check without root's privileges (permission errors cannot be
// provoked as root).
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace files_test {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/ostrelan-files-XXXXXX";
    path_ = mkdtemp(pattern);
    chmod(path_.c_str(), 0755);  // the unprivileged checks must reach it
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::all,
                                 std::filesystem::perm_options::add, ignored);
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs check in a child process (as the user nobody when dropRoot and the tests run as root) and
// gives its result, which must lie in 0..255.
inline int RunInChild(const std::function<int()>& check, bool dropRoot) {
  pid_t pid = fork();
  if (pid == 0) {
    if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    _exit(check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

// Runs check without root's privileges (permission errors cannot be provoked as root).
inline int RunUnprivileged(const std::function<int()>& check) {
  return geteuid() == 0 ? RunInChild(check, true) : check();
}

}  // namespace files_test
