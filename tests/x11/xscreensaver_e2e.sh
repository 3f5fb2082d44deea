#!/usr/bin/env bash
# pavonix under the real XScreenSaver daemon, on an Xvfb screen of its own:
#   xscreensaver_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL WORKDIR
# The daemon runs its modules only for an ordinary user, so the test makes one
# (pavonix-e2e-<pid>) and removes it, with its home, at the end: run it as root,
# on a CI machine or a throwaway container.
# - the user's ~/.xscreensaver selects "pavonix -root --package SAMPLE";
# - xscreensaver-command -activate: the screen shows the slide (within 15 s; the time is printed)
#   centred on black, as pavonix-render draws it;
# - -deactivate: the module's process is gone (within 5 s, a loaded machine's room; the time is printed);
# - then on two monitors (Xorg's dummy driver, tests/wine/two-monitors.sh: the
#   primary 1920x1080 on the right of a second 1024x768), where the daemon runs
#   one module per monitor: the primary shows slide 0 and the second monitor
#   slide 1 in `each` mode, slide 0 in `same` mode, black in `primary` mode;
#   -deactivate ends both modules.
set -u
pavonix=$(readlink -f "$1") render=$(readlink -f "$2") mpftool=$(readlink -f "$3") work=$(readlink -f "$4")
here=$(dirname "$(readlink -f "$0")")
# Elsewhere than CI a developer's ctest skips it (77); in CI a skip would hide it.
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to make a user"; [ -n "${CI:-}" ] && exit 1; exit 77; fi
rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
cd "$work" || exit 1
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

user=pavonix-e2e-$$
useradd --create-home --home-dir "$work/home" --shell /bin/sh "$user" || { echo "FAIL useradd"; exit 1; }
exec 3> display.txt
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
exec 3>&-
export DISPLAY=:$(cat display.txt)
cleanup() {
  runuser -u "$user" -- env DISPLAY="$DISPLAY" xscreensaver-command -exit >/dev/null 2>&1
  pkill -u "$user" 2>/dev/null
  sleep 0.2
  kill "$xvfb" 2>/dev/null
  if declare -F two_monitors_stop >/dev/null; then two_monitors_stop; fi
  wait 2>/dev/null
  userdel --remove "$user" 2>/dev/null
}
trap cleanup EXIT

convert -size 400x300 gradient:red-blue -quality 95 slide.jpg
convert -size 1x1 xc:black black.png
# One effect only, whose last frame is the slide itself: some random effects end
# on a frame that depends on their seed, which the show draws from the clock.
only1=1$(printf '0%.0s' $(seq 125))
"$mpftool" pack sample.mpf --interval 60 --sound off --effects "$only1" slide.jpg >/dev/null || bad "mpftool pack"
"$render" --effect 1 --from black.png --to slide.jpg --size 1024x768 --out full >/dev/null || bad "render"
chmod 644 sample.mpf
cat > "$work/home/.xscreensaver" <<CONF
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	$pavonix -root --package $work/sample.mpf \\n
CONF
chown "$user" "$work/home/.xscreensaver"
as_user() { runuser -u "$user" -- env HOME="$work/home" DISPLAY="$DISPLAY" "$@"; }
# daemon_answers LOG: waits until the daemon answers a command (up to 60 s: its
# first start for a new user may be slow on a loaded machine) and says so.
daemon_answers() {
  local started
  started=$(now_ms)
  while [ $(( $(now_ms) - started )) -le 60000 ]; do
    if as_user xscreensaver-command -time >/dev/null 2>&1; then
      echo "     the daemon answered after $(( $(now_ms) - started )) ms"
      return 0
    fi
    sleep 0.1
  done
  bad "the daemon did not answer within 60 s (DISPLAY=$DISPLAY; $1: $(head -c 300 "$1" | tr '\n' ' '))"
  return 1
}
as_user xscreensaver --no-splash >daemon.log 2>&1 &
daemon_answers daemon.log

start=$(now_ms)
as_user xscreensaver-command -activate >/dev/null 2>&1 || bad "xscreensaver-command -activate"
shown=0
while [ $(( $(now_ms) - start )) -le 15000 ]; do
  import -window root shot.png 2>/dev/null
  if [ "$(compare -metric AE shot.png full/frame-20.png null: 2>&1)" = 0 ]; then shown=1; break; fi
  sleep 0.1
done
if [ $shown = 1 ]; then
  ok "-activate: the slide centred on black ($(( $(now_ms) - start )) ms)"
else
  bad "-activate: no matching screen within 15 s (shot.png; daemon.log)"
