// Memory that reads as zero and costs nothing until it is written: the pages of the refresh's
// large fixed tables that a run never reaches are never made real.
#pragma once

#include <cstddef>

namespace hangarscan {

// Null when the system has no such memory to give.
void* AllocateZeroedPages(std::size_t bytes);
void FreeZeroedPages(void* pages, std::size_t bytes);

// Advises that the memory, which a run fills from its start, be made real in huge pages where
// the system has them: one fault per 2 MiB filled instead of one per 4 KiB, for at most one huge
// page more of memory. Advice only: nothing changes where there are none.
void AdviseHugePages(void* at, std::size_t bytes);

}  // namespace hangarscan
