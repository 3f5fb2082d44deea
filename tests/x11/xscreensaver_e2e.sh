#!/usr/bin/env bash
# pavonix under the real XScreenSaver daemon, on an Xvfb screen of its own:
#   xscreensaver_e2e.sh PAVONIX PAVONIX_RENDER MPFTOOL WORKDIR
# The daemon runs its modules only for an ordinary user, so the test makes one
# (pavonix-e2e-<pid>) and removes it, with its home, at the end: run it as root,
# on a CI machine or a throwaway container.
# - the user's ~/.xscreensaver selects "pavonix -root --package SAMPLE";
# - xscreensaver-command -activate: within 3 s the screen shows the slide
#   centred on black, as pavonix-render draws it;
# - -deactivate: the module's process is gone within 0.5 s.
set -u
pavonix=$(readlink -f "$1") render=$(readlink -f "$2") mpftool=$(readlink -f "$3") work=$(readlink -f "$4")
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
as_user xscreensaver --no-splash >daemon.log 2>&1 &
for _ in $(seq 100); do as_user xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.05; done

start=$(now_ms)
as_user xscreensaver-command -activate >/dev/null 2>&1 || bad "xscreensaver-command -activate"
shown=0
while [ $(( $(now_ms) - start )) -le 3000 ]; do
  import -window root shot.png 2>/dev/null
  if [ "$(compare -metric AE shot.png full/frame-20.png null: 2>&1)" = 0 ]; then shown=1; break; fi
  sleep 0.1
done
if [ $shown = 1 ]; then
  ok "-activate: the slide centred on black within 3 s ($(( $(now_ms) - start )) ms)"
else
  bad "-activate: no matching screen within 3 s (shot.png; daemon.log)"
fi
module=$(pgrep -u "$user" -f "$pavonix" | head -1)
[ -n "$module" ] || bad "no module process"
start=$(now_ms)
as_user xscreensaver-command -deactivate >/dev/null 2>&1 || bad "xscreensaver-command -deactivate"
# Gone: ended, whether or not the daemon has reaped it yet (a zombie has ended).
alive() { [ -n "$1" ] && [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
while alive "$module" && [ $(( $(now_ms) - start )) -le 500 ]; do sleep 0.01; done
if [ -n "$module" ] && ! alive "$module"; then
  ok "-deactivate: the module is gone within 0.5 s ($(( $(now_ms) - start )) ms)"
else
  bad "-deactivate: the module is still running after 0.5 s: $(ps -o pid,etimes,stat,args -u "$user")"
fi
exit $fail
