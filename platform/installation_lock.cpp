#include "platform/installation_lock.h"

#include <array>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace hangarscan {

std::string InstallationLock::NameOf(const std::string& key) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  std::array<char, 17> digits{};
  std::snprintf(digits.data(), digits.size(), "%016llX", static_cast<unsigned long long>(hash));
  return "Hangarscanv4-" + std::string(digits.data());
}

InstallationLock::~InstallationLock() {
  Release();
}

#ifdef _WIN32

LockOutcome InstallationLock::Take(const std::string& /*folder*/, const std::string& key) {
  if (Held()) return LockOutcome::Taken;
  const std::string name = "Local\\" + NameOf(key);
  // The mutex is never owned: that it exists is the lock. Its handle is not inherited.
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  // A mutex made by a program of higher rights exists, but cannot be opened.
  if (mutex == nullptr)
    return error == ERROR_ACCESS_DENIED ? LockOutcome::HeldElsewhere : LockOutcome::Unavailable;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return LockOutcome::HeldElsewhere;
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
  return LockOutcome::Taken;
}

void InstallationLock::Release() {
  if (!Held()) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

#else

LockOutcome InstallationLock::Take(const std::string& folder, const std::string& /*key*/) {
  if (Held()) return LockOutcome::Taken;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LockOutcome::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    return LockOutcome::Taken;
  }
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unavailable;
}

void InstallationLock::Release() {
  if (!Held()) return;
  close(static_cast<int>(handle_));
  handle_ = kNone;
}

#endif

}  // namespace hangarscan
