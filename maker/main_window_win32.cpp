/*
 * Implements the Maker's main window. It lays out a slide list, a music list, a two-page tab
 * control (show settings, and effects with a preview pane) and a row of action buttons at 96 DPI,
 * then maps Windows messages onto click and change handlers. The picture reader, build job, open
 * job and full-screen show report back by posting private WM_APP messages, so their results are
 * handled on the window's own thread in WindowProc. Controls on the pages forward WM_COMMAND and
 * WM_NOTIFY to the window procedure, so Command and Notify see every control. The ready_ flag
 * holds back commands, notifications and DPI changes until the constructor has finished.
 */
#include "maker/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "engine/transitions/effects.h"
#include "maker/maker_ids.h"
#include "ui/dpi_win32.h"
#include "ui/message_dialog_win32.h"

namespace pavonix::maker {
namespace {

namespace id = maker_ids;

// Laid out at 96 DPI in a client area of this size; more room goes to the lists.
constexpr int kBaseWidth = 960;
constexpr int kBaseHeight = 636;
// WS_CLIPCHILDREN keeps the window's own painting off its children; WS_EX_CONTROLPARENT lets Tab
// navigation descend into the pages; WS_EX_ACCEPTFILES lets files be dropped, which arrive as
// WM_DROPFILES.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// Private messages posted to the window, some from other threads; each is handled in WindowProc on
// the window's thread, and their values only need to differ within the WM_APP range.
constexpr UINT kReaderResults = WM_APP + 1;
constexpr UINT kBuildEnded = WM_APP + 2;
constexpr UINT kShowEnded = WM_APP + 3;
constexpr UINT kOpenEnded = WM_APP + 5;
constexpr UINT kOpenArguments = WM_APP + 4;
// kProgressTimer drives ProgressTick on every tick; kShowTimer is one-shot, since WindowProc stops
// it as soon as it fires.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kShowTimer = 2;

// kBold differs from kText only in its last field and is used for the bottom row of action
// buttons; kTabs is the tab strip's font.
const ui::FontSpec kText{"Tahoma", 11, false};
const ui::FontSpec kBold{"Tahoma", 11, true};
const ui::FontSpec kTabs{"Verdana", 11, true};

using ui::Anchors;
// Each anchor set is four flags: move right, move down, grow wider, grow taller, following the
// names. They tell the layout how a control takes the room beyond the base size, e.g. kGrowXMoveY
// widens a control and keeps it at the bottom.
constexpr Anchors kNone{};
constexpr Anchors kMoveY{false, true, false, false};
constexpr Anchors kMoveX{true, false, false, false};
constexpr Anchors kMoveXY{true, true, false, false};
constexpr Anchors kGrowX{false, false, true, false};
constexpr Anchors kGrowXY{false, false, true, true};
constexpr Anchors kGrowXMoveY{false, true, true, false};
constexpr Anchors kGrowY{false, false, false, true};
constexpr Anchors kMoveXGrowY{true, false, false, true};

// The page area of the tab control, at 96 DPI.
constexpr ui::Rect96 kTabs96{564, 4, 388, 588};
// The page sits inside the tab control's rectangle: 3 px in from its left edge and 25 px below its
// top, which leaves the strip of tabs uncovered.
constexpr ui::Rect96 kPage96{567, 29, 382, 560};

}  // namespace

// ---- MakerWindow: building ----------------------------------------------------------

MakerWindow::MakerWindow(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  // The layout must exist before CreateControls dereferences controls_, and thisPc must be set
  // first because CreateShowPage writes it into the first "Fit to the screen" entry.
  CreateOnButtonFace(id::kMainClass, kStyle, kExStyle, "Pavonix Maker");
  controls_ = ui::ControlLayout::ForWindow(Handle(), kBaseWidth, kBaseHeight, kStyle, kExStyle);
  document_.Settings().thisPc = PrimaryScreenPixels();
  skin_.SetActive(true);
  CreateControls();
  ui::CenterOnScreen(Handle());

  // MusicPreview is given the window handle; WindowProc offers every message to it before anything
  // else.
  music_ = std::make_unique<MusicPreview>(Handle(), work_);
  const HWND window = Handle();
  // hardware_concurrency may report 0, which the clamp turns into 1; an 8-core machine gets 4
  // reader threads.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // The first callback only posts kReaderResults, so results are collected by TakeReaderResults on
  // the window's thread. The second callback lowers the priority of the thread that runs it,
  // keeping the window responsive.
  reader_ = std::make_unique<PictureReader>(
      files_, slides_.ThumbnailSize(), threads, [window] { PostMessageA(window, kReaderResults, 0, 0); },
      [] { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); });

