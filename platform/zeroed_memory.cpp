#include "platform/zeroed_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace hangarscan {

#ifndef _WIN32
namespace {
// Tables this large fill from their start over a run, a page of 4 KiB at a time: huge pages
// make that one fault per 2 MiB instead of 512.
constexpr std::size_t kHugePagesFrom = std::size_t{32} << 20;
}  // namespace
#endif

void* AllocateZeroedPages(std::size_t bytes) {
#ifdef _WIN32
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
#else
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  // Advice only: where the system keeps no huge pages, the memory is the same without them.
  if (bytes >= kHugePagesFrom) madvise(pages, bytes, MADV_HUGEPAGE);
  return pages;
#endif
}

void FreeZeroedPages(void* pages, std::size_t bytes) {
  if (pages == nullptr) return;
#ifdef _WIN32
  (void)bytes;
  VirtualFree(pages, 0, MEM_RELEASE);
#else
  munmap(pages, bytes);
#endif
}

}  // namespace hangarscan
