#!/bin/sh
# Measures the engine on the demo game: start-up to the first presented
# frame that waits for the player (beside the start of "qarn --version"),
# peak resident memory over a scripted play-through, and the engine's CPU
# while the game waits at a click in a real window under Xvfb.
#
#   bench/demo_bench.sh [BUILD_DIR]     (default: build)
#
# Needs a build with the benchmarks (bench_first_frame), /usr/bin/time and,
# for the window figures, Xvfb. Everything runs in a temporary folder with
# its own XDG folders; the processes it starts are ended by their ids.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${RUNS:-7}
seconds=${CPU_SECONDS:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/qarn-bench-XXXXXX")
xvfb_pid=
qarn_pid=
cleanup() {
    [ -n "$qarn_pid" ] && kill "$qarn_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/run" "$work/config" "$work/data" "$work/cache" "$work/shots"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache"
"$build/qnd" build --utf8 "$here/games/demo" "$work/demo" >/dev/null

now_ms() { date +%s%N | cut -c1-13; }
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Milliseconds of one run of the command, as a whole process.
timed() {
    t0=$(now_ms)
    "$@" >/dev/null
    t1=$(now_ms)
    echo $((t1 - t0))
}

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(grep -c '^processor' /proc/cpuinfo) processors ($(nproc) for this run)"
echo "game: games/demo at $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')"

# --- start-up ---
# The first run builds the glyph cache; the measured runs use it.
"$build/bench_first_frame" "$work/demo" >/dev/null
version=$(for i in $(seq "$runs"); do timed "$build/qarn" --version; done | median)
first=$(for i in $(seq "$runs"); do timed "$build/bench_first_frame" "$work/demo"; done | median)
inside=$("$build/bench_first_frame" "$work/demo")
echo "start-up, headless, whole process to the first frame that waits for the player: $first ms" \
    "(median of $runs); qarn --version: $version ms; ratio" \
    "$(awk "BEGIN { printf \"%.1f\", $first / ($version > 0 ? $version : 1) }")"
echo "  inside the engine: $(echo "$inside" | awk '{ printf "first present at %s ms, first waiting frame (pass %s) at %s ms", $4, $2, $6 }')"

# --- peak memory over the play-through ---
sed "s|SHOTS/|$work/shots/|" "$here/tests/data/playthrough/climb_and_win.events" >"$work/demo.events"
/usr/bin/time -o "$work/rss" -f %M "$build/qarn" --headless --frames 16000 --events "$work/demo.events" \
    "$work/demo" >/dev/null 2>"$work/play.err"
rss=$(cat "$work/rss")
if grep -q "never ran" "$work/play.err"; then
    echo "warning: the play-through did not reach its end:"
    grep "never ran" "$work/play.err"
fi
echo "peak resident memory over the play-through (16000 passes): $((rss / 1024)) MiB ($rss KiB)"

# --- CPU at a click wait in a real window ---
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "no Xvfb: the window figures are left out"
    exit 0
fi
display=
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY="$display"
window=$("$build/bench_first_frame" --window "$work/demo" 2>/dev/null || true)
echo "start-up, window under Xvfb: $(echo "$window" | awk '{ printf "first present at %s ms, first waiting frame (pass %s) at %s ms", $4, $2, $6 }')"
# The CPU time (user + system, all threads) the engine uses in SECONDS once
# it has waited at the first page's click for a few seconds.
cpu_at_wait() {
    "$build/qarn" "$@" "$work/demo" >/dev/null 2>&1 &
    qarn_pid=$!
    sleep 5
    a=$(awk '{ print $14 + $15 }' "/proc/$qarn_pid/stat")
    sleep "$seconds"
    b=$(awk '{ print $14 + $15 }' "/proc/$qarn_pid/stat")
    kill "$qarn_pid"
    wait "$qarn_pid" 2>/dev/null || true
    qarn_pid=
    awk "BEGIN { printf \"%.1f\", 100 * ($b - $a) / $(getconf CLK_TCK) / $seconds }"
}
echo "CPU at the first page's click wait, window under Xvfb, ${seconds} s: $(cpu_at_wait) % of one core" \
    "(every frame drawn in full: $(cpu_at_wait --redraw-every-frame) %)"
