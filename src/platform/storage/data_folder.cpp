/*
 * Chooses, creates and locks the folder that holds the game's files. The path lives in a
 * function-local static that starts as the environment's default and changes through Set or a
 * successful Claim. Claim drops an earlier lock, checks the folder, takes the lock if asked, and
 * only then switches the path, so a failed claim leaves the old path in use but holds no lock.
 */
#include "platform/storage/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace {
// The lock belongs to the open descriptor, not to the file's existence, so a file left by an
// earlier run blocks nobody.
constexpr const char* kLockName = "jexaro.lock";

std::string& Current() {
  static std::string path = DataFolder::DefaultPath();
  return path;
}

int& LockFd() {
  static int fd = -1;
  return fd;
}
}  // namespace

std::string DataFolder::DefaultPath() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/jexaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/jexaro";
  return "./jexaro-data";
}

const std::string& DataFolder::Path() { return Current(); }

void DataFolder::Set(const std::string& path) { Current() = path; }

bool DataFolder::Ensure(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Log::Error("Cannot create data folder " + path + ": " + ec.message());
    return false;
  }
  return true;
}

bool DataFolder::Claim(const std::string& path, std::string& error, bool exclusive) {
  Release();
  if (path.empty()) {
    error = "the data folder's name is empty";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!ec && !std::filesystem::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    error = "cannot use " + path + " as the data folder: " + ec.message();
    return false;
  }
  // Also catches a read-only file system, where even a privileged user cannot write.
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in the data folder " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!exclusive) {
    Set(path);
    return true;
  }
  const std::string lockPath = path + "/" + kLockName;
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold the
  // lock after the game ends.
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write in the data folder " + path + ": " + std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno.
    int why = errno;
    close(fd);
    error = why == EWOULDBLOCK ? "another game is already running on the data folder " + path +
                                     "; close it first, or give this one its own folder with --data-dir"
                               : "cannot lock the data folder " + path + ": " + std::strerror(why);
    return false;
  }
  LockFd() = fd;
  Set(path);
  return true;
}

void DataFolder::Release() {
  if (LockFd() < 0) return;
  close(LockFd());  // closing lets go of the lock
  LockFd() = -1;
}
