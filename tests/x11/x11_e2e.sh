#!/usr/bin/env bash
# pavonix for X11 end to end, on an Xvfb screen of its own (1024x768):
#   x11_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL X11_WINDOW WORKDIR DESTROY_SHIM
# - full screen (-window): the screen shows pavonix-render's last frame of the
#   slide's transition, the slide at its size centred on black; the same through
#   XPutImage (no shared memory); the cursor hidden while it shows;
# - a 320x240 window (-window-id): the slide fitted, as the preview draws it, and
#   again fitted after the window is made 200x150;
# - the host's window: gone right after the module first looked at it, or gone in
#   the middle of a resize, the module ends quietly (exit code 0); a storm of
#   resizes moves the show once or twice, and the slide on the screen stays;
# - visuals: the full-screen show on 16-bit and 30-bit screens, on a screen whose
#   default visual is DirectColor, and in 32-bit ARGB and DirectColor windows;
# - a key ends the stand-alone show; six mouse moves do not, the seventh does;
# - SIGTERM ends it within 100 ms, in a pause and while large slides decode;
# - a bad package: a message on stderr and exit code 1;
# - music (a PulseAudio server of the test's own with a null sink): the
#   stand-alone show plays the package's mp3; under XScreenSaver (-window-id)
#   only with --sound; a sound server that has stopped taking sound does not
#   hold the module after SIGTERM, and its sound folder goes.
set -u
pavonix=$1 render=$2 mpftool=$3 xwindow=$4 work=$5 shim=$6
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

# xvfb_screen ARGS...: another Xvfb screen (Xvfb's own arguments); sets
# screen_display to its display.
xvfb_screen() {
  local file
  file=$(mktemp -p "$work" display.XXXXXX)
  Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$file" >>xvfb.log 2>&1 &
  children+=("$!")
  for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.05; done
  screen_display=":$(head -n1 "$file")"
}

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

# The sanitizer build's leak check at exit takes tens of milliseconds that the
# real program does not spend: the runs whose end is timed go without it (every
# other run of the module keeps it, and a leak there fails its exit code).
timed_end="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# 1. Full screen: the slide at its size, centred on black; then SIGTERM in the
#    60-second pause.
env "$timed_end" PAVONIX_FRAME_LOG="$work/frames.log" "$pavonix" -window --package one.mpf 2>err.txt &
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
env "$timed_end" "$pavonix" -window-id "$win" --package one.mpf &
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
  env "$timed_end" "$pavonix" -window-id "$win" --package big.mpf &
  pid=$!
  children+=("$pid")
  sleep "$delay"
  term "$pid"
  echo "     SIGTERM $delay s into a show of 3000x2000 slides: ended in $ms ms"
  if [ "$ms" -le 100 ] && [ "$code" = 0 ]; then ok "SIGTERM mid-decode ($delay s) within 100 ms"; else bad "SIGTERM mid-decode ($delay s): $ms ms, exit code $code"; fi
done

# 4. The host's window comes and goes.
# cmd_window ARGS...: a window of x11_window's that takes commands (win_do); sets
# cwin and winpid.
cmd_window() {
  rm -f win.in win.out
  mkfifo win.in win.out
  "$xwindow" "$@" <win.in >win.out &
  winpid=$!
  children+=("$winpid")
  exec 5>win.in 6<win.out
  read -r -t 10 cwin <&6
}
win_do() {
  local reply=""
  echo "$*" >&5
  read -r -t 10 reply <&6
  [ "$reply" = done ] || bad "x11_window: no answer to '$*'"
}
end_window() {
  exec 5>&- 6<&-
  kill "$winpid" 2>/dev/null
  wait "$winpid" 2>/dev/null
}
# The sanitizers' runtime must come before anything preloaded.
preload=$shim
asan=$(ldd "$pavonix" | awk '/libasan/ {print $3}')
[ -n "$asan" ] && preload="$asan $shim"

# Gone right after the module looked at it, before it could ask for its events.
"$xwindow" 320 240 > gone.txt &
children+=("$!")
for _ in $(seq 100); do [ -s gone.txt ] && break; sleep 0.05; done
LD_PRELOAD=$preload PAVONIX_TEST_DESTROY_WINDOW=$(cat gone.txt) "$pavonix" -window-id "$(cat gone.txt)" \
  --package one.mpf 2>err.txt &
pid=$!
children+=("$pid")
ends_within "$pid" 5000 "a window gone just after the module found it: the module ends"
[ -s err.txt ] && bad "a window gone just after the module found it: the module wrote: $(cat err.txt)"

# Gone in the middle of a resize: ended as by DestroyNotify.
cmd_window 320 240
"$pavonix" -window-id "$cwin" --package one.mpf 2>err.txt &
pid=$!
children+=("$pid")
shows "$cwin" small/frame-20.png "before the window goes: the slide fitted"
win_do resize-destroy 300 200
ends_within "$pid" 5000 "a window resized and destroyed at once: the module ends"
[ -s err.txt ] && bad "a window resized and destroyed at once: the module wrote: $(cat err.txt)"
end_window

