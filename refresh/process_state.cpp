#include "refresh/process_state.h"

#include "base/refresh_state.h"
#include "bgl/bgl_file.h"

namespace hangarscan {

void ResetProcessState() {
  ResetRefreshState();
  ResetBglFileState();
}

}  // namespace hangarscan
