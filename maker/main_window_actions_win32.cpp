// What the controls of the Maker's main window do.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "authoring/authoring_error.h"
#include "authoring/installer_folder.h"
#include "authoring/package_extract.h"
#include "engine/transitions/effects.h"
#include "maker/file_dialogs_win32.h"
#include "maker/full_screen_preview_win32.h"
#include "maker/installer_dialog_win32.h"
#include "maker/main_window_win32.h"
#include "maker/maker_ids.h"
#include "paths/utf8_names.h"
#include "shared/program_folder.h"
#include "ui/message_dialog_win32.h"
#include "ui/text_win32.h"

namespace pavonix::maker {
namespace {

namespace id = maker_ids;

// Each of these is posted to the window when something ends: kBuildEnded by the build job's
// callback in StartBuild and kOpenEnded by the open job's callback in OpenPackage, both through
// PostMessageA so the handling runs on the window's thread. kShowEnded is handed to
// StartFullScreenShow.
constexpr UINT kBuildEnded = WM_APP + 2;
constexpr UINT kShowEnded = WM_APP + 3;
constexpr UINT kOpenEnded = WM_APP + 5;
// kProgressTimer runs at 100 ms while a build or an open runs and is stopped in BuildEnded or
// OpenEnded. kShowTimer is set for 400 ms after each change; SetTimer with an id already running
// restarts its countdown, so a burst of edits lets it expire once.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kShowTimer = 2;

#ifdef PAVONIX_ENGINE_IN_TREE
// These are handed to FindCompanion beside the program's file name; without the macro they are
// null.
constexpr const char* kEngineInTree = PAVONIX_ENGINE_IN_TREE;
constexpr const char* kInstallerInTree = PAVONIX_INSTALLER_IN_TREE;
#else
constexpr const char* kEngineInTree = nullptr;
constexpr const char* kInstallerInTree = nullptr;
#endif

// Keeps the text after the last backslash, slash or colon, so "C:\show\a.jpg" and "C:a.jpg" both
// give "a.jpg"; a path with none of these comes back whole.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Picks the singular only for exactly one: Counted(1, "slide", "slides") is "1 slide", and
// Counted(0, ...) is "0 slides".
std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TextOf(HWND control) { return ui::ControlText(control); }

// Only BST_CHECKED counts as on, so a box in the indeterminate state reads as off.
bool Checked(HWND control) { return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND control, bool on) { SendMessageA(control, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// A list of lines for a message, the first few of a long one.
std::string Lines(const std::vector<std::string>& lines, size_t most = 12) {
  // Each line is preceded by CRLF, so the result can follow a sentence directly. With 15 lines and
  // most 12, twelve lines are listed, then "(and 3 more)".
  std::string text;
  for (size_t i = 0; i < lines.size() && i < most; ++i) text += "\r\n" + lines[i];
  if (lines.size() > most) text += "\r\n(and " + std::to_string(lines.size() - most) + " more)";
  return text;
}

}  // namespace

// A modal box with one OK button, owned by the main window.
void MakerWindow::Message(const std::string& text, MessageKind kind) {
  ui::MessageDlg(text, kind, MessageButtons::Ok, Handle());
}

// True only when Yes is chosen; closing the box counts as No.
bool MakerWindow::ConfirmDiscard(const std::string& question) {
  return ui::MessageDlg(question, MessageKind::Confirmation, MessageButtons::YesNo, Handle()) == MessageResult::Yes;
}

// ---- Adding ---------------------------------------------------------------------------

void MakerWindow::AddPaths(const std::vector<std::string>& given) {
  // A package comes first: it replaces what is there, and the other files are
  // added to it.  One package at a time.
  std::vector<std::string> packages;
  // A package here is a package path that is not a folder; such folders are expanded below like
  // any other folder.
  for (const std::string& path : given) {
    if (IsPackagePath(path) && !IsFolder(path)) packages.push_back(path);
  }
  // A refusal drops every package given, and RefuseOpenWhileBuilding has already told the user
  // why.
  if (!packages.empty() && RefuseOpenWhileBuilding()) packages.clear();
  // Declining the question drops the packages, but the other files still go on to be added below.
  if (!packages.empty() && Modified() &&
      !ConfirmDiscard("Open " + FileNameOf(packages.front()) + " in place of the pictures and settings here? They "
                      "have not been saved.")) {
    packages.clear();
  }
  // Set once an open has started; OpenPackage returns false only when it could not start, for
  // example when the work folder cannot be made.
  bool opening = false;
  // Tries the packages in order until one starts. For the three packages A, B and C, if A cannot
  // start, B opens and C is listed as not opened.
  for (size_t i = 0; i < packages.size(); ++i) {
    if (!OpenPackage(packages[i])) continue;
    opening = true;
    if (i + 1 < packages.size()) {
      Message("One package opens at a time; these were not opened:" +
                  Lines(std::vector<std::string>(packages.begin() + static_cast<std::ptrdiff_t>(i) + 1, packages.end())),
              MessageKind::Information);
    }
    break;
  }
  // The other files join the package's once it is open.
  if (opening || Opening()) {
    // The files and folders wait in pendingAfterOpen_. OpenEnded hands them back to AddPaths
    // whatever the open's outcome, so they are added to the opened package, or to the current list
    // if the open failed. This also holds when an open was already running.
    for (const std::string& path : given) {
      if (!IsPackagePath(path) || IsFolder(path)) pendingAfterOpen_.push_back(path);
    }
    return;
  }
  std::vector<std::string> paths;
  // Package files were dealt with above and are skipped here. A folder adds the files that
  // TakenFromFolder keeps, and only the first folder names the show when no name is set yet.
  for (const std::string& path : given) {
    if (IsPackagePath(path) && !IsFolder(path)) continue;
    if (IsFolder(path)) {
      for (const std::string& name : TakenFromFolder(FilesOfFolder(path))) paths.push_back(authoring::InFolder(path, name));
      if (suggestedName_.empty()) suggestedName_ = FileNameOf(authoring::TrimmedFolder(path));
    } else {
      paths.push_back(path);
    }
  }
  // One date per path, in the same order, for document_.Add.
  std::vector<std::string> dates;
  dates.reserve(paths.size());
  for (const std::string& path : paths) dates.push_back(FileDate(path));
  // The slides from index before onward are taken as the new ones and handed to the reader with
  // their ids.
  const size_t before = document_.Slides().size();
  const AddOutcome outcome = document_.Add(paths, dates);
  std::vector<std::pair<uint64_t, std::string>> pictures;
  for (size_t i = before; i < document_.Slides().size(); ++i) {
    pictures.emplace_back(document_.Slides()[i].id, document_.Slides()[i].path);
  }
  if (!pictures.empty()) reader_->Add(pictures);
  // revision_ moves only when something was actually added; ListsChanged still runs, which clears
  // any outcome shown.
  if (outcome.slides + outcome.tracks > 0) ++revision_;
  ListsChanged();
  if (!outcome.unknown.empty()) {
    Message("These files were not added: they are neither pictures (.jpg, .jpeg, .png, .heic, .heif, .avif, "
            ".webp) nor music (.mp3, .wav, .mid, .rmi)." + Lines(outcome.unknown),
            MessageKind::Information);
  }
}

// An empty choice from the dialog adds nothing and only refreshes the lists.
void MakerWindow::AddPicturesClick() { AddPaths(AskForPictures(Handle())); }

void MakerWindow::AddMusicClick() { AddPaths(AskForMusic(Handle())); }

void MakerWindow::AddFolderClick() {
  // A cancelled folder dialog gives an empty string, which is ignored.
  const std::string folder = AskForFolder(Handle(), "Choose a folder: its pictures and music are added in name order.");
  if (!folder.empty()) AddPaths({folder});
}

void MakerWindow::FilesDropped(HDROP drop) {
  std::vector<std::string> paths;
  // Index 0xFFFFFFFF makes DragQueryFileW return the number of files. Each length excludes the
  // terminator, so the buffer has one more place and resize drops the trailing NUL.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Utf8FromWide(path));
  }
  // The drop handle is released before AddPaths, which may open modal boxes.
  DragFinish(drop);
  // Explorer hands the dropped names in no particular order; a folder's own
  // pictures come in name order all the same.
  AddPaths(paths);
}

// ---- Editing the lists ----------------------------------------------------------------

void MakerWindow::RemoveClick(ListKind list) {
  // Slide ids are gathered before Remove, while the selected rows still point at those slides; the
  // reader and the thumbnail cache then drop them. Removing tracks stops playback, whichever track
  // is playing.
  const HWND view = list == ListKind::Slides ? slides_.Handle() : tracks_.Handle();
  const Selection selected = SelectedRows(view);
  if (selected.empty()) return;
  if (list == ListKind::Slides) {
    std::vector<uint64_t> gone;
    for (size_t i : selected) gone.push_back(document_.Slides()[i].id);
    reader_->Forget(gone);
    slides_.ForgetThumbnails(gone);
  } else if (music_->Playing()) {
    music_->Stop();
  }
  // Remove returns the rows to select afterwards. They are selected after ListsChanged, so the
  // views already have the new row count.
  const Selection after = document_.Remove(list, selected);
  ++revision_;
  ListsChanged();
  SelectRows(view, after);
}

// The selection returned by MoveUp or MoveDown follows the moved items, so repeated clicks keep
// moving the same rows.
void MakerWindow::MoveClick(ListKind list, bool up) {
  const HWND view = list == ListKind::Slides ? slides_.Handle() : tracks_.Handle();
  const Selection selected = SelectedRows(view);
  if (selected.empty()) return;
  const Selection after = up ? document_.MoveUp(list, selected) : document_.MoveDown(list, selected);
  ++revision_;
  ListsChanged();
  SelectRows(view, after);
}

// Sorting reorders the whole slide list; the old selection is not carried over.
void MakerWindow::SortClick(bool byDate) {
  if (byDate) {
    document_.SortByDate();
  } else {
    document_.SortByName();
  }
  ++revision_;
  ListsChanged();
}

// ---- Music ----------------------------------------------------------------------------

void MakerWindow::PlayClick() {
  // Plays the first selected track, or the first track when none is selected. A player that throws
  // is stopped, the error is shown, and the buttons are updated either way so Stop matches the
  // player's state.
  if (document_.Tracks().empty()) return;
  const Selection selected = SelectedRows(tracks_.Handle());
  const std::string& path = document_.Tracks()[selected.empty() ? 0 : selected.front()].path;
  try {
    music_->Play(path);
    ui::SetControlText(Control(id::Status), "Playing " + FileNameOf(path) + "...");
  } catch (const std::exception& e) {
    music_->Stop();
    Message(FileNameOf(path) + " cannot be played on this PC: " + e.what(), MessageKind::Error);
  }
  UpdateButtons();
}

// UpdateStatus shows nothing while music plays, so it has to run after Stop for the counts to
// return.
void MakerWindow::StopClick() {
  music_->Stop();
  UpdateStatus();
  UpdateButtons();
}

// Both branches stop the player before UpdateStatus, which otherwise keeps the "Playing" text. On
// a failure the track's name is taken before Stop is called.
void MakerWindow::MusicEnded(bool failed) {
  if (failed) {
    const std::string track = FileNameOf(music_->Track());
    music_->Stop();
    UpdateStatus();
    Message(track + " cannot be played on this PC (no sound device, or not a sound file it can play).",
            MessageKind::Information);
  } else {
    music_->Stop();
    UpdateStatus();
  }
  UpdateButtons();
}

// ---- Settings ---------------------------------------------------------------------------

void MakerWindow::ShowSettings() {
  // filling_ marks that the window itself is setting the controls; it is cleared only after the
  // last control is set.
  filling_ = true;
  const auto& s = document_.Settings();
  SetWindowTextA(Control(id::Interval), std::to_string(s.interval).c_str());
  Check(Control(id::Sequential), !s.randomOrder);
  Check(Control(id::Random), s.randomOrder);
  Check(Control(id::SoundOn), s.soundOn);
  Check(Control(id::SoundOff), !s.soundOn);
  Check(Control(id::SoundContinue), s.soundContinue);
  Check(Control(id::FirstSoundOnly), s.firstSoundOnly);
  Check(Control(id::IgnoreMouseMove), s.ignoreMouseMove);
  // Each combo box is set by the enum's value as an index, and SettingChanged casts the index
  // back. The items of Target, Around, Caption and Motion must therefore stay in their enum's
  // order.
  SendMessageA(Control(id::Target), CB_SETCURSEL, static_cast<WPARAM>(s.target), 0);
  // Fitting to a screen turns photos upright first.
  const bool keep = s.target == TargetScreen::Keep;
  // When the target is not Keep, the box shows checked and disabled while s.upright keeps its
  // stored value. With upright false, choosing a screen shows the box checked; going back to Keep
  // shows it unchecked again.
  Check(Control(id::Upright), s.upright || !keep);
  EnableWindow(Control(id::Upright), keep);
  // Around applies only when fitting to a screen, so it is enabled exactly when Upright is
  // disabled.
  SendMessageA(Control(id::Around), CB_SETCURSEL, static_cast<WPARAM>(s.around), 0);
  EnableWindow(Control(id::Around), !keep);
  SendMessageA(Control(id::Caption), CB_SETCURSEL, static_cast<WPARAM>(s.caption), 0);
  SendMessageA(Control(id::Motion), CB_SETCURSEL, static_cast<WPARAM>(s.options.motion), 0);
  SetWindowTextA(Control(id::Quality), std::to_string(s.quality).c_str());
  effects_.ShowMask(s.effectMask);
  // The thumbnails are turned by the same effective value the Upright box shows.
  slides_.SetUpright(s.upright || !keep);
  filling_ = false;
}

// Called for each control change and writes the new value straight into the document's settings.
void MakerWindow::SettingChanged(int controlId) {
  auto& s = document_.Settings();
  // Any text that does not read whole gives back fallback, the current value. Empty text, more
  // than six characters, a parse error or trailing characters all fall back; otherwise the value
  // is clamped. For the interval, "70000" becomes 65535 and "12a" keeps the old value; for
  // quality, "-5" becomes 1, since from_chars reads a minus sign for a signed type.
  auto number = [&](int control, long least, long most, long fallback) {
    const std::string text = TextOf(Control(control));
    // A pasted text need not be a number: what does not read whole keeps the value.
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.size() > 6 || error != std::errc() || stop != end) return fallback;
    return std::clamp(value, least, most);
  };
  switch (controlId) {
    case id::Interval: s.interval = static_cast<uint16_t>(number(id::Interval, 0, 65535, s.interval)); break;
    case id::Quality: s.quality = static_cast<int>(number(id::Quality, 1, 100, s.quality)); break;
    // Each pair of radio buttons is read from one button of the pair, whichever of the two was
    // clicked.
    case id::Sequential:
    case id::Random: s.randomOrder = Checked(Control(id::Random)); break;
    case id::SoundOn:
    case id::SoundOff: s.soundOn = Checked(Control(id::SoundOn)); break;
    case id::SoundContinue: s.soundContinue = Checked(Control(id::SoundContinue)); break;
    case id::FirstSoundOnly: s.firstSoundOnly = Checked(Control(id::FirstSoundOnly)); break;
    case id::IgnoreMouseMove: s.ignoreMouseMove = Checked(Control(id::IgnoreMouseMove)); break;
    case id::Target: {
      // CB_GETCURSEL gives CB_ERR (-1) when nothing is chosen, and then the setting is left as it
      // was.
      const LRESULT chosen = SendMessageA(Control(id::Target), CB_GETCURSEL, 0, 0);
      if (chosen >= 0) s.target = static_cast<TargetScreen>(chosen);
      break;
    }
    case id::Upright: s.upright = Checked(Control(id::Upright)); break;
    case id::Around: {
      const LRESULT chosen = SendMessageA(Control(id::Around), CB_GETCURSEL, 0, 0);
      if (chosen >= 0) s.around = static_cast<pictures::Around>(chosen);
      break;
    }
    case id::Caption: {
      const LRESULT chosen = SendMessageA(Control(id::Caption), CB_GETCURSEL, 0, 0);
      if (chosen >= 0) s.caption = static_cast<authoring::CaptionKind>(chosen);
      break;
    }
    case id::Motion: {
      const LRESULT chosen = SendMessageA(Control(id::Motion), CB_GETCURSEL, 0, 0);
      if (chosen >= 0) s.options.motion = static_cast<MotionMode>(chosen);
      break;
    }
    default: break;
  }
  // Every call counts as an edit, including a control id that changes nothing.
  ++revision_;
  // A change of Target or Upright changes how the pictures look: the box is shown again under
  // filling_, and the thumbnails, the list and the preview are redrawn.
  if (controlId == id::Target || controlId == id::Upright) {
    filling_ = true;
    const bool keep = s.target == TargetScreen::Keep;
    Check(Control(id::Upright), s.upright || !keep);
    EnableWindow(Control(id::Upright), keep);
    // Photos are arranged only on a screen they are fitted to.
    EnableWindow(Control(id::Around), !keep);
    filling_ = false;
    slides_.SetUpright(s.upright || !keep);
    InvalidateRect(slides_.Handle(), nullptr, FALSE);
    RefreshPreviewPictures();
  } else if (controlId == id::Around || controlId == id::Caption) {
    // The notes tell the pairs and the caption files' troubles.
    InvalidateRect(slides_.Handle(), nullptr, FALSE);
    RefreshPreviewPictures();
  }
  // Restarts the 400 ms countdown, so quick changes in a row give one expiry.
  SetTimer(Handle(), kShowTimer, 400, nullptr);
}

void MakerWindow::EditCaption(size_t row) {
  // The slide is looked up by id when the edit ends, since rows may have moved in the meantime. An
  // unchanged caption is not an edit, and the preview is redrawn only when the captions shown are
  // the slides' text.
  slides_.EditCaption(row, [this](uint64_t id, const std::string& caption) {
    const Slide* slide = document_.FindSlide(id);
    if (slide == nullptr || slide->caption == caption) return;
    document_.SetCaption(id, caption);
    ++revision_;
    slides_.RefreshSlide(id);
    if (document_.Settings().caption == authoring::CaptionKind::Text) RefreshPreviewPictures();
  });
}

// ---- Effects ----------------------------------------------------------------------------

void MakerWindow::EffectsChanged() {
  // Each row is mapped to its effect through EffectAt, so row order need not match effect numbers.
  // Only bits that differ from the check boxes are flipped. The count of edits moves even when no
  // bit changed.
  std::string& mask = document_.Settings().effectMask;
  for (int row = 0; row < kLastEffect; ++row) {
    const int32_t k = effects_.EffectAt(row);
    const bool on = ListView_GetCheckState(effects_.Handle(), row) != 0;
    if (EffectEnabled(mask, k) != on) SetEffectEnabled(mask, k, on);
  }
  ++revision_;
  SetTimer(Handle(), kShowTimer, 400, nullptr);
}

void MakerWindow::EffectSelected(int32_t effect) {
  // A chosen effect plays alone, so the Whole show box is cleared first.
  if (Checked(Control(id::WholeShow))) Check(Control(id::WholeShow), false);
  preview_->PlayEffect(effect);
}

void MakerWindow::WholeShowClick() {
  if (Checked(Control(id::WholeShow))) {
    RestartWholeShow();
  } else {
    preview_->Stop();
  }
}

// Does nothing unless Whole show is checked, so it can be called after any change.
void MakerWindow::RestartWholeShow() {
  if (!Checked(Control(id::WholeShow))) return;
  PreviewPane::ShowSource source;
  // A plan with an empty path is used only for its header and slides, since no package is written.
  const BuildPlan plan = document_.Plan("");
  source.header = plan.request.header;
  // The slides as the build makes them: two portraits that share a slide are one.
  const std::vector<std::optional<size_t>> partners = document_.Partners();
  const auto& slides = document_.Slides();
  // Failed slides are skipped. A slide whose partner comes later takes the partner's path, and i
  // jumps to the partner so it is not listed again. With slides 0 to 3, where 1 and 2 are
  // partners, the paths are 0, 1 (with 2), and 3.
  for (size_t i = 0; i < slides.size(); ++i) {
    if (slides[i].state == ProbeState::Failed) continue;
    source.paths.push_back(slides[i].path);
    source.partners.emplace_back();
    if (partners[i] && *partners[i] > i) {
      source.partners.back() = slides[*partners[i]].path;
      i = *partners[i];
    }
  }
  source.slides = plan.request.slides;
  preview_->PlayShow(files_, std::move(source));
}

void MakerWindow::RefreshPreviewPictures() {
  // The first two slides as the build makes them: two portraits that share a
  // slide are one.
  const std::vector<std::optional<size_t>> partners = document_.Partners();
  const auto& slides = document_.Slides();
  std::vector<PictureReader::PreviewPicture> wanted;
  // Uses the same pairing as RestartWholeShow, but stops once two pictures are wanted.
  for (size_t i = 0; i < slides.size() && wanted.size() < 2; ++i) {
    if (slides[i].state == ProbeState::Failed) continue;
    PictureReader::PreviewPicture picture{slides[i].id, slides[i].path, ""};
    if (partners[i] && *partners[i] > i) {
      picture.partner = slides[*partners[i]].path;
      i = *partners[i];
    }
    wanted.push_back(std::move(picture));
  }
  // An id of 0 marks an empty place; TakeReaderResults reads previewIds_[1] == 0 as "one slide
  // only".
  previewIds_[0] = wanted.size() > 0 ? wanted[0].id : 0;
  previewIds_[1] = wanted.size() > 1 ? wanted[1].id : 0;
  // The old decodes are dropped, and the generation returned by SetPreviews lets TakeReaderResults
  // ignore results asked for earlier.
  previewPictures_.clear();
  const PictureSize box{preview_->Width(), preview_->Height()};
  previewGeneration_ = reader_->SetPreviews(wanted, box, document_.Plan("").request.slides);
  // With nothing to read no result will arrive, so the preview is cleared here at once.
  if (wanted.empty()) preview_->SetPictures(Bitmap(), Bitmap(), false);
}

// ---- The pictures as they are read ------------------------------------------------------------

void MakerWindow::RereadThumbnails() {
  // Failed slides are not read again; with no readable slide nothing is queued.
  std::vector<std::pair<uint64_t, std::string>> pictures;
  for (const Slide& s : document_.Slides()) {
    if (s.state != ProbeState::Failed) pictures.emplace_back(s.id, s.path);
  }
  if (pictures.empty()) return;
  // Work queued before at the old size still runs; its thumbnails are not taken
  // (TakeReaderResults).
  reader_->Add(pictures);
  // The status then shows how many pictures are still being read.
  UpdateStatus();
}

// Drains the reader's finished work on the window's thread, applying preview pictures, problems,
// facts and thumbnails in turn.
void MakerWindow::TakeReaderResults() {
  bool failures = false;
  for (PictureReader::Result& r : reader_->TakeResults()) {
    if (r.stage == PictureReader::Stage::Preview) {
      // Only the pictures asked for last: one decoded for an older list or setting is stale.
      if (r.generation != previewGeneration_ || (r.id != previewIds_[0] && r.id != previewIds_[1])) continue;
      // The preview is set only once every picture asked for has arrived. For ids 7 and 9, if 9
      // arrives first it is only stored; when 7 arrives both are shown.
      previewPictures_[r.id] = std::move(r.preview);
      const bool second = previewIds_[1] != 0;
      const bool both = previewPictures_.count(previewIds_[0]) && (!second || previewPictures_.count(previewIds_[1]));
      if (both) {
        // With one slide the effect brings it in over black.
        const Bitmap& first = previewPictures_[previewIds_[0]];
        if (second) {
          preview_->SetPictures(first, previewPictures_[previewIds_[1]], true);
        } else {
          preview_->SetPictures(Bitmap(), first, true);
        }
      }
      continue;
    }
    // The slide may have been removed since the work was queued; its result is dropped.
    Slide* slide = document_.FindSlide(r.id);
    if (slide == nullptr) continue;
    // A problem is recorded from the full read, or from an early stage while the slide is still
    // pending. A failed slide leaves the preview pair, which is why failures refresh the preview.
    if (!r.reading.problem.empty()) {
      if (r.stage == PictureReader::Stage::Full || slide->state == ProbeState::Pending) {
        document_.SetProblem(r.id, r.reading.problem);
        failures = true;
      }
    } else if (r.stage == PictureReader::Stage::Full) {
      document_.SetFacts(r.id, r.reading.facts);
    } else if (slide->state == ProbeState::Pending) {
      slide->facts = r.reading.facts;
    }
    // A thumbnail made for the size before a change of DPI is stale.
    if (!r.reading.thumbnail.IsEmpty() && r.box == slides_.ThumbnailSize()) {
      slides_.SetThumbnail(r.id, r.reading.thumbnail, r.reading.facts.orientation);
    }
    // The row is redrawn even when no thumbnail was taken, so new facts or problems show.
    slides_.RefreshSlide(r.id);
  }
  if (failures) RefreshPreviewPictures();
  UpdateStatus();
}

// ---- Opening a package ---------------------------------------------------------------------

void MakerWindow::OpenPackageClick() {
  // The checks run in order: refuse first, then confirm the discard, then ask for the file.
  if (RefuseOpenWhileBuilding()) return;
  if (Modified() && !ConfirmDiscard("Open a package in place of the pictures and settings here? They have not been "
                                   "saved.")) {
    return;
  }
  const std::string path = AskForPackageToOpen(Handle());
  if (!path.empty()) OpenPackage(path);
}

// False once OpenEnded has moved the job out, even before the object is destroyed.
bool MakerWindow::Opening() const { return openJob_ && !openJob_->Ended(); }

// Returns true after showing its own message, so callers only need to return. A running open is
// reported before a running build.
bool MakerWindow::RefuseOpenWhileBuilding() {
  if (Opening()) {
    Message("A package is being opened. Wait for it, or cancel it, before opening another.", MessageKind::Information);
    return true;
  }
  if (!job_ || job_->Ended()) return false;
  Message("A package cannot be opened while a build runs: it would take the place of the pictures being built. "
          "Wait for the build to end, or cancel it.",
          MessageKind::Information);
  return true;
}

// Each open gets a fresh work folder. The result comes later through kOpenEnded and OpenEnded;
// true means only that the job started.
bool MakerWindow::OpenPackage(const std::string& path) {
  if (RefuseOpenWhileBuilding()) return false;
  const std::string folder = work_.NewFolder("package");
  if (folder.empty()) {
    Message("The package cannot be opened: the Maker's work folder cannot be made in the temporary folder.",
            MessageKind::Error);
    return false;
  }
  // Every slide is decoded first, as the show would: on a thread, with progress
  // and Cancel, as a build.
  outcome_.clear();
  const HWND window = Handle();
  openJob_ = std::make_unique<OpenJob>(files_, path, folder, [window] { PostMessageA(window, kOpenEnded, 0, 0); });
  SendMessageA(Control(id::Progress), PBM_SETPOS, 0, 0);
  ShowWindow(Control(id::Progress), SW_SHOW);
  ShowWindow(Control(id::CancelBuild), SW_SHOW);
  EnableWindow(Control(id::CancelBuild), TRUE);
  StartTimer(kProgressTimer, 100);
  ProgressTick();
  UpdateButtons();
  return true;
}

void MakerWindow::OpenEnded() {
  // Ignores a kOpenEnded that arrives with no job, or before the job reports it has ended.
  if (!openJob_ || !openJob_->Ended()) return;
  StopTimer(kProgressTimer);
  // The job is moved out first, so Opening() is false and UpdateStatus and UpdateButtons see no
  // job. The local keeps it, and path, alive to the end of this call.
  const std::unique_ptr<OpenJob> job = std::move(openJob_);
  ShowWindow(Control(id::Progress), SW_HIDE);
  ShowWindow(Control(id::CancelBuild), SW_HIDE);
  const std::string& path = job->Package();
  // Only the outcomes other than Done remove the job's folder.
  switch (job->Outcome()) {
    case OpenJob::Status::Done:
      TakeOpenedPackage(path, job->Extracted());
      break;
    case OpenJob::Status::Cancelled:
      RemoveTree(job->Folder());
      ShowOutcome("Cancelled: " + FileNameOf(path) + " was not opened.");
      break;
    case OpenJob::Status::Refused:
      RemoveTree(job->Folder());
      UpdateStatus();
      Message(path + " cannot be opened: mpftool check finds these problems in it:" + Lines(job->Problems()),
              MessageKind::Error);
      break;
    case OpenJob::Status::Failed:
      RemoveTree(job->Folder());
      UpdateStatus();
      Message("The package cannot be opened: " + job->Error(), MessageKind::Error);
      break;
  }
  UpdateButtons();
  // std::exchange empties the queue before AddPaths runs, so anything AddPaths queues again starts
  // a new list.
  if (!pendingAfterOpen_.empty()) AddPaths(std::exchange(pendingAfterOpen_, {}));
}

void MakerWindow::TakeOpenedPackage(const std::string& path, const authoring::ExtractedPackage& extracted) {
  // Everything about the old list goes first: the music, the reader's queued ids, the thumbnails,
  // then the slides and settings.
  music_->Stop();
  std::vector<uint64_t> gone;
  for (const Slide& s : document_.Slides()) gone.push_back(s.id);
  reader_->Forget(gone);
  slides_.ForgetThumbnails();
  document_.Clear();
  document_.TakeSettingsOf(extracted.header);
  // Tracks and slides go to Add in one call, with no dates.
  std::vector<std::string> files = extracted.tracks;
  files.insert(files.end(), extracted.slides.begin(), extracted.slides.end());
  document_.Add(files);
  std::vector<std::pair<uint64_t, std::string>> pictures;
  for (const Slide& s : document_.Slides()) pictures.emplace_back(s.id, s.path);
  reader_->Add(pictures);
  lastPackage_ = path;
  const std::string name = FileNameOf(path);
  // Drops the extension: "Holiday.mpf" gives "Holiday". With no dot, find_last_of gives npos and
  // the whole name is kept.
  suggestedName_ = name.substr(0, name.find_last_of('.'));
  // The settings are shown before ListsChanged, so the preview it refreshes uses the package's
  // settings.
  ShowSettings();
  ListsChanged();
  // The opened package counts as unmodified: the saved revision is set to the current one without
  // moving revision_.
  savedRevision_ = revision_;
  ui::SetCaption(Handle(), name + " - Pavonix Maker");
}

// ---- Building ------------------------------------------------------------------------------

bool MakerWindow::ReadyToBuild() {
  // While a job runs, this returns false silently, since the buttons are already disabled.
  // Otherwise only the first problem is shown.
  if ((job_ && !job_->Ended()) || Opening()) return false;
  const std::vector<std::string> problems = document_.Problems();
  if (problems.empty()) return true;
  Message(problems.front(), MessageKind::Information);
  return false;
}

void MakerWindow::SavePackageClick() {
  if (!ReadyToBuild()) return;
  // The name offered is, in order of preference: the last package's path, the show's name with
  // ".mpf", or a default.
  const std::string suggested = !lastPackage_.empty() ? lastPackage_
                                : !suggestedName_.empty() ? suggestedName_ + ".mpf"
                                                          : std::string("My screensaver.mpf");
  const std::string path = AskWhereToSavePackage(Handle(), suggested);
  if (path.empty()) return;
  BuildRequest request;
  const BuildPlan plan = document_.Plan(path);
  request.package = plan.request;
  StartBuild(BuildKind::Package, std::move(request), path);
}

void MakerWindow::MakeInstallerClick() {
  if (!ReadyToBuild()) return;
  // The engine is checked first, so when both are missing the message names pavonix.exe.
  const std::string engine = FindCompanion("pavonix.exe", kEngineInTree);
  const std::string installer = FindCompanion("corvessa.exe", kInstallerInTree);
  if (engine.empty() || installer.empty()) {
    Message(std::string(engine.empty() ? "pavonix.exe" : "corvessa.exe") + " is not beside the Maker (in " +
                RunningProgramFolder() + "). It belongs in the same folder, as the zip holds them.",
            MessageKind::Error);
    return;
  }
  const std::string name = suggestedName_.empty() ? "My screensaver" : suggestedName_;
  const auto choice = AskForInstaller(Handle(), skin_, name, "");
  if (!choice) return;
  // The name chosen in the dialog is kept even if the build later fails or is cancelled.
  suggestedName_ = choice->name;
  BuildRequest request;
  // The package is written as pavonix.mpf inside the chosen folder, beside the installer's files.
  request.package = document_.Plan(authoring::InFolder(choice->folder, "pavonix.mpf")).request;
  authoring::InstallerFolderPlan folder;
  folder.name = choice->name;
  folder.engine = engine;
  folder.installer = installer;
  const std::string text = authoring::DefaultInstallText(choice->name);
  // The install text is stored as its bytes, copied one char at a time.
  folder.installText.assign(text.begin(), text.end());
  folder.folder = choice->folder;
  folder.temporarySuffix = ".maker-tmp";
  request.installer = folder;
  StartBuild(BuildKind::Installer, std::move(request), choice->folder);
}

void MakerWindow::FullScreenClick() {
  if (!ReadyToBuild()) return;
  if (FindCompanion("pavonix.exe", kEngineInTree).empty()) {
    Message("pavonix.exe is not beside the Maker (in " + RunningProgramFolder() + "): the preview needs it.",
            MessageKind::Error);
    return;
  }
  // Each preview builds into a fresh folder, recorded in showFolder_ so that RemoveShowFolder can
  // delete it whatever the outcome.
  const std::string folder = work_.NewFolder("preview");
  if (folder.empty()) {
    Message("The Maker's work folder cannot be made in the temporary folder.", MessageKind::Error);
    return;
  }
  showFolder_ = folder;
  const std::string package = authoring::InFolder(folder, "Pavonix Maker preview.mpf");
  BuildRequest request;
  request.package = document_.Plan(package).request;
  StartBuild(BuildKind::FullScreen, std::move(request), package);
}

void MakerWindow::StartBuild(BuildKind kind, BuildRequest request, const std::string& target) {
  // Slides that already failed are listed now and reported with the build's own left-outs in
  // BuildEnded.
  jobLeftOut_.clear();
  for (const Slide& s : document_.Slides()) {
    if (s.state == ProbeState::Failed) jobLeftOut_.push_back(FileNameOf(s.path) + ": " + s.problem);
  }
  // Pictures the list has not read in full are read by the build.
  for (size_t i = 0; i < request.package.inputs.size(); ++i) {
    for (const Slide& s : document_.Slides()) {
      if (s.state == ProbeState::Pending && s.path == request.package.inputs[i]) {
        request.unread.push_back(i);
        break;
      }
    }
  }
  // The reader pauses for the build and resumes in BuildEnded.
  reader_->Pause(true);
  outcome_.clear();
  jobKind_ = kind;
  jobTarget_ = target;
  // The revision being built; a finished save marks only this revision as saved.
  jobRevision_ = revision_;
  const HWND window = Handle();
  job_ = std::make_unique<BuildJob>(files_, std::move(request), [window] { PostMessageA(window, kBuildEnded, 0, 0); });
  // The range set here is replaced on each tick by ProgressTick.
  SendMessageA(Control(id::Progress), PBM_SETRANGE32, 0, 100);
  SendMessageA(Control(id::Progress), PBM_SETPOS, 0, 0);
  ShowWindow(Control(id::Progress), SW_SHOW);
  ShowWindow(Control(id::CancelBuild), SW_SHOW);
  EnableWindow(Control(id::CancelBuild), TRUE);
  StartTimer(kProgressTimer, 100);
  ProgressTick();
  UpdateButtons();
}

void MakerWindow::ProgressTick() {
  // An open job takes the status and the bar ahead of a build.
  if (openJob_) {
    const size_t done = openJob_->Done(), total = openJob_->Total();
    // max(total, 1) keeps the range from being empty while total is still 0.
    SendMessageA(Control(id::Progress), PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<size_t>(total, 1)));
    SendMessageA(Control(id::Progress), PBM_SETPOS, done, 0);
    const std::string what = "Opening " + FileNameOf(openJob_->Package());
    ui::SetControlText(Control(id::Status),
                       openJob_->CancelRequested() ? std::string("Cancelling...")
                       : total == 0                ? what + "..."
                                                   : what + ": checking slide " + std::to_string(done) + " of " +
                                                         std::to_string(total) + "...");
    return;
  }
  if (!job_) return;
  const size_t done = job_->Done(), total = job_->Total();
  SendMessageA(Control(id::Progress), PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<size_t>(total, 1)));
  SendMessageA(Control(id::Progress), PBM_SETPOS, done, 0);
  const char* what = jobKind_ == BuildKind::Installer ? "Making the installer"
                     : jobKind_ == BuildKind::Package  ? "Saving the package"
                                                       : "Making the preview";
  // Gives, for example, "Saving the package: slide 3 of 10...". "Checking" is shown while the job
  // checks the slides, and "Cancelling..." once a cancel is asked for.
  std::string text = job_->CancelRequested() ? std::string("Cancelling...")
                     : total == 0            ? std::string(what) + ": checking the pictures..."
                     : job_->Checking()      ? std::string(what) + ": checking slide " + std::to_string(done) +
                                                   " of " + std::to_string(total) + "..."
                                             : std::string(what) + ": slide " + std::to_string(done) + " of " +
                                                   std::to_string(total) + "...";
  ui::SetControlText(Control(id::Status), text);
}

