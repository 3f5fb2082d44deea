// Entry point of corvessa.exe, the installer (corvessa_program_win32.h).
#include <windows.h>

#include "installer/corvessa_program_win32.h"
#include "installer/installer_system_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  pavonix::Win32InstallerSystem system;
  return pavonix::RunCorvessa(system);
}