  // These shortcuts arrive as WM_COMMAND with code 1 and no control handle, which Command counts
  // as a press just like a button's BN_CLICKED.
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'O', static_cast<WORD>(id::OpenPackage)},
      {FCONTROL | FVIRTKEY, 'S', static_cast<WORD>(id::SavePackage)},
      {FCONTROL | FVIRTKEY, 'I', static_cast<WORD>(id::MakeInstaller)},
      {FVIRTKEY, VK_F5, static_cast<WORD>(id::FullScreen)},
      {FCONTROL | FVIRTKEY, 'P', static_cast<WORD>(id::AddPictures)},
      {FCONTROL | FVIRTKEY, 'M', static_cast<WORD>(id::AddMusic)},
  };
  accelerators_ = CreateAcceleratorTableA(keys, static_cast<int>(std::size(keys)));
  DragAcceptFiles(Handle(), TRUE);
  ShowSettings();
  ListsChanged();
  // The revision reached after the initial fill of settings and lists is recorded as the saved
  // point.
  savedRevision_ = revision_;
  // Set last: until now WM_COMMAND, WM_NOTIFY and DPI-change messages fall through to default
  // handling instead of reaching half-built state.
  ready_ = true;
}

// The background jobs and the reader are released before the preview pane; the accelerator table
// is freed only if it was created.
MakerWindow::~MakerWindow() {
  job_.reset();
  openJob_.reset();
  reader_.reset();
  preview_.reset();
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
}

// Returns nullptr for an id that was never registered in control_.
HWND MakerWindow::Control(int controlId) const {
  const auto found = control_.find(controlId);
  return found == control_.end() ? nullptr : found->second;
}

void MakerWindow::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  SetFocus(Control(id::SlideList));
  // The arguments are posted rather than handled here, so AddPaths runs from the message loop once
  // the window is visible.
  if (!arguments_.empty()) PostMessageA(Handle(), kOpenArguments, 0, 0);
}

