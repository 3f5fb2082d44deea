// The installer window on Windows: MainForm, of class TMainForm.
//
// It lays its controls out at 96 DPI and scales them for the DPI it is shown
// at (again when it moves to a monitor of another DPI), hands every event to
// the window model's handlers, and shows what the model asks for.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>

#include "installer/dr_label_win32.h"
#include "installer/main_form.h"
#include "ui/control_layout_win32.h"
#include "ui/controls_win32.h"
#include "ui/handles_win32.h"
#include "ui/link_label_win32.h"
#include "ui/skin_win32.h"
#include "ui/window_win32.h"

namespace pavonix {

class MainFormWindow final : public ui::Window, private InstallerView {
 public:
  // Creates the window and its controls out of sight, owned by owner, and runs
  // FormCreate with the kind of install the command line chose; Show shows it.
  // Raises what FormCreate raises.
  MainFormWindow(InstallerSystem& system, HWND owner, std::optional<InstallKind> kind = std::nullopt);
  void Show();

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void CreateControls();
  HWND Add(int id, const char* className, const char* text, DWORD style, const ui::Rect96& r, const ui::FontSpec& font,
           DWORD exStyle = 0);
  void DpiChanged(UINT dpi, const RECT& suggested);
  bool DrawPicture(const DRAWITEMSTRUCT& item) const;
  // The shield on the skinned Install button, when the install asks for rights.
  void DrawShield(const DRAWITEMSTRUCT& item) const;
  bool DrawBevel(const DRAWITEMSTRUCT& item) const;
  HWND Control(int id) const;

  // InstallerView
  void ActivateSkin() override;
  void SetCaption(const std::string& text) override;
  void SetTitle(const std::string& text) override;
  void SetInstallText(const std::string& text) override;
  void SetMemoLeft(InstallerMemo memo, int left96) override;
  void ClearLog() override;
  void AppendLog(const std::string& line) override;
  int Progress() override;
  void SetProgress(int position) override;
  void SetCloseTimer(bool enabled) override;
  void ShowInstallKind(InstallKind kind, bool shield) override;
  void Close() override { ui::Window::Close(); }

  TMainForm form_;
  std::unique_ptr<ui::ControlLayout> layout_;
  ui::SkinData skin_;
  std::map<int, HWND> controls_;  // by control id
  DRLabel title_;
  ui::LinkLabel byArt_;
  ui::GdiObject<HBITMAP> picture_;
  bool shield_ = false;
};

}  // namespace pavonix
