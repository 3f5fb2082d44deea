#!/usr/bin/env bash
# The show's music with the real pavonix.exe on a real-time sound device: a
# PulseAudio null sink of this test's own.  Checks, from Linux, the sound file
# beside the package and the audio server's list of playing streams, and through
# music_players_probe.exe whether a player holds the sound file open.
#   music_show_test.sh <pavonix.exe> <mpftool.exe> <music_players_probe.exe>
set -u
engine=$1
mpftool=$2
probe=$3
. "$PAVONIX_WINE_STATE/env"
dir=$PAVONIX_WINE_STATE/music-show
rm -rf "$dir"
mkdir -p "$dir"
show_pid=
# shellcheck source=tests/wine/null-sink.sh
. "$(dirname "$0")/null-sink.sh" "$dir" || exit 1
locked_folder=
stop() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  [ -n "$locked_folder" ] && chattr -i "$locked_folder"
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
press_key() {
  timeout 5 xdotool search --name "Screensaver SlideShow" windowactivate --sync key space >/dev/null 2>&1 \
    || xdotool key space
}
# The show's exit code, once it has ended; 124 when it is still running after
# thirty seconds and a second key (it is killed then, so that one fault cannot hang the test).
show_ended() {
  local code
  # On a loaded machine a key sent at the moment the window appears can reach X
  # before Wine has given the window the focus, and is lost: the key once more.
  if ! await 10 eval '! kill -0 "$show_pid" 2>/dev/null'; then
    echo "[ figure ] the show still ran 10 s after the key: the key again"
    press_key
  fi
  await 20 eval '! kill -0 "$show_pid" 2>/dev/null'
  if kill -0 "$show_pid" 2>/dev/null; then
    kill "$show_pid" 2>/dev/null
    wait "$show_pid" 2>/dev/null
    code=124
  else
    wait "$show_pid"
    code=$?
  fi
  show_pid=
  return $code
}
end_show() {
  press_key
  show_ended
}
# shown <sound file>: "held" or "free", once the running show's window is up and
# its message loop runs, by when the show has started its music if it ever will:
# a player holds its file open against writers from the moment it is given it.
shown() { "$WINERUN" "$PAVONIX_WINE_STATE" "$probe" shown "$(w "$1")" 2>/dev/null </dev/null | tr -d '\r'; }

# Two tracks of one kind share one sound file: when the first ends, the other is
# written over it and plays.  Checked for wav (the media player) and mp3 (ours).
for kind in wav mp3; do
  name=two$kind
  make "$name" "$(w "$dir/low.$kind")" "$(w "$dir/high.$kind")" || continue
  sound=$dir/$name/mpfsound.$kind
  start "$name"
  if await 30 has_stream; then
    if same "$sound" "$dir/low.$kind"; then
      first=low other=high
    elif same "$sound" "$dir/high.$kind"; then
      first=high other=low
    else
      first=
      bad "$kind: the sound file holds neither track"
    fi
    [ -n "$first" ] && ok "$kind: the first track ($first) plays"
    # The gap between the tracks: from the first stream's end to the second's start.
    gap=
    if await 5 no_stream; then
      t0=$(now)
      await 15 has_stream && gap=$(( $(now) - t0 ))
    fi
    if [ -n "$first" ] && await 30 same "$sound" "$dir/$other.$kind" && await 15 has_stream; then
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

# An mp3 stops at once when a key ends the show: the stream goes well before
# the process would end by itself, and is measured from the key.
make longmp3 "$(w "$dir/long.mp3")" && {
  start longmp3
  if await 30 has_stream; then
    ok "mp3: a stream while the show runs"
    # The same look at the sound file as the shows without music get below.
    held=$(shown "$dir/longmp3/mpfsound.mp3")
    [ "$held" = held ] && ok "mp3: the player holds the sound file" || bad "mp3: the sound file is '$held'"
    press_key
    t0=$(now)
    if await 5 no_stream; then
      silence=$(( $(now) - t0 ))
      echo "[ figure ] key to silence: $silence ms"
      [ "$silence" -le 1500 ] && ok "mp3: silent within 1.5 s of the key" \
        || bad "mp3: silent only $silence ms after the key"
    else
      bad "mp3: a stream 5 s after the key ($(streams))"
    fi
    show_ended || bad "mp3: exit code $?"
  else
    bad "mp3: no sound stream"
    end_show
  fi
}

