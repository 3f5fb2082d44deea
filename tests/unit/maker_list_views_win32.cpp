// The Maker's slide list and preview pane as windows, in this process: the
// thumbnails of slides that leave the list leave its image list, the images
// follow a change of DPI, and the preview pane keeps the font it is given.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "maker/list_views_win32.h"
#include "maker/maker_document.h"
#include "maker/preview_pane_win32.h"

namespace pavonix::maker {
namespace {

TEST(SlideListView, ThumbnailsOfRemovedSlidesGoAndTheImagesFollowTheDpi) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | LVS_REPORT | LVS_OWNERDATA, 0, 0, 400, 300,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  MakerDocument document;
  document.Add({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  SlideListView view;
  view.Attach(list, document, 96);
  Bitmap picture(64, 48);
  for (const Slide& s : document.Slides()) view.SetThumbnail(s.id, picture, 1);
  const auto images = [&] { return ImageList_GetImageCount(ListView_GetImageList(list, LVSIL_SMALL)); };
  EXPECT_EQ(images(), 2 + 4) << "the two glyphs and a thumbnail for each slide";

  view.ForgetThumbnails({document.Slides()[1].id, document.Slides()[2].id});
  EXPECT_EQ(images(), 2 + 2) << "the thumbnails of removed slides stay";

  view.ChangeDpi(144);
  int width = 0, height = 0;
  ImageList_GetIconSize(ListView_GetImageList(list, LVSIL_SMALL), &width, &height);
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 72);
  EXPECT_EQ(view.ThumbnailSize(), (PictureSize{96, 72}));
  EXPECT_EQ(images(), 2 + 2);
  DestroyWindow(list);
}

TEST(PreviewPane, KeepsTheFontItIsGiven) {
  const HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  {
    PreviewPane pane(parent, 1, RECT{0, 0, 200, 150});
    const HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    SendMessageA(pane.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(pane.Handle(), WM_GETFONT, 0, 0)), font)
        << "the pane's words would be drawn in the system font";
    DeleteObject(font);
  }
  DestroyWindow(parent);
}

}  // namespace
}  // namespace pavonix::maker
