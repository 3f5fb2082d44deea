// The skin of the settings dialog and the installer window: one calm look for
// both, on every Windows version and theme.
//
// Switched on (SetActive), the skin gives the window and its static controls a
// soft face colour, draws push buttons itself (a light gradient, a highlight
// while the pointer is over them, a darker face while pressed, the focus
// rectangle), gives group box captions their own colour, and colours progress
// bars with its accent.  Switched off, the controls keep the system's look.
//
// A window that uses it creates its controls, calls Apply on each, and offers
// every message to HandleMessage first (also from child panels that contain
// controls, since colour requests go to a control's parent).
#pragma once

#include <windows.h>

#include "ui/handles_win32.h"

namespace pavonix::ui {

class SkinData {
 public:
  SkinData();

  void SetActive(bool active) { active_ = active; }
  bool Active() const { return active_; }

  COLORREF Face() const { return face_; }
  COLORREF Text() const { return text_; }
  COLORREF Accent() const { return accent_; }
  HBRUSH FaceBrush() const { return faceBrush_.Get(); }

  // Prepares a control that a skinned window created: push buttons are drawn by
  // the skin, progress bars take the accent colour.  Does nothing when off.
  void Apply(HWND control);

  // Colour requests, button drawing and background erasing of a skinned window;
  // true (with result) when the skin answered the message.
  bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // A group box whose caption is drawn in colour over the system's frame.
  void SetGroupCaptionColour(COLORREF colour) { groupCaption_ = colour; }
  COLORREF GroupCaptionColour() const { return groupCaption_; }

 private:
  void DrawButton(const DRAWITEMSTRUCT& item) const;

  bool active_ = false;
  COLORREF face_;
  COLORREF text_;
  COLORREF accent_;
  COLORREF groupCaption_;
  GdiObject<HBRUSH> faceBrush_;
};

}  // namespace pavonix::ui