void MakerWindow::CreateControls() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                           ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  const HWND w = Handle();
  ui::ControlLayout& c = *controls_;
  // The window's own font is the scaled text font, so anything drawn with the window's font
  // matches the controls.
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(c.Scale().Font(kText)), FALSE);
  // Every control is recorded in control_ under its id, which is how Control() finds it later.
  auto add = [&](HWND parent, const char* cls, const std::string& text, DWORD style, const ui::Rect96& r, int cid,
                 const ui::FontSpec& font, Anchors anchors, DWORD ex = 0) {
    const HWND control = c.Add(parent, cls, text, style, r, cid, font, anchors, ex);
    control_[cid] = control;
    return control;
  };
  const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
  // LVS_OWNERDATA lists keep no rows of their own: they ask for each cell's text through
  // LVN_GETDISPINFOW, which Notify answers from the document via FillRow.
  const DWORD list = LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP;

  // Created in the keyboard's order: the slides, the music, the pages, the builds.
  // Group boxes draw only their frame and caption: the window paints inside them.
  const DWORD see = WS_EX_TRANSPARENT;
  // WS_EX_TRANSPARENT lets the window paint the area before the group box draws its frame on top.
  add(w, "BUTTON", "   Slides  ", BS_GROUPBOX, {8, 4, 548, 388}, id::SlidesGroup, kText, kGrowXY, see);
  const HWND slideList = add(w, WC_LISTVIEWA, "", list | WS_GROUP, {16, 24, 532, 328}, id::SlideList, kText, kGrowXY,
                             WS_EX_CLIENTEDGE);
  add(w, "BUTTON", "&Add pictures...", button, {16, 358, 84, 26}, id::AddPictures, kText, kMoveY);
  add(w, "BUTTON", "Add &folder...", button, {106, 358, 74, 26}, id::AddFolder, kText, kMoveY);
  add(w, "BUTTON", "&Remove", button, {186, 358, 56, 26}, id::RemoveSlides, kText, kMoveY);
  add(w, "BUTTON", "Move &up", button, {248, 358, 60, 26}, id::SlideUp, kText, kMoveY);
  add(w, "BUTTON", "Move do&wn", button, {314, 358, 70, 26}, id::SlideDown, kText, kMoveY);
  add(w, "BUTTON", "Sort by &name", button, {390, 358, 78, 26}, id::SortByName, kText, kMoveY);
  add(w, "BUTTON", "Sort by &date", button, {474, 358, 74, 26}, id::SortByDate, kText, kMoveY);

  add(w, "BUTTON", "   Music  ", BS_GROUPBOX | WS_GROUP, {8, 398, 548, 194}, id::MusicGroup, kText, kGrowXMoveY,
      see);
  const HWND trackList = add(w, WC_LISTVIEWA, "", list | WS_GROUP, {16, 418, 532, 134}, id::TrackList, kText,
                             kGrowXMoveY, WS_EX_CLIENTEDGE);
  add(w, "BUTTON", "Add &music...", button, {16, 558, 86, 26}, id::AddMusic, kText, kMoveY);
  add(w, "BUTTON", "Remove", button, {108, 558, 60, 26}, id::RemoveTracks, kText, kMoveY);
  add(w, "BUTTON", "Move up", button, {174, 558, 64, 26}, id::TrackUp, kText, kMoveY);
  add(w, "BUTTON", "Move down", button, {244, 558, 72, 26}, id::TrackDown, kText, kMoveY);
  add(w, "BUTTON", "P&lay", button, {322, 558, 60, 26}, id::Play, kText, kMoveY);
  add(w, "BUTTON", "S&top", button, {388, 558, 60, 26}, id::Stop, kText, kMoveY);

  // The tab control keeps to the right edge and grows taller with the window, as do both pages
  // kept at kPage96.
  const HWND tabs = add(w, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP, kTabs96, id::Pages, kTabs,
                        kMoveXGrowY);
  ui::AddTabs(tabs, {" Show ", " Effects "});
  // Both pages share one handler, so their messages reach PageMessage and from there Command and
  // Notify.
  const auto handler = [this](HWND page, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
    return PageMessage(page, m, wp, lp, r);
  };
  // Placed with the other controls.
  const RECT unplaced{0, 0, 10, 10};
  // The pages start at a dummy rectangle; Keep records their real 96-DPI place, and Arrange moves
  // them there.
  showPage_.Create(w, id::kPageClass, id::ShowPage, unplaced, handler);
  effectsPage_.Create(w, id::kPageClass, id::EffectsPage, unplaced, handler);
  control_[id::ShowPage] = showPage_.Handle();
  control_[id::EffectsPage] = effectsPage_.Handle();
  c.Keep(showPage_.Handle(), kPage96, kMoveXGrowY);
  c.Keep(effectsPage_.Handle(), kPage96, kMoveXGrowY);
  // The pages' contents are built only after the pages exist, because the pages are their parents.
  CreateShowPage(showPage_.Handle());
  CreateEffectsPage(effectsPage_.Handle());

  // The status line, progress bar and Cancel button share the bottom-left corner; the progress bar
  // and Cancel start hidden.
  add(w, "STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | WS_GROUP, {8, 598, 338, 18}, id::Status, kText,
      kGrowXMoveY);
  const HWND progress = add(w, PROGRESS_CLASSA, "", 0, {8, 619, 338, 10}, id::Progress, kText, kGrowXMoveY);
  ShowWindow(progress, SW_HIDE);
  const HWND cancel =
      add(w, "BUTTON", "Cancel", button | WS_GROUP, {352, 598, 80, 30}, id::CancelBuild, kBold, kMoveXY);
  ShowWindow(cancel, SW_HIDE);
  add(w, "BUTTON", "Full-screen pre&view", button, {438, 598, 124, 30}, id::FullScreen, kBold, kMoveXY);
  add(w, "BUTTON", "&Open package...", button, {568, 598, 124, 30}, id::OpenPackage, kBold, kMoveXY);
  add(w, "BUTTON", "Save pac&kage...", button, {698, 598, 124, 30}, id::SavePackage, kBold, kMoveXY);
  add(w, "BUTTON", "Make &installer...", button, {828, 598, 124, 30}, id::MakeInstaller, kBold, kMoveXY);

  // The lists are attached after creation so they can set up columns for the current DPI and read
  // rows from document_.
  slides_.Attach(slideList, document_, c.Dpi());
  tracks_.Attach(trackList, document_, c.Dpi());
  // The skin is applied to the direct children of the window and of both pages.
  for (HWND parent : {w, showPage_.Handle(), effectsPage_.Handle()}) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      skin_.Apply(child);
    }
  }
  // The pages lie above the tab control, which clips itself against them.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Arrange places every control for the current client size, and page 0 is shown at the start.
  Arrange();
  SelectPage(0);
}

