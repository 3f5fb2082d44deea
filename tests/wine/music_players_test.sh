#!/usr/bin/env bash
# The show's players on a real-time sound device: starts a PulseAudio daemon of
# its own with a null sink (only this test's programs reach it), makes a short
# mp3 with lame, runs music_players_probe.exe, and checks from Linux that a sound
# stream exists while the mp3 plays and is gone once the player is destroyed.
#   music_players_test.sh <music_players_probe.exe>
set -u
probe=$1
. "$PAVONIX_WINE_STATE/env"
dir=$PAVONIX_WINE_STATE/music-players
rm -rf "$dir"
mkdir -p "$dir"
probe_pid=
# shellcheck source=tests/wine/null-sink.sh
. "$(dirname "$0")/null-sink.sh" "$dir" || exit 1
stop() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  stop_null_sink
}
trap stop EXIT

# Two seconds of a two-note tone, and twelve for the player that is destroyed
# mid-track; 44.1 kHz stereo.
python3 - "$dir" <<'PY'
import math, struct, sys, wave
rate = 44100
for name, seconds in (("tone", 2), ("long", 12)):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(
            struct.pack("<hh", int(6000 * math.sin(2 * math.pi * 440 * t / rate)),
                        int(6000 * math.sin(2 * math.pi * 554.37 * t / rate)))
            for t in range(rate * seconds)))
PY
for name in tone long; do
  lame --quiet -V 4 "$dir/$name.wav" "$dir/$name.mp3" || { echo "FAIL lame"; exit 1; }
done

streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
await() {  # await <file>: true once the probe has made it
  for _ in $(seq 300); do
    [ -e "$1" ] && return 0
    kill -0 "$probe_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

fail=0
"$WINERUN" "$PAVONIX_WINE_STATE" "$probe" test "$(winepath -w "$dir" 2>/dev/null)" \
  "$(winepath -w "$dir/tone.mp3" 2>/dev/null)" "$(winepath -w "$dir/long.mp3" 2>/dev/null)" &
probe_pid=$!

if await "$dir/mp3-playing"; then
  n=$(streams)
  if [ "$n" -ge 1 ]; then echo "ok   a sound stream while the mp3 plays ($n)"; else echo "FAIL no sound stream while the mp3 plays"; fail=1; fi
  touch "$dir/checked-playing"
else
  echo "FAIL the probe never played the mp3"
  fail=1
fi
if await "$dir/mp3-destroyed"; then
  n=$(streams)
  if [ "$n" -eq 0 ]; then echo "ok   no sound stream once the player is destroyed"; else echo "FAIL $n sound streams after Destroy"; fail=1; fi
  touch "$dir/checked-destroyed"
else
  echo "FAIL the probe never destroyed the mp3 player"
  fail=1
fi
wait "$probe_pid"
code=$?
probe_pid=
[ "$code" -eq 0 ] || { echo "FAIL the probe exited with $code"; fail=1; }
n=$(streams)
[ "$n" -eq 0 ] || { echo "FAIL $n sound streams left after the probe"; fail=1; }
exit $fail
