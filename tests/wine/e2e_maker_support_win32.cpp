/*
 * Drives the Maker from outside its process. MakerHome copies the Maker and its two engine
 * programs into a fresh folder, and Maker starts that copy, finds its main window and opens a
 * handle to it with memory rights. Controls are found by id under that window and driven by
 * messages. Some messages carry a pointer that the Maker dereferences in its own address space.
 * For those, RemoteMemory allocates the structure inside the Maker, and the message is sent
 * synchronously before the block is freed at scope end. Drop is the exception: it posts its
 * message and waits until the posted messages are handled.
 */
#include "tests/wine/e2e_maker_support_win32.h"

#include <cstdlib>
#include <stdexcept>

#include "maker/maker_ids.h"

namespace pavonix::e2e {

namespace id = maker_ids;

// The three copies sit side by side in one folder, so the Maker finds its engine and installer
// beside itself.
MakerHome::MakerHome() : folder_("maker home") {
  exe_ = folder_ / "pavonix-maker.exe";
  CopyFileOrFail(ProgramFromEnvironment("MAKER_EXE"), exe_);
  CopyFileOrFail(ProgramFromEnvironment("PAVONIX_EXE"), folder_ / "pavonix.exe");
  CopyFileOrFail(ProgramFromEnvironment("CORVESSA_EXE"), folder_ / "corvessa.exe");
}

// The pages come back committed and zero-filled, and the constructor throws rather than leave a
// null address.
RemoteMemory::RemoteMemory(HANDLE process, size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
  if (address_ == nullptr) throw std::runtime_error("no memory in the other process");
}

// MEM_RELEASE requires size 0 and frees the whole region reserved above.
RemoteMemory::~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

// Returns true only when all size bytes were copied. The caller keeps at + size within the size
// given to the constructor.
bool RemoteMemory::Write(const void* data, size_t size, size_t at) {
  SIZE_T done = 0;
  return WriteProcessMemory(process_, static_cast<char*>(address_) + at, data, size, &done) && done == size;
}

bool RemoteMemory::Read(void* data, size_t size, size_t at) const {
  SIZE_T done = 0;
  return ReadProcessMemory(process_, static_cast<const char*>(address_) + at, data, size, &done) && done == size;
}

// The executable path is quoted so a folder with spaces, such as "maker home", stays one argument.
// The handle is opened only after the window appears.
Maker::Maker(const MakerHome& home, const std::string& arguments)
    : process(Process::Utf8Line{"\"" + home.Exe() + "\"" + (arguments.empty() ? "" : " " + arguments)}) {
  window = WaitForWindow(process.Id(), id::kMainClass, 20s);
  handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE,
                       process.Id());
}

// Kills a still-running Maker, so a failed assertion does not leave it behind to hold the folder.
Maker::~Maker() {
  if (process.Running()) process.Kill();
  if (handle != nullptr) CloseHandle(handle);
}

// BM_CLICK is posted, so this returns before the button's handler runs.
void Maker::Click(int controlId) const { PostMessageA(Control(controlId), BM_CLICK, 0, 0); }

