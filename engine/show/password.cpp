#include "engine/show/password.h"

namespace pavonix {
namespace {

constexpr int32_t kMoveAllowance = 6;
constexpr uint32_t kPlatformWindows9x = 1;

}  // namespace

void CheckScreenSavePassword(PasswordSystem& system, const std::function<void()>& endShow, int32_t& moveAllowance) {
  using Use = PasswordSystem::UsePassword;
  using Verdict = PasswordSystem::Verdict;
  const Use use = system.ReadUsePassword();
  if (use != Use::Yes) {
    endShow();
    return;
  }
  // The cursor is visible while the system's prompt is open.
  system.ShowCursor(true);
  const Verdict verdict = system.VerifyScreenSavePassword();
  if (verdict != Verdict::Refused) endShow();
  // After a refused password the show goes on as before; after the end these two
  // steps only balance the cursor shown above.
  moveAllowance = kMoveAllowance;
  system.ShowCursor(false);
}

void ChangePassword(PasswordSystem& system, int32_t parentWindow) {
  if (system.PlatformId() != kPlatformWindows9x) return;
  system.ChangeScreenSavePassword(parentWindow);
}

}  // namespace pavonix
