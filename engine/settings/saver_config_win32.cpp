#include "engine/settings/saver_config_win32.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/package/saver_comm.h"
#include "engine/settings/about_logo_win32.h"
#include "engine/settings/saver_config.h"
#include "engine/settings/saver_config_ids.h"
#include "engine/settings/saver_config_shield_win32.h"
#include "engine/version.h"
#include "ui/control_layout_win32.h"
#include "ui/controls_win32.h"
#include "ui/dpi_win32.h"
#include "ui/link_label_win32.h"
#include "ui/skin_win32.h"
#include "ui/tab_page_win32.h"
#include "ui/window_win32.h"

namespace pavonix {
namespace {

namespace id = config_ids;

// A spin arrow's step, posted by the up-down's notification (wParam 1 up,
// 0 down) and carried out once the control has finished its own handling.
constexpr UINT kSpinStep = WM_APP + 1;

constexpr char kLegalNotice[] =
    "This screensaver is distributed as is, without any warranty. The pictures and the music it shows "
    "belong to their authors; please do not copy them or pass them on without their permission.";
constexpr char kLegalNoticeEnd[] = "For help and the newest version of the engine, please visit:";
constexpr char kOwnership[] = "Copyright (C) the Pavonix authors.\r\nDistributed as is, without any warranty.";

const ui::FontSpec kFormFont{"Arial", 12, false};
const ui::FontSpec kText{"Tahoma", 11, false};
const ui::FontSpec kBold{"Tahoma", 11, true};
const ui::FontSpec kTabs{"Verdana", 11, true};
const ui::FontSpec kTitle{"Trebuchet MS", 32, true};
constexpr COLORREF kTitleColour = RGB(128, 128, 128);
// The three option groups below the interval: everything under them moves down
// by this much, and the dialog grows by it.
constexpr int kOptionsHeight = 133;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr char kSheetClass[] = "PavonixTabSheet";

class SaverConfigWindow final : public ui::Window, private SaverConfigView {
 public:
  SaverConfigWindow() : rights_(*this), form_(*this, ProcessSaverComm(), EngineFilePath(), rights_) {
    CreateOnButtonFace(id::kWindowClass, kStyle, kExStyle, " Settings");
    controls_ = ui::ControlLayout::ForWindow(Handle(), 463, 351 + kOptionsHeight, kStyle, kExStyle);
    shieldIcon_.SetDpi(controls_->Dpi());
    CreateControls();
    ui::CenterOnScreen(Handle());
    ready_ = true;
  }

  TSaverConfigForm& Form() { return form_; }

  void Show() {
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
    SetFocus(pcConfig_);
  }

 private:
  // ---- Building the dialog ----------------------------------------------------------
  // Every control keeps its place and font at 96 DPI in the layout, so that a
  // change of DPI lays the dialog out afresh from the same figures.
  HWND Add(HWND parent, const char* cls, const std::string& text, DWORD style, const ui::Rect96& r, int controlId,
           const ui::FontSpec& font, DWORD exStyle = 0) {
    return controls_->Add(parent, cls, text, style, r, controlId, font, {}, exStyle);
  }

