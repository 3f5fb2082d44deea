#!/usr/bin/env bash
# Runs the installer's window and install tests at another DPI, in a copy of the
# test run's prefix with its own wine server.
#   e2e_installer_dpi.sh <e2e_installer.exe> <dpi>
set -u
program=$1
dpi=$2
state=$PAVONIX_WINE_STATE/installer-dpi-$dpi
. "$PAVONIX_WINE_STATE/env"
rm -rf "$state"
mkdir -p "$state"
cp -a "$PAVONIX_WINE_STATE/prefix" "$state/prefix" || exit 1
mkdir -p "$state/home" "$state/runtime"
chmod 700 "$state/runtime"
sed -e "s|$PAVONIX_WINE_STATE/prefix|$state/prefix|" -e "s|$PAVONIX_WINE_STATE/home|$state/home|" \
  -e "s|$PAVONIX_WINE_STATE/runtime|$state/runtime|" "$PAVONIX_WINE_STATE/env" > "$state/env"
. "$state/env"
stop() {
  wineserver -k 2>/dev/null
  rm -rf "$state/prefix"
}
trap stop EXIT

run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a wine "$@"; else wine "$@"; fi; }
run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
# The DPI is read when the server starts: let the one that wrote it end.
wineserver -w 2>/dev/null
wineserver -p </dev/null >/dev/null 2>&1

E2E_EXPECT_DPI=$dpi "$WINERUN" "$state" "$program" --gtest_brief=1 \
  --gtest_filter='Installer.TheWindowAtItsDpi:Installer.InstallsRunsAndUninstallsTheScreensaver'
