#!/usr/bin/env bash
# Each show goes on where the last one stopped, through the state file under
# $XDG_STATE_HOME/pavonix, on an Xvfb screen of its own (1024x768):
#   x11_continue_e2e.sh PAVONIX MPFTOOL WORKDIR
# - five shows of one slide each on a sequential package of five slides show
#   slides 0, 1, 2, 3, 4 (the stand-alone viewer);
# - four shows of one slide each on a random package of four slides show four
#   different slides (a module on the root window);
# - a package changed since (another slide count) starts afresh, at slide 0;
# - a package that does not ask to continue starts at slide 0 every time and
#   leaves no state.
# A show is ended once its first slide is shown whole and its state written.
set -u
pavonix=$(readlink -f "$1") mpftool=$(readlink -f "$2") work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(readlink -f "$work")
cd "$work" || exit 1
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
export XDG_STATE_HOME=$work/state

exec 3> display.txt
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
exec 3>&-
[ -s display.txt ] || { echo "FAIL Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat display.txt)
children=()
cleanup() {
  for p in "${children[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

colours=(red green blue yellow magenta cyan)
for i in 0 1 2 3 4 5; do convert -size 320x240 "xc:${colours[$i]}" -quality 95 "slide$i.jpg"; done
effect1=1$(printf '0%.0s' $(seq 125))
pack() {  # pack <out> <options...> -- <slides...>
  local out=$1
  shift
  "$mpftool" pack "$out" --interval 60 --sound off --effects "$effect1" "$@" >/dev/null || bad "mpftool pack $out"
}

# one_show <package> <target option>: runs a show until its first slide is shown
# whole (the frame log's last frame) and, for a package that continues, the state
# file names that slide; prints the slide, or "none".
one_show() {
  local package=$1 target=$2 state slide="" deadline pid
  state=$XDG_STATE_HOME/pavonix/$(basename "$package" .mpf).continue
  rm -f frames.log
  PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" "$target" --package "$package" &
  pid=$!
  children+=("$pid")
  deadline=$(( $(now_ms) + 10000 ))
  until grep -q '^1 20 ' frames.log 2>/dev/null || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
  slide=$(awk '/^1 0 / {print $7; exit}' frames.log 2>/dev/null)
  if "$mpftool" info "$package" | grep -q 'Continue on'; then
    until grep -qE " last=${slide:-x}( |\$)" "$state" 2>/dev/null || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
  fi
  kill -TERM "$pid"
  wait "$pid"
  echo "${slide:-none}"
}

# 1. Sequential: five shows, five slides in order.
pack seq.mpf --continue on --order sequential slide0.jpg slide1.jpg slide2.jpg slide3.jpg slide4.jpg
shown=""
for _ in 1 2 3 4 5; do shown+="$(one_show seq.mpf -window) "; done
if [ "$shown" = "0 1 2 3 4 " ]; then ok "sequential: five one-slide shows show slides $shown"
else bad "sequential: five one-slide shows show slides $shown, not 0 1 2 3 4"; fi
echo "     state: $(cat "$XDG_STATE_HOME/pavonix/seq.continue" 2>/dev/null)"

# 2. The package changed (a sixth slide): afresh, where going on would show 5.
pack seq.mpf --continue on --order sequential slide0.jpg slide1.jpg slide2.jpg slide3.jpg slide4.jpg slide5.jpg
s=$(one_show seq.mpf -window)
if [ "$s" = 0 ]; then ok "a changed package starts afresh at slide 0"
else bad "a changed package: the show began at slide $s, not 0"; fi

# 3. Random: four shows, four different slides (a module on the root window).
pack rnd.mpf --continue on --order random slide0.jpg slide1.jpg slide2.jpg slide3.jpg
shown=""
for _ in 1 2 3 4; do shown+="$(one_show rnd.mpf -root) "; done
distinct=$(echo "$shown" | tr ' ' '\n' | grep -E '^[0-3]$' | sort -u | wc -l)
if [ "$distinct" = 4 ]; then ok "random: four one-slide shows show four different slides ($shown)"
else bad "random: four one-slide shows show slides $shown"; fi

# 4. A package that does not continue: slide 0 each time, no state.
pack off.mpf --continue off --order sequential slide0.jpg slide1.jpg slide2.jpg
shown=""
for _ in 1 2; do shown+="$(one_show off.mpf -window) "; done
if [ "$shown" = "0 0 " ]; then ok "continue off: every show begins at slide 0"
else bad "continue off: the shows began at slides $shown"; fi
if [ -e "$XDG_STATE_HOME/pavonix/off.continue" ]; then bad "continue off: a state file was written"
else ok "continue off: no state file"; fi
exit $fail