# A storm of resizes: the show moves once or twice, not once per resize, and the
# slide on the screen stays; the next one follows it in its turn.
for n in 0 1 2; do convert -size 400x300 "xc:$(echo 'rgb(200,40,40) rgb(40,200,40) rgb(40,40,200)' | cut -d' ' -f$((n + 1)))" \
  -quality 95 "solid$n.jpg"; done
"$mpftool" pack three.mpf --interval 4 --sound off --effects "$only1" solid0.jpg solid1.jpg solid2.jpg >/dev/null ||
  bad "mpftool pack three.mpf"
for n in 0 1; do
  "$render" --effect 1 --from black.png --to "solid$n.jpg" --size 200x150 --fit --out "storm$n" >/dev/null ||
    bad "render storm$n"
done
cmd_window 320 240
rm -f storm.log
PAVONIX_FRAME_LOG=$work/storm.log "$pavonix" -window-id "$cwin" --package three.mpf &
pid=$!
children+=("$pid")
# slide_shown N: the frame log has the last frame of slide N's transition.
slide_shown() { awk -v n="$1" '/^[0-9]/ && $2 == 20 && $7 == n {found = 1} END {exit !found}' storm.log 2>/dev/null; }
deadline=$(( $(now_ms) + 15000 ))
until slide_shown 1 || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
slide_shown 1 || bad "the storm's show never reached its second slide"
shows_before_storm=$(grep -c '^show ' storm.log)
win_do storm 40 200 150
# Whichever comes first: the slide that was on the screen, at the new size, or the
# first slide again.
centre() { convert shot.png -format '%[fx:int(255*p{100,75}.r)],%[fx:int(255*p{100,75}.g)],%[fx:int(255*p{100,75}.b)]' info:; }
first=$(convert storm0/frame-20.png -format '%[fx:int(255*p{100,75}.r)],%[fx:int(255*p{100,75}.g)],%[fx:int(255*p{100,75}.b)]' info:)
verdict=""
deadline=$(( $(now_ms) + 5000 ))
while [ -z "$verdict" ]; do
  n=$(differing_pixels "$cwin" storm1/frame-20.png)
  if [ "$n" = 0 ]; then verdict=kept
  elif [ "$(centre)" = "$first" ]; then verdict=restarted
  elif [ "$(now_ms)" -gt "$deadline" ]; then verdict="neither ($n pixels differ)"
  else sleep 0.05
  fi
done
cp shot.png storm-after.png
if [ "$verdict" = kept ]; then ok "after a storm of 40 resizes the slide on the screen stays, fitted to the new size"
else bad "after a storm of 40 resizes: $verdict (storm-after.png)"; fi
deadline=$(( $(now_ms) + 15000 ))
until slide_shown 2 || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
moves=$(( $(grep -c '^show ' storm.log) - shows_before_storm ))
slides_after=$(awk -v skip="$shows_before_storm" '/^show / {shows++} shows > skip && /^[0-9]/ && $2 == 0 {printf "%s ", $7}' storm.log)
if [ "$moves" -ge 1 ] && [ "$moves" -le 3 ]; then ok "a storm of 40 resizes moved the show $moves times"
else bad "a storm of 40 resizes moved the show $moves times"; fi
if [ "$slides_after" = "2 " ]; then ok "after the storm the show goes on with the next slide"
else bad "after the storm the transitions were of slides: $slides_after"; fi
term "$pid"
end_window

# 5. Visuals.  grab_matches <window> <expected png> <label> [fuzz]: what the
# window shows, read back through its visual (x11_window --grab), matches.
grab_matches() {
  local deadline=$(( $(now_ms) + 5000 )) n opaque
  while :; do
    opaque=$("$xwindow" --grab "$1" grab.ppm 2>/dev/null)
    n=$(compare -metric AE ${4:+-fuzz $4} grab.ppm "$2" null: 2>&1 | sed 's/[^0-9].*//')
    if [ "$n" = 0 ] && [ "$opaque" = 0 ]; then
      convert grab.ppm "grab-$(echo "$3" | cut -d: -f1 | tr 'A-Z ' 'a-z-' | tr -c 'a-z0-9-' _).png"
      ok "$3"
      return 0
    fi
    if [ "$(now_ms)" -gt "$deadline" ]; then
      convert grab.ppm "fail-$(echo "$3" | tr -c 'a-z0-9' _).png"
      bad "$3: $n pixels differ from $2, $opaque pixels not opaque"
      return 1
    fi
    sleep 0.1
  done
}
# The full-screen show on screens of other depths.  16 bits keep 5 or 6 bits of
# each colour: the grab is within a few levels of the render.
for depth in 16 30; do
  xvfb_screen -screen 0 1024x768x$depth
  DISPLAY=$screen_display "$pavonix" -window --package one.mpf 2>err.txt &
  pid=$!
  children+=("$pid")
  fuzz=""
  [ "$depth" = 16 ] && fuzz=5%
  DISPLAY=$screen_display grab_matches root full/frame-20.png "a ${depth}-bit screen: the slide centred on black" $fuzz
  term "$pid"
  [ "$code" = 0 ] || bad "a ${depth}-bit screen: exit code $code, $(cat err.txt)"