# A package in a folder the show may not write (the system folder, for a user
# without administrator rights; here a folder made immutable): the sound file
# goes to the user's temporary folder, and the music plays.
make locked "$(w "$dir/low.mp3")" && {
  temp_sound=$WINEPREFIX/drive_c/users/$(id -un)/Temp/mpfsound.mp3  # Wine's %TEMP%
  rm -f "$temp_sound"
  if chattr +i "$dir/locked"; then
    locked_folder=$dir/locked
    start locked
    if await 30 has_stream; then
      if [ ! -e "$dir/locked/mpfsound.mp3" ] && same "$temp_sound" "$dir/low.mp3"; then
        ok "locked folder: the track plays from the user's temporary folder"
      else
        bad "locked folder: the sound file is not in the temporary folder ($temp_sound)"
      fi
    else
      bad "locked folder: no sound stream"
    fi
    end_show || bad "locked folder: exit code $?"
    chattr -i "$dir/locked"
    locked_folder=
  else
    bad "locked folder: chattr +i failed"
  fi
}

# Sound off: no music, yet the first track's file is written.  Once the window
# is up and answers, a player would have been given the file.
make soundoff --sound off "$(w "$dir/low.mp3")" && {
  start soundoff
  if await 30 test -f "$dir/soundoff/mpfsound.mp3"; then
    held=$(shown "$dir/soundoff/mpfsound.mp3")
    if [ "$held" = free ] && no_stream; then
      ok "sound off: the track is written, no player has it, nothing plays"
    else
      bad "sound off: the sound file is '$held', streams $(streams)"
    fi
    same "$dir/soundoff/mpfsound.mp3" "$dir/low.mp3" || bad "sound off: the sound file holds something else"
  else
    bad "sound off: no sound file"
  fi
  end_show || bad "sound off: exit code $?"
}

# No wave device (no audio server reachable): no music, the file is written all
# the same, and the show runs and ends as usual.  The audio server cannot hear
# this show, so whether it plays is seen in the sound file: no player has it.
make nodevice "$(w "$dir/low.mp3")" && {
  devices=$(PULSE_SERVER=unix:/nonexistent "$WINERUN" "$PAVONIX_WINE_STATE" "$probe" devices 2>/dev/null </dev/null \
    | tr -d '\r')
  [ "$devices" = 0 ] || bad "no wave device: the probe sees '$devices' devices without the audio server"
  PULSE_SERVER=unix:/nonexistent wine "$dir/nodevice/nodevice.scr" /s >/dev/null 2>&1 &
  show_pid=$!
  if await 30 test -f "$dir/nodevice/mpfsound.mp3"; then
    held=$(shown "$dir/nodevice/mpfsound.mp3")
    [ "$held" = free ] && ok "no wave device: the track is written, no player has it" \
      || bad "no wave device: the sound file is '$held'"
  else
    bad "no wave device: no sound file"
  fi
  end_show || bad "no wave device: exit code $?"
}

# The pause after writing the first track: the window of a show with a track
# appears a second after its sound file; a show without tracks has no pause.
# The window exists (unmapped) from before the pause, so the time from its
# creation to its showing is each show's own pause, whatever its start took.
window_made() { xdotool search --name "Screensaver SlideShow" >/dev/null 2>&1; }
window_up() { xdotool search --onlyvisible --name "Screensaver SlideShow" >/dev/null 2>&1; }
pause=
make onetrack "$(w "$dir/low.wav")" && {
  start onetrack
  if await 15 test -f "$dir/onetrack/mpfsound.wav"; then
    written=$(now)
    if await 15 window_up; then
      pause=$(( $(now) - written ))
      echo "[ figure ] with a track: sound file to window $pause ms"
      [ "$pause" -ge 900 ] && [ "$pause" -le 2500 ] && ok "the window follows the first track's file after the pause" \
        || bad "the window came $pause ms after the sound file, not 900 to 2500"
    else
      bad "onetrack: no window within 15 s of the sound file"
    fi
  else
    bad "onetrack: no sound file"
  fi
  end_show || bad "onetrack: exit code $?"
}
make notracks && {
  t0=$(now)
  start notracks
  if await 15 window_made; then
    made=$(now)
    if await 15 window_up; then
      shown_after=$(( $(now) - made ))
      echo "[ figure ] without tracks: start to window $(( $(now) - t0 )) ms, window made to shown $shown_after ms"
      limit=$(( ${pause:-1000} / 2 ))
      [ "$shown_after" -lt "$limit" ] && ok "no pause without tracks" \
        || bad "without tracks the window was shown $shown_after ms after it was made (a pause is $pause ms)"
    else
      bad "notracks: the window was never shown"
    fi
  else
    bad "notracks: no window"
  fi
  end_show || bad "notracks: exit code $?"
}

exit $fail
