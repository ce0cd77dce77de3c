#include "VynScript/FileTempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/LogSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderPrefix = "tempPID";

std::string& OverrideFolder() {
  static std::string folder;
  return folder;
}

// A folder we may write private files into: a real directory (not a link)
// owned by this user and not writable by others.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsOwnPrivateFolder(path);
}

// Opens (creating) the lock file of a temporary folder and tries to take its
// lock without waiting. Answers the descriptor, or -1.
int TakeLock(const std::string& lockPath) {
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string MakeOwnFolder() {
  const std::string root = GetTempFoldersRoot();
  if (!MakePrivateFolder(root)) {
    Log(LogChan::SYSTEM.Error, "Temporary folder '%s' is not a private folder of this user", root.c_str());
    return {};
  }
  const std::string folder = root + "/" + kFolderPrefix + std::to_string(getpid());
  // The descriptor stays open, and the lock held, until the process ends.
  if (TakeLock(folder + ".lock") < 0 || !MakePrivateFolder(folder)) {
    Log(LogChan::SYSTEM.Error, "Cannot make the temporary folder '%s'", folder.c_str());
    return {};
  }
  return folder;
}

bool IsTempFolderName(const std::string& name) {
  const std::string prefix = kFolderPrefix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

std::string GetTempFoldersRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Another user's "Osmira" folder is never used: ours then carries the uid.
  const std::string shared = base + "/Osmira";
  struct stat info {};
  if (lstat(shared.c_str(), &info) == 0 && info.st_uid != geteuid()) return shared + "-" + std::to_string(geteuid());
  return shared;
}

const std::string& GetProcessTempFolder() {
  if (!OverrideFolder().empty()) return OverrideFolder();
  static const std::string folder = MakeOwnFolder();
  return folder;
}

void SetProcessTempFolder(const std::string& folder) { OverrideFolder() = folder; }

int ClearOldTempFolders() {
  const std::string root = GetTempFoldersRoot();
  if (!IsOwnPrivateFolder(root)) return 0;
  const std::string own = std::string(kFolderPrefix) + std::to_string(getpid());
  int removed = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name == own || !IsTempFolderName(name) || !entry.is_directory(error) || entry.is_symlink(error)) continue;
    const std::string lockPath = entry.path().string() + ".lock";
    const int fd = TakeLock(lockPath);
    if (fd < 0) continue;
    if (fs::remove_all(entry.path(), error) != static_cast<std::uintmax_t>(-1)) ++removed;
    unlink(lockPath.c_str());
    close(fd);
  }
  return removed;
}
