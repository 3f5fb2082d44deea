#include "ui/window_win32.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "paths/path_rules.h"
#include "ui/text_win32.h"

namespace pavonix::ui {
namespace {

std::string& TitleStorage() {
  static std::string title = [] {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(NamePart(path, SystemLeadBytes()));
    const size_t dot = FindLastCharOf(name, ".", SystemLeadBytes());
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
  }();
  return title;
}

// Messages during which no error box may open.  A box has a message loop of its
// own, which paints and runs timers: a box opened from a failed paint or timer
// would bring the next paint or tick, fail again inside it, and open a box in
// that box, on and on.
bool BoxWouldCascade(UINT message) {
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
    case WM_DRAWITEM:
    case WM_TIMER:
      return true;
    default:
      return false;
  }
}

// The error of such a message waits for this message, posted to its window.
UINT ReportMessage() {
  static const UINT message = RegisterWindowMessageA("Pavonix.ReportError");
  return message;
}

// Per thread, as its windows are: the error waiting to be shown, and the texts
// already shown for a paint or a timer (one that fails once fails at every
// repaint and tick: it is told once).
struct DeferredErrors {
  HWND window = nullptr;  // where the report was posted
  std::string waiting;
  std::set<std::string> told;
};

DeferredErrors& Deferred() {
  thread_local DeferredErrors errors;
  return errors;
}

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace

const std::string& ApplicationTitle() { return TitleStorage(); }

void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }

void ShowErrorBox(const std::string& text) {
  // Owned by the active window of this thread, so that the box stays in front of
  // the window whose handler failed and that window takes no input meanwhile.
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(ApplicationTitle()).c_str(), MB_OK | MB_ICONERROR);
}

[[noreturn]] void RaiseLastError(const std::string& what) {
  const DWORD code = GetLastError();
  char* buffer = nullptr;
  std::string reason;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr) != 0 &&
      buffer != nullptr) {
    reason = buffer;
    LocalFree(buffer);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
      reason.pop_back();
    }
  }
  if (reason.empty()) reason = "system error " + std::to_string(code);
  throw std::runtime_error(what + ": " + reason);
}

Window::~Window() {
  if (hwnd_ != nullptr) {
    // The object goes first: the messages of the destruction must not reach it.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    const HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
  }
}

void Window::Close() {
  if (hwnd_ != nullptr) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

void Window::Create(const ClassSpec& windowClass, const CreateSpec& spec) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExA(instance, windowClass.name, &existing)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = windowClass.style;
    wc.lpfnWndProc = &Window::Procedure;
    wc.hInstance = instance;
    wc.hIcon = windowClass.icon ? windowClass.icon : LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.hCursor = windowClass.cursor ? windowClass.cursor : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = windowClass.background;
    wc.lpszClassName = windowClass.name;
    if (!RegisterClassExA(&wc)) RaiseLastError("Cannot register the window class");
  }
  const HWND hwnd = CreateWindowExA(spec.exStyle, windowClass.name, spec.text.c_str(), spec.style, spec.x, spec.y,
                                    spec.width, spec.height, spec.parent, nullptr, instance, this);
  if (hwnd == nullptr) RaiseLastError("Cannot create the window");
}

void Window::CreateOnButtonFace(const char* className, DWORD style, DWORD exStyle, const std::string& text,
                                HWND owner) {
  ClassSpec windowClass;
  windowClass.name = className;
  windowClass.background = GetSysColorBrush(COLOR_BTNFACE);
  CreateSpec spec;
  spec.style = style;
  spec.exStyle = exStyle;
  spec.text = text;
  spec.parent = owner;
  spec.x = spec.y = 0;
  spec.width = spec.height = 100;
  Create(windowClass, spec);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(message, wParam, lParam);
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void Window::StartTimer(UINT_PTR id, UINT ms) {
  if (SetTimer(hwnd_, id, ms, nullptr) == 0) RaiseLastError("Cannot start a timer");
}

void Window::StopTimer(UINT_PTR id) { KillTimer(hwnd_, id); }

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);

  if (message == WM_NCDESTROY) {
    // A report posted to the window goes with it, untold: the error may be told later.
    DeferredErrors& errors = Deferred();
    if (errors.window == hwnd && !errors.waiting.empty()) {
      errors.told.erase(errors.waiting);
      errors.waiting.clear();
    }
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    Guarded([&] { self->WindowGone(); });
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  if (message == ReportMessage() && ReportMessage() != 0) {
    DeferredErrors& errors = Deferred();
    const std::string text = std::exchange(errors.waiting, std::string());
    if (!text.empty()) ShowErrorBox(text);
    return 0;
  }
  LRESULT result = 0;
  if (BoxWouldCascade(message)) {
    try {
      result = self->WindowProc(message, wParam, lParam);
    } catch (...) {
      // Told once, after this message: the paint is taken as done (else it
      // would come again at once), and the window answers as one that did
      // nothing would.
      if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
      DeferredErrors& errors = Deferred();
      const std::string text = CurrentErrorText();
      if (errors.waiting.empty() && errors.told.insert(text).second) {
        errors.window = hwnd;
        errors.waiting = text;
        PostMessageA(hwnd, ReportMessage(), 0, 0);
      }
      result = 0;
    }
    return result;
  }
  if (!Guarded([&] { result = self->WindowProc(message, wParam, lParam); })) {
    // The handler failed after the error box: answer as a window that did
    // nothing would.
    result = 0;
  }
  return result;
}

namespace {

enum class Taken { Message, Quit, Failed };

// Takes the thread's next message and hands it on: to window's shortcuts, then
// its keyboard navigation, else to its own window.  msg holds WM_QUIT's code.
Taken TakeMessage(HWND window, HACCEL accelerators, MSG& msg) {
  const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
  if (got == 0) return Taken::Quit;
  if (got == -1) return Taken::Failed;
  if (window != nullptr && IsWindow(window)) {
    if (accelerators != nullptr && TranslateAcceleratorA(window, accelerators, &msg)) return Taken::Message;
    if (IsDialogMessageA(window, &msg)) return Taken::Message;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return Taken::Message;
}

}  // namespace

int RunMessageLoop(HWND window, HACCEL accelerators) {
  MSG msg;
  for (;;) {
    switch (TakeMessage(window, accelerators, msg)) {
      case Taken::Message: break;
      case Taken::Quit: return static_cast<int>(msg.wParam);
      case Taken::Failed: return 1;
    }
  }
}

void RunModalLoop(HWND window, const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    switch (TakeMessage(window, nullptr, msg)) {
      case Taken::Message: break;
      case Taken::Quit: PostQuitMessage(static_cast<int>(msg.wParam)); return;
      case Taken::Failed: return;
    }
  }
}

void FocusMemory::Activated(HWND window, WPARAM wParam, HWND fallback) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window, focus)) last_ = focus;
  } else if (last_ != nullptr && IsWindow(last_)) {
    SetFocus(last_);
  } else if (fallback != nullptr) {
    SetFocus(fallback);
  }
}

}  // namespace pavonix::ui
