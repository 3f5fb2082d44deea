// Driving the real pavonix-maker.exe from a test process under Wine: a folder
// laid out as the zip lays it out, the running Maker with its controls, and the
// calls that need memory inside the Maker's process (list view texts and
// states, the tabs' places, a drop of files built as Explorer builds it).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {

using namespace std::chrono_literals;

// pavonix-maker.exe with pavonix.exe and corvessa.exe beside it, as in the zip.
class MakerHome {
 public:
  MakerHome();
  const std::string& Exe() const { return exe_; }

 private:
  Folder folder_;
  std::string exe_;
};

// Memory inside another process, for the messages whose arguments point at it.
class RemoteMemory {
 public:
  RemoteMemory(HANDLE process, size_t size);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  void* Address() const { return address_; }
  bool Write(const void* data, size_t size, size_t at = 0);
  bool Read(void* data, size_t size, size_t at = 0) const;

 private:
  HANDLE process_;
  void* address_;
};

class Maker {
 public:
  // Starts the Maker with the arguments (already quoted as needed) and waits
  // for its window.  Texts and names here are UTF-8, and go to the Maker and
  // come back from it in wide characters.
  Maker(const MakerHome& home, const std::string& arguments = "");
  ~Maker();

  HWND window = nullptr;
  Process process;
  HANDLE handle = nullptr;  // with the rights to read and write its memory

  HWND Control(int id) const { return DescendantWithId(window, id); }
  // Posted: a click whose handler opens a modal box must not block the test.
  void Click(int id) const;
  void SetText(int id, const std::string& text) const;
  std::string Text(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  // Chooses an entry of a combo box as the user's choice would: the
  // selection, then its notification to the combo box's parent.
  void Choose(int id, int index) const;
  std::string Status() const { return Text(/*maker_ids::Status*/ 200); }

  int Rows(int listId) const;
  std::string Cell(int listId, int row, int column) const;
  std::vector<std::string> Column(int listId, int column) const;
  // Sets a row's state (LVM_SETITEMSTATE): selection, check boxes.
  void SetRowState(int listId, int row, UINT state, UINT mask) const;
  // Clicks the tab control's page tab.
  void ShowPage(int index) const;
  // Drops the files on the window as Explorer does (WM_DROPFILES).
  bool Drop(const std::vector<std::string>& paths) const;

  // Waits until every picture has been read (the status says no more "reading").
  bool WaitUntilRead(std::chrono::milliseconds timeout = 60s) const;
  // A top-level window of the Maker with this class or caption, waited for.
  HWND WaitForWindowTitled(const std::string& caption, std::chrono::milliseconds timeout = 10s) const;
  // The system's file dialog of that caption: types the name and presses its button.
  bool AnswerFileDialog(const std::string& caption, const std::string& path) const;
  // Closes the window, saying Yes to the question about unsaved work if it comes.
  int Close();
  // Closes the window, which must end without asking anything.
  int CloseWithoutQuestion();
};

// A picture of the screen where the window lies.
Bitmap CaptureWindow(HWND window);

}  // namespace pavonix::e2e
