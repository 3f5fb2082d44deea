// The Maker's preview pane: one effect played over and over between the first
// two slides, or the whole show at the pane's size, as the Display Properties
// preview runs it (the slide thread with the pictures fitted to the pane).
// What is drawn is the real renderer's work on a canvas of the pane's size,
// shown through the show's own presenter.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/canvas.h"
#include "authoring/slide_prep.h"
#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"
#include "engine/transitions/slide_thread.h"
#include "engine/windows/presenter_win32.h"
#include "maker/effect_loop.h"
#include "ui/window_win32.h"

namespace pavonix::maker {

class PreviewPane final : public ui::Window {
 public:
  PreviewPane(HWND parent, int controlId, const RECT& r);
  ~PreviewPane() override;

  // A new place or size (a change of layout or DPI): the effect starts over; a
  // show ends, for the caller to start again at the new size.
  void Place(const RECT& r);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // The pictures the effects play between (either may be empty: black).
  void SetPictures(const Bitmap& from, const Bitmap& to, bool havePictures);
  // Plays the effect over and over; 0 plays nothing.
  void PlayEffect(int32_t effect);
  int32_t Effect() const { return effect_; }

  struct ShowSource {
    PackageHeader header;            // the settings; ImageCount is the number of paths
    std::vector<std::string> paths;  // the slides, in package order
    std::vector<std::string> partners;  // for each, the photo that shares its slide, or empty
    authoring::SlideOptions slides;  // made as the build makes them (SlideForPreview)
  };
  // Runs the whole show until Stop or the next PlayEffect.
  void PlayShow(FileAccess& files, ShowSource source);
  bool ShowRunning() const { return thread_ != nullptr; }
  void Stop();

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MakeSurface();
  void StepEffect();
  void Paint();

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<WindowPresenter> presenter_;
  Bitmap from_, to_;
  bool havePictures_ = false;
  HFONT font_ = nullptr;  // WM_SETFONT's, owned by the window's layout
  int32_t effect_ = 0;
  std::unique_ptr<EffectLoop> loop_;
  ShowSource show_;
  std::unique_ptr<SlideThread> thread_;
};

}  // namespace pavonix::maker