void Maker::SetText(int controlId, const std::string& text) const {
  const std::wstring wide = Wide(text);
  // SendMessageTimeoutW returns at once if the Maker is hung and otherwise waits at most 5 s. Its
  // result is not checked.
  SendMessageTimeoutW(Control(controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG,
                      5000, nullptr);
}

std::string Maker::Text(int controlId) const { return WindowTextUtf8(Control(controlId)); }

bool Maker::Checked(int controlId) const {
  DWORD_PTR state = 0;
  // If the send fails or times out, state stays 0 and the box reads as unchecked.
  SendMessageTimeoutA(Control(controlId), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

// CB_SETCURSEL alone sends no notification, so the CBN_SELCHANGE a user's pick would raise is
// posted by hand.
void Maker::Choose(int controlId, int index) const {
  const HWND combo = Control(controlId);
  SendMessageTimeoutA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(controlId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Maker::Rows(int listId) const {
  DWORD_PTR count = 0;
  SendMessageTimeoutA(Control(listId), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
  return static_cast<int>(count);
}

// One remote block holds the LVITEMW followed by 512 wide characters, and pszText points at that
// second part. For example, the block is sizeof(LVITEMW) + 1024 bytes, and the text is read back
// from offset sizeof(LVITEMW).
std::string Maker::Cell(int listId, int row, int column) const {
  constexpr size_t kText = 512;
  RemoteMemory memory(handle, sizeof(LVITEMW) + kText * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(memory.Address()) + sizeof(LVITEMW));
  item.cchTextMax = kText;
  memory.Write(&item, sizeof item);
  DWORD_PTR length = 0;
  SendMessageTimeoutW(Control(listId), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(memory.Address()), SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(kText, L'\0');
  memory.Read(text.data(), kText * sizeof(wchar_t), sizeof(LVITEMW));
  // The remote buffer starts zeroed, so the text ends at the first zero the list view wrote.
  text.resize(text.find(L'\0'));
  return Utf8(text);
}

std::vector<std::string> Maker::Column(int listId, int column) const {
  std::vector<std::string> cells;
  // The row count is read once, so rows added during the loop are not read.
  for (int row = 0, rows = Rows(listId); row < rows; ++row) cells.push_back(Cell(listId, row, column));
  return cells;
}

// Only the bits in mask change. State 0 with mask LVIS_SELECTED, for example, deselects the row
// and leaves its check box alone.
void Maker::SetRowState(int listId, int row, UINT state, UINT mask) const {
  RemoteMemory memory(handle, sizeof(LVITEMA));
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  memory.Write(&item, sizeof item);
  SendMessageTimeoutA(Control(listId), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(memory.Address()), SMTO_ABORTIFHUNG, 5000, nullptr);
}

// The tab's rectangle is fetched into remote memory and clicked at its centre. A rectangle of
// 10,2,90,22, for example, gives a click at (50,12), and the tab control switches the page itself.
void Maker::ShowPage(int index) const {
  const HWND tabs = Control(id::Pages);
  RemoteMemory memory(handle, sizeof(RECT));
  SendMessageTimeoutA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(memory.Address()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  RECT r{};
  memory.Read(&r, sizeof r);
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(tabs, WM_LBUTTONUP, 0, at);
}

// pFiles is the header size, so the first name follows it directly. fWide TRUE marks the names as
// UTF-16. One path "C:\a" gives the header, 5 wide characters and one more zero.
bool Maker::Drop(const std::vector<std::string>& paths) const {
  // DROPFILES, then each name and its zero, then one more zero.
  struct DropFiles {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
  } header{sizeof(DropFiles), {40, 40}, FALSE, TRUE};
  std::vector<char> block(reinterpret_cast<const char*>(&header), reinterpret_cast<const char*>(&header) + sizeof header);
  const auto add = [&](const std::wstring& name) {
    const auto* bytes = reinterpret_cast<const char*>(name.c_str());
    block.insert(block.end(), bytes, bytes + (name.size() + 1) * sizeof(wchar_t));
  };
  for (const std::string& path : paths) add(Wide(path));
  add(L"");
  RemoteMemory memory(handle, block.size());
  if (!memory.Write(block.data(), block.size())) return false;
  if (!PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory.Address()), 0)) return false;
  // The block stays until the Maker has taken the drop.
  return PostedMessagesHandled(window, 10s);
}

bool Maker::WaitUntilRead(std::chrono::milliseconds timeout) const {
  // Both words must hold at the same moment: no "reading" and some "slide".
  return WaitUntil([&] { return Status().find("reading") == std::string::npos && Status().find("slide") != std::string::npos; },
                   timeout);
}

// Returns the first visible window of the process whose caption or class matches, or null when the
// timeout passes.
HWND Maker::WaitForWindowTitled(const std::string& caption, std::chrono::milliseconds timeout) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : WindowsOf(process.Id())) {
          if (IsWindowVisible(w) && (WindowText(w) == caption || ClassOf(w) == caption)) {
            found = w;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool Maker::AnswerFileDialog(const std::string& caption, const std::string& path) const {
  const HWND dialog = WaitForWindowTitled(caption);
  if (dialog == nullptr) return false;
  // The file name box of the system's dialog: an edit inside the combo box 0x47C.
  HWND edit = nullptr;
  WaitUntil(
      [&] {
        // The box may hold its edit directly or inside a nested combo box, and both layouts are
        // tried until one appears.
        const HWND box = DescendantWithId(dialog, 0x47C);
        edit = box != nullptr ? FindWindowExA(box, nullptr, "Edit", nullptr) : nullptr;
        if (edit == nullptr && box != nullptr) {
          const HWND inner = FindWindowExA(box, nullptr, "ComboBox", nullptr);
          edit = inner != nullptr ? FindWindowExA(inner, nullptr, "Edit", nullptr) : nullptr;
        }
        return edit != nullptr;
      },
      5s);
  if (edit == nullptr) return false;
  const std::wstring name = Wide(path);
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  // Its button, not the list or the tool bar that share the id.
  HWND button = nullptr;
  // Only direct children are scanned, and the last Button with IDOK wins.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == IDOK && ClassOf(child) == "Button") button = child;
  }
  if (button == nullptr) return false;
  PostMessageA(button, BM_CLICK, 0, 0);
  return WaitUntil([&] { return !IsWindow(dialog); }, 10s);
}

int Maker::Close() {
  PostMessageA(window, WM_CLOSE, 0, 0);
  // A Maker with nothing unsaved shows no box, and then only the 2 s wait is spent before waiting
  // for exit.
  const auto question = WaitForMessageBox(process.Id(), 2s);
  if (question.hwnd != nullptr) PressButton(question, "&Yes");
  return process.WaitExit(15s);
}

int Maker::CloseWithoutQuestion() {
  PostMessageA(window, WM_CLOSE, 0, 0);
  return process.WaitExit(15s);
}

// GetWindowRect gives screen coordinates, so the capture holds whatever lies on top of the window
// too.
Bitmap CaptureWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return CaptureScreenArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace pavonix::e2e
