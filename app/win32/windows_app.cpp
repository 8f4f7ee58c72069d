#include "app/win32/windows_app.h"

#include <commctrl.h>

#include "app/win32/main_window.h"

namespace hangarscan {

int WindowsApp::Run() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                          ICC_COOL_CLASSES | ICC_INTERNET_CLASSES |
                                          ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS |
                                          ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  MainWindow window(instance_, platform_);
  // A program started again on an installation shows the running one instead of itself.
  if (window.TakeInstallation()) window.DoModal();
  return 0;
}

}  // namespace hangarscan
