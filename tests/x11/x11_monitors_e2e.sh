#!/usr/bin/env bash
# pavonix for X11 on two monitors side by side, on a real X server of the test's
# own (Xorg's dummy driver, tests/wine/two-monitors.sh): the second monitor
# 1024x768 at (0, 0), the primary 1920x1080 at (1024, 0), both at 60 Hz, then
# the second at 50 Hz.
#   x11_monitors_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL X11_WINDOW WORKDIR
# - the stand-alone viewer covers both monitors, by the package's mode: each
#   (slide 0 on the primary, slide 1 scaled down to fit on the second), same
#   (slide 0 on both) or primary (the second black); its frame log names both
#   monitors; a key or a click on either monitor ends it;
# - one module per monitor, each on a window over its monitor, as XScreenSaver
#   runs them: the same three modes, and in random order `same` shows the same
#   slides with the same effects on both and `each` never the same slide at once,
#   also when they start as an old show's modules end; the next show goes on
#   where the primary's module stopped, on both monitors;
# - a package without the mark (junk in its reserved bytes) shows on the primary
#   alone, from slide 0;
# - the frames are paced to the refresh rate RandR reports for each monitor (the
#   frame log's refresh_us), and never come faster than it.
# Screenshots of every mode are left in WORKDIR (viewer-*.png, modules-*.png).
set -u
pavonix=$(readlink -f "$1") render=$(readlink -f "$2") mpftool=$(readlink -f "$3") xwindow=$(readlink -f "$4") work=$5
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
# The shows here never go on from an earlier one, unless a package asks.
export XDG_STATE_HOME=$work/state

TWO_MONITORS_PRIMARY=1920x1080 TWO_MONITORS_SECOND=1024x768
# shellcheck source=tests/wine/two-monitors.sh
. "$here/../wine/two-monitors.sh" "$work" || exit 1
children=()
cleanup() {
  for p in "${children[@]}"; do kill "$p" 2>/dev/null; done
  two_monitors_stop
}
trap cleanup EXIT
# Where the monitors lie: x y w h.
primary="1024 0 1920 1080" second="0 0 1024 768"

colours=(red green blue yellow magenta cyan)
# Slide 1 is larger than the second monitor: there it is scaled down to fit.
for i in 0 1 2 3 4 5; do
  size=400x300
  [ "$i" = 1 ] && size=1600x1200
  convert -size "$size" "gradient:${colours[$i]}-black" -quality 95 "slide$i.jpg"
done
convert -size 1x1 xc:black black.png
convert -size 1024x768 xc:black black-1024x768.png
# effects N...: a mask of the 126 effects with those enabled.
effects() { local e mask=""; for e in $(seq 126); do case " $* " in *" $e "*) mask+=1 ;; *) mask+=0 ;; esac; done; echo "$mask"; }
only() { effects "$1"; }
for mode in each same primary; do
  "$mpftool" pack "$mode.mpf" --interval 60 --sound off --effects "$(only 1)" --monitors "$mode" --continue off \
    slide0.jpg slide1.jpg slide2.jpg >/dev/null || bad "mpftool pack $mode.mpf"
done
"$render" --effect 1 --from black.png --to slide0.jpg --size 1920x1080 --out s0-1920x1080 >/dev/null || bad "render"
"$render" --effect 1 --from black.png --to slide0.jpg --size 1024x768 --out s0-1024x768 >/dev/null || bad "render"
"$render" --effect 1 --from black.png --to slide1.jpg --size 1024x768 --fit --out s1-1024x768 >/dev/null || bad "render"
# A package of another writer: junk in every reserved byte of its header, no mark.
cp each.mpf unmarked.mpf
for offset in 0 1 2 3 4 5 10 11 15 16 17 18 152 153; do
  printf "\\$(printf '%03o' $(( 0x5A + offset )))" | dd of=unmarked.mpf bs=1 seek="$offset" conv=notrunc status=none
done
"$mpftool" info unmarked.mpf | grep -q '^Options *none' || bad "unmarked.mpf: $("$mpftool" info unmarked.mpf | grep Options)"