void MakerWindow::CancelBuildClick() {
  // Cancel is disabled after one press. ProgressTick then shows "Cancelling..." at once instead of
  // on the next tick.
  if (Opening()) {
    openJob_->Cancel();
    EnableWindow(Control(id::CancelBuild), FALSE);
    ProgressTick();
    return;
  }
  if (!job_ || job_->Ended()) return;
  job_->Cancel();
  EnableWindow(Control(id::CancelBuild), FALSE);
  ProgressTick();
}

void MakerWindow::BuildEnded() {
  // Ignores a stray kBuildEnded, as OpenEnded does for opens.
  if (!job_ || !job_->Ended()) return;
  StopTimer(kProgressTimer);
  // The job is moved out so UpdateStatus and UpdateButtons see no build; the outcome reference
  // stays valid while the local lives.
  const std::unique_ptr<BuildJob> job = std::move(job_);
  ShowWindow(Control(id::Progress), SW_HIDE);
  ShowWindow(Control(id::CancelBuild), SW_HIDE);
  reader_->Pause(false);
  const BuildOutcome& outcome = job->Outcome();
  // Pictures the build could not use are marked in the list.
  std::vector<std::string> leftOut = std::move(jobLeftOut_);
  // Every slide with a left-out path is marked, including duplicates of the same path.
  for (const auto& [path, reason] : outcome.leftOut) {
    for (const Slide& s : document_.Slides()) {
      if (s.path == path) document_.SetProblem(s.id, reason);
    }
    leftOut.push_back(FileNameOf(path) + ": " + reason);
  }
  slides_.Refresh();
  UpdateStatus();
  UpdateButtons();
  // A full-screen preview that will not be shown leaves nothing in the work folder.
  if (jobKind_ == BuildKind::FullScreen && outcome.status != BuildOutcome::Status::Done) RemoveShowFolder();
  switch (outcome.status) {
    case BuildOutcome::Status::Cancelled:
      ShowOutcome("Cancelled: nothing was written.");
      return;
    case BuildOutcome::Status::Failed: {
      const char* what = jobKind_ == BuildKind::Installer ? "The installer was not made"
                         : jobKind_ == BuildKind::Package  ? "The package was not saved"
                                                           : "The preview cannot be shown";
      Message(std::string(what) + ":\r\n\r\n" + outcome.error, MessageKind::Error);
      return;
    }
    case BuildOutcome::Status::Done: break;
  }
  // For example, "12 slides, 1 track".
  const std::string counts = Counted(outcome.result.slides, "slide", "slides") + ", " +
                             Counted(outcome.result.sounds, "track", "tracks");
  const std::string without =
      leftOut.empty() ? std::string()
                      : "\r\n\r\nThese pictures cannot be read and were left out:" + Lines(leftOut);
  switch (jobKind_) {
    case BuildKind::Package:
      // What was built is saved; edits made while it ran are not.
      savedRevision_ = std::max(savedRevision_, jobRevision_);
      lastPackage_ = jobTarget_;
      ShowOutcome("Saved " + FileNameOf(jobTarget_) + ": " + counts + ".");
      if (!leftOut.empty()) Message("The package " + jobTarget_ + " is saved." + without, MessageKind::Information);
      break;
    case BuildKind::Installer:
      savedRevision_ = std::max(savedRevision_, jobRevision_);
      ShowOutcome("Installer made in " + jobTarget_ + ": " + counts + ".");
      Message("The installer of \"" + suggestedName_ + "\" is ready in " + jobTarget_ +
                  ".\r\n\r\nCopy the folder to any PC and run corvessa.exe there to install the screensaver." +
                  without,
              MessageKind::Information);
      break;
    case BuildKind::FullScreen:
      try {
        StartFullScreenShow(FindCompanion("pavonix.exe", kEngineInTree), jobTarget_, Handle(), kShowEnded);
        // The window stays disabled while the show runs; FullScreenShowEnded enables it again on
        // kShowEnded.
        EnableWindow(Handle(), FALSE);
        ShowOutcome("The show runs full screen: a key or a click ends it.");
      } catch (const std::exception& e) {
        // A show that cannot start removes its package at once.
        RemoveShowFolder();
        Message(std::string("The preview cannot be shown: ") + e.what(), MessageKind::Error);
      }
      break;
  }
}