void MakerWindow::CreateShowPage(HWND p) {
  ui::ControlLayout& c = *controls_;
  auto add = [&](const char* cls, const std::string& text, DWORD style, const ui::Rect96& r, int cid,
                 DWORD ex = 0) {
    // Page controls use kNone, so they keep their place inside the page; the page itself is what
    // moves and grows.
    const HWND control = c.Add(p, cls, text, style, r, cid, kText, kNone, ex);
    control_[cid] = control;
    return control;
  };
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  add("BUTTON", "   The show  ", BS_GROUPBOX, {8, 6, 368, 92}, id::ShowGroup);
  add("STATIC", "S&econds each slide stays:", SS_LEFT, {20, 30, 176, 16}, id::IntervalLabel);
  const HWND interval = add("EDIT", "5", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, {200, 27, 52, 21},
                            id::Interval, WS_EX_CLIENTEDGE);
  const HWND intervalSpin = add(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                                {252, 27, 16, 21}, id::IntervalSpin);
  // UDS_SETBUDDYINT makes the spin button write its value into the edit box, which then reports
  // EN_CHANGE to Command.
  SendMessageA(intervalSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(interval), 0);
  SendMessageA(intervalSpin, UDM_SETRANGE32, 0, 65535);
  add("STATIC", "Order of the slides:", SS_LEFT | WS_GROUP, {20, 62, 176, 16}, id::OrderLabel);
  // WS_GROUP on the first radio button starts a group; auto radio buttons uncheck the others in
  // the same group.
  add("BUTTON", "Sequential", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {200, 60, 84, 18}, id::Sequential);
  add("BUTTON", "Random", BS_AUTORADIOBUTTON, {288, 60, 80, 18}, id::Random);

  add("BUTTON", "   Music  ", BS_GROUPBOX | WS_GROUP, {8, 104, 368, 116}, id::SoundGroup);
  add("STATIC", "Music during the show:", SS_LEFT, {20, 128, 176, 16}, id::SoundLabel);
  add("BUTTON", "On", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {200, 126, 84, 18}, id::SoundOn);
  add("BUTTON", "Off", BS_AUTORADIOBUTTON, {288, 126, 80, 18}, id::SoundOff);
  add("BUTTON", "Play the next track when one ends", check | WS_GROUP, {20, 152, 348, 18}, id::SoundContinue);
  add("BUTTON", "Always play the first track", check, {20, 176, 348, 18}, id::FirstSoundOnly);

  add("BUTTON", "   Ending the show  ", BS_GROUPBOX | WS_GROUP, {8, 226, 368, 52}, id::EndGroup);
  add("BUTTON", "Moving the mouse does not end the show", check | WS_GROUP, {20, 250, 348, 18},
      id::IgnoreMouseMove);

  // One row per setting, a label on the left and its control on the right: a
  // new setting is one more row (and one more in kRows).
  constexpr int kRow = 30, kRows = 6, top = 284;
  // With top 284 this gives 284 + 22 + 6 × 30 + 4 = 490, so the Pictures group is 206 px tall; the
  // six rows are four choices, the upright check box and the quality row.
  const int bottom = top + 22 + kRows * kRow + 4;
  add("BUTTON", "   Pictures  ", BS_GROUPBOX | WS_GROUP, {8, top, 368, bottom - top}, id::PicturesGroup);
  int y = top + 22;
  // The label sits 4 px lower than the combo to line up with its text. The height of 200 is the
  // height of the dropped-down list. Each call moves y down one row.
  auto choice = [&](const char* label, int labelId, int comboId, std::initializer_list<const char*> items) {
    add("STATIC", label, SS_LEFT | WS_GROUP, {20, y + 4, 126, 16}, labelId);
    const HWND combo = add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, {150, y, 218, 200},
                           comboId);
    for (const char* item : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    y += kRow;
    return combo;
  };
  const PictureSize pc = document_.Settings().thisPc;
  // For a 1920 × 1080 primary screen this reads "This PC's screen (1920 x 1080)".
  const std::string thisPc = "This PC's screen (" + std::to_string(pc.width) + " x " + std::to_string(pc.height) + ")";
  choice("Fit to the screen:", id::TargetLabel, id::Target,
         {thisPc.c_str(), "1920 x 1080 (Full HD)", "2560 x 1440", "3840 x 2160 (4K)", "Keep the pictures as they are"});
  // In the order of pictures::Around and authoring::CaptionKind.
  const std::string fill = "Fill the screen (up to " + std::to_string(document_.Settings().fillLoss) + " % cut off)";
  choice("Around the photo:", id::AroundLabel, id::Around,
         {"Black", "Blurred photo", fill.c_str(), "Two portraits side by side"});
  choice("Ca&ption:", id::CaptionLabel, id::Caption,
         {"None", "The date taken", "The file name", "The caption text"});
  // In the order of MotionMode.
  choice("Motion in the pause:", id::MotionLabel, id::Motion, {"None: the slide stands still", "Gentle pan and zoom"});
  // After four choices y is 284 + 22 + 4 × 30 = 426, so the check box sits at 428.
  add("BUTTON", "Turn photos upright", check | WS_GROUP, {20, y + 2, 348, 18}, id::Upright);
  y += kRow;
  // This row lands at y = 456; the note below starts at bottom + 10 = 500 and ends at 548, inside
  // the page's 560 px height.
  add("STATIC", "JPEG quality of pictures made anew:", SS_LEFT | WS_GROUP, {20, y + 3, 214, 16}, id::QualityLabel);
  const HWND quality = add("EDIT", "90", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, {238, y, 40, 21}, id::Quality,
                           WS_EX_CLIENTEDGE);
  const HWND qualitySpin = add(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                               {278, y, 16, 21}, id::QualitySpin);
  SendMessageA(qualitySpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(quality), 0);
  // The spin range keeps arrow steps within 1 to 100, and ES_NUMBER keeps the edit box to digits.
  SendMessageA(qualitySpin, UDM_SETRANGE32, 1, 100);
  add("STATIC", "(1 to 100)", SS_LEFT, {300, y + 3, 68, 16}, id::QualityRange);
  add("STATIC",
      "Pictures larger than the screen are scaled down to it, photos taken sideways are turned upright, and "
      "with a layout or a caption each slide is made anew at the screen's size.",
      SS_LEFT | SS_NOPREFIX, {14, bottom + 10, 356, 48}, id::PicturesNote);
}

