// Where the continue state of one screensaver is kept for one user.
//
// The state is a help, never a need: a store that cannot be read gives nothing
// and the show starts afresh; one that cannot be written says so and the show
// goes on.  Windows keeps it in the registry (RegistryContinueStore, under
// HKCU\Software\Pavonix\<name>); Linux in a file under $XDG_STATE_HOME
// (FileContinueStore).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavonix {

class ContinueStore {
 public:
  virtual ~ContinueStore() = default;
  // The saved text, or nothing when there is none or it cannot be read.
  virtual std::optional<std::string> Load() = 0;
  // Replaces the saved text; false when it could not be written.
  virtual bool Save(const std::string& text) = 0;
};

// A file of its own.  Save writes a temporary file beside it and renames it over
// the old one, so that a reader (another show, another monitor's module) finds
// the old state or the new one whole, never half of one; two writers at once
// leave one of the two states.  Missing folders are made.
class FileContinueStore final : public ContinueStore {
 public:
  explicit FileContinueStore(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> Load() override;
  bool Save(const std::string& text) override;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The state file of the screensaver name on Linux: $XDG_STATE_HOME/pavonix/
// <name>.continue, where an unset, empty or relative XDG_STATE_HOME means
// $HOME/.local/state.  Empty when neither gives an absolute folder.  The name
// is used as a file name: "/" and a leading "." become "_".
std::string ContinueFilePath(std::string_view xdgStateHome, std::string_view home, std::string_view name);

}  // namespace pavonix
