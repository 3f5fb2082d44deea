# Two monitors side by side for one test: an X server of the test's own (Xorg with
# the dummy video driver, which can place two outputs next to each other, unlike
# Xvfb) on a free display.  Sourced by a test script, it starts the server in
# <dir>/xorg, arranges the outputs, exports DISPLAY, and defines
# two_monitors_stop for the test's exit trap and one_monitor to switch the second
# output off.
#   . two-monitors.sh <dir>      (returns 1, with a message, when the server fails)
#
# The layout, in X's coordinates: the second monitor on the left at (0, 0) and
# the primary on its right.  Windows counts from the primary's top-left corner,
# so the second monitor lies at negative x there.  The sizes, both at 60 Hz, come
# from TWO_MONITORS_PRIMARY and TWO_MONITORS_SECOND (WxH) when set; by default
# the second is 1024x768 and the primary 800x600, so that the second one is the
# larger.
#
# Wine reads the layout when its server starts: a wineserver that was already
# running keeps the layout it saw first.  Start a wineserver of its own (its own
# prefix) after this script, and again after one_monitor.
two_monitors_dir=$1/xorg
two_monitors_primary=${TWO_MONITORS_PRIMARY:-800x600}
two_monitors_second=${TWO_MONITORS_SECOND:-1024x768}
mkdir -p "$two_monitors_dir/conf.d"
# modeline <WxH>: a 60 Hz modeline named WxH (cvt's timings).
two_monitors_modeline() {
  cvt "${1%x*}" "${1#*x}" 60 | sed -n "s/^Modeline \"[^\"]*\"/  Modeline \"$1\"/p"
}
two_monitors_virtual="$(( ${two_monitors_primary%x*} + ${two_monitors_second%x*} )) \
$(( ${two_monitors_primary#*x} > ${two_monitors_second#*x} ? ${two_monitors_primary#*x} : ${two_monitors_second#*x} ))"
cat >"$two_monitors_dir/xorg.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
$(two_monitors_modeline "$two_monitors_second")
$(two_monitors_modeline "$two_monitors_primary")
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "$two_monitors_second" "$two_monitors_primary"
    Virtual $two_monitors_virtual
  EndSubSection
EndSection
CONF
# -displayfd: the server takes the first free display number and tells it.
rm -f "$two_monitors_dir/display"
Xorg -displayfd 3 -config "$two_monitors_dir/xorg.conf" -configdir "$two_monitors_dir/conf.d" -noreset -nolisten tcp \
  -logfile "$two_monitors_dir/xorg.log" -novtswitch -sharevts \
  3>"$two_monitors_dir/display" </dev/null >/dev/null 2>&1 &
two_monitors_pid=$!
two_monitors_stop() {
  kill "$two_monitors_pid" 2>/dev/null
  wait "$two_monitors_pid" 2>/dev/null
}
for _ in $(seq 100); do
  [ -s "$two_monitors_dir/display" ] && break
  kill -0 "$two_monitors_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$two_monitors_dir/display" ]; then
  echo "FAIL the two-monitor X server did not start"
  tail -20 "$two_monitors_dir/xorg.log" 2>/dev/null
  two_monitors_stop
  return 1
fi
export DISPLAY=:$(head -n1 "$two_monitors_dir/display")
xrandr --addmode DUMMY1 "$two_monitors_second" >/dev/null 2>&1
xrandr --addmode DUMMY0 "$two_monitors_primary" >/dev/null 2>&1
xrandr --output DUMMY1 --mode "$two_monitors_second" --pos 0x0 \
  --output DUMMY0 --mode "$two_monitors_primary" --pos "${two_monitors_second%x*}x0" --primary
# Without this query Wine still sees one monitor.
if [ "$(xrandr --listmonitors | head -n1)" != "Monitors: 2" ]; then
  echo "FAIL the X server on $DISPLAY has no second monitor"
  xrandr --listmonitors
  two_monitors_stop
  return 1
fi
one_monitor() {
  xrandr --output DUMMY1 --off && xrandr --listmonitors >/dev/null
}
