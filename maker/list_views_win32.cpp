/*
 * Runs the Maker's three list views. SlideListView and TrackListView are virtual lists: they set
 * only a row count from the MakerDocument and fill each row on request in FillRow. SlideListView
 * keeps a thumbnail per slide id in a map, together with its index in an image list whose images 0
 * and 1 are the waiting and error glyphs; that list is rebuilt whenever the DPI changes or
 * thumbnails are dropped. It also edits captions in place through a child edit control.
 * EffectListView holds real items, one per effect number, with checkboxes set from a mask. Attach
 * must come first, since it stores the list and the document that the other calls use.
 */
#include "maker/list_views_win32.h"

#include <algorithm>
#include <cstdio>

#include "engine/transitions/effects.h"
#include "maker/effect_names.h"
#include "maker/maker_ids.h"
#include "paths/utf8_names.h"
#include "pictures/picture_orientation.h"
#include "ui/dpi_win32.h"

namespace pavonix::maker {
namespace {

// A note as the list shows it: its first letter a capital.
std::string Capitalised(std::string note) {
  // Only an ASCII lower-case letter is raised.
  if (!note.empty() && note[0] >= 'a' && note[0] <= 'z') note[0] = static_cast<char>(note[0] - 'a' + 'A');
  return note;
}

std::string FileNameOf(const std::string& path) {
  // The search includes a colon, so "C:photo.jpg" gives "photo.jpg"; a path with no separator is
  // returned whole.
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AddColumn(HWND list, int index, const char* title, int width, int format = LVCFMT_LEFT) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.fmt = format;
  column.cx = width;
  column.pszText = const_cast<char*>(title);
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void SetColumnWidth(HWND list, int index, int width) {
  SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), width);
}

// A bitmap of the thumbnail's size: the picture centred on the list's white,
// with a thin frame.
HBITMAP Cell(const Bitmap& picture, PictureSize cell) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cell.width;
  // A negative height makes the DIB top-down, so row y of the picture lands on row y of the cell.
  info.bmiHeader.biHeight = -cell.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  // On failure the result is returned as it is; PutImage skips a null bitmap.
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  const size_t stride = Bitmap::StrideFor(cell.width);
  auto* out = static_cast<uint8_t*>(bits);
  // Every byte set to 0xFF paints the whole cell white before the picture goes on.
  std::fill(out, out + stride * static_cast<size_t>(cell.height), 0xFF);
  if (!picture.IsEmpty()) {
    // Fitted into the cell with a pixel to spare on every side.
    const PictureSize room{std::max(cell.width - 2, 1), std::max(cell.height - 2, 1)};
    const PictureSize size = pictures::FitWithin({picture.Width(), picture.Height()}, room);
    // A picture that already fits is used as it is, without ScaleDown.
    const Bitmap fitted = size.width == picture.Width() && size.height == picture.Height()
                              ? picture
                              : pictures::ScaleDown(picture, size);
    // Centred by the leftover room: a fitted 62 x 46 picture in a 64 x 48 cell starts at x0 = 1,
    // y0 = 1.
    const int x0 = (cell.width - fitted.Width()) / 2, y0 = (cell.height - fitted.Height()) / 2;
    for (int y = 0; y < fitted.Height(); ++y) {
      // Each row is copied at 3 bytes a pixel into the 24-bit cell.
      std::copy(fitted.Row(y), fitted.Row(y) + 3 * fitted.Width(),
                out + stride * static_cast<size_t>(y0 + y) + 3 * static_cast<size_t>(x0));
    }
  }
  return bitmap;
}

