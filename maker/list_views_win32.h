// The three list views of the Maker's window: the slides with their
// thumbnails, the music, and the effects with their check boxes.
//
// The slide and music lists are virtual: they hold no items of their own and
// ask the document for each row as it is drawn, so 500 photos list at once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "maker/maker_document.h"

namespace pavonix::maker {

// The selected rows of a list view, ascending.
Selection SelectedRows(HWND list);
// Selects exactly these rows, the first of them focused and in view.
void SelectRows(HWND list, const Selection& rows);

class SlideListView {
 public:
  // list: a report list view with LVS_OWNERDATA, made by the window.
  void Attach(HWND list, const MakerDocument& document, UINT dpi);
  HWND Handle() const { return list_; }
  // A new DPI: columns and thumbnails at the new size.
  void ChangeDpi(UINT dpi);
  // The thumbnail's size for the window's DPI.
  PictureSize ThumbnailSize() const { return thumbnail_; }

  // The last column takes the room the others leave.
  void FitColumns();
  // The number of rows follows the document; every row is drawn afresh.
  void Refresh();
  void RefreshSlide(uint64_t id);
  // The picture as stored; shown turned upright when upright is set.
  void SetThumbnail(uint64_t id, const Bitmap& stored, int orientation);
  void ForgetThumbnails();
  // The thumbnails of slides that have left the list.
  void ForgetThumbnails(const std::vector<uint64_t>& ids);
  // Redraws every thumbnail turned or not, as upright says.
  void SetUpright(bool upright);

  // LVN_GETDISPINFO, in wide text: the names may be in any language.
  void FillRow(NMLVDISPINFOW& info);

  // The caption typed in place: an edit over the row's caption cell.  Enter
  // or leaving it keeps the text (given to done with the slide's id), Escape
  // drops it.  A new edit, or the list changing, ends the one open.
  void EditCaption(size_t row, std::function<void(uint64_t id, const std::string& caption)> done);
  // The row and column under a point of the list's client area; -1 for none.
  std::pair<int, int> CellAt(POINT point) const;
  void EndCaptionEdit(bool keep);

 private:
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  int ImageOf(const Slide& slide) const;
  void PutImage(uint64_t id);
  void MakeImageList();

  HWND list_ = nullptr;
  const MakerDocument* document_ = nullptr;
  UINT dpi_ = 96;
  PictureSize thumbnail_{64, 48};
  bool upright_ = true;
  HIMAGELIST images_ = nullptr;
  struct Thumb {
    Bitmap stored;
    int orientation = 1;
    int image = -1;
  };
  std::map<uint64_t, Thumb> thumbs_;
  std::wstring text_;  // the text handed out last, alive until the next request
  HWND edit_ = nullptr;
  uint64_t editing_ = 0;
  std::function<void(uint64_t, const std::string&)> edited_;
};

class TrackListView {
 public:
  void Attach(HWND list, const MakerDocument& document, UINT dpi);
  void ChangeDpi(UINT dpi);
  void FitColumns();
  void Refresh();
  void FillRow(NMLVDISPINFOW& info);
  HWND Handle() const { return list_; }

 private:
  HWND list_ = nullptr;
  UINT dpi_ = 96;
  const MakerDocument* document_ = nullptr;
  std::wstring text_;
};

class EffectListView {
 public:
  // Fills the list with every effect of the catalogue.
  void Attach(HWND list, UINT dpi);
  void ChangeDpi(UINT dpi);
  // Checks the boxes as the mask says.
  void ShowMask(const std::string& mask);
  // The effect of a row, and the row of an effect.
  int32_t EffectAt(int row) const;
  HWND Handle() const { return list_; }
  // True while the window itself changes the boxes (their notifications are not the user's).
  bool Updating() const { return updating_; }

 private:
  HWND list_ = nullptr;
  bool updating_ = false;
};

}  // namespace pavonix::maker
