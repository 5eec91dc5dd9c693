#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints each figure as the ratio of its median to its
# floor's median, both measured in the same process (REPS repetitions, default 5), with its goal;
# then the same for each Microsoft-ABI Windows build that scripts/windows.sh built, under Wine.
#   scripts/bench.sh [REPS]        (environment: BENCH_ROUNDS, default 3; BENCH_CPU, a fixed processor)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
reps=${1:-5}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOR_BUILD_BENCHMARKS=ON -DZOR_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" > /dev/null
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A figure and its floor run in one process, their repetitions interleaved at random, so that a
# change of the machine's pace during the run (other guests of a virtual machine) reaches both.
# The process stays on one processor. On a virtual machine a processor may share its core with
# another guest for minutes, which slows some code far more than other code: so each program runs
# in ROUNDS processes (default 3), each on the next processor in turn (or always on BENCH_CPU),
# and a figure is the median of its rounds' ratios, printed with the rounds' spread.
rounds=${BENCH_ROUNDS:-3}
cpus=$(nproc)

# measure CSV BINDIR SUFFIX [RUNNER...]: every round of every program into CSV.
measure() {
  local csv=$1 bindir=$2 suffix=$3
  shift 3
  local round cpu b pin
  for round in $(seq 1 "$rounds"); do
    pin=()
    cpu=${BENCH_CPU:-$(((round - 1) % cpus))}
    if command -v taskset > /dev/null; then pin=(taskset -c "$cpu"); fi
    for b in bench_events bench_config bench_module bench_cold; do
      echo "round $round of $rounds (processor $cpu): $b$suffix, $reps repetitions" >&2
      # The memory figure is a counter, reported on its own below (CSV needs the same counters in
      # every row). The cold start's steps are counters of its figures: the header names them.
      # (Its figures are made of a fixed number of fresh processes each, whatever REPS says.)
      "${pin[@]}" "$@" "$bindir/$b$suffix" --benchmark_filter=-ResidentBytes --benchmark_repetitions="$reps" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2> /dev/null | tr -d '\r' | grep -E '_median"|^name,' | sed "s/^/$round,/" >> "$csv"
    done
  done
}

