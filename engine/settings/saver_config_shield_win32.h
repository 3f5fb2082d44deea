// The settings dialog's way to a package it may not write: the shield on OK and
// Apply, and the write through an instance of the engine that has
// administrator rights (elevated_write.h).
#pragma once

#include <windows.h>

#include <string>

#include "engine/settings/saver_config.h"
#include "ui/window_win32.h"

namespace pavonix {

// The system's answers for the dialog: its process's elevation, whether the
// package refuses it, and the "runas" start of the engine with the handover,
// with the dialog as the owner of the prompt.
class ElevatedPackageWriter final : public PackageWriteRights {
 public:
  explicit ElevatedPackageWriter(const ui::Window& dialog) : dialog_(dialog) {}
  Elevation ProcessElevation() override;
  bool WriteDenied(const std::string& packagePath) override;
  ElevatedRun WriteElevated(const std::string& packagePath, const PackageHeader& header) override;

 private:
  const ui::Window& dialog_;
};

// Marks a push button as one that asks for administrator rights.  The system
// draws the shield on buttons it draws itself (common controls 6).
void SetButtonShield(HWND button, bool shown);

// The shield on buttons that the dialog's skin draws, which the system's
// marking does not reach: the system's small shield icon, to the left of the
// centred caption.
class ShieldIcon {
 public:
  void SetShown(bool shown) { shown_ = shown; }
  bool Shown() const { return shown_; }
  // The icon's size follows the dialog's DPI.
  void SetDpi(UINT dpi) { dpi_ = dpi; }
  // Draws over a button the skin has just drawn, when shown.
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  bool shown_ = false;
  UINT dpi_ = 0;  // 0: the system's
};

}  // namespace pavonix
