// The continue state of a screensaver on Windows: the value "Continue" (text) of
// the key HKCU\Software\Pavonix\<screensaver name>, so that every user of a
// screensaver in the system folder has a place of their own.
#pragma once

#include <optional>
#include <string>

#include "engine/show/continue_store.h"

namespace pavonix {

constexpr char kContinueKeyParent[] = "Software\\Pavonix";
constexpr char kContinueValue[] = "Continue";

class RegistryContinueStore final : public ContinueStore {
 public:
  // name: the screensaver's name (ScreensaverNameOf).
  explicit RegistryContinueStore(std::string name);
  std::optional<std::string> Load() override;
  bool Save(const std::string& text) override;
  const std::string& KeyPath() const { return keyPath_; }

 private:
  std::string keyPath_;
};

// The name a screensaver's state is kept under: the engine file's name up to its
// first "." (the name its package carries too), or "Pavonix" when that is empty.
// A backslash cannot be in a file name, so the name is always one key.
std::string ScreensaverNameOf(const std::string& enginePath);

}  // namespace pavonix
