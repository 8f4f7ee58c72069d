// One object in zeroed pages of its own (platform/zeroed_memory.h): tables of many megabytes that
// start at zero, as static storage would, without a byte of them cleared or touched up front.
#pragma once

#include <new>
#include <utility>

#include "platform/zeroed_memory.h"

namespace hangarscan {

template <typename T>
class ZeroedBox {
 public:
  // Members without an initializer keep the zero bytes of fresh pages.
  template <typename... Args>
  explicit ZeroedBox(Args&&... args) : pages_(AllocateZeroedPages(sizeof(T))) {
    if (pages_ == nullptr) throw std::bad_alloc();
    if constexpr (sizeof...(Args) == 0) {
      value_ = new (pages_) T;
    } else {
      value_ = new (pages_) T(std::forward<Args>(args)...);
    }
  }
  ~ZeroedBox() {
    value_->~T();
    FreeZeroedPages(pages_, sizeof(T));
  }
  ZeroedBox(const ZeroedBox&) = delete;
  ZeroedBox& operator=(const ZeroedBox&) = delete;

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  void* pages_;
  T* value_;
};

}  // namespace hangarscan
