#!/usr/bin/env bash
# The Debian package on this machine: dpkg -i installs it with its dependencies
# satisfied, the installed module runs the installed sample under Xvfb, and
# dpkg --purge takes every file away again.  Needs root and changes the system
# while it runs, so it is not part of ctest: run it on a CI machine or a
# throwaway container.
#   deb_install_check.sh build/native-release/pavonix_<version>_amd64.deb
set -u
deb=$(readlink -f "$1")
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }
if dpkg-query -W pavonix >/dev/null 2>&1; then echo "FAIL pavonix is installed already; not touching it"; exit 1; fi
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$')

if dpkg -i "$deb" >install.log 2>&1; then ok "dpkg -i: installed with its dependencies satisfied"; else bad "dpkg -i: $(cat install.log)"; fi
dpkg -s pavonix 2>/dev/null | grep -q '^Status: install ok installed' || bad "dpkg -s: not installed"
for f in $files; do [ -e "$f" ] || [ -L "$f" ] || bad "not installed: $f"; done

exec 3> display.txt
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
exec 3>&-
export DISPLAY=:$(cat display.txt)
# The default package: with no user package, the installed sample.
HOME=$(mktemp -d) /usr/libexec/xscreensaver/pavonix -root 2>err.txt &
pid=$!
sleep 3
if kill -0 "$pid" 2>/dev/null; then
  import -window root shot.png
  mean=$(convert shot.png -format '%[fx:mean]' info:)
  kill -TERM "$pid"
  wait "$pid"
  [ -s err.txt ] && bad "the module wrote: $(cat err.txt)"
  if awk "BEGIN{exit !($mean > 0.02)}"; then
    ok "the installed module shows the installed sample on the root window (mean level $mean, shot.png)"
  else
    bad "the installed module left the root window black (mean level $mean)"
  fi
else
  wait "$pid"
  bad "the installed module ended: $(cat err.txt)"
fi
kill "$xvfb"

dpkg --purge pavonix >purge.log 2>&1 || bad "dpkg --purge: $(cat purge.log)"
left=0
for f in $files; do
  if [ -e "$f" ] || [ -L "$f" ]; then bad "left behind: $f"; left=1; fi
done
for d in /usr/share/pavonix /usr/share/doc/pavonix; do [ -e "$d" ] && bad "left behind: $d" && left=1; done
[ $left = 0 ] && ok "dpkg --purge removed every file it installed"
exit $fail
