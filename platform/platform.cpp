#include "platform/platform.h"

namespace hangarscan {
namespace {
Platform* gPlatform = nullptr;
}

Platform& ThePlatform() {
  return *gPlatform;
}
Platform* SetPlatform(Platform* platform) {
  Platform* previous = gPlatform;
  gPlatform = platform;
  return previous;
}

}  // namespace hangarscan
