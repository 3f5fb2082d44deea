/*
 * Builds the installer window on Windows and ties it to the TMainForm model, which it serves as
 * the InstallerView. The constructor sizes the window for the system DPI, resizes it if its own
 * monitor's DPI differs, creates every control through the DPI layout, and only then lets the
 * model run FormCreate. That order matters because the view methods find their controls by id in
 * controls_, and get null for any control not yet made. WindowProc turns clicks and the close
 * timer into model handlers, paints the owner-drawn picture, bevels and shield, and passes
 * remaining messages to the skin and then the default procedure.
 */
#include "installer/main_form_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "installer/installer_system_win32.h"
#include "installer/main_form_ids.h"

namespace pavonix {
namespace {

// A caption and system menu with no sizing border or maximize box, so only code sets the size;
// WindowSizeFor gets the same style so it adds the matching frame.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Client size in 96-DPI units; every Rect96 below fits inside it, for example the lower bevel ends
// at 8 + 553 = 561 and the radio row at 341 + 18 = 359.
constexpr int kClientWidth96 = 569;
// The original 333, and a row below for the kind of install.
constexpr int kClientHeight96 = 365;
// Timer id tested in WM_TIMER; while SetCloseTimer(true) holds, the model's CloseTimerTimer runs
// about every 10 ms.
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kCloseTimerMs = 10;
// Text colour of the link label, set in WM_CTLCOLORSTATIC.
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The window's fonts, in pixels at 96 DPI.
constexpr ui::FontSpec kFormFont{"Tahoma", 13, true};
constexpr ui::FontSpec kMemoFont{"Tahoma", 11};
constexpr ui::FontSpec kButtonFont{"Arial", 11};
constexpr ui::FontSpec kTitleFont{"Tahoma", 24, true};
constexpr ui::FontSpec kLinkFont{"Tahoma", 13, true, true};
constexpr ui::FontSpec kRadioFont{"Tahoma", 13, false};
const char* const kShieldIcon = MAKEINTRESOURCEA(32518);  // IDI_SHIELD, Windows Vista and later

}  // namespace

MainFormWindow::MainFormWindow(InstallerSystem& system, HWND owner, std::optional<InstallKind> kind)
    : form_(system, *this) {
  // No window exists yet whose DPI could be asked, so the first size uses the system DPI and is
  // corrected after Create.
  const ui::Layout systemLayout(ui::SystemDpi());
  const SIZE size = systemLayout.WindowSizeFor(kClientWidth96, kClientHeight96, kStyle, 0);
  ClassSpec windowClass;
  windowClass.name = CORVESSA_MAIN_FORM_CLASS;
  windowClass.background = GetSysColorBrush(COLOR_BTNFACE);
  CreateSpec spec;
  spec.style = kStyle;
  spec.x = 0;
  spec.y = 0;
  spec.width = size.cx;
  spec.height = size.cy;
  spec.parent = owner;
  spec.text = ui::ApplicationTitle();
  Create(windowClass, spec);

  // A monitor of its own DPI may hold the new window.
  layout_ = std::make_unique<ui::ControlLayout>(ui::WindowDpi(Handle()));
  // Resized only when the two DPIs differ, so on a single-DPI setup the window is sized once.
  if (layout_->Dpi() != systemLayout.Dpi()) {
    const SIZE scaled = layout_->Scale().WindowSizeFor(kClientWidth96, kClientHeight96, kStyle, 0);
    SetWindowPos(Handle(), nullptr, 0, 0, scaled.cx, scaled.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Loaded as a DIB section; if loading fails picture_ stays empty and DrawPicture fills the area
  // with the face colour instead.
  picture_.Reset(static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CORVESSA_IDB_PALETTE),
                                                 IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  CreateControls();
  // Centred after the DPI resize, so the final size is the one centred.
  ui::CenterOnScreen(Handle());
  // Runs last, when every control exists, because the model may call any view method here.
  form_.FormCreate(kind);
}

void MainFormWindow::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  // The first control in the tab order starts with the focus.
  if (const HWND start = Control(CORVESSA_ID_BTN_START)) SetFocus(start);
}

// Each control made here is recorded by id, which is how Control, the view methods and
// ActivateSkin reach it; a repeated id would replace the earlier handle.
HWND MainFormWindow::Add(int id, const char* className, const char* text, DWORD style, const ui::Rect96& r,
                         const ui::FontSpec& font, DWORD exStyle) {
  const HWND control = layout_->Add(Handle(), className, text, style, r, id, font, {}, exStyle);
  controls_[id] = control;
  return control;
}

void MainFormWindow::CreateControls() {
  // Creation order is tab order: Install first, then Cancel.
  Add(CORVESSA_ID_BTN_START, "BUTTON", "&Install", BS_PUSHBUTTON | WS_TABSTOP, {402, 303, 75, 23}, kButtonFont);
  Add(CORVESSA_ID_BTN_CANCEL, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, {487, 303, 75, 23}, kButtonFont);
  const DWORD memoStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
  for (const int id : {CORVESSA_ID_MEMO_INSTALL, CORVESSA_ID_MEMO_SETUP}) {
    // Both memos get the same place, one over the other; SetMemoLeft moves either one later.
    const HWND memo = Add(id, "EDIT", "", memoStyle, {184, 80, 377, 179}, kMemoFont, WS_EX_CLIENTEDGE);
    // An install text may be longer than the 30000 characters an edit control
    // takes by default.
    SendMessageA(memo, EM_SETLIMITTEXT, 0, 0);
  }
  const HWND progress =
      Add(CORVESSA_ID_PROGRESS_SETUP, PROGRESS_CLASSA, "", 0, {184, 271, 377, 15}, kFormFont, WS_EX_STATICEDGE);
  // A range of 0 to 100 to match the clamp in SetProgress.
  SendMessageA(progress, PBM_SETRANGE32, 0, 100);
  SendMessageA(progress, PBM_SETPOS, 0, 0);
  // SS_OWNERDRAW sends WM_DRAWITEM for this id, which DrawPicture answers.
  Add(CORVESSA_ID_IMAGE_BG, "STATIC", "", SS_OWNERDRAW, {8, 8, 164, 314}, kFormFont);

  const ui::Rect96 titleRect{185, 7, 376, 65};
  // Not made through Add, so the next two lines do by hand what Add does: register it with the
  // layout for DPI changes and with controls_ for the skin and Control.
  title_.Create(layout_->Scale(), Handle(), titleRect, CORVESSA_ID_TITLE, kTitleFont);
  layout_->Keep(title_.Handle(), titleRect, kTitleFont);
  controls_[CORVESSA_ID_TITLE] = title_.Handle();

  // A 2-pixel line at 96 DPI, painted by DrawBevel.
  Add(CORVESSA_ID_BEVEL1, "STATIC", "", SS_OWNERDRAW, {184, 293, 377, 2}, kFormFont);

  const ui::Rect96 linkRect{185, 307, 180, 16};
  // A click on the link calls the model's lblbyartClick through the label's own callback.
  byArt_.Create(layout_->Scale(), Handle(), "by Quorvane v.1.8", linkRect, CORVESSA_ID_LBL_BY_ART, kLinkFont,
                [this] { form_.lblbyartClick(); });
  layout_->Keep(byArt_.Handle(), linkRect, kLinkFont);
  controls_[CORVESSA_ID_LBL_BY_ART] = byArt_.Handle();

  // The kind of install, one group after Cancel in the tab order, under a line
  // of its own across the window.
  Add(CORVESSA_ID_BEVEL2, "STATIC", "", SS_OWNERDRAW, {8, 333, 553, 2}, kFormFont);
  // WS_GROUP starts the radio group here; the next button has none, so arrow keys move between the
  // two, and BS_AUTORADIOBUTTON checks a button when it is clicked.
  Add(CORVESSA_ID_ONLY_FOR_ME, "BUTTON", "&Only for me", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
      {184, 341, 150, 18}, kRadioFont);
  Add(CORVESSA_ID_FOR_EVERYONE, "BUTTON", "For &everyone on this PC", BS_AUTORADIOBUTTON, {344, 341, 217, 18},
      kRadioFont);
}

// Null for an id never added.
HWND MainFormWindow::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void MainFormWindow::DpiChanged(UINT dpi, const RECT& suggested) {
  // The controls are rescaled before the window takes the suggested rectangle, then everything,
  // children included, is invalidated so owner-drawn parts repaint at the new size.
  layout_->ChangeDpi(dpi);
  title_.SetDpi(dpi);
  ui::TakeSuggestedRect(Handle(), suggested);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool MainFormWindow::DrawBevel(const DRAWITEMSTRUCT& item) const {
  // An etched line: the shadow's half above the highlight's, however thick the
  // DPI makes it.
  const RECT& r = item.rcItem;
  // Rounds up, so the shadow gets any odd row: height 3 from top 0 gives middle 2, two shadow rows
  // over one highlight row; height 2 gives one of each.
  const int middle = r.top + (r.bottom - r.top + 1) / 2;
  RECT shadow{r.left, r.top, r.right, middle};
  RECT highlight{r.left, middle, r.right, r.bottom};
  FillRect(item.hDC, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(item.hDC, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  return true;
}

bool MainFormWindow::DrawPicture(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  BITMAP bm{};
  // With no picture, or one whose size cannot be read, the face colour (the skin's when it is
  // active) fills the area.
  if (!picture_ || GetObjectA(picture_.Get(), sizeof bm, &bm) == 0) {
    FillRect(item.hDC, &r, skin_.Active() ? skin_.FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
  const HDC memory = CreateCompatibleDC(item.hDC);
  {
    ui::Selected selected(memory, picture_.Get());
    const int width = r.right - r.left, height = r.bottom - r.top;
    // At the size it was drawn for, the bitmap is copied unchanged; any other size is stretched.
    if (width == bm.bmWidth && height == bm.bmHeight) {
      BitBlt(item.hDC, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    } else {
      // Scaled for the DPI: averaged, so that the picture stays smooth.
      SetStretchBltMode(item.hDC, HALFTONE);
      // HALFTONE needs the brush origin set after the mode is chosen.
      SetBrushOrgEx(item.hDC, 0, 0, nullptr);
      StretchBlt(item.hDC, r.left, r.top, width, height, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
  }
  DeleteDC(memory);
  return true;
}

LRESULT MainFormWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND: {
      // The link label checks WM_COMMAND first, so its own notifications never reach the button
      // tests.
      if (byArt_.HandleParentMessage(message, wParam, lParam, result)) return result;
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == BN_CLICKED && id == CORVESSA_ID_BTN_START) {
        // The sequence runs inside this click; clicks made meanwhile are
        // dropped, whichever way it ends.
        struct DropInputAtEnd {
          // A destructor, so queued input is discarded whether BtnStartClick returns or throws.
          ~DropInputAtEnd() { DiscardQueuedInput(); }
        } dropInput;
        form_.BtnStartClick();
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && id == CORVESSA_ID_BTN_CANCEL) {
        form_.BtnCancelClick();
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && (id == CORVESSA_ID_ONLY_FOR_ME || id == CORVESSA_ID_FOR_EVERYONE)) {
        form_.InstallKindClick(id == CORVESSA_ID_ONLY_FOR_ME ? InstallKind::OnlyForMe : InstallKind::ForEveryone);
        return 0;
      }
      if (id == IDOK || id == IDCANCEL) return 0;  // Enter and Escape press no button
      break;
    }
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        form_.CloseTimerTimer();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // Only the link label is coloured here; other statics go on to the skin and the default
      // procedure.
      if (reinterpret_cast<HWND>(lParam) == byArt_.Handle()) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kGrey);
        SetBkMode(dc, TRANSPARENT);
        // The returned brush paints the label's background, so it matches the window face, skinned
        // or not.
        return reinterpret_cast<LRESULT>(skin_.Active() ? skin_.FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DRAWITEM:
      // The true result becomes TRUE, telling the system the item was drawn.
      if (wParam == CORVESSA_ID_IMAGE_BG) return DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      if (wParam == CORVESSA_ID_BEVEL1 || wParam == CORVESSA_ID_BEVEL2) {
        return DrawBevel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      }
      // The shield is drawn only after the skin has drawn the Start button's face, so it lands on
      // top of it.
      if (wParam == CORVESSA_ID_BTN_START && skin_.HandleMessage(Handle(), message, wParam, lParam, result)) {
        // The skin draws the button itself, so the shield goes on top of its face.
        DrawShield(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return result;
      }
      break;
    // HIWORD of wParam carries the new DPI and lParam the window rectangle the system suggests.
    case ui::kDpiChangedMessage: DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_DESTROY:
      // The main window: the program ends with it.
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  // Every message not answered above goes to the skin first, then to the default procedure.
  if (skin_.HandleMessage(Handle(), message, wParam, lParam, result)) return result;
  return DefaultProc(message, wParam, lParam);
}

void MainFormWindow::ActivateSkin() {
  skin_.SetActive(true);
  // Every control recorded in controls_ is skinned, the title and link label included.
  for (const auto& [id, control] : controls_) skin_.Apply(control);
  // The title and link paint their own backgrounds, so they get the skin's face brush directly.
  title_.SetBackground(skin_.FaceBrush());
  byArt_.SetBackground(skin_.FaceBrush());
  InvalidateRect(Handle(), nullptr, TRUE);
}

void MainFormWindow::SetCaption(const std::string& text) { SetWindowTextA(Handle(), text.c_str()); }

void MainFormWindow::SetTitle(const std::string& text) { SetWindowTextA(title_.Handle(), text.c_str()); }

void MainFormWindow::SetInstallText(const std::string& text) {
  SetWindowTextA(Control(CORVESSA_ID_MEMO_INSTALL), text.c_str());
}

void MainFormWindow::SetMemoLeft(InstallerMemo memo, int left96) {
  const HWND control = Control(memo == InstallerMemo::MemoInstall ? CORVESSA_ID_MEMO_INSTALL : CORVESSA_ID_MEMO_SETUP);
  // Only x changes; the rest of the place stays in 96-DPI units, so a later DPI change keeps the
  // new left edge.
  ui::Rect96 place = layout_->PlaceOf96(control);
  place.x = left96;
  layout_->MoveTo(control, place);
}

void MainFormWindow::ClearLog() { SetWindowTextA(Control(CORVESSA_ID_MEMO_SETUP), ""); }

void MainFormWindow::AppendLog(const std::string& line) {
  const HWND memo = Control(CORVESSA_ID_MEMO_SETUP);
  // The caret goes to the end and the selection is replaced there, which appends without rewriting
  // the whole log; any selection the user had is lost.
  const int end = GetWindowTextLengthA(memo);
  SendMessageA(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
  const std::string text = line + "\r\n";
  SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

int MainFormWindow::Progress() {
  return static_cast<int>(SendMessageA(Control(CORVESSA_ID_PROGRESS_SETUP), PBM_GETPOS, 0, 0));
}

void MainFormWindow::SetProgress(int position) {
  // Out-of-range values are pulled into 0 to 100: 130 shows as 100, -5 as 0.
  SendMessageA(Control(CORVESSA_ID_PROGRESS_SETUP), PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, 0, 100)), 0);
}

void MainFormWindow::ShowInstallKind(InstallKind kind, bool shield) {
  // CheckRadioButton checks the chosen id and clears every button whose id lies between the two
  // bounds.
  CheckRadioButton(Handle(), CORVESSA_ID_ONLY_FOR_ME, CORVESSA_ID_FOR_EVERYONE,
                   kind == InstallKind::OnlyForMe ? CORVESSA_ID_ONLY_FOR_ME : CORVESSA_ID_FOR_EVERYONE);
  // Stored for DrawShield, which draws the shield only when the skin draws the button.
  shield_ = shield;
  // The system draws the shield on a button it draws itself (Windows Vista
  // and later); the skin's buttons get it from DrawShield.
  constexpr UINT kSetShield = 0x160C;  // BCM_SETSHIELD
  const HWND start = Control(CORVESSA_ID_BTN_START);
  SendMessageA(start, kSetShield, 0, shield ? TRUE : FALSE);
  // Invalidated so the button repaints at once with or without the shield.
  InvalidateRect(start, nullptr, TRUE);
}

void MainFormWindow::DrawShield(const DRAWITEMSTRUCT& item) const {
  if (!shield_) return;
  // 16 pixels at 96 DPI, scaled for the current DPI.
  const int size = (*layout_)(16);
  // A shared system icon, never destroyed; systems before Vista have none.
  const auto icon = static_cast<HICON>(LoadImageA(nullptr, kShieldIcon, IMAGE_ICON, size, size, LR_SHARED));
  if (icon == nullptr) return;
  const RECT& r = item.rcItem;
  // Placed a scaled 4 pixels from the left and centred vertically: at 96 DPI a 23-pixel button and
  // a 16-pixel icon give top + 3.
  DrawIconEx(item.hDC, r.left + (*layout_)(4), r.top + (r.bottom - r.top - size) / 2, icon, size, size, 0, nullptr,
             DI_NORMAL);
}

// Starting or stopping the same timer id, so WM_TIMER calls the model only while the timer is
// enabled.
void MainFormWindow::SetCloseTimer(bool enabled) {
  if (enabled) {
    StartTimer(kCloseTimer, kCloseTimerMs);
  } else {
    StopTimer(kCloseTimer);
  }
}

}  // namespace pavonix
