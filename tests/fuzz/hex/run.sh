#!/usr/bin/env bash
# run.sh [SECONDS] - fuzzes the load-file reader and section walk of kadnor and tulvas with AFL++
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Builds both programs with afl-clang-fast into /tmp/fuzz-hex/build, seeds the fuzzer with the
# load files of the formatters' cases (written by ldgen), and runs four fuzzers side by side for
# SECONDS (default 300): kadnor and tulvas with their defaults, and with options that reach the
# range, -p/-e and 64K paths. Inputs that crash or hang are left in /tmp/fuzz-hex/out/*/crashes
# and hangs; keep each as a case under formatters/hex/tests/bad.
set -eu
secs=${1:-300}
src=${FUZZ_SRC:-$(cd "$(dirname "$0")/../../.." && pwd)}   # FUZZ_SRC: another source tree
top=/tmp/fuzz-hex
mkdir -p "$top/seeds" "$top/out"
export AFL_USE_ASAN=1 AFL_USE_UBSAN=1 AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_AUTORESUME=1   # a second run goes on from the first run's queue
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S "$src" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j4 --target kadnor tulvas ldgen >/dev/null
n=0
for d in "$src"/formatters/hex/tests/*/*/in/*.desc; do
  n=$((n + 1))
  "$top/build/tools/ldgen" "$d" "$top/seeds/seed$n.out" 2>/dev/null || rm -f "$top/seeds/seed$n.out"
done
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
pids=()
run() { # name program args...
  local name=$1; shift
  timeout -s INT "$((secs + 30))" afl-fuzz -V "$secs" -i "$top/seeds" -o "$top/out/$name" -m none -t 1000 \
    -- "$@" >"$top/$name.log" 2>&1 &
  pids+=($!)
}
run kadnor "$top/build/bin/kadnor" @@ /dev/null
run kadnor-opts "$top/build/bin/kadnor" -p3 -e41 -l7 -a8,FFF0 @@ /dev/null
run tulvas "$top/build/bin/tulvas" -r3 @@ /dev/null
run tulvas-opts "$top/build/bin/tulvas" -s0,1,3 -l5 -w -z @@ /dev/null
for p in "${pids[@]}"; do wait "$p" || true; done
found=0
for d in "$top"/out/*/default; do
  c=$(ls "$d/crashes" 2>/dev/null | grep -vc README || true)
  h=$(ls "$d/hangs" 2>/dev/null | wc -l)
  execs=$(grep -m1 execs_done "$d/fuzzer_stats" 2>/dev/null | awk '{print $3}')
  echo "$(basename "$(dirname "$d")"): $execs runs, $c crashes, $h hangs"
  [ "$c" = 0 ] && [ "$h" = 0 ] || found=1
done
exit $found