  // A label that takes the size of its text, as labels without a fixed size do.
  HWND AddAutoSized(HWND parent, const std::string& text, int x, int y, int controlId, const ui::FontSpec& font) {
    const HWND label = Add(parent, "STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, {x, y, 1, 1}, controlId, font);
    controls_->FitToText(label);
    return label;
  }

  // A link label, sized to its text.
  void AddLink(ui::LinkLabel& link, HWND parent, const std::string& text, int x, int y, int controlId,
               std::function<void()> onClick) {
    const ui::Rect96 r{x, y, 1, 1};
    link.Create(controls_->Scale(), parent, text, r, controlId, kText, std::move(onClick));
    ui::FontSpec font = kText;
    font.underline = true;  // as the link label makes it
    controls_->Keep(link.Handle(), r, font);
    controls_->FitToText(link.Handle());
  }

  void CreateControls() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    const HWND form = Handle();
    SendMessageA(form, WM_SETFONT, reinterpret_cast<WPARAM>(controls_->Scale().Font(kFormFont)), FALSE);

    pcConfig_ = Add(form, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPSIBLINGS, {11, 8, 441, 293 + kOptionsHeight},
                    id::PCConfig, kTabs);
    ui::AddTabs(pcConfig_, {" Settings ", "   About   "});

    // The pages cover the tab control's display area.  They lie above it, and
    // the tab control clips itself against them; in the keyboard's order it
    // comes last, after the buttons, which as a cycle is: page control, the
    // page, OK, Cancel, Apply.
    const RECT page = PageRect();
    const auto handler = [this](HWND sheet, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
      return SheetMessage(sheet, m, w, l, r);
    };
    tsSettings_.Create(form, kSheetClass, id::TSSettings, page, handler);
    tsAbout_.Create(form, kSheetClass, id::TSAbout, page, handler);
    CreateSettingsPage(tsSettings_.Handle());
    CreateAboutPage(tsAbout_.Handle());

    constexpr int y = kOptionsHeight;
    Add(form, "STATIC", "", SS_ETCHEDHORZ, {11, 305 + y, 440, 2}, id::bvLine1, kText);
    okBtn_ = Add(form, "BUTTON", "&Ok", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, {205, 314 + y, 83, 27}, id::OKBtn,
                 kBold);
    cancelBtn_ =
        Add(form, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, {288, 314 + y, 83, 27}, id::CancelBtn, kBold);
    applyBtn_ = Add(form, "BUTTON", "&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, {371, 314 + y, 83, 27},
                    id::ApplyBtn, kBold);
    SetWindowPos(tsAbout_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(tsSettings_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(pcConfig_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(tsSettings_.Handle(), SW_SHOW);
  }

  void CreateSettingsPage(HWND p) {
    // Created in the keyboard's order: the interval first, then the order, then
    // the sound.  Group boxes hold their controls only on the screen, so the
    // controls' positions are the group's plus their own.
    Add(p, "BUTTON", "   Interval  ", BS_GROUPBOX, {8, 117, 417, 54}, id::GroupBox4, kText);
    AddAutoSized(p, "Enter interval to images.", 8 + 15, 117 + 24, id::LblInterval, kText);
    edInterval_ = Add(p, "EDIT", "5", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, {8 + 232, 117 + 22, 42, 21},
                      id::EDInterval, kText, WS_EX_CLIENTEDGE);
    // No UDS_SETBUDDYINT: the arrows only report, and the dialog's own strict
    // reading decides what a step does.  The edit is its buddy so that the
    // arrow keys in the edit step as well.
    spBtnInterval_ = Add(p, UPDOWN_CLASSA, "", UDS_ARROWKEYS, {8 + 275, 117 + 23, 15, 21}, id::SpBtnInterval, kText);
    SendMessageA(spBtnInterval_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edInterval_), 0);
    SendMessageA(spBtnInterval_, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
    SendMessageA(spBtnInterval_, UDM_SETPOS32, 0, 0);

    Add(p, "BUTTON", "   Sequence  ", BS_GROUPBOX | WS_GROUP, {7, 9, 418, 46}, id::GroupBox5, kText);
    AddAutoSized(p, "Check order to screensaver. ", 7 + 15, 9 + 19, id::StaticText4, kText);
    radios_[Index(ConfigRadio::Randomize)] = Add(p, "BUTTON", "Randomize", BS_AUTORADIOBUTTON | WS_GROUP,
                                                 {7 + 232, 9 + 18, 73, 17}, id::rbRandomize, kText);
    radios_[Index(ConfigRadio::Normalize)] =
        Add(p, "BUTTON", "Sequential", BS_AUTORADIOBUTTON, {7 + 317, 9 + 18, 73, 17}, id::rbNormalize, kText);

    Add(p, "BUTTON", "   Sound  ", BS_GROUPBOX | WS_GROUP, {7, 62, 418, 46}, id::GroupBox6, kText);
    AddAutoSized(p, "Check Sound on/off to screensaver. ", 7 + 15, 62 + 19, id::StaticText1, kText);
    radios_[Index(ConfigRadio::SoundOn)] = Add(p, "BUTTON", "On", BS_AUTORADIOBUTTON | WS_GROUP,
                                               {7 + 232, 62 + 18, 73, 17}, id::rbSoundOn, kText);
    radios_[Index(ConfigRadio::SoundOff)] =
        Add(p, "BUTTON", "Off", BS_AUTORADIOBUTTON, {7 + 317, 62 + 18, 73, 17}, id::rbSoundOff, kText);
    // The engine's options, below the package's own settings.
    optionControls_.push_back(
        Add(p, "BUTTON", "   Monitors  ", BS_GROUPBOX | WS_GROUP, {7, 177, 418, 40}, id::GroupBox7, kText));
    optionControls_.push_back(AddAutoSized(p, "Show slides on. ", 7 + 15, 177 + 17, id::StaticText5, kText));
    radios_[Index(ConfigRadio::MonitorsEach)] = Add(p, "BUTTON", "Each", BS_AUTORADIOBUTTON | WS_GROUP,
                                                    {7 + 147, 177 + 16, 73, 17}, id::rbMonitorsEach, kText);
    radios_[Index(ConfigRadio::MonitorsSame)] =
        Add(p, "BUTTON", "Same", BS_AUTORADIOBUTTON, {7 + 232, 177 + 16, 73, 17}, id::rbMonitorsSame, kText);
    radios_[Index(ConfigRadio::MonitorsPrimary)] =
        Add(p, "BUTTON", "Primary", BS_AUTORADIOBUTTON, {7 + 317, 177 + 16, 73, 17}, id::rbMonitorsPrimary, kText);

    optionControls_.push_back(
        Add(p, "BUTTON", "   Continue  ", BS_GROUPBOX | WS_GROUP, {7, 221, 418, 40}, id::GroupBox8, kText));
    optionControls_.push_back(
        AddAutoSized(p, "Go on where the last show stopped. ", 7 + 15, 221 + 17, id::StaticText6, kText));
    radios_[Index(ConfigRadio::ContinueOn)] = Add(p, "BUTTON", "On", BS_AUTORADIOBUTTON | WS_GROUP,
                                                  {7 + 232, 221 + 16, 73, 17}, id::rbContinueOn, kText);
    radios_[Index(ConfigRadio::ContinueOff)] =
        Add(p, "BUTTON", "Off", BS_AUTORADIOBUTTON, {7 + 317, 221 + 16, 73, 17}, id::rbContinueOff, kText);

    optionControls_.push_back(
        Add(p, "BUTTON", "   Motion  ", BS_GROUPBOX | WS_GROUP, {7, 265, 418, 40}, id::GroupBox9, kText));
    optionControls_.push_back(
        AddAutoSized(p, "Let the slide drift in the pause. ", 7 + 15, 265 + 17, id::StaticText7, kText));
    radios_[Index(ConfigRadio::MotionGentle)] = Add(p, "BUTTON", "Gentle", BS_AUTORADIOBUTTON | WS_GROUP,
                                                    {7 + 232, 265 + 16, 73, 17}, id::rbMotionGentle, kText);
    radios_[Index(ConfigRadio::MotionOff)] =
        Add(p, "BUTTON", "Off", BS_AUTORADIOBUTTON, {7 + 317, 265 + 16, 73, 17}, id::rbMotionOff, kText);
    for (const ConfigRadio r : {ConfigRadio::MonitorsEach, ConfigRadio::MonitorsSame, ConfigRadio::MonitorsPrimary,
                                ConfigRadio::ContinueOn, ConfigRadio::ContinueOff, ConfigRadio::MotionGentle,
                                ConfigRadio::MotionOff}) {
      optionControls_.push_back(radios_[Index(r)]);
    }
    CheckRadio(ConfigRadio::Normalize);
    CheckRadio(ConfigRadio::SoundOn);
    CheckRadio(ConfigRadio::MonitorsEach);
    CheckRadio(ConfigRadio::ContinueOn);
    CheckRadio(ConfigRadio::MotionOff);

    constexpr int y = kOptionsHeight;
    Add(p, "STATIC", kLegalNotice, SS_LEFT | SS_NOPREFIX | WS_GROUP, {15, 179 + y, 408, 53}, id::Label8, kText);
    AddAutoSized(p, kLegalNoticeEnd, 43, 218 + y, id::Label7, kText);
    AddLink(label6_, p, ConfigTexts::kWebLabel, 187, 240 + y, id::Label6, [this] { form_.Label6Click(); });
  }

  void CreateAboutPage(HWND p) {
    Add(p, "STATIC", "", SS_OWNERDRAW, {10, 15, 54, 53}, id::Image1, kText);
    label1_ = Add(p, "STATIC", std::string(ConfigTexts::kProductName) + "\r\nVersion " + PAVONIX_VERSION,
                  SS_LEFT | SS_NOPREFIX, {78, 8, 275, 80}, id::Label1, kTitle);
    AddAutoSized(p, ConfigTexts::kPlatforms, 80, 99, id::Label2, kText);
    AddAutoSized(p, kOwnership, 80, 126, id::Label3, kText);
    AddLink(label4_, p, ConfigTexts::kWebAddress, 80, 217, id::Label4, [this] { form_.Label4Click(); });
    AddLink(label5_, p, ConfigTexts::kMailAddress, 80, 233, id::Label5, [this] { form_.Label5Click(); });
  }

  static size_t Index(ConfigRadio radio) { return static_cast<size_t>(radio); }

  // The tab control's display area in the dialog's client coordinates: where
  // the pages lie.
  RECT PageRect() const {
    RECT page{};
    GetClientRect(pcConfig_, &page);
    TabCtrl_AdjustRect(pcConfig_, FALSE, &page);
    MapWindowPoints(pcConfig_, Handle(), reinterpret_cast<POINT*>(&page), 2);
    return page;
  }

  // ---- A change of DPI (the dialog moved to a monitor of another scale) -------------
  // Every control goes to its place for the new DPI and takes the font made for
  // it; the dialog takes the rectangle the system suggests.
  void DpiChanged(UINT dpi, const RECT& suggested) {
    controls_->ChangeDpi(dpi);
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(controls_->Scale().Font(kFormFont)), FALSE);
    // The tabs' height follows their font, and the pages follow the tabs.
    const RECT page = PageRect();
    for (const HWND sheet : {tsSettings_.Handle(), tsAbout_.Handle()}) {
      SetWindowPos(sheet, nullptr, page.left, page.top, page.right - page.left, page.bottom - page.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    shieldIcon_.SetDpi(dpi);
    ui::TakeSuggestedRect(Handle(), suggested);
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }

  // ---- SaverConfigView ----------------------------------------------------------------
  void SetSkinActive(bool active) override {
    skin_.SetActive(active);
    const HBRUSH face = active ? skin_.FaceBrush() : GetSysColorBrush(COLOR_BTNFACE);
    for (ui::LinkLabel* link : {&label4_, &label5_, &label6_}) link->SetBackground(face);
    for (HWND parent : {Handle(), tsSettings_.Handle(), tsAbout_.Handle()}) {
      for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) skin_.Apply(c);
    }
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  void ShowSettingsTab() override { SelectPage(0); }

  std::string IntervalText() override {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(edInterval_)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(edInterval_, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // The edit reports the change (EN_CHANGE) before SetWindowText returns.
  void SetIntervalText(const std::string& text) override { SetWindowTextA(edInterval_, text.c_str()); }

  bool RadioChecked(ConfigRadio radio) override {
    return SendMessageA(radios_[Index(radio)], BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  void CheckRadio(ConfigRadio radio) override {
    for (const ConfigRadio r : RadioGroupOf(radio)) {
      SendMessageA(radios_[Index(r)], BM_SETCHECK, r == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    UpdateRadioTabStops();
  }

  void SetOptionsEnabled(bool enabled) override {
    for (const HWND control : optionControls_) EnableWindow(control, enabled ? TRUE : FALSE);
  }

  bool ApplyEnabled() override { return IsWindowEnabled(applyBtn_) != FALSE; }
  void SetApplyEnabled(bool enabled) override { EnableWindow(applyBtn_, enabled ? TRUE : FALSE); }

  void CloseForm() override { Close(); }

  void SetShield(bool shown) override {
    shieldIcon_.SetShown(shown);
    for (const HWND button : {okBtn_, applyBtn_}) SetButtonShield(button, shown);
  }

  void ExecuteShell(ShellOwner owner, const std::string& operation, const std::string& file,
                    const std::string& parameters) override {
    ShellExecuteA(owner == ShellOwner::Desktop ? GetDesktopWindow() : nullptr, operation.c_str(), file.c_str(),
                  parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
  }

  // ---- Behaviour of the controls --------------------------------------------------------
  void SelectPage(int index) { ui::ShowTabPage(pcConfig_, {tsSettings_.Handle(), tsAbout_.Handle()}, index); }

  // As the dialog manager expects of radio groups, only the checked button of
  // each group is a tab stop; the arrow keys move within the group.
  void UpdateRadioTabStops() {
    for (HWND radio : radios_) {
      if (radio == nullptr) continue;
      const LONG_PTR style = GetWindowLongPtrA(radio, GWL_STYLE);
      const bool checked = SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
      SetWindowLongPtrA(radio, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    }
  }

  void RadioClicked(HWND radio) {
    if (SendMessageA(radio, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
    UpdateRadioTabStops();
    for (const ConfigRadio r : kConfigRadios) {
      if (radios_[Index(r)] == radio) form_.rbNormalizeClick(RadioName(r));
    }
  }

  void SpinStep(bool up) {
    if (spinErrorShown_) return;
    try {
      if (up) {
        form_.SpBtnIntervalUpClick();
      } else {
        form_.SpBtnIntervalDownClick();
      }
    } catch (const std::exception& e) {
      // The arrow stops repeating first; it would otherwise step again behind
      // the box, and again after it.
      SendMessageA(spBtnInterval_, WM_CANCELMODE, 0, 0);
      if (GetCapture() == spBtnInterval_) ReleaseCapture();
      spinErrorShown_ = true;
      ui::ShowErrorBox(e.what());
      MSG queued;
      while (PeekMessageA(&queued, Handle(), kSpinStep, kSpinStep, PM_REMOVE)) {
      }
      spinErrorShown_ = false;
    }
  }

  // Colours and drawing that both the dialog and its pages answer.
  bool Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CTLCOLORSTATIC) {
      for (const ui::LinkLabel* link : {&label4_, &label5_, &label6_}) {
        if (link->HandleParentMessage(message, wParam, lParam, result)) return true;
      }
      if (reinterpret_cast<HWND>(lParam) == label1_) {
        skin_.HandleMessage(window, message, wParam, lParam, result);
        SetTextColor(reinterpret_cast<HDC>(wParam), kTitleColour);
        if (!skin_.Active()) {
          SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
          result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return true;
      }
    }
    if (message == WM_DRAWITEM && wParam == static_cast<WPARAM>(id::Image1)) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      DrawAboutLogo(item->hDC, item->rcItem, skin_.Active() ? skin_.Face() : GetSysColor(COLOR_BTNFACE));
      result = TRUE;
      return true;
    }
    const bool shieldButton = wParam == static_cast<WPARAM>(id::OKBtn) || wParam == static_cast<WPARAM>(id::ApplyBtn);
    if (message == WM_DRAWITEM && shieldButton) {
      // The skin draws these buttons itself, so the shield goes on top of its face.
      const bool drawn = skin_.HandleMessage(window, message, wParam, lParam, result);
      if (drawn) shieldIcon_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return drawn;
    }
    return skin_.HandleMessage(window, message, wParam, lParam, result);
  }

  bool SheetMessage(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && ready_) {
      const HWND control = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      if (label4_.HandleParentMessage(message, wParam, lParam, result) ||
          label5_.HandleParentMessage(message, wParam, lParam, result) ||
          label6_.HandleParentMessage(message, wParam, lParam, result)) {
        return true;
      }
      if (control == edInterval_ && code == EN_CHANGE) {
        form_.EDIntervalChange();
        return true;
      }
      if (code == BN_CLICKED) {
        RadioClicked(control);
        return true;
      }
      return false;
    }
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == spBtnInterval_ && header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (ready_ && change->iDelta != 0) PostMessageA(Handle(), kSpinStep, change->iDelta > 0 ? 1 : 0, 0);
        result = TRUE;  // the control keeps its position; the edit's text is the value
        return true;
      }
      return false;
    }
    return Paint(sheet, message, wParam, lParam, result);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    switch (message) {
      case WM_COMMAND:
        if (!ready_ || HIWORD(wParam) != BN_CLICKED) break;
        // Enter and Escape arrive as IDOK and IDCANCEL, which no button has.
        switch (LOWORD(wParam)) {
          case id::OKBtn: form_.OKBtnClick(); return 0;
          case id::CancelBtn: form_.CancelBtnClick(); return 0;
          case id::ApplyBtn: form_.ApplyBtnClick(); return 0;
          default: return 0;
        }
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == pcConfig_ && header->code == TCN_SELCHANGE) {
          SelectPage(TabCtrl_GetCurSel(pcConfig_));
          return 0;
        }
        break;
      }
      case kSpinStep:
        SpinStep(wParam != 0);
        return 0;
      case ui::kDpiChangedMessage:
        if (!ready_) break;  // the layout is made for the window's DPI once it exists
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      case WM_NEXTDLGCTL: {
        const HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (next != nullptr) {
          if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
          SetFocus(next);
        }
        return 0;
      }
      case WM_ACTIVATE:
        // The control that had the focus gets it back when the dialog does.
        focus_.Activated(Handle(), wParam, pcConfig_);
        return 0;
      case WM_CLOSE:
        DestroyWindow(Handle());
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        if (Paint(Handle(), message, wParam, lParam, result)) return result;
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }

  ElevatedPackageWriter rights_;
  TSaverConfigForm form_;
  std::unique_ptr<ui::ControlLayout> controls_;
  ShieldIcon shieldIcon_;
  ui::SkinData skin_;
  bool ready_ = false;
  bool spinErrorShown_ = false;
  ui::FocusMemory focus_;
  HWND pcConfig_ = nullptr;
  ui::TabPage tsSettings_;
  ui::TabPage tsAbout_;
  HWND okBtn_ = nullptr;
  HWND cancelBtn_ = nullptr;
  HWND applyBtn_ = nullptr;
  HWND edInterval_ = nullptr;
  HWND spBtnInterval_ = nullptr;
  HWND radios_[std::size(kConfigRadios)] = {};
  // The option groups' controls, greyed together.
  std::vector<HWND> optionControls_;
  HWND label1_ = nullptr;
  ui::LinkLabel label4_;
  ui::LinkLabel label5_;
  ui::LinkLabel label6_;
};

}  // namespace

int RunSettingsDialog() {
  SaverConfigWindow window;
  // A package that cannot be read is reported before the dialog appears; the
  // dialog then opens with its design values.
  ui::Guarded([&] { window.Form().FormCreate(); });
  window.Show();
  return ui::RunMessageLoop(window.Handle());
}

}  // namespace pavonix