void MakerWindow::CreateEffectsPage(HWND p) {
  ui::ControlLayout& c = *controls_;
  // Unlike the other two lists, this one holds its own rows and allows a single selection; check
  // boxes come as state images, which Notify watches.
  const HWND list = c.Add(p, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | WS_GROUP,
                          {8, 8, 368, 236}, id::EffectList, kText, kGrowY, WS_EX_CLIENTEDGE);
  control_[id::EffectList] = list;
  control_[id::AllEffects] = c.Add(p, "BUTTON", "Check all", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
                                   {8, 250, 80, 26}, id::AllEffects, kText, kMoveY);
  control_[id::NoEffects] =
      c.Add(p, "BUTTON", "Check none", BS_PUSHBUTTON | WS_TABSTOP, {94, 250, 80, 26}, id::NoEffects, kText, kMoveY);
  control_[id::WholeShow] = c.Add(p, "BUTTON", "Play the whole &show", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                                  {196, 254, 176, 18}, id::WholeShow, kText, kMoveY);
  effects_.Attach(list, c.Dpi());
  const ui::Rect96 pane{8, 284, 368, 276};
  // The preview pane is placed in pixels at once, and Keep then records its 96-DPI place so it
  // moves down as the page grows while the list above grows taller.
  preview_ = std::make_unique<PreviewPane>(p, id::Preview, c.Scale().ToPixels(pane));
  control_[id::Preview] = preview_->Handle();
  c.Keep(preview_->Handle(), pane, kText, kMoveY);
  // The pane is given the text font explicitly.
  SendMessageA(preview_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(c.Scale().Font(kText)), FALSE);
}