# report CSV TITLE: round,name,iterations,real_time,cpu_time,time_unit,...[,counters]: the medians'
# real times, in ns, each figure against its floor; a counter (a cold start's step, in us) is
# the figure NAME:COUNTER.
report() {
  echo "== $2"
  awk -F, -v rounds="$rounds" '
  function ns(t, unit) { return unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : unit == "s" ? t * 1e9 : t }
  $2 == "name" { delete counter; for (i = 12; i <= NF; ++i) { c = $i; gsub(/"/, "", c); counter[i] = c }; next }
  {
    gsub(/"/, "", $2); sub(/_median$/, "", $2); sub(/\/iterations:[0-9]+/, "", $2); sub(/\/repeats:[0-9]+/, "", $2)
    sub(/\/manual_time$/, "", $2)
    median[$1, $2] = ns($4, $6)
    for (i in counter) if ($i != "") median[$1, $2 ":" counter[i]] = $i * 1e3
  }
  function middle(v, n,   i, j, t) {  # sorts v[1..n] and gives its median
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function row(path, a, b, goal,   r, n, ratio, ta, tb, na, nb, spread) {
    n = 0; na = 0; nb = 0; spread = ""
    for (r = 1; r <= rounds; ++r) {
      if (((r, a) in median)) ta[++na] = median[r, a]
      if (((r, b) in median)) tb[++nb] = median[r, b]
      if (((r, a) in median) && ((r, b) in median)) {
        ratio[++n] = median[r, a] / median[r, b]
        spread = spread sprintf(" %.2f", ratio[n])
      }
    }
    if (n == 0) { printf "%-64s missing\n", path; return }
    printf "%-64s %10.1f / %10.1f ns = %5.2fx  (goal %s; rounds:%s)\n", path, middle(ta, na), middle(tb, nb), middle(ratio, n), goal, spread
  }
  # A step of the cold start: its time against its floor (when it has one, else "-"), and its
  # share of the whole start (the sum of its steps), the medians of the rounds.
  function step(path, a, b,   r, n, m, ta, tb, ratio, share, whole, k) {
    n = 0; m = 0
    for (r = 1; r <= rounds; ++r) {
      if (!(((r, a) in median))) continue
      whole = 0
      for (k in wholeSteps) whole += median[r, wholeSteps[k]]
      ta[++n] = median[r, a]
      share[n] = whole > 0 ? 100 * median[r, a] / whole : 0
      if (b != "" && ((r, b) in median) && median[r, b] > 0) { tb[++m] = median[r, b]; ratio[m] = median[r, a] / median[r, b] }
    }
    if (n == 0) { printf "%-64s missing\n", path; return }
    if (m == 0) printf "%-64s %10.1f ns %17s %4.0f%% of the start\n", path, middle(ta, n), "", middle(share, n)
    else printf "%-64s %10.1f / %10.1f ns = %5.2fx  %4.0f%% of the start\n", path, middle(ta, n), middle(tb, m), middle(ratio, m), middle(share, n)
  }
  END {
    row("message 0 through the host vs host delivery + bare parse", "MessageZeroThroughHost", "FloorHostDeliveryAndBareParse", "1.5x")
    row("  (for reference: vs the bare parse alone)", "MessageZeroThroughHost", "FloorBareParseOfTheChunk", "-")
    row("message 0 through a dispatcher copy vs build + parse in place", "MessageZeroEndToEnd", "FloorBuildAndParseInPlace", "1.5x")
    row("  (for reference: vs the bare parse alone)", "MessageZeroEndToEnd", "BareParseFromArray", "-")
    row("CanTakeHolidayAward vs its two Lua calls by dotted name", "CanTakeHolidayAward", "FloorTwoDottedLuaCalls", "1.6x")
    row("  (for reference: vs the calls with the names cut beforehand)", "CanTakeHolidayAward", "FloorTwoBareLuaCalls", "-")
    row("CanTakeActivityReward vs direct reads", "CanTakeActivityReward", "FloorDirectRoleValuesAndEntry", "1.3x")
    row("LoadConfig (large) vs bare TinyXML", "LoadConfigLarge", "BareTinyXmlLoad", "1.1x")
    row("cold load + start vs empty library + bare XML, fresh processes", "ColdStart/module", "ColdStart/floor", "1.25x")
    split("ColdStart/steps:map ColdStart/steps:init ColdStart/steps:entry ColdStart/steps:hook ColdStart/steps:tree", wholeSteps, " ")
    step("  step: map the DLL with its imports", "ColdStart/steps:map", "ColdStart/floor:map")
    step("  step: static initialisation (vs the bare string table)", "ColdStart/steps:init", "ColdStart/floor:init")
    step("  step: entry points (InitPlugin, InitPluginContainer)", "ColdStart/steps:entry", "")
    step("  step: the service\047s start hook (vs the bare configuration)", "ColdStart/steps:hook", "ColdStart/floor:hook")
    step("  step: the rest of the tree\047s start (vs the host\047s tree)", "ColdStart/steps:tree", "ColdStart/floor:tree")
    step("  step: shutdown and release (after the start)", "ColdStart/steps:shutdown", "ColdStart/floor:shutdown")
    row("  (for reference: the steps taken apart, one process each)", "ColdStart/steps", "ColdStart/floor", "-")
    row("load + start, warm: the module loaded before (for reference)", "LoadAndStartModule", "FloorEmptyLibraryAndBareXml", "-")
    row("signal emission, 1 slot vs Boost.Signals2", "ZorSignalEmit/1", "BoostSignals2Emit/1", "no slower than before")
    row("signal emission, 8 slots vs Boost.Signals2", "ZorSignalEmit/8", "BoostSignals2Emit/8", "no slower than before")
    row("signal emission, 64 slots vs Boost.Signals2", "ZorSignalEmit/64", "BoostSignals2Emit/64", "0.5x")
    n = 0
    for (r = 1; r <= rounds; ++r) if (((r, "FullDaySession") in median)) day[++n] = median[r, "FullDaySession"]
    if (n) printf "%-64s %10.1f us\n", "a full day session of the demo host", middle(day, n) / 1e3
  }' "$1"
}

measure "$work/linux.csv" "$build/bin" ""
report "$work/linux.csv" "Linux ($(uname -m))"
"$build/bin/bench_module" --benchmark_filter=ResidentBytes 2> /dev/null | grep -o 'held_bytes=[^ ]*\|module_bytes=[^ ]*\|empty_library_bytes=[^ ]*' |
  tr '\n' ' ' | sed 's/^/resident bytes of a started module: /; s/$/\n/'

# The Microsoft-ABI Windows builds, as scripts/windows.sh left them, under Wine: the same figures
# against the same floors.
for windows in msvc32 msvc; do
  dir=$root/build-windows-$windows
  if [ ! -x "$dir/bin/bench_events.exe" ] || [ ! -x "$dir/wine-run" ]; then
    echo "== Windows ($windows): not built (scripts/windows.sh $windows builds its benchmarks)"
    continue
  fi
  WINEPREFIX=$dir/wine-prefix wineserver -p 2> /dev/null || true
  measure "$work/$windows.csv" "$dir/bin" ".exe" "$dir/wine-run"
  WINEPREFIX=$dir/wine-prefix wineserver -k 2> /dev/null || true
  report "$work/$windows.csv" "Windows under Wine ($windows: $([ $windows = msvc32 ] && echo "x86, the game client's process" || echo x86-64), Microsoft's C++ ABI)"
done
