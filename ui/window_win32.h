// The small Win32 window layer that every window of both programs is built on.
//
// A Window owns one HWND.  Its window procedure only dispatches: each message
// goes to a handler named after what it does (FormCreate, FormPaint, Timer1Timer,
// ...), in the subclass.  An exception that escapes a handler is shown in the
// application-wide error box and the window goes on running, so a failed file
// operation in a click handler never ends the program.  An error of a paint or a
// timer is shown after that message, from the window's own queue, and a text
// once shown so is not shown again: a box opened inside a paint or a tick would
// bring more of them, failing inside it, box over box.
//
// Threads: a Window is created, driven and destroyed on one thread, the one that
// runs its message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace pavonix::ui {

// The title of the running program: the caption of the error box and the text of
// the taskbar button of windows that have no caption of their own.  Defaults to
// the program file's name without its extension.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The application-wide error box: the text of an error that reached a handler,
// with the program's title as caption and the error icon.
void ShowErrorBox(const std::string& text);

// Runs handler; an exception that escapes it is shown in the error box.  True
// when the handler ran to its end.
template <class Handler>
bool Guarded(Handler&& handler) noexcept;

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  bool Exists() const { return hwnd_ != nullptr; }

  // Asks the window to close, as the title bar's close button does (WM_CLOSE).
  void Close();

 protected:
  struct ClassSpec {
    const char* name = nullptr;
    HBRUSH background = nullptr;  // null: the window paints all of it
    HCURSOR cursor = nullptr;     // null: the arrow
    HICON icon = nullptr;         // null: the program's first icon, if any
    UINT style = 0;
  };
  struct CreateSpec {
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HWND parent = nullptr;
    std::string text;
  };

  // Registers the class on first use and creates the window.  Raises an error
  // with the system's reason when the window cannot be made.
  void Create(const ClassSpec& windowClass, const CreateSpec& spec);
  // A window of a class of its own on the system's button face, as dialogs
  // are, at a first place and size that its layout then corrects.
  void CreateOnButtonFace(const char* className, DWORD style, DWORD exStyle, const std::string& text,
                          HWND owner = nullptr);

  // Every message of the window; a subclass dispatches the ones it handles to
  // its handlers and hands the rest to DefaultProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  // The last message the window gets; the object may be destroyed afterwards.
  virtual void WindowGone() {}

  // Window timers: WM_TIMER with the id arrives every ms milliseconds.
  void StartTimer(UINT_PTR id, UINT ms);
  void StopTimer(UINT_PTR id);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

// Runs the thread's message loop until WM_QUIT and returns its exit code.  When
// window is given, its keyboard navigation (Tab, arrows, mnemonics) works
// through IsDialogMessage, and the keyboard's shortcuts in accelerators (when
// given) reach it as WM_COMMAND first.
int RunMessageLoop(HWND window = nullptr, HACCEL accelerators = nullptr);

// The message loop of a modal window: runs until done() answers true after a
// message, or until WM_QUIT, which it posts again so that the thread's own loop
// ends too.  window's keyboard navigation works as in RunMessageLoop.
void RunModalLoop(HWND window, const std::function<bool()>& done);

// Gives the focus back to the control that had it when a window was last
// active, as dialogs do: a window hands each WM_ACTIVATE to Activated.
class FocusMemory {
 public:
  // On deactivation remembers window's focused child; on activation gives the
  // focus back to it, or to fallback (when given) if that control is gone.
  void Activated(HWND window, WPARAM wParam, HWND fallback = nullptr);

 private:
  HWND last_ = nullptr;
};

// Reports a failed system call as an error with the system's own reason.
[[noreturn]] void RaiseLastError(const std::string& what);

// ------------------------------------------------------------------------------
template <class Handler>
bool Guarded(Handler&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox("Unknown error");
  }
  return false;
}

}  // namespace pavonix::ui
