#!/usr/bin/env bash
# pavonix for X11 on two monitors side by side, on a real X server of the test's
# own (Xorg's dummy driver, tests/wine/two-monitors.sh): the second monitor
# 1024x768 at (0, 0), the primary 800x600 at (1024, 0), both at 60 Hz, then the
# second at 50 Hz.
#   x11_monitors_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL WORKDIR
# - the stand-alone window covers the monitor under the pointer, and shows the
#   slide centred on it;
# - the frames are paced to the refresh rate RandR reports for the monitor the
#   show is on (the frame log's refresh_us), and never come faster than it.
set -u
pavonix=$(readlink -f "$1") render=$(readlink -f "$2") mpftool=$(readlink -f "$3") work=$4
here=$(dirname "$(readlink -f "$0")")
# Xorg needs root here; elsewhere than CI a developer's ctest skips it (77).
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root for Xorg"; [ -n "${CI:-}" ] && exit 1; exit 77; fi
rm -rf "$work"
mkdir -p "$work"
work=$(readlink -f "$work")
cd "$work" || exit 1
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

TWO_MONITORS_PRIMARY=800x600 TWO_MONITORS_SECOND=1024x768
# shellcheck source=tests/wine/two-monitors.sh
. "$here/../wine/two-monitors.sh" "$work" || exit 1
children=()
cleanup() {
  for p in "${children[@]}"; do kill "$p" 2>/dev/null; done
  two_monitors_stop
}
trap cleanup EXIT

convert -size 400x300 gradient:red-blue -quality 95 slide.jpg
convert -size 1x1 xc:black black.png
only() { echo "$(printf '0%.0s' $(seq $(( $1 - 1 ))))1$(printf '0%.0s' $(seq $(( 126 - $1 ))))"; }
"$mpftool" pack one.mpf --interval 60 --sound off --effects "$(only 1)" slide.jpg >/dev/null || bad "mpftool pack one.mpf"
# Frames without a pause of the effect's own: only the pacing spaces them.
"$mpftool" pack paced.mpf --interval 0 --sound off --effects "$(only 65)" slide.jpg slide.jpg >/dev/null ||
  bad "mpftool pack paced.mpf"
for size in 800x600 1024x768; do
  "$render" --effect 1 --from black.png --to slide.jpg --size "$size" --out "full-$size" >/dev/null || bad "render $size"
done

# shows_on <x> <y> <w> <h> <expected png> <label>: that part of the screen
# matches within 5 s.
shows_on() {
  local deadline=$(( $(now_ms) + 5000 )) n
  while :; do
    import -window root shot.png 2>/dev/null
    n=$(convert shot.png -crop "$3x$4+$1+$2" +repage png:- | compare -metric AE - "$5" null: 2>&1 | sed 's/[^0-9].*//')
    if [ "$n" = 0 ]; then ok "$6"; return 0; fi
    if [ "$(now_ms)" -gt "$deadline" ]; then
      cp shot.png "fail-$(echo "$6" | tr -c 'a-z0-9' _).png"
      bad "$6: $n pixels differ"
      return 1
    fi
    sleep 0.1
  done
}
own_window() { xdotool search --onlyvisible --name '^pavonix$' 2>/dev/null | head -n1; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x","y" "w"x"h}'; }
# refresh_of <log>: the show's refresh interval in the frame log.
refresh_of() { sed -n 's/^show size=[0-9x]* refresh_us=\([0-9]*\).*/\1/p' "$1" | head -n1; }
term() { kill -TERM "$1"; wait "$1"; }

# 1. The stand-alone window on the monitor under the pointer.
for place in "primary 1300 300 1024 0 800 600" "second 500 400 0 0 1024 768"; do
  read -r name px py x y w h <<<"$place"
  xdotool mousemove "$px" "$py"
  rm -f frames.log
  PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window --package one.mpf &
  pid=$!
  children+=("$pid")
  deadline=$(( $(now_ms) + 5000 ))
  until [ -n "$(own_window)" ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
  g=$(geometry "$(own_window)")
  if [ "$g" = "$x,$y ${w}x$h" ]; then ok "-window with the pointer on the $name monitor covers it ($g)"
  else bad "-window with the pointer on the $name monitor: the window is at $g"; fi
  shows_on "$x" "$y" "$w" "$h" "full-${w}x$h/frame-20.png" "the $name monitor shows the slide centred on black"
  cp shot.png "window-on-$name.png"
  r=$(refresh_of frames.log)
  if [ "$r" = 16666 ]; then ok "on the $name monitor the frames are paced to RandR's 60 Hz (refresh_us=$r)"
  else bad "on the $name monitor: refresh_us=$r, not 16666"; fi
  term "$pid"
done

# 2. The second monitor at 50 Hz: the show there is paced to 50 Hz, the primary's
#    to 60 Hz, and the frames never come faster than the refresh.
modeline=$(cvt 1024 768 50 | sed -n 's/^Modeline "[^"]*"//p')
# shellcheck disable=SC2086
xrandr --newmode 1024x768_50 $modeline && xrandr --addmode DUMMY1 1024x768_50 &&
  xrandr --output DUMMY1 --mode 1024x768_50 && xrandr --listmonitors >/dev/null || bad "xrandr: no 50 Hz mode"
xrandr --verbose | grep -q '1024x768_50 .*current' || bad "xrandr: the second monitor is not at 50 Hz"
for place in "second 500 400 20000" "primary 1300 300 16666"; do
  read -r name px py expected <<<"$place"
  xdotool mousemove "$px" "$py"
  rm -f paced.log
  PAVONIX_FRAME_LOG=$work/paced.log "$pavonix" -window --package paced.mpf &
  pid=$!
  children+=("$pid")
  # Three whole transitions, then the frames within them.
  deadline=$(( $(now_ms) + 20000 ))
  ends() { local n; n=$(grep -c '^65 20 ' paced.log 2>/dev/null); echo "${n:-0}"; }
  until [ "$(ends)" -ge 3 ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.1; done
  term "$pid"
  r=$(refresh_of paced.log)
  if [ "$r" = "$expected" ]; then ok "on the $name monitor the show is paced to RandR's rate (refresh_us=$r)"
  else bad "on the $name monitor: refresh_us=$r, not $expected"; fi
  # The intervals between the frames of a transition, in order: the median is
  # the pace; none may be much shorter than the refresh.
  awk '/^65 / && $8 == "frame" {print $5}' paced.log | sort -n > intervals.txt
  count=$(wc -l < intervals.txt)
  median=$(awk -v n="$count" 'NR == int((n + 1) / 2) {print}' intervals.txt)
  echo "     $name monitor: $count frame intervals, median ${median:-?} us"
  if [ "$count" -ge 40 ] && [ "${median:-0}" -ge $(( expected * 9 / 10 )) ]; then
    ok "on the $name monitor the frames come no faster than the refresh (median ${median} us)"
  else
    bad "on the $name monitor: $count intervals, median ${median:-?} us against a refresh of $expected us"
  fi
done
exit $fail
