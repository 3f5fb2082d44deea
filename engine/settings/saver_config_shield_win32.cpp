#include "engine/settings/saver_config_shield_win32.h"

#include <commctrl.h>

#include "engine/settings/elevated_write.h"
#include "engine/system/arguments.h"
#include "engine/system/elevation_win32.h"
#include "ui/dpi_win32.h"

namespace pavonix {
namespace {

constexpr UINT kSetShield = 0x160C;  // BCM_SETSHIELD, Windows Vista and later
const char* const kShieldIcon = MAKEINTRESOURCEA(32518);  // IDI_SHIELD, Windows Vista and later

}  // namespace

Elevation ElevatedPackageWriter::ProcessElevation() { return pavonix::ProcessElevation(); }

bool ElevatedPackageWriter::WriteDenied(const std::string& packagePath) { return FileWriteDenied(packagePath); }

ElevatedRun ElevatedPackageWriter::WriteElevated(const std::string& packagePath, const PackageHeader& header) {
  return RunSelfElevated(dialog_.Handle(), JoinArguments(SettingsHandoverArguments(packagePath, header)));
}

void SetButtonShield(HWND button, bool shown) {
  SendMessageA(button, kSetShield, 0, shown ? TRUE : FALSE);
  InvalidateRect(button, nullptr, TRUE);
}

void ShieldIcon::Draw(const DRAWITEMSTRUCT& item) const {
  if (!shown_) return;
  const UINT dpi = dpi_ != 0 ? dpi_ : ui::WindowDpi(item.hwndItem);
  const int size = ui::Scale(16, dpi);
  // A system icon is shared: loaded once per size and never destroyed.  Systems
  // before Vista have none, and then no shield is drawn.
  const auto icon = static_cast<HICON>(LoadImageA(nullptr, kShieldIcon, IMAGE_ICON, size, size, LR_SHARED));
  if (icon == nullptr) return;
  const RECT& r = item.rcItem;
  const int x = r.left + ui::Scale(5, dpi);
  const int y = r.top + (r.bottom - r.top - size) / 2;
  if (item.itemState & ODS_DISABLED) {
    DrawStateA(item.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, size, size,
               DST_ICON | DSS_DISABLED);
  } else {
    DrawIconEx(item.hDC, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
  }
}

}  // namespace pavonix
