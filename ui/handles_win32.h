// Owners of Win32 handles, so that every path releases them.
#pragma once

#include <windows.h>

#include <utility>

namespace pavonix::ui {

// One handle and the call that releases it.
template <class Handle, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : h_(h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, Handle{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, Handle{});
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle Get() const { return h_; }
  explicit operator bool() const { return h_ != Handle{}; }
  void Reset(Handle h = Handle{}) {
    if (h_ != Handle{}) Traits::Release(h_);
    h_ = h;
  }
  Handle Release() { return std::exchange(h_, Handle{}); }

 private:
  Handle h_{};
};

struct GdiObjectTraits {
  static void Release(HGDIOBJ h) { DeleteObject(h); }
};
struct LibraryTraits {
  static void Release(HMODULE h) { FreeLibrary(h); }
};
struct RegistryKeyTraits {
  static void Release(HKEY h) { RegCloseKey(h); }
};
struct KernelHandleTraits {
  static void Release(HANDLE h) { CloseHandle(h); }
};

template <class T>
using GdiObject = UniqueHandle<T, GdiObjectTraits>;
using Library = UniqueHandle<HMODULE, LibraryTraits>;
using RegistryKey = UniqueHandle<HKEY, RegistryKeyTraits>;
using KernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;

// A window's device context for the length of a scope.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// An object selected into a DC for the length of a scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace pavonix::ui
