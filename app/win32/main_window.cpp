#include "app/win32/main_window.h"

#include <array>
#include <string_view>

#include "app/win32/about_box.h"
#include "app/win32/resource.h"

namespace hangarscan {
namespace {

// Posted by the refresh's thread as its last act.
constexpr UINT kRefreshEndedMessage = WM_APP + 2;
static_assert(kRefreshEndedMessage != kStatusTextMessage);

constexpr char kClosingStatus[] =
    "Status: utility running, the program will close when the refresh ends.";

HICON LoadAppIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), LR_SHARED));
}

// A dialog placed at the origin of its template opens centred on the screen's work area.
void CentreOnWorkArea(HWND window) {
  RECT area;
  RECT frame;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(window, &frame);
  const int left = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
  const int top = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window of the program that runs on the installation carries its mark.
struct MarkSearch {
  const char* mark;
  HWND found;
};

BOOL CALLBACK FindMarked(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<MarkSearch*>(lParam);
  if (GetPropA(window, search->mark) == nullptr) return TRUE;
  search->found = window;
  return FALSE;
}

// The topmost dialog of that program besides its window: a box shown without an owner (one that
// holds the refresh, or start-up's question) may lie beneath the window, or the about box.
struct BoxSearch {
  HWND main;
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<BoxSearch*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::array<char, 16> className{};
  if (window == search->main || process != search->process || !IsWindowVisible(window) ||
      GetClassNameA(window, className.data(), static_cast<int>(className.size())) == 0 ||
      std::string_view(className.data()) != "#32770")
    return TRUE;
  search->found = window;
  return FALSE;
}

// Brings the window of the program running on the installation to the front, and above it the
// box it waits on, if any. That program may have taken the installation and not yet made its
// window: it is given a few seconds.
void ShowRunningWindow(const std::string& mark) {
  MarkSearch running{mark.c_str(), nullptr};
  for (int attempt = 0; attempt < 50 && running.found == nullptr; ++attempt) {
    if (attempt > 0) Sleep(100);
    EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&running));
  }
  if (running.found == nullptr) return;
  if (IsIconic(running.found)) ShowWindow(running.found, SW_RESTORE);
  SetForegroundWindow(running.found);
  BoxSearch box{running.found, 0, nullptr};
  GetWindowThreadProcessId(running.found, &box.process);
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
  if (box.found != nullptr) SetForegroundWindow(box.found);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Win32Platform& platform)
    : instance_(instance),
      platform_(platform),
      program_(platform),
      icon_(LoadAppIcon(instance, SM_CXICON, SM_CYICON)),
      smallIcon_(LoadAppIcon(instance, SM_CXSMICON, SM_CYSMICON)),
      runner_([this] { program_.Refresh(fullRefresh_); },
              [this] { PostMessageA(window_, kRefreshEndedMessage, 0, 0); }) {}

// A run uses the program and the window: it ends before any member goes, whatever their order.
MainWindow::~MainWindow() {
  runner_.Wait();
}

bool MainWindow::TakeInstallation() {
  mark_ = program_.ClaimName();
  if (program_.Claim()) return true;
  ShowRunningWindow(mark_);
  return false;
}

void MainWindow::DoModal() {
  DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_QUILLMERE_DIALOG), nullptr, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<MainWindow*>(lParam)->window_ = window;
  }
  auto* dialog = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  // Messages sent while the dialog is being created come before WM_INITDIALOG.
  return dialog == nullptr ? FALSE : dialog->Handle(message, wParam, lParam);
}

INT_PTR MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStatusTextMessage:
      // Once the window waits to close, it keeps saying so until it closes.
      if (!runner_.ClosePending()) ShowStatus(reinterpret_cast<const char*>(lParam));
      return TRUE;
    case kRefreshEndedMessage:
      OnRefreshEnded();
      return TRUE;
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_DESTROY:
      RemovePropA(window_, mark_.c_str());
      return FALSE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam);
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(icon_);
    default:
      return FALSE;
  }
}

BOOL MainWindow::OnInitDialog() {
  CentreOnWorkArea(window_);
  AddAboutToSystemMenu();
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  platform_.AttachWindow(window_);
  // Marked before start-up, whose question a program started again must find too.
  SetPropA(window_, mark_.c_str(), window_);
  program_.Start();
  // Exit is first in the tab order; the focus goes to the refresh button so that Enter runs
  // the refresh, as the default button promises.
  SetFocus(GetDlgItem(window_, IDC_REFRESH));
  return FALSE;
}

void MainWindow::AddAboutToSystemMenu() {
  HMENU systemMenu = GetSystemMenu(window_, FALSE);
  std::array<char, 256> text{};
  if (systemMenu == nullptr ||
      LoadStringA(instance_, IDS_ABOUTBOX, text.data(), static_cast<int>(text.size())) == 0) {
    return;
  }
  AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, text.data());
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case IDC_REFRESH:
    case IDC_FULL_REFRESH:
      // Both ignored while a run goes on: the run keeps the kind it started with.
      if (!runner_.Running()) fullRefresh_ = id == IDC_FULL_REFRESH;
      runner_.Start();
      break;
    case IDC_OPEN_LOG:
      program_.OpenLog();
      break;
    case IDC_OPEN_REPORT:
      program_.OpenReport();
      break;
    case IDOK:      // "Exit program"
    case IDCANCEL:  // Escape and the close box
      OnClose(id);
      break;
    default:
      break;
  }
}

// A run is never cut short: the database it may be writing would be lost.
void MainWindow::OnClose(int id) {
  if (runner_.RequestClose() == CloseAnswer::CloseNow) {
    EndDialog(window_, id);
    return;
  }
  ShowStatus(kClosingStatus);
}

void MainWindow::OnRefreshEnded() {
  if (runner_.Finish()) EndDialog(window_, IDCANCEL);
}

void MainWindow::ShowStatus(const char* text) {
  const HWND status = GetDlgItem(window_, IDC_STATUS);
  SetWindowTextA(status, text);
  UpdateWindow(status);
}

bool MainWindow::OnSysCommand(WPARAM command) {
  // The system keeps the lowest four bits of a system command for itself.
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  AboutBox(instance_).DoModal(window_);
  return true;
}

bool MainWindow::OnPaint() {
  if (!IsIconic(window_)) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  SendMessageA(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(window_, &client);
  const int left = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int top = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, left, top, icon_);
  EndPaint(window_, &paint);
  return true;
}

}  // namespace hangarscan
