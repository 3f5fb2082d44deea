// The texts of windows, in the program's own encoding.
//
// The window layer takes and gives std::string.  The engine and the installer
// hand it text in the ANSI code page, as their ANSI calls give it to them; the
// Maker, whose texts carry file names in any language, hands it UTF-8 (it calls
// UseUtf8Text once, at its start).  Either way the text reaches the system
// through its wide functions, so no letter is lost on the way.
#pragma once

#include <windows.h>

#include <string>

namespace pavonix::ui {

// From now on the program's texts are UTF-8.
void UseUtf8Text();

// The program's text in UTF-16, and back.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The text of a system control (a static, an edit, a button, a combo box).
// Their procedures take wide text whichever way they were made.
std::string ControlText(HWND control);
void SetControlText(HWND control, const std::string& text);

// The caption of a window of our own classes.  Their procedures are ANSI: a
// WM_SETTEXT would reach them in the ANSI code page and lose the letters it
// lacks, so the caption goes straight to the default procedure's wide side.
void SetCaption(HWND window, const std::string& text);

}  // namespace pavonix::ui
