// A fresh temporary directory for a test, removed with everything in it when the test ends, and
// small file helpers: whole-file reading and writing, and running a check without root's
// privileges (permission errors cannot be provoked as root).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_common {

class TempDir {
 public:
  // kEnter makes the directory the current one while the object lives.
  enum class Cwd { kStay, kEnter };

  // A directory /tmp/ostrelan-<what>-XXXXXX, readable by everyone (checks run as another user
  // must reach it). Throws when it cannot be made.
  explicit TempDir(const std::string& what = "test", Cwd cwd = Cwd::kStay) {
    std::string pattern = "/tmp/ostrelan-" + what + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
    chmod(path_.c_str(), 0755);
    if (cwd == Cwd::kEnter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  // Leaves the directory first when it was entered; permissions taken away by a test are given
  // back so that everything can be removed.
  ~TempDir() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    namespace fs = std::filesystem;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& str() const { return path_.native(); }
  // The path of the entry name (which may hold slashes) in the directory.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Makes the subdirectory (and those on the way) and gives its path.
  std::filesystem::path Sub(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return path_ / name;
  }
  // Writes a file of the directory (name may hold slashes).
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // The names directly in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A temporary directory that is the current directory while it lives.
class TempCwd : public TempDir {
 public:
  explicit TempCwd(const std::string& what = "test") : TempDir(what, Cwd::kEnter) {}
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs check in a child process (as the user nobody when dropRoot and the tests run as root) and
// gives its result, which must lie in 0..253; 254 when the child did not exit normally, 255 when
// it could not give up root.
inline int RunInChild(const std::function<int()>& check, bool dropRoot) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    _exit(check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

// Runs check without root's privileges: in a child as nobody when the tests run as root.
inline int RunUnprivileged(const std::function<int()>& check) {
  return geteuid() == 0 ? RunInChild(check, true) : check();
}

}  // namespace test_common
