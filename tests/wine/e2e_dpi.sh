#!/usr/bin/env bash
# Runs some tests of an end-to-end test program at another DPI: in a copy of the
# run's prefix whose LogPixels is that DPI, with a wine server of its own (Wine
# reads the value when its server starts, and the other tests must not see it).
# The copy comes from the prefix that wine-prefix setup copied the run's from,
# which no test writes.
#   e2e_dpi.sh <name> <e2e program.exe> <dpi> <gtest filter>
# The program gets E2E_EXPECT_DPI=<dpi>.  A gtest filter that matches nothing
# passes, so each ':'-separated pattern of the filter must be seen to run a test.
set -u
name=$1
program=$2
dpi=$3
filter=$4
. "$PAVONIX_WINE_STATE/env"
state=$PAVONIX_WINE_STATE/dpi-$name
clean=$(cat "$PAVONIX_WINE_STATE/clean-prefix" 2>/dev/null)
if [ ! -d "$clean" ]; then
  echo "FAIL no clean prefix to copy (wine-prefix setup names it in $PAVONIX_WINE_STATE/clean-prefix)"
  exit 1
fi
rm -rf "$state"
mkdir -p "$state"
sed "s#$PAVONIX_WINE_STATE/#$state/#g" "$PAVONIX_WINE_STATE/env" > "$state/env"
"$(dirname "$0")/copy-prefix" "$clean" "$state/prefix" "$state/home" || exit 1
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
run wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
# The server that wrote the value must end before the tests start one that reads it.
wineserver -k 2>/dev/null
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1

out=$(E2E_EXPECT_DPI=$dpi "$WINERUN" "$state" "$program" --gtest_brief=1 --gtest_filter="$filter" 2>&1)
code=$?
echo "$out"
patterns=$(tr ':' '\n' <<<"$filter" | grep -c .)
ran=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' <<<"$out" | tail -1)
if [ "$code" -ne 0 ]; then
  echo "FAIL at $dpi dpi: exit code $code"
  exit 1
fi
if [ "${ran:-0}" -lt "$patterns" ]; then
  echo "FAIL at $dpi dpi: ${ran:-no} tests passed for the $patterns patterns of '$filter'"
  exit 1
fi
echo "ok   $ran tests at $dpi dpi"
