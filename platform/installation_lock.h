// One program per installation. The lock belongs to the process that took it and the system
// drops it when that process ends, however it ends: no file marks it, so a crash leaves nothing
// behind.
// - POSIX: an exclusive flock on the add-on folder itself, through a descriptor of the folder
//   that programs started from this one do not inherit. The folder is known by what it is, so
//   every path that leads to it (links, "." and "..") meets the same lock.
// - Windows: a named mutex of the session, "Local\" and the lock's name (NameOf), which a hash of
//   the folder's key makes the same for every spelling of the folder that the key folds together.
#pragma once

#include <cstdint>
#include <string>

namespace hangarscan {

enum class LockOutcome {
  Taken,
  HeldElsewhere,  // another program holds it, or another lock of this one
  Unavailable,    // the system gives none here: the folder cannot be opened, or knows no locks
};

class InstallationLock {
 public:
  InstallationLock() = default;
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // Takes the lock of the add-on folder, whose key is its path as folders are compared. A lock
  // already taken is kept.
  LockOutcome Take(const std::string& folder, const std::string& key);
  bool Held() const { return handle_ != kNone; }
  // Gives the lock up.
  void Release();

  // "Hangarscanv4-" and the 16 hexadecimal digits of the key's 64-bit FNV-1a hash: the name the
  // lock and the program's window are known by.
  static std::string NameOf(const std::string& key);

 private:
  static constexpr std::intptr_t kNone = -1;
  // The folder's descriptor (POSIX) or the mutex's handle (Windows).
  std::intptr_t handle_ = kNone;
};

}  // namespace hangarscan
