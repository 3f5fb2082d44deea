#!/usr/bin/env bash
# The show's music with the real pavonix.exe on a real-time sound device: a
# PulseAudio null sink of this test's own.  Checks, from Linux, the sound file
# beside the package and the audio server's list of playing streams.
#   music_show_test.sh <pavonix.exe> <mpftool.exe>
set -u
engine=$1
mpftool=$2
. "$PAVONIX_WINE_STATE/env"
dir=$PAVONIX_WINE_STATE/music-show
rm -rf "$dir"
mkdir -p "$dir"
show_pid=
# shellcheck source=tests/wine/null-sink.sh
. "$(dirname "$0")/null-sink.sh" "$dir" || exit 1
stop() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  stop_null_sink
}
trap stop EXIT

# Tracks: two short wav tones of different pitch, the same as mp3, and a long mp3.
# A short track lasts long enough for a loaded machine's polling to see it.
python3 - "$dir" <<'PY'
import math, struct, sys, wave
rate = 44100
for name, hz, seconds in (("low", 330, 3), ("high", 660, 3), ("long", 440, 20)):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<hh", *(2 * [int(5000 * math.sin(2 * math.pi * hz * t / rate))]))
                               for t in range(int(rate * seconds))))
PY
for name in low high long; do lame --quiet -V 5 "$dir/$name.wav" "$dir/$name.mp3"; done
convert -size 64x48 xc:teal "$dir/slide.jpg"

fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
# now in milliseconds
now() { date +%s%3N; }
# await <seconds> <command...>: true once the command succeeds
await() {
  local until=$(( $(now) + $1 * 1000 )); shift
  while [ "$(now)" -lt "$until" ]; do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}
has_stream() { [ "$(streams)" -ge 1 ]; }
no_stream() { [ "$(streams)" -eq 0 ]; }
same() { cmp -s "$1" "$2"; }

# make <name> <pack options and files...>: the screensaver <name>.scr and its package
make() {
  local name=$1; shift
  mkdir -p "$dir/$name"
  cp "$engine" "$dir/$name/$name.scr"
  "$WINERUN" "$PAVONIX_WINE_STATE" "$mpftool" pack "$(w "$dir/$name/$name.mpf")" --interval 60 \
    --effects 1 "$@" "$(w "$dir/slide.jpg")" >/dev/null 2>&1 || { bad "$name: pack failed"; return 1; }
}
# Wine programs get no pipe of ours: processes they start may outlive them and
# would hold it open (see winerun).
w() { winepath -w "$1" 2>/dev/null </dev/null; }
start() { wine "$dir/$1/$1.scr" /s >/dev/null 2>&1 & show_pid=$!; }
end_show() {
  timeout 5 xdotool search --name "Screensaver SlideShow" windowactivate --sync key space >/dev/null 2>&1 \
    || xdotool key space
  wait "$show_pid"
  local code=$?
  show_pid=
  return $code
}

# Two tracks of one kind share one sound file: when the first ends, the other is
# written over it and plays.  Checked for wav (the media player) and mp3 (ours).
for kind in wav mp3; do
  name=two$kind
  make "$name" "$(w "$dir/low.$kind")" "$(w "$dir/high.$kind")" || continue
  sound=$dir/$name/mpfsound.$kind
  start "$name"
  if await 10 has_stream; then
    if same "$sound" "$dir/low.$kind"; then first=low; other=high; else first=high; other=low; fi
    ok "$kind: the first track ($first) plays"
    # The gap between the tracks: from the first stream's end to the second's start.
    gap=
    if await 5 no_stream; then
      t0=$(now)
      await 5 has_stream && gap=$(( $(now) - t0 ))
    fi
    if await 10 same "$sound" "$dir/$other.$kind" && await 5 has_stream; then
      ok "$kind: the second track ($other) is written and plays"
      echo "[ figure ] $kind: gap between the tracks: ${gap:-not seen} ms"
    else
      bad "$kind: the second track never played (streams $(streams))"
    fi
  else
    bad "$kind: no sound stream"
  fi
  end_show || bad "$kind: exit code $?"
done

# An mp3 stops at once when a key ends the show.
make longmp3 "$(w "$dir/long.mp3")" && {
  start longmp3
  if await 10 has_stream; then
    ok "mp3: a stream while the show runs"
    t0=$(now)
    end_show || bad "mp3: exit code $?"
    if await 1 no_stream; then
      ok "mp3: the stream is gone when the show ends"
      echo "[ figure ] key to silence: $(( $(now) - t0 )) ms"
    else
      bad "mp3: a stream is left after the show ($(streams))"
    fi
  else
    bad "mp3: no sound stream"
    end_show
  fi
}

# Sound off: no music, yet the first track's file is written.
make soundoff --sound off "$(w "$dir/low.mp3")" && {
  start soundoff
  if await 10 test -f "$dir/soundoff/mpfsound.mp3" && sleep 3 && no_stream; then
    same "$dir/soundoff/mpfsound.mp3" "$dir/low.mp3" && ok "sound off: the track is written, nothing plays" \
      || bad "sound off: the sound file holds something else"
  else
    bad "sound off: streams $(streams), sound file $(test -f "$dir/soundoff/mpfsound.mp3" && echo written || echo missing)"
  fi
  end_show || bad "sound off: exit code $?"
}

# No wave device (no audio server reachable): no music, the file is written all
# the same, and the show runs and ends as usual.
make nodevice "$(w "$dir/low.wav")" && {
  PULSE_SERVER=unix:/nonexistent wine "$dir/nodevice/nodevice.scr" /s >/dev/null 2>&1 &
  show_pid=$!
  if await 10 test -f "$dir/nodevice/mpfsound.wav" && sleep 2 && no_stream; then
    ok "no wave device: the track is written, nothing plays"
  else
    bad "no wave device: streams $(streams)"
  fi
  end_show || bad "no wave device: exit code $?"
}

# The pause after writing the first track: the window of a show with a track
# appears a second after its sound file; a show without tracks has no pause.
window_up() { xdotool search --onlyvisible --name "Screensaver SlideShow" >/dev/null 2>&1; }
make notracks && {
  t0=$(now)
  start notracks
  await 15 window_up
  echo "[ figure ] without tracks: start to window $(( $(now) - t0 )) ms"
  end_show || bad "notracks: exit code $?"
}
make onetrack "$(w "$dir/low.wav")" && {
  start onetrack
  if await 15 test -f "$dir/onetrack/mpfsound.wav"; then
    written=$(now)
    await 15 window_up
    pause=$(( $(now) - written ))
    echo "[ figure ] with a track: sound file to window $pause ms"
    [ "$pause" -ge 900 ] && ok "the window follows the first track's file after the pause" \
      || bad "the window came $pause ms after the sound file"
  else
    bad "onetrack: no sound file"
  fi
  end_show || bad "onetrack: exit code $?"
}

exit $fail
