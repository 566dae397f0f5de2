#!/usr/bin/env bash
# run.sh SECONDS [TARGET...] - fuzzes the programs' inputs with AFL++ under ASan and UBSan.
#
# The programs are built with afl-clang-fast into build-fuzz/; each target (see "targets") runs
# afl-fuzz for SECONDS in parallel, starting from its seeds/ folder (in a scratch folder holding a copy
# of its files/ folder: files the inputs include or depend on), with the dictionaries (*.dict) in
# its folder: the words and byte strings of the input's language, spliced in by the mutator. Inputs
# that crash a program are copied to <target>/regressions/, which `make test` replays; the run then
# fails.
set -u
cd "$(dirname "$0")/../.."
top=$PWD
seconds=${1:-600}; shift || true
build=${FUZZ_BUILD:-$top/build-fuzz}   # FUZZ_BUILD: another build folder (runs side by side)
# An input that runs longer than this (ms) is a hang. A run takes a few ms; a longer limit lets the
# loops that the macro language allows (WHILE(1), a body ending in its own call) eat the run time.
timeout=${FUZZ_TIMEOUT:-500}
here=$top/tests/fuzz

command -v afl-fuzz >/dev/null || { echo "fuzz: afl-fuzz is missing (apt-get install afl++)"; exit 1; }

# The targets asked for (all when none is named), and only their programs are built.
selected() { [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx "$name"; }
programs=()
while read -r name prog _; do
  case $name in ''|'#'*) continue ;; esac
  selected "$@" && programs+=("$prog")
done <"$here/targets"
[ ${#programs[@]} -gt 0 ] || { echo "fuzz: no such target: $*"; exit 1; }

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
# shellcheck disable=SC2046
cmake --build "$build" -j "$(nproc)" --target $(printf '%s\n' "${programs[@]}" | sort -u) >/dev/null || exit 1
unset AFL_USE_ASAN AFL_USE_UBSAN

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
export COPYRIGHT=NORVALE

pids=()
names=()
while read -r name prog args; do
  case $name in ''|'#'*) continue ;; esac
  selected "$@" || continue
  out=$build/findings/$name
  rm -rf "$out" "$build/scratch/$name"
  mkdir -p "$out" "$build/scratch/$name"
  [ -d "$here/$name/files" ] && cp -R "$here/$name/files/." "$build/scratch/$name/"
  dicts=()
  for d in "$here/$name"/*.dict; do [ -e "$d" ] && dicts+=(-x "$d"); done
  # shellcheck disable=SC2086
  ( cd "$build/scratch/$name" &&
    afl-fuzz -V "$seconds" -t "$timeout" -m none -i "$here/$name/seeds" -o "$out" "${dicts[@]}" -- "$build/bin/$prog" $args \
      >"$out.log" 2>&1 ) &
  pids+=($!)
  names+=("$name")
done <"$here/targets"

for p in "${pids[@]}"; do wait "$p"; done

status=0
printf '%-12s %12s %10s %8s %8s %8s\n' target executions exec/s corpus crashes hangs
field() { awk -F: -v k="$1" '$1 ~ "^"k" *$" {gsub(/ /,"",$2); print $2}' "$stats" 2>/dev/null; }
for name in "${names[@]}"; do
  stats=$build/findings/$name/default/fuzzer_stats
  execs=$(field execs_done)
  speed=$(field execs_per_sec)
  corpus=$(field corpus_count)
  hangs=$(field saved_hangs)
  crashes=0
  for f in "$build/findings/$name"/default/crashes/id:*; do
    [ -e "$f" ] || continue
    crashes=$((crashes + 1))
    mkdir -p "$here/$name/regressions"
    cp "$f" "$here/$name/regressions/crash-$(sha1sum "$f" | cut -c1-12)"
  done
  printf '%-12s %12s %10s %8s %8s %8s\n' "$name" "${execs:-?}" "${speed:-?}" "${corpus:-?}" "$crashes" "${hangs:-?}"
  [ -n "$execs" ] || { echo "fuzz: $name did not run, see $build/findings/$name.log"; status=1; }
  [ "$crashes" = 0 ] || status=1
done
[ $status = 0 ] || echo "fuzz: crashing inputs were copied to tests/fuzz/<target>/regressions/"
exit $status
