#!/usr/bin/env bash
# pavonix-bench's command-line contract: --help, exit codes 0, 1 and 2, and the
# JSON keys, on a tiny canvas so that the run takes a moment only.
#   bench_cli_test.sh [runner...] pavonix-bench
# A runner (Wine's winerun and its state dir) may come before the program.
set -u
bench=("$@")
fail=0
check() {  # label, expected exit code, command...
  local label=$1 expected=$2
  shift 2
  "$@" >/tmp/bench_cli_out.$$ 2>&1
  local got=$?
  if [ "$got" != "$expected" ]; then
    echo "FAIL $label: expected exit $expected, got $got"; cat /tmp/bench_cli_out.$$; fail=1
  else
    echo "ok   $label"
  fi
}
check "help" 0 "${bench[@]}" --help
check "unknown option" 2 "${bench[@]}" --bogus
check "bad size" 2 "${bench[@]}" --size 12
check "effect out of range" 2 "${bench[@]}" --effects 0
check "missing jpeg" 1 "${bench[@]}" --size 8x6 --effects 5 --reps 1 --jpeg /nonexistent/slide.jpg
check "small run" 0 "${bench[@]}" --size 16x9 --effects 5,118-119 --reps 1
check "show memory without files" 2 "${bench[@]}" --show-memory
check "files without show memory" 2 "${bench[@]}" --size 8x6 slide.jpg
check "show memory of a missing file" 1 "${bench[@]}" --show-memory --size 8x6 /nonexistent/slide.jpg
if [ -r /proc/self/status ] && command -v convert >/dev/null; then
  convert -size 40x30 gradient:red-blue /tmp/bench_cli_slide.$$.jpg
  check "show memory small run" 0 "${bench[@]}" --show-memory --size 16x9 --passes 3 /tmp/bench_cli_slide.$$.jpg
  rm -f /tmp/bench_cli_slide.$$.jpg
fi

# A frame log of one show: a whole transition of effect 84 whose frame 3 came
# two refreshes late, then a pass the show's end cut short.
log=/tmp/bench_cli_frames.$$.log
{
  echo "# pavonix frame log 1: effect frame draw_us present_us interval_us pass slide after pause_ms"
  echo "show size=16x9 refresh_us=16666"
  for f in $(seq 0 20); do
    case $f in 0) after="start 0" i=0 ;; 3) after="frame 0" i=50000 ;; *) after="frame 0" i=16666 ;; esac
    echo "84 $f 900 100 $i 1 0 $after"
  done
  for f in 1 2 3; do echo "0 $f 900 100 16666 1 0 frame 0"; done
  for f in 0 1 2; do echo "84 $f 900 100 16666 2 1 frame 0"; done
  echo "end pass=2"
} >"$log"
check "frame log" 0 "${bench[@]}" --frame-log "$log"
check "frame log of a missing file" 1 "${bench[@]}" --frame-log /nonexistent/frames.log
check "refresh without a frame log" 2 "${bench[@]}" --refresh-hz 60
check "refresh rate out of range" 2 "${bench[@]}" --frame-log "$log" --refresh-hz 0
echo "not a log" >"$log.bad"
check "frame log without a show" 1 "${bench[@]}" --frame-log "$log.bad"
check "frame log cost small run" 0 "${bench[@]}" --frame-log-cost --size 16x9 --passes 1 --reps 1
# The first slide is counted apart; judged as the second, by a given rate, it is late.
out=$("${bench[@]}" --frame-log "$log" --json)
for key in '"size": "16x9", "refresh_us": 16666' '"complete": 1, "cut": 1' '"late": 0, "late_first_slide": 1' \
    '"interval_ms": 50.000' '"motion": {"pause_ms": 0, "passes": 1, "frames": 3'; do
  case $out in
    *"$key"*) ;;
    *) echo "FAIL frame log json: no $key in"; echo "$out"; fail=1 ;;
  esac
done
if command -v python3 >/dev/null; then
  echo "$out" | python3 -c 'import json,sys; json.load(sys.stdin)' || { echo "FAIL frame log json does not parse"; fail=1; }
fi
rm -f "$log" "$log.bad"

out=$("${bench[@]}" --size 16x9 --effects 5,84 --reps 1 --json)
for key in '"size": "16x9"' '"memcpy_ms"' '"effects"' '"number": 84' '"name": "IrisOut"' '"ms_per_frame"' '"ratio"'; do
  case $out in
    *"$key"*) ;;
    *) echo "FAIL json: no $key in"; echo "$out"; fail=1 ;;
  esac
done
if command -v python3 >/dev/null; then
  echo "$out" | python3 -c 'import json,sys; json.load(sys.stdin)' || { echo "FAIL json does not parse"; fail=1; }
fi
check "motion with a bad size" 2 "${bench[@]}" --motion 16
out=$("${bench[@]}" --motion 48x27 --reps 1 --json)
for key in '"size": "48x27"' '"ms_per_frame"' '"memcpy_ms"' '"ratio"' '"step_spread_px"'; do
  case $out in
    *"$key"*) ;;
    *) echo "FAIL motion json: no $key in"; echo "$out"; fail=1 ;;
  esac
done
if command -v python3 >/dev/null; then
  echo "$out" | python3 -c 'import json,sys; json.load(sys.stdin)' || { echo "FAIL motion json does not parse"; fail=1; }
fi
# Reading a picture of any format; the format is told by the content.
check "picture of a missing file" 1 "${bench[@]}" --picture /nonexistent/photo.heic
echo "not a picture" >/tmp/bench_cli_picture.$$.heic
check "picture that is no picture" 1 "${bench[@]}" --picture /tmp/bench_cli_picture.$$.heic
rm -f /tmp/bench_cli_picture.$$.heic
if command -v convert >/dev/null; then
  convert -size 40x30 gradient:red-blue /tmp/bench_cli_picture.$$.png
  out=$("${bench[@]}" --picture /tmp/bench_cli_picture.$$.png --reps 2 --json)
  for key in '"format": "PNG"' '"picture": "40x30"' '"runs": 2' '"read_ms"'; do
    case $out in
      *"$key"*) ;;
      *) echo "FAIL picture json: no $key in"; echo "$out"; fail=1 ;;
    esac
  done
  rm -f /tmp/bench_cli_picture.$$.png
fi
rm -f /tmp/bench_cli_out.$$
exit $fail
