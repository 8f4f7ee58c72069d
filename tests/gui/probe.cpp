// Looks at the running main window of Hangarscanv4.exe from outside, for the GUI test:
//   gui_probe status   prints the text of the status control, read without a message to the
//                      window, so it answers while a refresh keeps the window busy;
//   gui_probe ping     sends the window a message and waits at most a second for its answer.
// Exit status: 0 done, 1 no answer within the second, 2 no main window, 3 wrong usage.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "app/win32/resource.h"

namespace {

constexpr char kMainTitle[] =
    "WingsteadP3Dv4 - Extract Airport from BGL and refresh airport database";
constexpr UINT kPingTimeoutMs = 1000;

int PrintStatus(HWND window) {
  const HWND status = GetDlgItem(window, IDC_STATUS);
  if (status == nullptr) return 2;
  std::array<wchar_t, 512> wide{};
  const int length = InternalGetWindowText(status, wide.data(), static_cast<int>(wide.size()));
  std::array<char, 1024> text{};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(),
                                        static_cast<int>(text.size()), nullptr, nullptr);
  std::printf("%.*s\n", bytes, text.data());
  return 0;
}

int Ping(HWND window) {
  const DWORD start = GetTickCount();
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPingTimeoutMs, &result) == 0) {
    std::printf("no answer within %u ms\n", kPingTimeoutMs);
    return 1;
  }
  std::printf("answered in %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end with LF alone, as the shell that reads them expects.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string_view command = argc == 2 ? argv[1] : "";
  if (command != "status" && command != "ping") {
    std::fputs("usage: gui_probe status|ping\n", stderr);
    return 3;
  }
  const HWND window = FindWindowA(nullptr, kMainTitle);
  if (window == nullptr) {
    std::fputs("no main window\n", stderr);
    return 2;
  }
  return command == "status" ? PrintStatus(window) : Ping(window);
}
