// The full-screen preview: the real engine's show of a temporary package, on
// this PC's screen, started as Windows starts a screensaver (/s), and watched
// until it ends.
#pragma once

#include <windows.h>

#include <string>

namespace pavonix::maker {

// Copies the engine beside the package as a screensaver of the package's name
// (the engine finds its package by its own file name) and starts its show.
// When the show ends, ended is posted to window.  Raises an error with the
// system's reason when it cannot start.
void StartFullScreenShow(const std::string& engine, const std::string& package, HWND window, UINT ended);

}  // namespace pavonix::maker