fi
module=$(pgrep -u "$user" -f "$pavonix" | head -1)
[ -n "$module" ] || bad "no module process"
start=$(now_ms)
as_user xscreensaver-command -deactivate >/dev/null 2>&1 || bad "xscreensaver-command -deactivate"
# Gone: ended, whether or not the daemon has reaped it yet (a zombie has ended).
alive() { [ -n "$1" ] && [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
while alive "$module" && [ $(( $(now_ms) - start )) -le 5000 ]; do sleep 0.01; done
if [ -n "$module" ] && ! alive "$module"; then
  ok "-deactivate: the module is gone ($(( $(now_ms) - start )) ms)"
else
  bad "-deactivate: the module is still running after 5 s: $(ps -o pid,etimes,stat,args -u "$user")"
fi

# 2. Two monitors: one module on each.
as_user xscreensaver-command -exit >/dev/null 2>&1
pkill -u "$user" 2>/dev/null
TWO_MONITORS_PRIMARY=1920x1080 TWO_MONITORS_SECOND=1024x768
# shellcheck source=tests/wine/two-monitors.sh
. "$here/../wine/two-monitors.sh" "$work" || exit 1
convert -size 400x300 gradient:green-black -quality 95 slide1.jpg
for mode in each same primary; do
  "$mpftool" pack "$mode.mpf" --interval 60 --sound off --effects "$only1" --monitors "$mode" --continue off \
    slide.jpg slide1.jpg >/dev/null || bad "mpftool pack $mode.mpf"
  chmod 644 "$mode.mpf"
done
"$render" --effect 1 --from black.png --to slide.jpg --size 1920x1080 --out s0-primary >/dev/null || bad "render"
"$render" --effect 1 --from black.png --to slide1.jpg --size 1024x768 --out s1-second >/dev/null || bad "render"
"$render" --effect 1 --from black.png --to slide.jpg --size 1024x768 --out s0-second >/dev/null || bad "render"
convert -size 1024x768 xc:black black-second.png
# crop_differs <x y w h> <expected png>: the pixels of shot.png's part that differ.
crop_differs() {
  convert shot.png -crop "$3x$4+$1+$2" +repage png:- | compare -metric AE - "$5" null: 2>&1 | sed 's/[^0-9].*//'
}
while read -r mode second_shows expected; do
  sed -i "s|^programs:.*|programs:\t$pavonix -root --package $work/$mode.mpf \\\\n|" "$work/home/.xscreensaver"
  as_user xscreensaver --no-splash >"daemon-$mode.log" 2>&1 &
  daemon_answers "daemon-$mode.log"
  start=$(now_ms)
  as_user xscreensaver-command -activate >/dev/null 2>&1 || bad "$mode: xscreensaver-command -activate"
  shown=0
  while [ $(( $(now_ms) - start )) -le 15000 ]; do
    import -window root shot.png 2>/dev/null
    if [ "$(crop_differs 1024 0 1920 1080 s0-primary/frame-20.png)" = 0 ] &&
       [ "$(crop_differs 0 0 1024 768 "$expected")" = 0 ]; then shown=1; break; fi
    sleep 0.1
  done
  cp shot.png "two-monitors-$mode.png"
  modules=$(pgrep -u "$user" -f "$pavonix" | tr '\n' ' ')
  if [ $shown = 1 ]; then ok "two monitors, $mode: slide 0 on the primary, ${second_shows//_/ } on the second ($modules)"
  else bad "two monitors, $mode: no matching screen within 15 s (two-monitors-$mode.png; modules: $modules)"; fi
  [ "$(echo "$modules" | wc -w)" = 2 ] || bad "two monitors, $mode: $(echo "$modules" | wc -w) modules, not 2"
  start=$(now_ms)
  as_user xscreensaver-command -deactivate >/dev/null 2>&1 || bad "$mode: xscreensaver-command -deactivate"
  for module in $modules; do
    while alive "$module" && [ $(( $(now_ms) - start )) -le 5000 ]; do sleep 0.01; done
  done
  left=""
  for module in $modules; do alive "$module" && left+="$module "; done
  if [ -z "$left" ]; then ok "two monitors, $mode: -deactivate ends both modules ($(( $(now_ms) - start )) ms)"
  else bad "two monitors, $mode: still running after 5 s: $left"; fi
  as_user xscreensaver-command -exit >/dev/null 2>&1
  for _ in $(seq 50); do pgrep -u "$user" -x xscreensaver >/dev/null || break; sleep 0.1; done
done <<MODES
each slide_1 s1-second/frame-20.png
same slide_0 s0-second/frame-20.png
primary black black-second.png
MODES
exit $fail
