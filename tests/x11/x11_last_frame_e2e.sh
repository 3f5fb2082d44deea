#!/usr/bin/env bash
# After the last frame of an effect the window shows the composed slide, pixel
# for pixel, through the X11 presenter: effects 13, 30, 56 and 57, whose last
# frame as the effects table defines it stretches half the picture plus one
# column (or row) into half.  On an Xvfb screen of its own (1024x768):
#   x11_last_frame_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL X11_WINDOW WORKDIR
# The composed slide is pavonix-render's last frame of effect 1, which brings the
# whole slide in; the picture is noise, so that a column or row out of place shows.
set -u
pavonix=$(readlink -f "$1") render=$(readlink -f "$2") mpftool=$(readlink -f "$3") xwindow=$(readlink -f "$4") work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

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

convert -size 400x300 xc:gray +noise Random -quality 95 noise.jpg
convert -size 1x1 xc:black black.png
only() { echo "$(printf '0%.0s' $(seq $(( $1 - 1 ))))1$(printf '0%.0s' $(seq $(( 126 - $1 ))))"; }
"$render" --effect 1 --from black.png --to noise.jpg --size 1024x768 --out composed-full >/dev/null || bad "render full"
"$render" --effect 1 --from black.png --to noise.jpg --size 320x240 --fit --out composed-small >/dev/null ||
  bad "render small"
"$xwindow" 320 240 > win.txt &
children+=("$!")
for _ in $(seq 100); do [ -s win.txt ] && break; sleep 0.05; done
win=$(cat win.txt)

# matches <window> <expected png>: waits up to 5 s after the transition's end
# (the frame log's last frame) for the window to show expected; sets n to the
# pixels that differ.
matches() {
  local deadline=$(( $(now_ms) + 10000 ))
  until grep -q "^$effect 20 " frames.log 2>/dev/null || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.05; done
  deadline=$(( $(now_ms) + 5000 ))
  while :; do
    import -window "$1" shot.png 2>/dev/null
    n=$(compare -metric AE shot.png "$2" null: 2>&1 | sed 's/[^0-9].*//')
    [ "$n" = 0 ] && return 0
    [ "$(now_ms)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}
for effect in 13 30 56 57; do
  "$mpftool" pack "e$effect.mpf" --interval 60 --sound off --effects "$(only "$effect")" noise.jpg >/dev/null ||
    bad "mpftool pack e$effect.mpf"
  for where in full small; do
    rm -f frames.log
    if [ "$where" = full ]; then
      PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window --package "e$effect.mpf" &
      target=root
    else
      PAVONIX_FRAME_LOG=$work/frames.log "$pavonix" -window-id "$win" --package "e$effect.mpf" &
      target=$win
    fi
    pid=$!
    children+=("$pid")
    if matches "$target" "composed-$where/frame-20.png"; then
      ok "effect $effect, $where: the composed slide after the last frame"
    else
      cp shot.png "effect-$effect-$where.png"
      bad "effect $effect, $where: $n pixels differ from the composed slide (effect-$effect-$where.png)"
    fi
    kill -TERM "$pid"
    wait "$pid"
  done
done
exit $fail
