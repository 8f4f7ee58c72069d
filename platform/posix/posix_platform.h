// The platform of the POSIX build: the console stands in for the dialog. Message boxes are
// printed as blocks that a person and a script read alike; status texts are printed one a line.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace hangarscan {

class PosixPlatform : public Platform {
 public:
  PosixPlatform(std::FILE* in, std::FILE* out);

  BoxAnswer ShowMessageBox(BoxKind kind, std::string_view caption, std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void RequestClose() override { closeRequested_ = true; }
  std::string ExecutablePath() override;
  LocalDateTime LocalTime() override;
  std::uint32_t MillisecondClock() override;
  bool ListDirectory(const std::string& folder, const ListingVisitor& visit) override;
  void ShellOpen(const std::string& path) override;
  // PROGRAMDATA, APPDATA and $HOME/Documents.
  std::string KnownFolderPath(KnownFolder folder) override;

  bool CloseRequested() const { return closeRequested_; }
  // Reads one line of input without its line end; false at the end of input.
  bool ReadLine(std::string& line);
  // A Yes/No box that takes its answer from input that is not a terminal is followed, on the
  // standard error stream and outside the box, by this note (when set) and by how the next
  // input line answers it.
  void SetYesNoNote(std::function<std::string()> note) { yesNoNote_ = std::move(note); }
  // The desktop's opener that ShellOpen runs, and whether PATH holds it.
  static const char* Opener();
  static bool OpenerOnPath();

 private:
  std::FILE* in_;
  std::FILE* out_;
  bool interactive_;
  bool closeRequested_ = false;
  std::function<std::string()> yesNoNote_;
};

}  // namespace hangarscan