void MakerWindow::RemoveShowFolder() {
  // Clearing the path makes a second call harmless; both the failure paths and the end of the show
  // call this.
  if (!showFolder_.empty()) RemoveTree(showFolder_);
  showFolder_.clear();
}

void MakerWindow::FullScreenShowEnded() {
  // The package and the engine's copy go with the show: each F5 would
  // otherwise leave both in the temporary folder for as long as the Maker runs.
  RemoveShowFolder();
  // Re-enables the window disabled in BuildEnded, and clears the outcome so the counts return.
  EnableWindow(Handle(), TRUE);
  SetForegroundWindow(Handle());
  outcome_.clear();
  UpdateStatus();
}

// ---- The window's state -------------------------------------------------------------------

void MakerWindow::ShowOutcome(const std::string& text) {
  // The outcome stays until the lists change, a new job starts or a show ends.
  outcome_ = text;
  UpdateStatus();
}

void MakerWindow::ListsChanged() {
  // Any change to the lists drops the outcome message and refreshes both views, the preview, the
  // status and the buttons.
  outcome_.clear();
  slides_.Refresh();
  tracks_.Refresh();
  RefreshPreviewPictures();
  SetTimer(Handle(), kShowTimer, 400, nullptr);
  UpdateStatus();
  UpdateButtons();
}

