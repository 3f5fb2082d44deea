// corvessa_declines.exe: the real installer, except that the "runas" prompt for
// the part for everyone is always declined, as a user who answers it with No
// declines it.  Wine has no prompt to answer.
#include <windows.h>

#include "installer/corvessa_program_win32.h"

namespace {

class DecliningSystem final : public pavonix::Win32InstallerSystem {
 public:
  pavonix::ElevatedRun RunElevated(const std::string&) override {
    return {pavonix::ElevatedRun::Outcome::Declined, 0, {}};
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  DecliningSystem system;
  return pavonix::RunCorvessa(system);
}
