// The whole state of the process, as the tests and the fuzz targets put it back between runs
// that a real program would each start afresh.
#pragma once

namespace hangarscan {

// RefreshState and the per-file decoding state as a fresh program has them (ResetRun is the
// part every refresh clears).
void ResetProcessState();

}  // namespace hangarscan
