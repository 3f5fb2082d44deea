/*
 * Builds and runs a modal dialog that asks for the screensaver's name and the installer's folder.
 * AskForInstaller creates an InstallerDialog; its constructor makes the window and its controls at
 * 96-DPI places, skins every child and centres the window on the owner. Run disables the owner,
 * runs a modal loop until done_ is set, then re-enables the owner and returns choice_. OkClick
 * checks the name, then the folder, and sets choice_ and done_ only when both pass. Refuse shows
 * an error, gives the faulty field focus, and leaves the loop running. Cancel and Close set done_
 * with choice_ still empty.
 */
#include "maker/installer_dialog_win32.h"

#include <memory>

#include "authoring/installer_folder.h"
#include "maker/file_dialogs_win32.h"
#include "maker/maker_ids.h"
#include "ui/control_layout_win32.h"
#include "ui/dpi_win32.h"
#include "paths/utf8_names.h"
#include "ui/message_dialog_win32.h"
#include "ui/text_win32.h"
#include "ui/window_win32.h"

namespace pavonix::maker {
namespace {

namespace id = maker_ids;

const ui::FontSpec kText{"Tahoma", 11, false};
const ui::FontSpec kBold{"Tahoma", 11, true};
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The client size at 96 DPI, which ControlLayout::ForWindow scales together with the control
// rectangles below.
constexpr int kWidth = 440, kHeight = 200;

std::string TextOf(HWND control) { return ui::ControlText(control); }

// The folder as a whole path, relative to the current folder when it is not one.
std::string FullPath(const std::string& folder) {
  const std::wstring given = WideFromUtf8(folder);
  // Asked with no buffer, the call returns the length that is needed, counting the terminating
  // zero; a result of 0 means failure, and the folder text is then kept as given.
  const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::wstring full(length, L'\0');
  // The second call returns the length without the zero, so the resize drops the terminator.
  full.resize(GetFullPathNameW(given.c_str(), length, full.data(), nullptr));
  return full.empty() ? folder : Utf8FromWide(full);
}

class InstallerDialog final : public ui::Window {
 public:
  InstallerDialog(HWND owner, ui::SkinData& skin, const std::string& name, const std::string& folder)
      : owner_(owner), skin_(skin) {
    CreateOnButtonFace(id::kInstallerClass, kStyle, kExStyle, "Make installer", owner);
    controls_ = ui::ControlLayout::ForWindow(Handle(), kWidth, kHeight, kStyle, kExStyle);
    const HWND w = Handle();
    ui::ControlLayout& c = *controls_;
    c.Add(w, "STATIC", "&Name of the screensaver, as the PC will list it:", SS_LEFT, {12, 12, 416, 16}, id::NameLabel,
          kText);
    name_ = c.Add(w, "EDIT", name, ES_AUTOHSCROLL | WS_TABSTOP, {12, 30, 416, 22}, id::Name, kText, {},
                  WS_EX_CLIENTEDGE);
    c.Add(w, "STATIC", "&Folder for the installer, new or empty:", SS_LEFT, {12, 64, 416, 16}, id::FolderLabel,
          kText);
    folder_ = c.Add(w, "EDIT", folder, ES_AUTOHSCROLL | WS_TABSTOP, {12, 82, 330, 22}, id::Folder, kText, {},
                    WS_EX_CLIENTEDGE);
    c.Add(w, "BUTTON", "&Browse...", BS_PUSHBUTTON | WS_TABSTOP, {348, 81, 80, 24}, id::Browse, kText);
    c.Add(w, "STATIC",
          "The folder will hold the installer: copy it to any PC and run corvessa.exe there to install the "
          "screensaver.",
          SS_LEFT | SS_NOPREFIX, {12, 114, 416, 32}, id::DialogNote, kText);
    c.Add(w, "BUTTON", "Make installer", BS_DEFPUSHBUTTON | WS_TABSTOP, {228, 160, 112, 28}, IDOK, kBold);
    c.Add(w, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {346, 160, 82, 28}, IDCANCEL, kBold);
    // Runs after every control has been added, so that each child gets the skin.
    for (HWND child = GetWindow(w, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      skin_.Apply(child);
    }
    // Centred on the Maker.
    RECT ownerRect{}, mine{};
    GetWindowRect(owner, &ownerRect);
    GetWindowRect(w, &mine);
    // Centring takes the midpoint of both rectangles: an owner from 100 to 900 and a dialog 440
    // wide give x = (1000 - 440) / 2 = 280, so the dialog spans 280 to 720.
    SetWindowPos(w, nullptr, (ownerRect.left + ownerRect.right - (mine.right - mine.left)) / 2,
                 (ownerRect.top + ownerRect.bottom - (mine.bottom - mine.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::optional<InstallerChoice> Run() {
    // The owner is disabled for as long as the loop runs, which is what makes the dialog modal.
    EnableWindow(owner_, FALSE);
    ShowWindow(Handle(), SW_SHOW);
    SetFocus(name_);
    // Selects all of the suggested name, so that typing replaces it.
    SendMessageA(name_, EM_SETSEL, 0, -1);
    ui::RunModalLoop(Handle(), [this] { return done_; });
    // The owner is enabled again before the dialog hides, so that the activation can go back to
    // it.
    EnableWindow(owner_, TRUE);
    ShowWindow(Handle(), SW_HIDE);
    SetActiveWindow(owner_);
    return choice_;
  }

 private:
  // Does not set done_, so the dialog stays open for another try.
  void Refuse(const std::string& text, HWND focus) {
    ui::MessageDlg(text, MessageKind::Error, MessageButtons::Ok, Handle());
    SetFocus(focus);
    SendMessageA(focus, EM_SETSEL, 0, -1);
  }

  // OK: the name by bundle's rules, then the folder.
  void OkClick() {
    const std::string name = authoring::TrimmedName(TextOf(name_));
    if (const auto problem = authoring::NameProblem(name)) {
      std::string text = *problem;
      // The problem text follows a colon in the message, and its first letter is raised to a
      // capital there.
      if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
      return Refuse("This name cannot be used: " + text + ".", name_);
    }
    std::string folder = authoring::TrimmedFolder(TextOf(folder_));
    // An empty folder is refused before FullPath, which would otherwise make a path out of it.
    if (folder.empty()) return Refuse("Choose a folder for the installer.", folder_);
    // The full form is trimmed by the same rule, and it is what TargetFolderState checks and what
    // the choice carries.
    folder = authoring::TrimmedFolder(FullPath(folder));
    switch (authoring::TargetFolderState(folder)) {
      case authoring::TargetFolder::NotAFolder:
        return Refuse(folder + " is a file, not a folder. Choose a new folder or an empty one.", folder_);
      case authoring::TargetFolder::NotEmpty:
        return Refuse("The folder " + folder +
                          " is not empty.\r\n\r\nChoose a new folder or an empty one, so that the installer's files do "
                          "not mix with others.",
                      folder_);
      // A missing folder and an empty folder are both accepted.
      case authoring::TargetFolder::Missing:
      case authoring::TargetFolder::Empty: break;
    }
    // This is the only place choice_ is set, so every other way out of the dialog yields nothing.
    choice_ = InstallerChoice{name, folder};
    done_ = true;
  }

  void BrowseClick() {
    const std::string folder = AskForFolder(Handle(), "Choose the folder for the installer: a new one or an empty one.");
    if (!folder.empty()) ui::SetControlText(folder_, folder);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    switch (message) {
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case IDOK: OkClick(); return 0;
          case IDCANCEL: done_ = true; return 0;
          case id::Browse:
            // Browse acts only on a click notification, while IDOK and IDCANCEL act on any command
            // that carries their ID.
            if (HIWORD(wParam) == BN_CLICKED) BrowseClick();
            return 0;
          default: break;
        }
        break;
      case WM_CLOSE:
        done_ = true;
        return 0;
      case ui::kDpiChangedMessage:
        // The new DPI comes in the high word of wParam; the controls are rescaled first, and then
        // the window takes the rectangle that lParam points to.
        controls_->ChangeDpi(HIWORD(wParam));
        ui::TakeSuggestedRect(Handle(), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      default:
        // Messages not handled above go to the skin first, and its result is returned when it
        // takes them.
        if (skin_.HandleMessage(Handle(), message, wParam, lParam, result)) return result;
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }

  HWND owner_;
  ui::SkinData& skin_;
  std::unique_ptr<ui::ControlLayout> controls_;
  HWND name_ = nullptr;
  HWND folder_ = nullptr;
  bool done_ = false;
  std::optional<InstallerChoice> choice_;
};

}  // namespace

std::optional<InstallerChoice> AskForInstaller(HWND owner, ui::SkinData& skin, const std::string& suggestedName,
                                               const std::string& suggestedFolder) {
  InstallerDialog dialog(owner, skin, suggestedName, suggestedFolder);
  return dialog.Run();
}

}  // namespace pavonix::maker