void MakerWindow::SelectPage(int index) {
  // ShowTabPage shows the page at index and hides the other, in the order Show, Effects.
  ui::ShowTabPage(Control(id::Pages), {showPage_.Handle(), effectsPage_.Handle()}, index);
}

void MakerWindow::Arrange() {
  RECT client{};
  GetClientRect(Handle(), &client);
  // The extra room is the client size minus the base size scaled to the current DPI. At 96 DPI a
  // client 1200 px wide gives 240 px of extra width for the anchored controls.
  controls_->Arrange(client.right - (*controls_)(kBaseWidth), client.bottom - (*controls_)(kBaseHeight));
  slides_.FitColumns();
  tracks_.FitColumns();
}

void MakerWindow::DpiChanged(UINT dpi, const RECT& suggested) {
  const SIZE base = ui::Layout(dpi).WindowSizeFor(kBaseWidth, kBaseHeight, kStyle, kExStyle);
  // The extra room is the suggested window size minus the window size the base client needs at the
  // new DPI, floored at 0 so a smaller suggestion never shrinks the layout below its base.
  const int extraWidth = std::max<int>(0, (suggested.right - suggested.left) - base.cx);
  const int extraHeight = std::max<int>(0, (suggested.bottom - suggested.top) - base.cy);
  controls_->ChangeDpi(dpi, extraWidth, extraHeight);
  SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(controls_->Scale().Font(kText)), FALSE);
  slides_.ChangeDpi(dpi);
  // Thumbnails made from now on are at the new size, and those made before
  // are made again: scaled up, they would be blurred.
  reader_->SetThumbnailSize(slides_.ThumbnailSize());
  RereadThumbnails();
  tracks_.ChangeDpi(dpi);
  effects_.ChangeDpi(dpi);
  // The window takes the suggested rectangle only after the layout has been rescaled; the preview
  // is placed afterwards, from the layout's new place for it.
  ui::TakeSuggestedRect(Handle(), suggested);
  preview_->Place(controls_->PlaceOf(preview_->Handle()));
  RestartWholeShow();
  RefreshPreviewPictures();
  // Everything is repainted, frames and all children included, so nothing drawn at the old scale
  // remains.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// ---- MakerWindow: messages ----------------------------------------------------------

bool MakerWindow::Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Returns whether the skin handled the message; if not, the caller falls back to default
  // handling.
  return skin_.HandleMessage(window, message, wParam, lParam, result);
}

bool MakerWindow::PageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND || message == WM_NOTIFY) {
    // The pages' controls are the window's own.
    result = WindowProc(message, wParam, lParam);
    return true;
  }
  // Any other page message goes to the skin, like the window's own.
  return Paint(page, message, wParam, lParam, result);
}

bool MakerWindow::ListKey(HWND list, WORD key) {
  // A negative GetKeyState value means Ctrl is held down now.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const ListKind kind = list == slides_.Handle() ? ListKind::Slides : ListKind::Tracks;
  if (key == VK_DELETE) {
    RemoveClick(kind);
  } else if (control && (key == VK_UP || key == VK_DOWN)) {
    MoveClick(kind, key == VK_UP);
  } else if (key == VK_F2 && kind == ListKind::Slides) {
    // Searching from -1 finds the first item with the focus state; -1 comes back when no row has
    // the focus.
    const int focused = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0) EditCaption(static_cast<size_t>(focused));
  } else if (control && key == 'A') {
    // Ctrl+A builds the selection 0, 1, … n-1 over every slide or every track.
    Selection all(kind == ListKind::Slides ? document_.Slides().size() : document_.Tracks().size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    SelectRows(list, all);
  } else {
    return false;
  }
  return true;
}