// The placeholder while a picture is read, and the mark of one that cannot be.
HBITMAP Glyph(PictureSize cell, bool error) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, not with the new memory DC, which starts out
  // with a monochrome bitmap.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, cell.width, cell.height);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  RECT r{0, 0, cell.width, cell.height};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // For a 64 x 48 cell the inset is 10 and 6, which leaves a 44 x 36 area from (10, 6).
  InflateRect(&r, -cell.width / 6, -cell.height / 8);
  if (error) {
    // A red disc with a white cross.
    const int d = std::min(r.right - r.left, r.bottom - r.top);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
    const HPEN none = CreatePen(PS_NULL, 0, 0);
    const HGDIOBJ oldBrush = SelectObject(dc, red);
    const HGDIOBJ oldPen = SelectObject(dc, none);
    Ellipse(dc, cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2);
    const HPEN white = CreatePen(PS_SOLID, std::max(2, d / 8), RGB(255, 255, 255));
    SelectObject(dc, white);
    const int a = d / 5;
    MoveToEx(dc, cx - a, cy - a, nullptr);
    LineTo(dc, cx + a, cy + a);
    MoveToEx(dc, cx + a, cy - a, nullptr);
    LineTo(dc, cx - a, cy + a);
    // The old pen and brush go back before the new ones are deleted, because GDI objects are
    // deleted only once they are no longer selected into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(white);
    DeleteObject(none);
    DeleteObject(red);
  } else {
    const HBRUSH grey = CreateSolidBrush(RGB(226, 228, 232));
    FillRect(dc, &r, grey);
    DeleteObject(grey);
  }
  // The bitmap is released from the DC before the DC is deleted, so that the image list can take
  // it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

Selection SelectedRows(HWND list) {
  Selection rows;
  // Starting from -1 finds the first selected row; the loop ends when the message returns -1, and
  // rows come in ascending order.
  for (int i = -1; (i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                         LVNI_SELECTED))) >= 0;) {
    rows.push_back(static_cast<size_t>(i));
  }
  return rows;
}

void SelectRows(HWND list, const Selection& rows) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  // Index -1 applies the change to every item, which clears all selection and focus first.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Only the first of the rows takes the focus.
    item.state = LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0);
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, rows[i], reinterpret_cast<LPARAM>(&item));
  }
  if (!rows.empty()) SendMessageA(list, LVM_ENSUREVISIBLE, rows.front(), FALSE);
}

// ---- The slides -----------------------------------------------------------------

void SlideListView::Attach(HWND list, const MakerDocument& document, UINT dpi) {
  list_ = list;
  document_ = &document;
  // A mask of 0 lets the call set exactly these extended styles.
  SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // These widths are placeholders; ChangeDpi, called at the end, sets the real ones.
  AddColumn(list_, 0, "Picture", 100);
  AddColumn(list_, 1, "Size", 100);
  AddColumn(list_, 2, "Caption", 100);
  AddColumn(list_, 3, "Notes", 100);
  ChangeDpi(dpi);
}

void SlideListView::MakeImageList() {
  if (images_ != nullptr) ImageList_Destroy(images_);
  // The two glyphs are added first so that they take indexes 0 and 1, which ImageOf returns.
  images_ = ImageList_Create(thumbnail_.width, thumbnail_.height, ILC_COLOR24, 64, 64);
  // 0: waiting for the picture; 1: a picture that cannot be used.
  for (const bool error : {false, true}) {
    const HBITMAP glyph = Glyph(thumbnail_, error);
    ImageList_Add(images_, glyph, nullptr);
    DeleteObject(glyph);
  }
  SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  for (auto& [id, thumb] : thumbs_) {
    // The old indexes belong to the destroyed list, so each thumbnail is added afresh.
    thumb.image = -1;
    PutImage(id);
  }
}

void SlideListView::ChangeDpi(UINT dpi) {
  dpi_ = dpi;
  // thumbnail_ must be set before MakeImageList, which sizes the list and the glyphs from it.
  thumbnail_ = {ui::Scale(64, dpi), ui::Scale(48, dpi)};
  SetColumnWidth(list_, 0, ui::Scale(164, dpi));
  SetColumnWidth(list_, 1, ui::Scale(72, dpi));
  SetColumnWidth(list_, 2, ui::Scale(104, dpi));
  MakeImageList();
  FitColumns();
  Refresh();
}

void SlideListView::FitColumns() {
  if (list_ == nullptr) return;
  RECT client{};
  GetClientRect(list_, &client);
  // The notes column takes whatever room is left: a client 600 wide with columns of 164, 72 and
  // 104 leaves 260, but never less than 100 at 96 DPI.
  const int used = static_cast<int>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0) +
                                    SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0) +
                                    SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0));
  SetColumnWidth(list_, 3, std::max<int>(client.right - used, ui::Scale(100, dpi_)));
}

void SlideListView::Refresh() {
  // An open caption edit is ended, keeping its text, before the row count can change under it.
  EndCaptionEdit(true);
  // LVSICF_NOSCROLL keeps the list's scroll position when the count changes.
  SendMessageA(list_, LVM_SETITEMCOUNT, document_->Slides().size(), LVSICF_NOSCROLL);
  FitColumns();
  InvalidateRect(list_, nullptr, FALSE);
}

