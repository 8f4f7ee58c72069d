// Runs each refresh on a thread of its own, so that the window that starts it keeps handling its
// events, and decides what the window's close commands do meanwhile: a run is never cut short,
// the window closes once the run has ended. Every member is called on the window's thread; only
// the work and the end notice run on the refresh's thread.
#pragma once

#include <functional>
#include <thread>

namespace hangarscan {

enum class CloseAnswer { CloseNow, CloseAfterRun };

class RefreshRunner {
 public:
  // ended is the run's last act, on its thread: it must have the window's thread call Finish.
  RefreshRunner(std::function<void()> work, std::function<void()> ended);
  // Waits for a run still going.
  ~RefreshRunner();
  RefreshRunner(const RefreshRunner&) = delete;
  RefreshRunner& operator=(const RefreshRunner&) = delete;

  // The refresh button: starts a run. Ignored (false) while one goes on.
  bool Start();
  // "Exit program", Escape or the close box. Asked again during the same run, the same answer.
  CloseAnswer RequestClose();
  // The end notice of a run has arrived. True when a close was asked for during it.
  bool Finish();
  // Waits for a run still going: its owner calls it before anything the run uses goes.
  void Wait();
  // From the first close request of a run until its end notice arrives.
  bool ClosePending() const { return closePending_; }
  // From Start until the end notice of its run arrives.
  bool Running() const { return worker_.joinable(); }

 private:
  std::function<void()> work_;
  std::function<void()> ended_;
  std::thread worker_;
  bool closePending_ = false;
};

}  // namespace hangarscan