bool MakerWindow::Notify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom == slides_.Handle() || header.hwndFrom == tracks_.Handle()) {
    // The lists ask in wide characters because WM_NOTIFYFORMAT answers NFR_UNICODE.
    if (header.code == LVN_GETDISPINFOW) {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
      if (header.hwndFrom == slides_.Handle()) {
        slides_.FillRow(info);
      } else {
        tracks_.FillRow(info);
      }
      return true;
    }
    if (header.code == LVN_KEYDOWN) {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      return ListKey(header.hwndFrom, key.wVKey);
    }
    // Selection changes in either list enable or disable the buttons; LVN_ODSTATECHANGED covers
    // range changes in owner-data lists.
    if (header.code == LVN_ITEMCHANGED || header.code == LVN_ODSTATECHANGED) {
      UpdateButtons();
      return true;
    }
    if (header.code == NM_DBLCLK && header.hwndFrom == tracks_.Handle()) {
      PlayClick();
      return true;
    }
    if (header.code == NM_DBLCLK && header.hwndFrom == slides_.Handle()) {
      const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
      const auto [row, column] = slides_.CellAt(activate.ptAction);
      // Only a double click on the caption column opens the editor; a click outside any row gives
      // a negative row.
      if (row >= 0 && column == id::kColumnCaption) EditCaption(static_cast<size_t>(row));
      return true;
    }
    return false;
  }
  if (header.hwndFrom == effects_.Handle() && header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // While Updating() reports true, the change is swallowed without touching the settings.
    if (effects_.Updating()) return true;
    // A change in the state-image bits is a toggled check box; XOR of the old and new state
    // isolates the bits that changed.
    if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)) {
      EffectsChanged();
    }
    // Only a row going from unselected to selected picks an effect for the preview.
    if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
      EffectSelected(effects_.EffectAt(change.iItem));
    }
    return true;
  }
  if (header.hwndFrom == Control(id::Pages) && header.code == TCN_SELCHANGE) {
    SelectPage(TabCtrl_GetCurSel(Control(id::Pages)));
    return true;
  }
  if (header.code == UDN_DELTAPOS) {
    result = FALSE;  // the buddy takes the new value and reports it
    return true;
  }
  (void)result;
  return false;
}

bool MakerWindow::Command(int controlId, int code, HWND control) {
  // Buttons report BN_CLICKED (0); the keyboard's shortcuts come as 1.
  const bool pressed = code == BN_CLICKED || (control == nullptr && code == 1);
  switch (controlId) {
    case id::AddPictures: if (pressed) AddPicturesClick(); return true;
    case id::AddFolder: if (pressed) AddFolderClick(); return true;
    case id::RemoveSlides: if (pressed) RemoveClick(ListKind::Slides); return true;
    case id::SlideUp: if (pressed) MoveClick(ListKind::Slides, true); return true;
    case id::SlideDown: if (pressed) MoveClick(ListKind::Slides, false); return true;
    case id::SortByName: if (pressed) SortClick(false); return true;
    case id::SortByDate: if (pressed) SortClick(true); return true;
    case id::AddMusic: if (pressed) AddMusicClick(); return true;
    case id::RemoveTracks: if (pressed) RemoveClick(ListKind::Tracks); return true;
    case id::TrackUp: if (pressed) MoveClick(ListKind::Tracks, true); return true;
    case id::TrackDown: if (pressed) MoveClick(ListKind::Tracks, false); return true;
    case id::Play: if (pressed) PlayClick(); return true;
    case id::Stop: if (pressed) StopClick(); return true;
    case id::OpenPackage: if (pressed) OpenPackageClick(); return true;
    case id::SavePackage: if (pressed) SavePackageClick(); return true;
    case id::MakeInstaller: if (pressed) MakeInstallerClick(); return true;
    case id::FullScreen: if (pressed) FullScreenClick(); return true;
    case id::CancelBuild: if (pressed) CancelBuildClick(); return true;
    case id::AllEffects:
    case id::NoEffects:
      if (pressed) {
        std::string& mask = document_.Settings().effectMask;
        // Every effect from kFirstEffect to kLastEffect is set on or off in the mask, shown in the
        // list, and then announced once.
        for (int32_t k = kFirstEffect; k <= kLastEffect; ++k) SetEffectEnabled(mask, k, controlId == id::AllEffects);
        effects_.ShowMask(mask);
        EffectsChanged();
      }
      return true;
    case id::WholeShow: if (pressed) WholeShowClick(); return true;
    case id::Interval:
    case id::Quality:
      // EN_CHANGE fires on every keystroke, including changes made by the spin buttons.
      if (code == EN_CHANGE) SettingChanged(controlId);
      return true;
    case id::Target:
    case id::Around:
    case id::Caption:
    case id::Motion:
      if (code == CBN_SELCHANGE) SettingChanged(controlId);
      return true;
    case id::Sequential:
    case id::Random:
    case id::SoundOn:
    case id::SoundOff:
    case id::SoundContinue:
    case id::FirstSoundOnly:
    case id::IgnoreMouseMove:
    case id::Upright:
      // Check boxes and radio buttons count only on BN_CLICKED; a shortcut's code of 1 does not
      // reach SettingChanged here.
      if (code == BN_CLICKED) SettingChanged(controlId);
      return true;
    default:
      return false;
  }
}

