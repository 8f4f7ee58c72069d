// The platform of the Windows product: real message boxes, directory listings, clock and shell.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace hangarscan {

// Sent to the main window with each status text, from whichever thread sets it (the refresh runs
// on a thread of its own): lParam is the text, NUL-terminated, valid during the call. The window
// shows it on its own thread.
inline constexpr UINT kStatusTextMessage = WM_APP + 1;

class Win32Platform : public Platform {
 public:
  BoxAnswer ShowMessageBox(BoxKind kind, std::string_view caption, std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void RequestClose() override;
  std::string ExecutablePath() override;
  LocalDateTime LocalTime() override;
  std::uint32_t MillisecondClock() override { return GetTickCount(); }
  bool ListDirectory(const std::string& folder, const ListingVisitor& visit) override;
  void ShellOpen(const std::string& path) override;
  // SHGetKnownFolderPath, in the ANSI code page the program's file calls take.
  std::string KnownFolderPath(KnownFolder folder) override;

  // The main window, once the dialog exists.
  void AttachWindow(HWND dialog) { dialog_ = dialog; }

 private:
  HWND dialog_ = nullptr;
};

}  // namespace hangarscan
