#!/usr/bin/env bash
# pavonix for X11 end to end, on an Xvfb screen of its own (1024x768):
#   x11_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL X11_WINDOW WORKDIR
# - full screen (-window): the screen shows pavonix-render's last frame of the
#   slide's transition, the slide at its size centred on black;
# - a 320x240 window (-window-id): the slide fitted, as the preview draws it, and
#   again fitted after the window is made 200x150;
# - a key ends the stand-alone show; six mouse moves do not, the seventh does;
# - SIGTERM ends it within 100 ms, in a pause and while large slides decode;
# - a bad package: a message on stderr and exit code 1;
# - music (a PulseAudio server of the test's own with a null sink): the
#   stand-alone show plays the package's mp3; under XScreenSaver (-window-id)
#   only with --sound.
set -u
pavonix=$1 render=$2 mpftool=$3 xwindow=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }

# A display of our own: Xvfb picks a free number and writes it to fd 3.
exec 3> display.txt
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
exec 3>&-
if [ ! -s display.txt ]; then echo "FAIL Xvfb did not start"; exit 1; fi
export DISPLAY=:$(cat display.txt)
children=()
cleanup() {
  for p in "${children[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  [ -n "${pulse:-}" ] && kill "$pulse" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The pictures and packages.
convert -size 400x300 gradient:red-blue -quality 95 slide.jpg
convert -size 1x1 xc:black black.png
# One effect only, whose last frame is the slide itself: some random effects end
# on a frame that depends on their seed, which the show draws from the clock.
only1=1$(printf '0%.0s' $(seq 125))
"$mpftool" pack one.mpf --interval 60 --sound off --effects "$only1" slide.jpg >/dev/null || bad "mpftool pack one.mpf"
convert -size 3000x2000 xc:gray +noise Random -quality 95 big1.jpg
convert big1.jpg -flop big2.jpg
"$mpftool" pack big.mpf --interval 0 --sound off big1.jpg big2.jpg >/dev/null || bad "mpftool pack big.mpf"
"$render" --effect 1 --from black.png --to slide.jpg --size 1024x768 --out full >/dev/null || bad "render full"
"$render" --effect 1 --from black.png --to slide.jpg --size 320x240 --fit --out small >/dev/null || bad "render small"
"$render" --effect 1 --from black.png --to slide.jpg --size 200x150 --fit --out smaller >/dev/null || bad "render smaller"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# differing_pixels <window> <expected png>: pixels of the window's picture that differ.
differing_pixels() {
  import -window "$1" shot.png 2>/dev/null || { echo 999999; return; }
  compare -metric AE shot.png "$2" null: 2>&1 | sed 's/[^0-9].*//'
}
# shows <window> <expected png> <label>: waits up to 5 s for the window to match.
shows() {
  local deadline=$(( $(now_ms) + 5000 )) n
  while :; do
    n=$(differing_pixels "$1" "$2")
    if [ "$n" = 0 ]; then ok "$3"; return 0; fi
    if [ "$(now_ms)" -gt "$deadline" ]; then
      cp shot.png "fail-$(echo "$3" | tr -c 'a-z0-9' _).png"
      bad "$3: $n pixels differ from $2"
      return 1
    fi
    sleep 0.1
  done
}
# ends_within <pid> <ms> <label>: the process ends within ms (it was just signalled).
ends_within() {
  local deadline=$(( $(now_ms) + $2 ))
  while kill -0 "$1" 2>/dev/null; do
    if [ "$(now_ms)" -gt "$deadline" ]; then bad "$3: still running after $2 ms"; kill -9 "$1"; wait "$1"; return 1; fi
    sleep 0.01
  done
  wait "$1"
  local code=$?
  if [ "$code" = 0 ]; then ok "$3"; else bad "$3: exit code $code"; fi
}
# term <pid>: sends SIGTERM and sets ms to the milliseconds until the process has
# ended and code to its exit code.
term() {
  local start
  start=$(date +%s%N)
  kill -TERM "$1"
  wait "$1"
  code=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
}
wait_window() {  # wait_window <name>: waits up to 5 s for a mapped window of that name
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# 1. Full screen: the slide at its size, centred on black; then SIGTERM in the
#    60-second pause.
PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window --package one.mpf 2>err.txt &
pid=$!
children+=("$pid")
shows root full/frame-20.png "-window: the slide centred on black, as pavonix-render draws it"
# The frame log, as the Windows show writes it: the show's size and the refresh
# it is paced to (Xvfb's RandR names no clock: 60 Hz).
if grep -qx "show size=1024x768 refresh_us=16666 monitor=0" frames.log && [ "$(grep -c '^[0-9]' frames.log)" -ge 21 ]; then
  ok "PAVONIX_FRAME_LOG: the show and its 21 frames"
else
  bad "PAVONIX_FRAME_LOG: $(head -3 frames.log 2>&1)"
fi
term "$pid"
echo "     SIGTERM in the pause: ended in $ms ms, exit code $code"
if [ "$ms" -le 100 ] && [ "$code" = 0 ]; then ok "SIGTERM in the pause ends within 100 ms"; else bad "SIGTERM in the pause: $ms ms, exit code $code"; fi

# 2. The preview: a 320x240 window of someone else's fits the slide, and follows
#    its resize.
"$xwindow" 320 240 > win.txt &
children+=("$!")
for _ in $(seq 100); do [ -s win.txt ] && break; sleep 0.05; done
win=$(cat win.txt)
"$pavonix" -window-id "$win" --package one.mpf &
pid=$!
children+=("$pid")
shows "$win" small/frame-20.png "-window-id 320x240: the slide fitted"
xdotool windowsize "$win" 200 150
shows "$win" smaller/frame-20.png "-window-id resized to 200x150: the slide fitted again"
term "$pid"
if [ "$ms" -le 100 ] && [ "$code" = 0 ]; then ok "SIGTERM ends -window-id within 100 ms ($ms ms)"; else bad "SIGTERM -window-id: $ms ms, exit code $code"; fi
# XSCREENSAVER_WINDOW wins over -root.
XSCREENSAVER_WINDOW=$win "$pavonix" -root --package one.mpf &
pid=$!
children+=("$pid")
xdotool windowsize "$win" 320 240
shows "$win" small/frame-20.png "XSCREENSAVER_WINDOW wins over -root: the slide fitted in that window"
term "$pid"

# 3. SIGTERM while large slides decode and pass (interval 0): three times, at
#    different moments of the show.
for delay in 0.3 0.8 1.5; do
  "$pavonix" -window-id "$win" --package big.mpf &
  pid=$!
  children+=("$pid")
  sleep "$delay"
  term "$pid"
  echo "     SIGTERM $delay s into a show of 3000x2000 slides: ended in $ms ms"
  if [ "$ms" -le 100 ] && [ "$code" = 0 ]; then ok "SIGTERM mid-decode ($delay s) within 100 ms"; else bad "SIGTERM mid-decode ($delay s): $ms ms, exit code $code"; fi
done

# 4. The stand-alone show's input: a key ends it.
"$pavonix" -window --package one.mpf &
pid=$!
children+=("$pid")
wait_window pavonix || bad "-window: no window named pavonix"
xdotool key a
ends_within "$pid" 2000 "-window: a key ends the show"

# Six mouse moves do not end it, the seventh does.  The allowance comes back
# every two seconds from the start, so the moves come right after the window shows.
"$pavonix" -window --package one.mpf &
pid=$!
children+=("$pid")
wait_window pavonix || bad "-window: no window named pavonix"
for i in 1 2 3 4 5 6; do xdotool mousemove $((100 + 10 * i)) 100; done
sleep 0.2
if kill -0 "$pid" 2>/dev/null; then ok "-window: six mouse moves leave the show running"; else bad "-window: six mouse moves ended the show"; fi
xdotool mousemove 300 300
ends_within "$pid" 1000 "-window: the seventh mouse move ends the show"

# 5. Bad packages: a clear message and exit code 1.
head -c 100 one.mpf > short.mpf
timeout 10 "$pavonix" -window --package short.mpf 2>err.txt
code=$?
if [ "$code" = 1 ] && grep -q "short.mpf: too short to be a package" err.txt; then ok "a cut package: exit code 1 and a message"; else bad "a cut package: exit code $code, stderr: $(cat err.txt)"; fi
timeout 10 "$pavonix" -window --package missing.mpf 2>err.txt
code=$?
if [ "$code" = 1 ] && grep -q "missing.mpf: no such file" err.txt; then ok "a missing package: exit code 1 and a message"; else bad "a missing package: exit code $code, stderr: $(cat err.txt)"; fi

# 6. Music.  The sound server is the test's own, on a null sink.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load="module-null-sink sink_name=nullsink" \
  --load=module-native-protocol-unix >pulse.log 2>&1 &
pulse=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
sox -n -r 22050 -c 2 -b 16 tone.wav synth 8 sine 440 vol 0.3
lame --quiet -V 4 tone.wav tone.mp3
"$mpftool" pack music.mpf --interval 60 --effects "$only1" slide.jpg tone.mp3 >/dev/null || bad "mpftool pack music.mpf"
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
# plays <label> <args...>: the show's stream reaches the server within 5 s (the
# music starts after the show's one-second pause before the first track).
plays() {
  local label=$1
  shift
  "$pavonix" "$@" --package music.mpf &
  local pid=$! deadline=$(( $(now_ms) + 5000 ))
  children+=("$pid")
  until [ "$(streams)" -gt 0 ]; do
    if [ "$(now_ms)" -gt "$deadline" ]; then bad "$label: no sound stream within 5 s"; term "$pid"; return; fi
    sleep 0.05
  done
  ok "$label: the mp3 plays"
  term "$pid"
}
plays "-window" -window
plays "-window-id with --sound" -window-id "$win" --sound
# Silence: once the slide is shown the music would long have started (above).
"$pavonix" -window-id "$win" --package music.mpf &
pid=$!
children+=("$pid")
shows "$win" small/frame-20.png "-window-id without --sound shows the show" && sleep 1
if [ "$(streams)" = 0 ]; then ok "-window-id without --sound stays silent"; else bad "-window-id without --sound plays music"; fi
term "$pid"

exit $fail