LRESULT MakerWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  bool ended = false, failed = false;
  // The music preview sees every message first; a message it claims never reaches the switch, and
  // a track that ended is reported through MusicEnded.
  if (music_ && music_->HandleMessage(message, wParam, lParam, ended, failed)) {
    if (ended) MusicEnded(failed);
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      // Commands that arrive before the constructor finishes or while filling_ is set go to
      // default handling instead of Command.
      if (!ready_ || filling_) break;
      if (Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
      break;
    case WM_NOTIFY:
      if (ready_ && Notify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
      break;
    case WM_NOTIFYFORMAT:
      // The lists ask for their rows' texts in wide characters: names in any language.
      return NFR_UNICODE;
    case WM_DROPFILES:
      FilesDropped(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kReaderResults:
      TakeReaderResults();
      return 0;
    case kBuildEnded:
      BuildEnded();
      return 0;
    case kShowEnded:
      FullScreenShowEnded();
      return 0;
    case kOpenEnded:
      OpenEnded();
      return 0;
    case kOpenArguments:
      // std::exchange leaves arguments_ empty, so a repeated kOpenArguments adds nothing twice.
      AddPaths(std::exchange(arguments_, {}));
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) ProgressTick();
      if (wParam == kShowTimer) {
        StopTimer(kShowTimer);
        // When the show timer fires, the whole-show preview restarts only if its check box is
        // still checked.
        if (SendMessageA(Control(id::WholeShow), BM_GETCHECK, 0, 0) == BST_CHECKED) RestartWholeShow();
      }
      return 0;
    case WM_SIZE:
      // A minimized window reports a zero client size, which would give negative extra room, so it
      // is not arranged.
      if (controls_ && wParam != SIZE_MINIMIZED) Arrange();
      return 0;
    case WM_GETMINMAXINFO: {
      if (!controls_) break;
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The smallest window is the one whose client area is the base size at the current DPI, so
      // the layout never has to shrink below its 96-DPI design.
      const SIZE least = controls_->Scale().WindowSizeFor(kBaseWidth, kBaseHeight, kStyle, kExStyle);
      info->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case ui::kDpiChangedMessage:
      if (!ready_) break;  // the layout is made for the window's DPI once it exists
      DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus gets it back when the window does.
      focus_.Activated(Handle(), wParam);
      return 0;
    case WM_CLOSE:
      // A package being opened is given up without a question: nothing of it is lost.
      openJob_.reset();
      // A running build needs confirmation and is cancelled by releasing the job. Otherwise
      // unsaved changes need confirmation. Answering no keeps the window open.
      if (job_ && !job_->Ended()) {
        if (!ConfirmDiscard("A build is running. Cancel it and close the Maker?")) return 0;
        job_.reset();
      } else if (Modified() && !ConfirmDiscard("Close the Maker? The pictures and settings have not been saved "
                                              "as a package or an installer.")) {
        return 0;
      }
      DestroyWindow(Handle());
      return 0;
    case WM_DESTROY:
      // The music, the job and the preview pane are released while the window still exists;
      // PostQuitMessage then ends the message loop.
      music_->Stop();
      job_.reset();
      preview_.reset();
      PostQuitMessage(0);
      return 0;
    default:
      // Messages not handled above get a chance at the skin before default handling.
      if (Paint(Handle(), message, wParam, lParam, result)) return result;
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

}  // namespace pavonix::maker
