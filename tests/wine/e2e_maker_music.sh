#!/usr/bin/env bash
# The Maker's music preview on a real-time sound device: a PulseAudio daemon of
# the test's own with a null sink (null-sink.sh), and e2e_maker's MakerMusic
# tests run with it (without a sound device they skip).
#   e2e_maker_music.sh <e2e_maker.exe>
set -u
exe=$1
. "$PAVONIX_WINE_STATE/env"
dir=$PAVONIX_WINE_STATE/maker-music
rm -rf "$dir"
mkdir -p "$dir"
# shellcheck source=tests/wine/null-sink.sh
. "$(dirname "$0")/null-sink.sh" "$dir" || exit 1
trap stop_null_sink EXIT
"$(dirname "$0")/winerun" "$PAVONIX_WINE_STATE" "$exe" --gtest_filter='MakerMusic.*' --gtest_brief=1
