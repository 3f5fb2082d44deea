# A real-time sound device for one test: a PulseAudio daemon of the test's own
# with a null sink, reachable only through a private socket.  Sourced by a test
# script, it starts the daemon in <dir>/pulse, exports PULSE_SERVER for the
# programs the test starts (Wine's sound driver finds it there), and defines
# stop_null_sink for the test's exit trap.
#   . null-sink.sh <dir>      (returns 1, with a message, when the daemon fails)
null_sink_dir=$1/pulse
mkdir -p "$null_sink_dir"
chmod 700 "$null_sink_dir"
XDG_RUNTIME_DIR=$null_sink_dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no --log-target=file:"$null_sink_dir/pulse.log" \
  --load="module-null-sink sink_name=nullsink" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$null_sink_dir/native" \
  </dev/null >/dev/null 2>&1 &
null_sink_pid=$!
export PULSE_SERVER=unix:$null_sink_dir/native
stop_null_sink() {
  kill "$null_sink_pid" 2>/dev/null
  wait "$null_sink_pid" 2>/dev/null
}
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "FAIL PulseAudio did not start"
  cat "$null_sink_dir/pulse.log" 2>/dev/null
  stop_null_sink
  return 1
fi
