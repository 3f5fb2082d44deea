#!/usr/bin/env bash
# Opens the settings dialog at 150 %: the opening test of e2e_settings in a copy
# of the run's prefix whose LogPixels is 144.  Wine reads the value when its
# server starts, so the copy gets a server of its own.
#   e2e_settings_dpi.sh <e2e_settings.exe>
set -u
exe=$1
source_state=$PAVONIX_WINE_STATE
state=$source_state-dpi144
rm -rf "$state"
mkdir -p "$state"
cp -a "$source_state/prefix" "$state/prefix" || exit 1
sed "s#$source_state#$state#g" "$source_state/env" > "$state/env"
# shellcheck source=/dev/null
. "$state/env"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then run() { xvfb-run -a "$@"; }; else run() { "$@"; }; fi
run wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -k 2>/dev/null
wineserver -w
E2E_EXPECT_DPI=144 "$WINERUN" "$state" "$exe" --gtest_brief=1 --gtest_filter='SettingsDialog.OpensWith*'
