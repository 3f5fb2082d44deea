#!/usr/bin/env bash
# The show on two monitors: e2e_monitors on an X server of this test's own with
# two outputs side by side (two-monitors.sh), in a copy of the run's prefix with a
# wineserver of its own (Wine reads the monitors when its server starts), then
# again with the second output switched off.
#   monitors_test.sh <e2e_monitors.exe>
set -u
exe=$1
source_state=$PAVONIX_WINE_STATE
state=$source_state-monitors
rm -rf "$state"
mkdir -p "$state"
# shellcheck source=tests/wine/two-monitors.sh
. "$(dirname "$0")/two-monitors.sh" "$state" || exit 1
cleanup() {
  wineserver -k 2>/dev/null
  two_monitors_stop
  rm -rf "$state"
}
trap cleanup EXIT
sed "s#$source_state#$state#g" "$source_state/env" > "$state/env"
"$(dirname "$0")/copy-prefix" "$(cat "$source_state/clean-prefix")" "$state/prefix" "$state/home" || exit 1
# shellcheck source=/dev/null
. "$state/env"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A server that stays up between the programs (see wine-prefix); its output is
# not ours.
start_server() {
  wineserver -k 2>/dev/null
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
}

start_server
"$WINERUN" "$state" "$exe" --gtest_brief=1 --gtest_filter='TwoMonitors.*:ShowModes.*'
code=$?

one_monitor
start_server
"$WINERUN" "$state" "$exe" --gtest_brief=1 --gtest_filter='OneMonitor.*' || code=1
exit $code
