/*
 * Shows a modal message box built from a dialog template written in memory, not from a resource.
 * MessageDlg writes the dialog with an icon, a text and one or two buttons, all at placeholder
 * sizes. It passes a DialogState through DialogBoxIndirectParamA. At WM_INITDIALOG, DialogProc
 * sets the captions, then Layout measures the text in the dialog's font and places every control.
 * Layout then sizes and centres the dialog. WM_COMMAND turns each button, Escape and the close box
 * into an EndDialog code, which MessageDlg maps to a MessageResult.
 */
#include "ui/message_dialog_win32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/text_win32.h"

namespace pavonix::ui {
namespace {

constexpr WORD kIconId = 100;
constexpr WORD kTextId = 0xFFFF;  // what message boxes use for their text

// Lives on MessageDlg's stack for the whole modal loop, so the pointers that DialogProc keeps in
// DWLP_USER stay valid.
struct DialogState {
  const std::string* text;
  MessageKind kind;
  MessageButtons buttons;
};

// A dialog template in memory: the dialog and its controls with placeholder
// sizes; WM_INITDIALOG measures the text and lays everything out in pixels.
class TemplateWriter {
 public:
  // The low byte goes first: the template is little-endian.
  void Word(WORD w) { bytes_.push_back(static_cast<uint8_t>(w)), bytes_.push_back(static_cast<uint8_t>(w >> 8)); }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(const wchar_t* s) {
    // The do-while also writes the terminating zero, so an empty string still takes one word.
    do Word(static_cast<WORD>(*s)); while (*s++ != 0);
  }
  void AlignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  void Item(DWORD style, WORD id, WORD classAtom, const wchar_t* text) {
    // Each item in a dialog template must start on a DWORD boundary.
    AlignDword();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);                     // extended style
    for (int i = 0; i < 4; ++i) Word(0);  // x, y, cx, cy: set at WM_INITDIALOG
    Word(id);
    // This marker makes the next word read as a class atom instead of a class name.
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);  // no creation data
  }
  const void* Data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

std::vector<WORD> ButtonIds(MessageButtons buttons) {
  return buttons == MessageButtons::YesNo ? std::vector<WORD>{IDYES, IDNO} : std::vector<WORD>{IDOK};
}

LPCSTR IconFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation: return reinterpret_cast<LPCSTR>(IDI_QUESTION);
    case MessageKind::Information: return reinterpret_cast<LPCSTR>(IDI_INFORMATION);
    case MessageKind::Error: return reinterpret_cast<LPCSTR>(IDI_ERROR);
  }
  return nullptr;
}

// Horizontal and vertical dialog units scale differently, hence separate helpers, one reading
// right and one bottom.
int Dlu(HWND dialog, int x) {
  RECT r{0, 0, x, 0};
  MapDialogRect(dialog, &r);
  return r.right;
}

int DluY(HWND dialog, int y) {
  RECT r{0, 0, 0, y};
  MapDialogRect(dialog, &r);
  return r.bottom;
}