done
# A screen whose default visual is DirectColor: the window of our own takes a
# TrueColor one.
xvfb_screen -screen 0 1024x768x24 -cc 5
DISPLAY=$screen_display "$pavonix" -window --package one.mpf &
pid=$!
children+=("$pid")
DISPLAY=$screen_display wait_window pavonix || bad "DirectColor screen: no window named pavonix"
own=$(DISPLAY=$screen_display xdotool search --onlyvisible --name '^pavonix$' | head -n1)
DISPLAY=$screen_display grab_matches "$own" full/frame-20.png "a DirectColor screen: the slide in true colours"
term "$pid"
# Hosts' windows of other visuals: 32-bit ARGB (opaque), and DirectColor with
# an inverted colormap.
for visual in argb direct-inverted; do
  "$xwindow" 320 240 "$visual" > visual.txt &
  vpid=$!
  children+=("$vpid")
  for _ in $(seq 100); do [ -s visual.txt ] && break; sleep 0.05; done
  "$pavonix" -window-id "$(cat visual.txt)" --package one.mpf &
  pid=$!
  children+=("$pid")
  grab_matches "$(cat visual.txt)" small/frame-20.png "a $visual window: the slide fitted, in its true colours"
  term "$pid"
  kill "$vpid"
done

# 6. Without shared memory (XPutImage), and the cursor of the stand-alone show.
PAVONIX_X11_NO_SHM=1 "$pavonix" -window --package one.mpf &
pid=$!
children+=("$pid")
shows root full/frame-20.png "XPutImage: the slide centred on black"
term "$pid"
xdotool mousemove 500 400
visible() { "$xwindow" --cursor | awk '{print $2}'; }
[ "$(visible)" -gt 0 ] || bad "the cursor: not to be seen before the show"
"$pavonix" -window --package one.mpf &
pid=$!
children+=("$pid")
wait_window pavonix || bad "-window: no window named pavonix"
deadline=$(( $(now_ms) + 5000 ))
until [ "$(visible)" = 0 ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
if [ "$(visible)" = 0 ]; then ok "-window: the cursor is hidden over the show"; else bad "-window: the cursor shows over the show"; fi
term "$pid"
if [ "$(visible)" -gt 0 ]; then ok "the cursor is back after the show"; else bad "the cursor stays hidden after the show"; fi

# 7. The stand-alone show's input: a key ends it.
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

# 8. Bad packages: a clear message and exit code 1.
head -c 100 one.mpf > short.mpf
timeout 10 "$pavonix" -window --package short.mpf 2>err.txt
code=$?
if [ "$code" = 1 ] && grep -q "short.mpf: too short to be a package" err.txt; then ok "a cut package: exit code 1 and a message"; else bad "a cut package: exit code $code, stderr: $(cat err.txt)"; fi
timeout 10 "$pavonix" -window --package missing.mpf 2>err.txt
code=$?
if [ "$code" = 1 ] && grep -q "missing.mpf: no such file" err.txt; then ok "a missing package: exit code 1 and a message"; else bad "a missing package: exit code $code, stderr: $(cat err.txt)"; fi

# 9. Music.  The sound server is the test's own, on a null sink.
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

# A sound server that has stopped taking sound: the player's write waits for it
# for ever, but SIGTERM still ends the module, and its sound folder goes.
"$pavonix" -window-id "$win" --sound --package music.mpf &
pid=$!
children+=("$pid")
deadline=$(( $(now_ms) + 5000 ))
until [ "$(streams)" -gt 0 ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
pactl suspend-sink nullsink 1
# Full: the server holds all it will take from the stream.
buffered() { pactl list sink-inputs | sed -n 's/.*Buffer Latency: \([0-9]*\) usec.*/\1/p' | head -n1; }
deadline=$(( $(now_ms) + 5000 ))
until [ "$(buffered)" -ge 100000 ] 2>/dev/null || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
folders=$(ls -d "$XDG_RUNTIME_DIR"/pavonix-* 2>/dev/null | wc -l)
kill -TERM "$pid"
ends_within "$pid" 1000 "SIGTERM with the sound server stalled ends the module"
pactl suspend-sink nullsink 0
if [ "$folders" = 1 ] && ! ls -d "$XDG_RUNTIME_DIR"/pavonix-* >/dev/null 2>&1; then ok "its sound folder is gone"
else bad "sound folders: $folders while it played, now: $(ls -d "$XDG_RUNTIME_DIR"/pavonix-* 2>&1)"; fi

exit $fail
