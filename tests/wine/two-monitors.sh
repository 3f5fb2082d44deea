# Two monitors side by side for one test: an X server of the test's own (Xorg with
# the dummy video driver, which can place two outputs next to each other, unlike
# Xvfb) on a free display.  Sourced by a test script, it starts the server in
# <dir>/xorg, arranges the outputs, exports DISPLAY, and defines
# two_monitors_stop for the test's exit trap and one_monitor to switch the second
# output off.
#   . two-monitors.sh <dir>      (returns 1, with a message, when the server fails)
#
# The layout, in X's coordinates: the second monitor, 1024x768, on the left at
# (0, 0) and the primary, 800x600, on its right at (1024, 0).  Windows counts
# from the primary's top-left corner, so the second monitor lies at negative x
# there, and it is the larger one.
#
# Wine reads the layout when its server starts: a wineserver that was already
# running keeps the layout it saw first.  Start a wineserver of its own (its own
# prefix) after this script, and again after one_monitor.
two_monitors_dir=$1/xorg
mkdir -p "$two_monitors_dir/conf.d"
cat >"$two_monitors_dir/xorg.conf" <<'CONF'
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
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "800x600"
    Virtual 1824 768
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
xrandr --addmode DUMMY1 1024x768 >/dev/null 2>&1
xrandr --output DUMMY1 --mode 1024x768 --pos 0x0 --output DUMMY0 --mode 800x600 --pos 1024x0 --primary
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
