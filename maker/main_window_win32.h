// The Maker's main window: the slides and the music on the left, the show's
// settings and the effects with their preview on the right, and the builds
// along the bottom.
//
// The window shows the document (maker_document.h) and changes it only through
// its operations; pictures are read by PictureReader's threads and builds run
// as a BuildJob, so the window answers at all times.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/std_file_access.h"
#include "maker/build_job.h"
#include "maker/list_views_win32.h"
#include "maker/maker_document.h"
#include "maker/maker_system_win32.h"
#include "maker/music_preview_win32.h"
#include "maker/open_job.h"
#include "maker/picture_reader.h"
#include "maker/preview_pane_win32.h"
#include "ui/control_layout_win32.h"
#include "ui/message_dialog.h"
#include "ui/skin_win32.h"
#include "ui/tab_page_win32.h"
#include "ui/window_win32.h"

namespace pavonix::maker {

class MakerWindow final : public ui::Window {
 public:
  // arguments: files, folders and packages to open with, as the command line gave them.
  explicit MakerWindow(std::vector<std::string> arguments);
  ~MakerWindow() override;

  void Show();
  // The keyboard's shortcuts, for the message loop.
  HACCEL Accelerators() const { return accelerators_; }

 private:
  enum class BuildKind { Package, Installer, FullScreen };

  // ---- Building the window (main_window_win32.cpp) ----
  void CreateControls();
  void CreateShowPage(HWND page);
  void CreateEffectsPage(HWND page);
  void SelectPage(int index);
  void Arrange();
  void DpiChanged(UINT dpi, const RECT& suggested);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool Command(int controlId, int code, HWND control);
  bool Notify(const NMHDR& header, LRESULT& result);
  bool ListKey(HWND list, WORD key);
  bool Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // ---- What the controls do (main_window_actions_win32.cpp) ----
  void AddPicturesClick();
  void AddFolderClick();
  void AddMusicClick();
  void RemoveClick(ListKind list);
  void MoveClick(ListKind list, bool up);
  void SortClick(bool byDate);
  void PlayClick();
  void StopClick();
  void OpenPackageClick();
  void SavePackageClick();
  void MakeInstallerClick();
  void FullScreenClick();
  void CancelBuildClick();
  void FilesDropped(HDROP drop);
  void SettingChanged(int controlId);
  // Opens the row's caption for typing in place.
  void EditCaption(size_t row);
  void EffectsChanged();
  void EffectSelected(int32_t effect);
  void WholeShowClick();

  // Adds files (folders give their pictures and music; packages are opened).
  void AddPaths(const std::vector<std::string>& paths);
  // Replaces the document by the package's content; false when it was refused.
  // Starts opening the package (OpenJob); false when it cannot start.
  bool OpenPackage(const std::string& path);
  void OpenEnded();
  void TakeOpenedPackage(const std::string& path, const authoring::ExtractedPackage& extracted);
  bool Opening() const;
  // While a build runs no package opens (by the button, Ctrl+O or a drop): says
  // so and gives true.
  bool RefuseOpenWhileBuilding();
  void TakeReaderResults();
  void StartBuild(BuildKind kind, BuildRequest request, const std::string& target);
  void ProgressTick();
  void BuildEnded();
  void FullScreenShowEnded();
  // Reads every picture's thumbnail again, at the list's thumbnail size.
  void RereadThumbnails();
  void RemoveShowFolder();
  void MusicEnded(bool failed);

  void ShowSettings();
  void ListsChanged();
  void UpdateStatus();
  void ShowOutcome(const std::string& text);
  void UpdateButtons();
  void RefreshPreviewPictures();
  void RestartWholeShow();
  // The reasons nothing can be built yet, told to the user; true when there are none.
  bool ReadyToBuild();
  bool ConfirmDiscard(const std::string& question);
  void Message(const std::string& text, MessageKind kind);

  std::vector<std::string> arguments_;
  MakerDocument document_;
  StdFileAccess files_;
  WorkFolder work_;
  std::unique_ptr<PictureReader> reader_;
  std::unique_ptr<BuildJob> job_;
  std::unique_ptr<OpenJob> openJob_;
  // Files dropped or chosen with a package, added once it is open.
  std::vector<std::string> pendingAfterOpen_;
  BuildKind jobKind_ = BuildKind::Package;
  std::string jobTarget_;
  std::string showFolder_;  // the full-screen preview's package and engine, until its show ends
  // The pictures the list had marked, which the build leaves out: "name: reason".
  std::vector<std::string> jobLeftOut_;
  // How the last build ended ("Cancelled: nothing was written.", "Saved ..."): the
  // status line shows it, while the pictures go on being read, until the lists
  // change or another build starts.
  std::string outcome_;
  // Every edit of the lists or the settings counts one revision.  A build takes
  // the revision it started from, and only that one counts as saved when it
  // ends: an edit made while it ran is still unsaved.
  uint64_t revision_ = 0;
  uint64_t savedRevision_ = 0;
  uint64_t jobRevision_ = 0;
  bool Modified() const { return revision_ != savedRevision_; }
  bool ready_ = false;
  bool filling_ = false;  // the window sets its controls itself: no changes to take
  std::string lastPackage_;
  std::string suggestedName_;

  std::unique_ptr<ui::ControlLayout> controls_;
  ui::SkinData skin_;
  HACCEL accelerators_ = nullptr;
  ui::FocusMemory focus_;
  ui::TabPage showPage_;
  ui::TabPage effectsPage_;
  SlideListView slides_;
  TrackListView tracks_;
  EffectListView effects_;
  std::unique_ptr<PreviewPane> preview_;
  std::unique_ptr<MusicPreview> music_;
  // The pictures of the preview: the first two slides that can be read.
  uint64_t previewIds_[2] = {0, 0};
  uint64_t previewGeneration_ = 0;  // of the pictures asked for last (PictureReader::SetPreviews)
  std::map<uint64_t, Bitmap> previewPictures_;
  std::map<int, HWND> control_;  // by control id
  HWND Control(int id) const;
};

}  // namespace pavonix::maker
