// A stand-in for the Windows 9x password control panel, PASSWORD.CPL, that shows
// a prompt as the system's does: a modal dialog owned by the window it is given,
// placed by the system (DS_CENTER: in the middle of the owner's monitor).  OK
// accepts the password, Cancel refuses it.  The end-to-end test finds the dialog
// (class #32770, caption "Windows Screen Saver") in the show's process, looks at
// where it is, and presses a button.
#include <windows.h>

#include <vector>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr char kCaption[] = "Windows Screen Saver";

// An in-memory dialog template: a caption, a line of text and two buttons.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, const char* caption, short cx, short cy) {
    Dword(style);
    Dword(0);  // extended style
    count_ = words_.size();
    Word(0);  // number of items, filled in by Add
    Word(0);  // x and y: DS_CENTER places the dialog
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
  }
  // atom: 0x0080 button, 0x0082 static.
  void Add(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id, const char* text) {
    if (words_.size() % 2 != 0) Word(0);  // items start on a DWORD boundary
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(id);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
    ++words_[count_];
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const char* s) {
    for (; *s != '\0'; ++s) Word(static_cast<WORD>(static_cast<unsigned char>(*s)));
    Word(0);
  }

  std::vector<WORD> words_;
  size_t count_ = 0;
};

INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  DialogTemplate prompt(DS_CENTER | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kCaption, 200, 70);
  prompt.Add(0x0082, SS_LEFT, 10, 10, 180, 12, 0xFFFF, "Type your screen saver password:");
  prompt.Add(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 45, 50, 14, IDOK, "OK");
  prompt.Add(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 110, 45, 50, 14, IDCANCEL, "Cancel");
  return DialogBoxIndirectParamA(reinterpret_cast<HINSTANCE>(&__ImageBase), prompt.Get(), window, PromptProc, 0) == 1;
}