void MakerWindow::UpdateStatus() {
  // The status has one owner at a time: a running job (through ProgressTick), then playing music,
  // then a stored outcome, and only then the counts below.
  if (job_ || openJob_) return;
  if (music_ && music_->Playing()) return;
  if (!outcome_.empty()) {
    ui::SetControlText(Control(id::Status), outcome_);
    return;
  }
  const auto& slides = document_.Slides();
  const size_t failed = std::count_if(slides.begin(), slides.end(), [](const Slide& s) { return s.state == ProbeState::Failed; });
  std::string text = Counted(slides.size(), "slide", "slides") + ", " +
                     Counted(document_.Tracks().size(), "track", "tracks");
  const size_t reading = reader_ ? reader_->Outstanding() : 0;
  // min() keeps the subtraction from wrapping when more reads are outstanding than there are
  // slides. With 10 slides and 4 outstanding it shows "6 of 10"; with 12 outstanding, "0 of 10".
  if (reading > 0) text += "; reading the pictures: " + std::to_string(slides.size() - std::min(reading, slides.size())) +
                           " of " + std::to_string(slides.size());
  // For example, "3 slides, 1 track; 2 pictures cannot be used".
  if (failed > 0) text += "; " + Counted(failed, "picture cannot", "pictures cannot") + " be used";
  ui::SetControlText(Control(id::Status), text);
}

void MakerWindow::UpdateButtons() {
  const bool building = (job_ && !job_->Ended()) || Opening();
  const bool slidesChosen = !SelectedRows(slides_.Handle()).empty();
  const bool tracksChosen = !SelectedRows(tracks_.Handle()).empty();
  // Remove and Move need a selection in their own list; sorting needs at least two slides.
  for (int control : {id::RemoveSlides, id::SlideUp, id::SlideDown}) EnableWindow(Control(control), slidesChosen);
  for (int control : {id::RemoveTracks, id::TrackUp, id::TrackDown}) EnableWindow(Control(control), tracksChosen);
  EnableWindow(Control(id::SortByName), document_.Slides().size() > 1);
  EnableWindow(Control(id::SortByDate), document_.Slides().size() > 1);
  EnableWindow(Control(id::Play), !document_.Tracks().empty());
  EnableWindow(Control(id::Stop), music_ && music_->Playing());
  // Building, saving and opening are blocked while a build or an open runs; Cancel's own state is
  // set by StartBuild, OpenPackage and CancelBuildClick.
  for (int control : {id::FullScreen, id::SavePackage, id::MakeInstaller, id::OpenPackage}) {
    EnableWindow(Control(control), !building);
  }
}

}  // namespace pavonix::maker
