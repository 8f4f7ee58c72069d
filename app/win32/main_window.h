// The main window: a modal dialog with the refresh, open-log and exit buttons and the status
// text that the core writes to through the platform. A refresh runs on a thread of its own, so
// the window goes on handling its events meanwhile; closing it waits for the run to end.
#pragma once

#include <windows.h>

#include <string>

#include "app/program.h"
#include "app/refresh_runner.h"
#include "platform/win32/win32_platform.h"

namespace hangarscan {

class MainWindow {
 public:
  MainWindow(HINSTANCE instance, Win32Platform& platform);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Takes the installation for this window's program. False when another program runs on it:
  // that program's window has then been brought to the front, and this one is not to be shown.
  bool TakeInstallation();
  // Shows the window until it closes.
  void DoModal();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog();
  void AddAboutToSystemMenu();
  void OnCommand(int id);
  void OnClose(int id);
  void OnRefreshEnded();
  void ShowStatus(const char* text);
  bool OnSysCommand(WPARAM command);
  bool OnPaint();

  HINSTANCE instance_;
  Win32Platform& platform_;
  Program program_;
  HWND window_ = nullptr;
  // What the window carries, as a window property, for a program started again to find it.
  std::string mark_;
  HICON icon_;
  HICON smallIcon_;
  // Whether the next run is the full refresh; set only while no run goes on, before its thread
  // starts.
  bool fullRefresh_ = false;
  RefreshRunner runner_;
};

}  // namespace hangarscan
