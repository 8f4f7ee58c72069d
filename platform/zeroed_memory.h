// Memory that reads as zero and costs nothing until it is written: the pages of the refresh's
// large fixed tables that a run never reaches are never made real.
#pragma once

#include <cstddef>

namespace hangarscan {

// Null when the system has no such memory to give.
void* AllocateZeroedPages(std::size_t bytes);
void FreeZeroedPages(void* pages, std::size_t bytes);

}  // namespace hangarscan