void SlideListView::RefreshSlide(uint64_t id) {
  const auto& slides = document_->Slides();
  for (size_t i = 0; i < slides.size(); ++i) {
    if (slides[i].id == id) {
      // Only that row is redrawn; an id with no slide does nothing.
      SendMessageA(list_, LVM_REDRAWITEMS, i, i);
      return;
    }
  }
}

void SlideListView::PutImage(uint64_t id) {
  // operator[] creates a Thumb for an id not seen before.
  Thumb& thumb = thumbs_[id];
  // The stored picture is kept unturned, so that SetUpright can redraw it either way.
  const bool turn = upright_ && thumb.orientation != 1;
  const HBITMAP cell = Cell(turn ? pictures::Upright(thumb.stored, thumb.orientation) : thumb.stored, thumbnail_);
  if (cell == nullptr) return;
  // Replacing in place keeps the index that the rows already use.
  if (thumb.image >= 0) {
    ImageList_Replace(images_, thumb.image, cell, nullptr);
  } else {
    thumb.image = ImageList_Add(images_, cell, nullptr);
  }
  DeleteObject(cell);
}

void SlideListView::SetThumbnail(uint64_t id, const Bitmap& stored, int orientation) {
  Thumb& thumb = thumbs_[id];
  thumb.stored = stored;
  thumb.orientation = orientation;
  PutImage(id);
  RefreshSlide(id);
}

void SlideListView::ForgetThumbnails() {
  thumbs_.clear();
  MakeImageList();
}

void SlideListView::ForgetThumbnails(const std::vector<uint64_t>& ids) {
  size_t erased = 0;
  // erase returns 1 for each id it found, so unknown ids cause no rebuild.
  for (uint64_t id : ids) erased += thumbs_.erase(id);
  // The image list cannot lose one image without moving the others: it is
  // made again from the thumbnails that stay.
  if (erased > 0) MakeImageList();
}

void SlideListView::SetUpright(bool upright) {
  if (upright == upright_) return;
  upright_ = upright;
  for (auto& entry : thumbs_) PutImage(entry.first);
  InvalidateRect(list_, nullptr, FALSE);
}

int SlideListView::ImageOf(const Slide& slide) const {
  // A failed slide shows the error glyph even when it has a thumbnail; one without a thumbnail yet
  // shows glyph 0.
  if (slide.state == ProbeState::Failed) return 1;
  const auto found = thumbs_.find(slide.id);
  return found != thumbs_.end() && found->second.image >= 0 ? found->second.image : 0;
}

void SlideListView::FillRow(NMLVDISPINFOW& info) {
  LVITEMW& item = info.item;
  const auto& slides = document_->Slides();
  // A request for a row outside the document is left unanswered.
  if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= slides.size()) return;
  const Slide& slide = slides[static_cast<size_t>(item.iItem)];
  if (item.mask & LVIF_IMAGE) item.iImage = ImageOf(slide);
  if (!(item.mask & LVIF_TEXT)) return;
  const ShowSettings& s = document_->Settings();
  std::string text;
  switch (item.iSubItem) {
    case 0: text = FileNameOf(slide.path); break;
    case 1:
      // A width of 0 means the size is not known yet, and the cell stays blank.
      text = slide.facts.size.width > 0
                 ? std::to_string(slide.facts.size.width) + " x " + std::to_string(slide.facts.size.height)
                 : std::string();
      break;
    case 2:
      // The caption typed, else the caption file's: what the caption text draws.
      text = !slide.caption.empty() ? slide.caption : slide.facts.fileCaption;
      break;
    default: {
      std::vector<std::string> notes;
      // The marks: larger than the screen, and stored sideways; each says what
      // the build does about it.
      if (slide.state == ProbeState::Failed) {
        notes.push_back("Cannot be used: " + slide.problem);
      } else {
        if (document_->LargerThanScreen(slide)) {
          notes.push_back(s.target == TargetScreen::Keep ? "Larger than the screen" : "Scaled down to the screen");
        }
        if (slide.facts.orientation != 1) {
          // The picture counts as turned when either the upright setting is on or the screen
          // target is not Keep.
          const bool turned = s.upright || s.target != TargetScreen::Keep;
          notes.push_back(turned ? "Turned upright" : "Stored sideways");
        }
        if (s.around == pictures::Around::Pair) {
          // Partners is indexed by row, as the slides are.
          const std::optional<size_t> partner = document_->Partners()[static_cast<size_t>(item.iItem)];
          if (partner) notes.push_back("Shares its slide with " + FileNameOf(slides[*partner].path));
        }
        for (const std::string& n : slide.facts.notes) notes.push_back(Capitalised(n));
        if (s.caption == authoring::CaptionKind::Text && slide.caption.empty() && !slide.facts.captionFileNote.empty()) {
          notes.push_back(Capitalised(slide.facts.captionFileNote));
        }
      }
      // The notes are joined by "; ", with nothing before the first.
      for (const std::string& n : notes) text += (text.empty() ? "" : "; ") + n;
      break;
    }
  }
  // text_ holds the wide text while it is copied; lstrcpynW cuts it to cchTextMax characters,
  // terminator included.
  text_ = WideFromUtf8(text);
  lstrcpynW(item.pszText, text_.c_str(), item.cchTextMax);
}