void Layout(HWND dialog, const DialogState& state) {
  const HWND icon = GetDlgItem(dialog, kIconId);
  const HWND text = GetDlgItem(dialog, kTextId);
  const std::vector<WORD> ids = ButtonIds(state.buttons);

  const int margin = Dlu(dialog, 8);
  const int gap = Dlu(dialog, 8);
  const int iconSize = GetSystemMetrics(SM_CXICON);
  const int buttonWidth = Dlu(dialog, 50);
  const int buttonHeight = DluY(dialog, 14);
  const int buttonGap = Dlu(dialog, 4);

  // The text wraps at a width that keeps long messages readable on any screen.
  HMONITOR monitor = MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(monitor, &mi);
  const int workWidth = mi.rcWork.right - mi.rcWork.left;
  // The wrap width is 3/5 of the work area, held between Dlu 60 and Dlu 300: if Dlu(300) gives
  // 450, a 1920-wide work area (1152) gives 450, and a 600-wide one gives 360.
  const int maxText = std::max(Dlu(dialog, 60), std::min(Dlu(dialog, 300), workWidth * 3 / 5));

  RECT textRect{0, 0, maxText, 0};
  const HDC dc = GetDC(dialog);
  // The dialog's own font is selected so the measured size matches what the static control will
  // draw.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  // An empty message is measured as a space, so the text area keeps one line of height instead of
  // zero.
  const std::wstring message = Widen(state.text->empty() ? std::string(" ") : *state.text);
  // With DT_CALCRECT and DT_WORDBREAK, the width stays the wrap limit or shrinks to the longest
  // line, and the height grows to fit every line.
  DrawTextW(dc, message.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  const int textWidth = textRect.right - textRect.left;
  const int textHeight = textRect.bottom - textRect.top;

  // Yes/No gives two button widths plus one gap; OK gives one width and no gap.
  const int buttonsWidth = static_cast<int>(ids.size()) * buttonWidth + static_cast<int>(ids.size() - 1) * buttonGap;
  const int contentWidth = iconSize + gap + textWidth;
  const int clientWidth = margin * 2 + std::max(contentWidth, buttonsWidth);
  const int topHeight = std::max(iconSize, textHeight);
  const int clientHeight = margin + topHeight + gap + buttonHeight + margin;

  SetWindowPos(icon, nullptr, margin, margin, iconSize, iconSize, SWP_NOZORDER | SWP_NOACTIVATE);
  // A text shorter than the icon is centred on the icon's height.
  SetWindowPos(text, nullptr, margin + iconSize + gap, margin + (topHeight - textHeight) / 2, textWidth, textHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  int x = (clientWidth - buttonsWidth) / 2;
  for (WORD id : ids) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, margin + topHeight + gap, buttonWidth, buttonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    x += buttonWidth + buttonGap;
  }

  RECT frame{0, 0, clientWidth, clientHeight};
  // The frame is added from the dialog's real styles, so the client area comes out at exactly
  // clientWidth x clientHeight.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The window is centred on the same work area used for the wrap width, replacing wherever
  // DS_CENTER put it.
  const int left = mi.rcWork.left + (workWidth - width) / 2;
  const int top = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - height) / 2;
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& state = *reinterpret_cast<const DialogState*>(lParam);
      // Stored for WM_COMMAND, which gets no lParam of its own to find the state.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, std::string(MessageCaption(state.kind)).c_str());
      // The text is set here and not in the template, which holds only an empty string.
      SetControlText(GetDlgItem(dialog, kTextId), *state.text);
      SendDlgItemMessageA(dialog, kIconId, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconA(nullptr, IconFor(state.kind))), 0);
      const bool yesNo = state.buttons == MessageButtons::YesNo;
      SetDlgItemTextA(dialog, yesNo ? IDYES : IDOK, yesNo ? "&Yes" : "OK");
      if (yesNo) SetDlgItemTextA(dialog, IDNO, "&No");
      Layout(dialog, state);
      const WORD defaultId = yesNo ? IDYES : IDOK;
      // DM_SETDEFID makes Enter choose Yes or OK.
      SendMessageA(dialog, DM_SETDEFID, defaultId, 0);
      SetFocus(GetDlgItem(dialog, defaultId));
      return FALSE;  // focus set here
    }
    case WM_COMMAND: {
      const auto* state = reinterpret_cast<const DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
      const WORD id = LOWORD(wParam);
      const bool yesNo = state->buttons == MessageButtons::YesNo;
      // Escape and the close box send IDCANCEL: "No" for a question, "OK" otherwise.
      if (id == IDCANCEL) {
        EndDialog(dialog, yesNo ? IDNO : IDOK);
        return TRUE;
      }
      if (id == IDYES || id == IDNO || id == IDOK) {
        // The button id is also the dialog's return code.
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

MessageResult MessageDlg(const std::string& text, MessageKind kind, MessageButtons buttons, HWND owner) {
  TemplateWriter t;
  const std::vector<WORD> ids = ButtonIds(buttons);
  t.Dword(DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Dword(0);
  // The item count is the icon, the text and one or two buttons.
  t.Word(static_cast<WORD>(2 + ids.size()));
  // x and y are 0, with width and height 100 dialog units as placeholders until Layout runs.
  for (int i = 0; i < 4; ++i) t.Word(i < 2 ? 0 : 100);
  t.Word(0);       // no menu
  t.Word(0);       // the dialog class
  t.Text(L"");     // caption set at WM_INITDIALOG
  // DS_SETFONT requires this point size and face right after the caption.
  t.Word(8);       // point size
  t.Text(L"MS Shell Dlg");
  t.Item(SS_ICON, kIconId, kStaticAtom, L"");
  t.Item(SS_LEFT | SS_NOPREFIX, kTextId, kStaticAtom, L"");
  for (size_t i = 0; i < ids.size(); ++i) {
    // Only the first button is marked default, matching the DM_SETDEFID sent at WM_INITDIALOG.
    t.Item(WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), ids[i], kButtonAtom, L"");
  }

  DialogState state{&text, kind, buttons};
  // With no owner given, the active window becomes the owner, so the dialog stays modal to what
  // the user is looking at.
  if (owner == nullptr) owner = GetActiveWindow();
  const INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                                 static_cast<LPCDLGTEMPLATEA>(t.Data()), owner, DialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  switch (answer) {
    case IDYES: return MessageResult::Yes;
    case IDNO: return MessageResult::No;
    case IDOK: return MessageResult::Ok;
    default:
      // The dialog could not be shown at all: a question counts as refused.
      return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
  }
}

}  // namespace pavonix::ui
