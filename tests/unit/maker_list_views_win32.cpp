// The Maker's slide list and preview pane as windows, in this process: the
// thumbnails of slides that leave the list leave its image list, the images
// follow a change of DPI, and the preview pane keeps the font it is given.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "maker/list_views_win32.h"
#include "maker/maker_document.h"
#include "maker/maker_ids.h"
#include "maker/preview_pane_win32.h"

namespace pavonix::maker {
namespace {

TEST(SlideListView, ThumbnailsOfRemovedSlidesGoAndTheImagesFollowTheDpi) {
  // The list-view window class must be registered with common controls before CreateWindowExA can
  // make a WC_LISTVIEWA window.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // LVS_OWNERDATA makes a virtual list: rows are not stored in the control, and their text comes
  // from the view.
  const HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | LVS_REPORT | LVS_OWNERDATA, 0, 0, 400, 300,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  MakerDocument document;
  document.Add({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  SlideListView view;
  view.Attach(list, document, 96);
  Bitmap picture(64, 48);
  // Each slide gets a 64 by 48 thumbnail, adding one image per slide after the two already in the
  // small image list.
  for (const Slide& s : document.Slides()) view.SetThumbnail(s.id, picture, 1);
  // The count is read from the list's small image list afresh on each call, so it also sees a list
  // rebuilt by ChangeDpi.
  const auto images = [&] { return ImageList_GetImageCount(ListView_GetImageList(list, LVSIL_SMALL)); };
  EXPECT_EQ(images(), 2 + 4) << "the two glyphs and a thumbnail for each slide";

  // Forgetting two of the four slides takes their two images out, leaving the glyphs and two
  // thumbnails.
  view.ForgetThumbnails({document.Slides()[1].id, document.Slides()[2].id});
  EXPECT_EQ(images(), 2 + 2) << "the thumbnails of removed slides stay";

  // 144 is one and a half times 96, and the expected icon size, 96 by 72, is 64 by 48 times 1.5.
  view.ChangeDpi(144);
  int width = 0, height = 0;
  ImageList_GetIconSize(ListView_GetImageList(list, LVSIL_SMALL), &width, &height);
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 72);
  EXPECT_EQ(view.ThumbnailSize(), (PictureSize{96, 72}));
  // The DPI change keeps the count of images, so the two remaining thumbnails are still present
  // after the change.
  EXPECT_EQ(images(), 2 + 2);
  DestroyWindow(list);
}

// The text the list shows in a cell.
std::wstring CellText(SlideListView& view, int row, int column) {
  wchar_t buffer[512] = {};
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = 512;
  // The view fills an NMLVDISPINFOW request like the one an owner-data list sends for a cell, so
  // the text is read without painting the list.
  view.FillRow(info);
  return buffer;
}

// The in-place caption editor is looked up as an EDIT child of the list window.
HWND EditOf(HWND list) { return FindWindowExW(list, nullptr, L"EDIT", nullptr); }

TEST(SlideListView, CaptionsAreTypedInPlaceAndTheNotesTellPairsAndTroubles) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // WS_VISIBLE is needed here because IsWindowVisible is false for a child whose parent is hidden,
  // and the test finds the active editor by its visibility.
  const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                                    600, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  MakerDocument document;
  document.Add({"a.jpg", "b.webp", "c.jpg"});
  const auto& slides = document.Slides();
  // Slides 0 and 1 are portrait, 300 by 400, and slide 2 is landscape; with Around::Pair the first
  // two share a slide and the third stands alone.
  PictureFacts tall{{300, 400}, 1, ""};
  tall.fileCaption = "From the file";
  document.SetFacts(slides[0].id, tall);
  // Slide 1 gets no caption from its file, only a decoder note and a caption-file note, so its
  // notes cell joins three parts.
  tall.fileCaption.clear();
  tall.notes = {"animated WebP: the first frame is used"};
  tall.captionFileNote = "the caption file b.txt is not UTF-8 text: no caption";
  document.SetFacts(slides[1].id, tall);
  document.SetFacts(slides[2].id, PictureFacts{{400, 300}, 1, ""});
  document.Settings().target = TargetScreen::FullHd;
  document.Settings().around = pictures::Around::Pair;
  document.Settings().caption = authoring::CaptionKind::Text;
  SlideListView view;
  view.Attach(list, document, 96);

  EXPECT_EQ(CellText(view, 0, maker_ids::kColumnCaption), L"From the file");
  EXPECT_EQ(CellText(view, 0, maker_ids::kColumnNotes), L"Shares its slide with b.webp");
  // The notes are joined with "; " and each begins with a capital, although the stored note begins
  // in lower case.
  EXPECT_EQ(CellText(view, 1, maker_ids::kColumnNotes),
            L"Shares its slide with a.jpg; Animated WebP: the first frame is used; "
            L"The caption file b.txt is not UTF-8 text: no caption");
  EXPECT_EQ(CellText(view, 2, maker_ids::kColumnNotes), L"");

  // Typed, with a name in any language, and kept with Enter.
  std::vector<std::pair<uint64_t, std::string>> kept;
  // Each kept caption is recorded and also written to the document, so the cell text read
  // afterwards shows the typed caption.
  const auto keep = [&](uint64_t id, const std::string& caption) {
    kept.emplace_back(id, caption);
    document.SetCaption(id, caption);
  };
  view.EditCaption(0, keep);
  HWND edit = EditOf(list);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Caf\u00E9 \u2600");
  // Enter commits the edit and hands the callback the row's slide id and the text as UTF-8 bytes.
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], (std::pair<uint64_t, std::string>{slides[0].id, "Caf\xC3\xA9 \xE2\x98\x80"}));
  EXPECT_EQ(CellText(view, 0, maker_ids::kColumnCaption), L"Caf\u00E9 \u2600") << "the typed caption wins";
  // Escape drops what was typed; a second edit keeps the first one's text.
  view.EditCaption(1, keep);
  // If more than one EDIT child is present, the visible one is the editor now open.
  for (HWND e = nullptr; (e = FindWindowExW(list, e, L"EDIT", nullptr)) != nullptr;) {
    if (IsWindowVisible(e)) edit = e;
  }
  SetWindowTextW(edit, L"dropped");
  // Escape ends the edit without calling the callback.
  SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(kept.size(), 1u);
  view.EditCaption(2, keep);
  for (HWND e = nullptr; (e = FindWindowExW(list, e, L"EDIT", nullptr)) != nullptr;) {
    if (IsWindowVisible(e)) edit = e;
  }
  SetWindowTextW(edit, L"Harbour");
  // Opening an edit on row 0 while row 2's is open commits row 2's text first.
  view.EditCaption(0, keep);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1], (std::pair<uint64_t, std::string>{slides[2].id, "Harbour"}));
  // Ending with false drops the row 0 edit that was just opened, so no third caption is kept.
  view.EndCaptionEdit(false);
  EXPECT_EQ(kept.size(), 2u);
  DestroyWindow(list);
}

TEST(PreviewPane, KeepsTheFontItIsGiven) {
  // A plain STATIC popup hosts the pane; it is destroyed only after the pane's scope has ended.
  const HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  {
    PreviewPane pane(parent, 1, RECT{0, 0, 200, 150});
    const HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    // FALSE in lParam sets the font without asking for a redraw.
    SendMessageA(pane.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(pane.Handle(), WM_GETFONT, 0, 0)), font)
        << "the pane's words would be drawn in the system font";
    DeleteObject(font);
  }
  DestroyWindow(parent);
}

}  // namespace
}  // namespace pavonix::maker