std::pair<int, int> SlideListView::CellAt(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SendMessageA(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // A point outside every item gives -1, -1.
  if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEM)) return {-1, -1};
  return {hit.iItem, hit.iSubItem};
}

void SlideListView::EditCaption(size_t row, std::function<void(uint64_t, const std::string&)> done) {
  EndCaptionEdit(true);
  const auto& slides = document_->Slides();
  if (row >= slides.size()) return;
  SendMessageA(list_, LVM_ENSUREVISIBLE, row, FALSE);
  RECT cell{};
  // LVM_GETSUBITEMRECT reads the column from top and the part of the cell from left.
  cell.top = maker_ids::kColumnCaption;
  cell.left = LVIR_LABEL;
  if (!SendMessageA(list_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return;
  // One line of text, in the middle of the (thumbnail-high) row.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(list_, WM_GETFONT, 0, 0));
  // The edit is at most 22 pixels high at 96 DPI and no higher than the row: in a row 50 high it
  // sits 14 below the row's top.
  const int height = std::min<int>(cell.bottom - cell.top, ui::Scale(22, dpi_));
  const int top = cell.top + (cell.bottom - cell.top - height) / 2;
  const Slide& slide = slides[row];
  edit_ = CreateWindowExW(0, L"EDIT", WideFromUtf8(slide.caption).c_str(),
                          WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left, top, cell.right - cell.left,
                          height, list_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (edit_ == nullptr) return;
  editing_ = slide.id;
  // The callback gets the slide's id, not its row, so it finds the right slide even if the rows
  // have changed.
  edited_ = std::move(done);
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The typed caption is limited to 1000 characters.
  SendMessageW(edit_, EM_SETLIMITTEXT, 1000, 0);
  // The subclass carries this view as its reference data, which EditProc reads back.
  SetWindowSubclass(edit_, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(edit_, EM_SETSEL, 0, -1);
  SetFocus(edit_);
}

void SlideListView::EndCaptionEdit(bool keep) {
  if (edit_ == nullptr) return;
  const HWND edit = edit_;
  // edit_ is cleared first, so that the WM_KILLFOCUS caused by SetFocus below finds no edit and
  // returns at once.
  edit_ = nullptr;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  // The callback is moved out first, so that it may start a new edit itself.
  const auto done = std::move(edited_);
  edited_ = nullptr;
  // Closed once its own message is handled: this may run inside it.
  ShowWindow(edit, SW_HIDE);
  PostMessageW(edit, WM_CLOSE, 0, 0);
  // Focus goes back to the list only if the edit had it or no window has it.
  if (GetFocus() == edit || GetFocus() == nullptr) SetFocus(list_);
  if (keep && done) done(editing_, Utf8FromWide(text));
}

LRESULT CALLBACK SlideListView::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
  auto* view = reinterpret_cast<SlideListView*>(self);
  switch (message) {
    case WM_GETDLGCODE:
      // Enter and Escape are the edit's own, not the window's default buttons.
      return DLGC_WANTALLKEYS | DefSubclassProc(edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Only the view's current edit is ended; an edit already closing lets the key through
        // unhandled.
        if (view->edit_ == edit) view->EndCaptionEdit(wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // 27 is the character code of Escape.
      if (wParam == '\r' || wParam == 27) return 0;  // no beep
      break;
    case WM_KILLFOCUS:
      // Leaving the edit in any way keeps what was typed.
      if (view->edit_ == edit) view->EndCaptionEdit(true);
      break;
    case WM_NCDESTROY:
      // The subclass is removed on the window's last message.
      RemoveWindowSubclass(edit, EditProc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// ---- The music ------------------------------------------------------------------

void TrackListView::Attach(HWND list, const MakerDocument& document, UINT dpi) {
  list_ = list;
  document_ = &document;
  SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  AddColumn(list_, 0, "Track", 100);
  AddColumn(list_, 1, "Kind", 100);
  ChangeDpi(dpi);
}

void TrackListView::ChangeDpi(UINT dpi) {
  dpi_ = dpi;
  SetColumnWidth(list_, 1, ui::Scale(140, dpi));
  FitColumns();
}

void TrackListView::FitColumns() {
  if (list_ == nullptr) return;
  RECT client{};
  GetClientRect(list_, &client);
  const int kind = static_cast<int>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0));
  SetColumnWidth(list_, 0, std::max<int>(client.right - kind, ui::Scale(120, dpi_)));
}

void TrackListView::Refresh() {
  SendMessageA(list_, LVM_SETITEMCOUNT, document_->Tracks().size(), LVSICF_NOSCROLL);
  FitColumns();
  InvalidateRect(list_, nullptr, FALSE);
}

void TrackListView::FillRow(NMLVDISPINFOW& info) {
  LVITEMW& item = info.item;
  const auto& tracks = document_->Tracks();
  // Only text is answered here; the track list shows no images.
  if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= tracks.size() || !(item.mask & LVIF_TEXT)) return;
  const std::string& path = tracks[static_cast<size_t>(item.iItem)].path;
  if (item.iSubItem == 0) {
    text_ = WideFromUtf8(FileNameOf(path));
  } else {
    static const wchar_t* const kKinds[] = {L"MP3 music", L"Wave sound", L"MIDI music", L"MIDI music (RMI)"};
    // The kind is masked to 0 through 3, the indexes of kKinds.
    text_ = kKinds[authoring::SoundKindOf(path) & 3];
  }
  lstrcpynW(item.pszText, text_.c_str(), item.cchTextMax);
}

// ---- The effects ----------------------------------------------------------------

void EffectListView::Attach(HWND list, UINT dpi) {
  list_ = list;
  SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_DOUBLEBUFFER);
  AddColumn(list_, 0, "No.", 40, LVCFMT_RIGHT);
  AddColumn(list_, 1, "Effect", 100);
  // updating_ marks the changes as the view's own for as long as the items are inserted.
  updating_ = true;
  for (int32_t k = kFirstEffect; k <= kLastEffect; ++k) {
    const std::string number = std::to_string(k);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Row k - kFirstEffect holds effect k, which is also kept in lParam.
    item.iItem = k - kFirstEffect;
    item.pszText = const_cast<char*>(number.c_str());
    item.lParam = k;
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const std::string name = EffectTitle(k);
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(name.c_str());
    SendMessageA(list_, LVM_SETITEMTEXTA, static_cast<WPARAM>(k - kFirstEffect), reinterpret_cast<LPARAM>(&sub));
  }
  updating_ = false;
  ChangeDpi(dpi);
}

void EffectListView::ChangeDpi(UINT dpi) {
  SetColumnWidth(list_, 0, ui::Scale(52, dpi));
  SetColumnWidth(list_, 1, ui::Scale(270, dpi));
}

void EffectListView::ShowMask(const std::string& mask) {
  updating_ = true;
  for (int32_t k = kFirstEffect; k <= kLastEffect; ++k) {
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // State image 2 is a ticked box and 1 an empty one.
    item.state = INDEXTOSTATEIMAGEMASK(EffectEnabled(mask, k) ? 2 : 1);
    SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(k - kFirstEffect), reinterpret_cast<LPARAM>(&item));
  }
  updating_ = false;
}

// A negative row, meaning no row, gives 0; row 0 gives kFirstEffect.
int32_t EffectListView::EffectAt(int row) const { return row < 0 ? 0 : kFirstEffect + row; }

}  // namespace pavonix::maker