# crop_differs <x y w h> <expected png>: the pixels of that part of shot.png that
# differ from expected.
crop_differs() {
  convert shot.png -crop "$3x$4+$1+$2" +repage png:- | compare -metric AE - "$5" null: 2>&1 | sed 's/[^0-9].*//'
}
# shows <label> <x y w h> <expected> [<x y w h> <expected>]: within 15 s the
# screen shows each expected picture at its place.
shows() {
  local label=$1 deadline=$(( $(now_ms) + 15000 )) n1 n2
  shift
  while :; do
    import -window root shot.png 2>/dev/null
    n1=$(crop_differs $1 $2 $3 $4 "$5")
    n2=0
    [ $# -ge 10 ] && n2=$(crop_differs $6 $7 $8 $9 "${10}")
    if [ "$n1" = 0 ] && [ "$n2" = 0 ]; then ok "$label"; return 0; fi
    if [ "$(now_ms)" -gt "$deadline" ]; then
      cp shot.png "fail-$(echo "$label" | tr -c 'a-z0-9' _).png"
      bad "$label: $n1 and $n2 pixels differ"
      return 1
    fi
    sleep 0.1
  done
}
# monitors_in <log>: the monitors the frame log has shows on, e.g. "0,1".
monitors_in() { sed -n 's/^show .* monitor=\([0-9]*\).*/\1/p' "$1" | sort -u | paste -sd,; }
gone_within() {  # <pid> <ms>
  local deadline=$(( $(now_ms) + $2 ))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(now_ms)" -gt "$deadline" ] && return 1
    sleep 0.02
  done
  wait "$1" 2>/dev/null
  return 0
}
term() { kill -TERM "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# 1. The stand-alone viewer over both monitors.
while read -r mode what expect_second monitors ender; do
  rm -f frames.log
  xdotool mousemove 1500 500
  PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window --package "$mode.mpf" &
  pid=$!
  children+=("$pid")
  shows "viewer, $mode: the primary shows slide 0, the second ${what//_/ }" \
    $primary "s0-1920x1080/frame-20.png" $second "$expect_second"
  cp shot.png "viewer-$mode.png"
  cp frames.log "viewer-$mode.log"
  m=$(monitors_in frames.log)
  if [ "$m" = "$monitors" ]; then ok "viewer, $mode: the frame log names monitors $m"
  else bad "viewer, $mode: the frame log names monitors '$m', not '$monitors'"; fi
  # The end: a key, or a click, with the pointer on the second monitor.
  xdotool mousemove 500 400
  sleep 0.1
  if [ "$ender" = key ]; then xdotool key space; else xdotool click 1; fi
  if gone_within "$pid" 2000; then ok "viewer, $mode: a $ender on the second monitor ends the show"
  else bad "viewer, $mode: a $ender on the second monitor left the show running"; term "$pid"; fi
done <<MODES
each slide_1_fitted s1-1024x768/frame-20.png 0,1 key
same slide_0 s0-1024x768/frame-20.png 0,1 click
primary black black-1024x768.png 0 key
MODES

# 2. One module per monitor, as XScreenSaver runs them: a window over each
#    monitor, the two modules started at once.
"$xwindow" --at 1024 0 1920 1080 > win-primary.txt &
children+=("$!")
"$xwindow" --at 0 0 1024 768 > win-second.txt &
children+=("$!")
for _ in $(seq 100); do [ -s win-primary.txt ] && [ -s win-second.txt ] && break; sleep 0.05; done
wp=$(head -n1 win-primary.txt) ws=$(head -n1 win-second.txt)
# modules <package> <log prefix>: starts both (pids in p0 and p1).
modules() {
  rm -f "$2-0.log" "$2-1.log"
  PAVONIX_FRAME_LOG=$work/$2-0.log XSCREENSAVER_WINDOW=$wp "$pavonix" -root --package "$1" &
  p0=$!
  PAVONIX_FRAME_LOG=$work/$2-1.log XSCREENSAVER_WINDOW=$ws "$pavonix" -root --package "$1" &
  p1=$!
  children+=("$p0" "$p1")
}
while read -r mode what expect_second; do
  modules "$mode.mpf" "modules-$mode"
  shows "modules, $mode: the primary's module shows slide 0, the second's ${what//_/ }" \
    $primary "s0-1920x1080/frame-20.png" $second "$expect_second"
  cp shot.png "modules-$mode.png"
  term "$p0"
  term "$p1"
done <<MODES
each slide_1_fitted s1-1024x768/frame-20.png
same slide_0 s0-1024x768/frame-20.png
primary black black-1024x768.png
MODES

# In random order, over several passes: `same` shows one slide with one effect
# on both monitors at each pass, `each` never one slide on both at once.
for mode in same each; do
  "$mpftool" pack "random-$mode.mpf" --interval 1 --sound off --order random --monitors "$mode" --continue off \
    --effects "$(effects 1 3 13 30)" slide0.jpg slide1.jpg slide2.jpg slide3.jpg slide4.jpg slide5.jpg \
    >/dev/null || bad "mpftool pack random-$mode.mpf"
done
# passes <log>: "pass effect slide" of each pass's first frame, one a line.
passes() { awk '/^[0-9]/ && $2 == 0 {print $6, $1, $7}' "$1"; }
for mode in same each; do
  modules "random-$mode.mpf" "random-$mode"
  deadline=$(( $(now_ms) + 30000 ))
  until [ "$(passes "random-$mode-0.log" 2>/dev/null | wc -l)" -ge 4 ] &&
        [ "$(passes "random-$mode-1.log" 2>/dev/null | wc -l)" -ge 4 ] || [ "$(now_ms)" -gt "$deadline" ]; do
    sleep 0.2
  done
  term "$p0"
  term "$p1"
  passes "random-$mode-0.log" | head -n4 > "random-$mode-0.txt"
  passes "random-$mode-1.log" | head -n4 > "random-$mode-1.txt"
  echo "     $mode, primary: $(cut -d' ' -f2- "random-$mode-0.txt" | tr '\n' ';')"
  echo "     $mode, second:  $(cut -d' ' -f2- "random-$mode-1.txt" | tr '\n' ';')"
  if [ "$(wc -l < "random-$mode-0.txt")" != 4 ] || [ "$(wc -l < "random-$mode-1.txt")" != 4 ]; then
    bad "modules, random $mode: fewer than four passes on a monitor"
  elif [ "$mode" = same ]; then
    if cmp -s "random-$mode-0.txt" "random-$mode-1.txt"; then
      ok "modules, random same: four passes of the same slides with the same effects on both monitors"
    else bad "modules, random same: the monitors differ"; fi
  else
    # The second monitor's beat runs half an interval ahead: its pass j + 1
    # begins while the primary still shows its pass j.
    same_slide=$(paste -d' ' "random-$mode-0.txt" "random-$mode-1.txt" | awk '$3 == $6' | wc -l)
    same_slide=$(( same_slide + $(paste -d' ' <(head -n3 "random-$mode-0.txt") <(tail -n3 "random-$mode-1.txt") |
                                  awk '$3 == $6' | wc -l) ))
    if [ "$same_slide" = 0 ]; then ok "modules, random each: never one slide on both monitors at once"
    else bad "modules, random each: $same_slide times one slide on both monitors at once"; fi
  fi
done

# An old show ending as the next one starts (XScreenSaver's cycle): the old
# show's first module still owns its plan when a new module looks for one.  The
# new modules agree on a plan of their own: in `same` mode they stay in step.
PAVONIX_FRAME_LOG=$work/old.log XSCREENSAVER_WINDOW=$wp "$pavonix" -root --package random-same.mpf &
old=$!
children+=("$old")
# Its plan is over 5 s old once its third pass begins (3 s a pass).
deadline=$(( $(now_ms) + 30000 ))
until [ "$(passes old.log 2>/dev/null | wc -l)" -ge 3 ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.2; done
kill -STOP "$old"
rm -f new-0.log new-1.log
PAVONIX_FRAME_LOG=$work/new-1.log XSCREENSAVER_WINDOW=$ws "$pavonix" -root --package random-same.mpf &
p1=$!
children+=("$p1")
# The new module finds the old plan meanwhile (should it be slower, it finds none
# and the check below proves less, but never fails wrongly).
sleep 0.3
kill -TERM "$old"
kill -CONT "$old"
wait "$old"
PAVONIX_FRAME_LOG=$work/new-0.log XSCREENSAVER_WINDOW=$wp "$pavonix" -root --package random-same.mpf &
p0=$!
children+=("$p0")
deadline=$(( $(now_ms) + 30000 ))
until { [ "$(passes new-0.log 2>/dev/null | wc -l)" -ge 4 ] && [ "$(passes new-1.log 2>/dev/null | wc -l)" -ge 4 ]; } ||
      [ "$(now_ms)" -gt "$deadline" ]; do
  sleep 0.2
done
term "$p0"
term "$p1"
passes new-0.log | head -n4 | cut -d' ' -f2- > new-0.txt
passes new-1.log | head -n4 | cut -d' ' -f2- > new-1.txt
echo "     after an old show, primary: $(tr '\n' ';' < new-0.txt)"
echo "     after an old show, second:  $(tr '\n' ';' < new-1.txt)"
if [ "$(wc -l < new-0.txt)" = 4 ] && cmp -s new-0.txt new-1.txt; then
  ok "modules, random same, started as an old show ends: in step with each other"
else bad "modules, random same, started as an old show ends: the monitors differ"; fi

# Continuing, one module per monitor: the primary's module keeps the place, and
# the next show goes on from it on both monitors, keeping their offset.
"$mpftool" pack cont.mpf --interval 60 --sound off --effects "$(only 1)" --monitors each --continue on \
  slide0.jpg slide1.jpg slide2.jpg slide3.jpg slide4.jpg >/dev/null || bad "mpftool pack cont.mpf"
first_slide() { awk '/^1 0 / {print $7; exit}' "$1" 2>/dev/null; }
shown=""
for run in 1 2 3; do
  modules cont.mpf cont
  deadline=$(( $(now_ms) + 15000 ))
  until [ -n "$(first_slide cont-0.log)" ] && [ -n "$(first_slide cont-1.log)" ] &&
        grep -qE " last=$(first_slide cont-0.log)( |\$)" "$XDG_STATE_HOME/pavonix/cont.continue" 2>/dev/null ||
        [ "$(now_ms)" -gt "$deadline" ]; do
    sleep 0.1
  done
  term "$p0"
  term "$p1"
  shown+="$(first_slide cont-0.log)/$(first_slide cont-1.log) "
done
if [ "$shown" = "0/1 1/2 2/3 " ]; then ok "modules, continue: three shows begin at slides $shown(primary/second)"
else bad "modules, continue: three shows begin at slides $shown(primary/second), not 0/1 1/2 2/3"; fi
left=$(find "$XDG_STATE_HOME/pavonix" -name '*.tmp' | wc -l)
[ "$left" = 0 ] || bad "modules, continue: $left temporary state files left behind"

# 3. A package without the mark: the primary alone, from slide 0, each time.
for run in 1 2; do
  rm -f frames.log
  PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window --package unmarked.mpf &
  pid=$!
  children+=("$pid")
  shows "unmarked package, show $run: slide 0 on the primary, the second black" \
    $primary "s0-1920x1080/frame-20.png" $second black-1024x768.png
  [ "$run" = 1 ] && cp shot.png viewer-unmarked.png
  term "$pid"
done
[ -e "$XDG_STATE_HOME/pavonix/unmarked.continue" ] && bad "unmarked package: a continue state was written"

# 4. The second monitor at 50 Hz: the viewer paces each monitor's frames to its
#    own rate (the second's to 50 Hz, the primary's to 60 Hz), and they never come
#    faster than the refresh.
# Frames without a pause of the effect's own: only the pacing spaces them.
"$mpftool" pack paced.mpf --interval 0 --sound off --effects "$(only 65)" --monitors each --continue off \
  slide0.jpg slide1.jpg >/dev/null || bad "mpftool pack paced.mpf"
modeline=$(cvt 1024 768 50 | sed -n 's/^Modeline "[^"]*"//p')
# shellcheck disable=SC2086
xrandr --newmode 1024x768_50 $modeline && xrandr --addmode DUMMY1 1024x768_50 &&
  xrandr --output DUMMY1 --mode 1024x768_50 && xrandr --listmonitors >/dev/null || bad "xrandr: no 50 Hz mode"
xrandr --verbose | grep -q '1024x768_50 .*current' || bad "xrandr: the second monitor is not at 50 Hz"
rm -f paced.log
PAVONIX_FRAME_LOG=$work/paced.log "$pavonix" -window --package paced.mpf &
pid=$!
children+=("$pid")
# Three whole transitions on each monitor, then the frames within them.
ends() { local n; n=$(awk -v m="$1" '/^65 20 / && $10 == m' paced.log 2>/dev/null | wc -l); echo "${n:-0}"; }
deadline=$(( $(now_ms) + 20000 ))
until { [ "$(ends 0)" -ge 3 ] && [ "$(ends 1)" -ge 3 ]; } || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.1; done
term "$pid"
for place in "primary 0 16666" "second 1 20000"; do
  read -r name monitor expected <<<"$place"
  r=$(sed -n "s/^show size=[0-9x]* refresh_us=\([0-9]*\) monitor=$monitor\$/\1/p" paced.log | head -n1)
  if [ "$r" = "$expected" ]; then ok "on the $name monitor the show is paced to RandR's rate (refresh_us=$r)"
  else bad "on the $name monitor: refresh_us=$r, not $expected"; fi
  # The intervals between the frames of a transition: the median is the pace;
  # none may be much shorter than the refresh.
  awk -v m="$monitor" '/^65 / && $8 == "frame" && $10 == m {print $5}' paced.log | sort -n > intervals.txt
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
