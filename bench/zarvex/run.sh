#!/usr/bin/env bash
# run.sh BUILD - zarvex against GNU m4 doing the same work on two generated sources:
#   calls  100,000 calls of a macro with two parameters and a three-line body (m4: define with
#          $1 and $2); the two outputs must be equal, apart from the blank zarvex writes after
#          an expansion at source level.
#   copy   50 MiB of assembly text without a single call, copied to the output unchanged by both.
# Memory must not grow with the number of calls: the peak of the 100,000-call run is compared
# with that of a 10,000-call run of the same shape.
# Writes a markdown section (heading, table, verdicts) on standard output.
set -u
build=$(cd "$1" && pwd)
zarvex=$build/bin/zarvex
[ -x "$zarvex" ] || { echo "bench/zarvex: $zarvex not built" >&2; exit 1; }
command -v m4 >/dev/null || { echo "bench/zarvex: GNU m4 not found" >&2; exit 1; }
export COPYRIGHT=NORVALE LC_ALL=C

calls=100000
few_calls=10000
copy_mib=50
runs=5
slack_kib=1024   # allowed difference of the two peaks (allocator and page noise)
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-zarvex.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# make_calls N PREFIX: PREFIX.a51 for zarvex and PREFIX.m4 for m4, N calls each.
make_calls() {
  awk -v n="$1" -v z="$2.a51" -v m="$2.m4" 'BEGIN {
    print "%*DEFINE(SWAP(A,B))(\tMOV\t%A,%B\n\tADD\tA,%B\n\tMOV\t%B,A)" > z
    print "define(`SWAP'"'"',`\tMOV\t$1,$2\n\tADD\tA,$2\n\tMOV\t$2,A'"'"')dnl" > m
    for (i = 0; i < n; i++) {
      printf "%%SWAP(R%d,X%d)\n", i % 8, i >> z
      printf "SWAP(R%d,X%d)\n", i % 8, i >> m
    }
  }'
}
make_calls $calls calls
make_calls $few_calls few

# 50 MiB of upper-case assembly lines: no metacharacter for zarvex, no macro name, quote or
# comment character for m4.
awk -v bytes=$((copy_mib * 1048576)) 'BEGIN {
  while (size < bytes) {
    line = sprintf("L%07d:\tMOV\tA,R%d\t\t; COPY LINE %d, PLAIN TEXT (NO CALLS)", n, n % 8, n)
    print line; size += length(line) + 1; n++
  }
}' >copy.a51
cp copy.a51 copy.m4

# One timed run: "<seconds> <peak KiB> <exit status>"; the output goes to OUT. The wall time is
# taken around /usr/bin/time (which reports hundredths only), the same for both programs.
measure() {
  local out=$1 start end status
  shift
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time.out" "$@" >"$out" 2>"$work/err.out"
  status=$?
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') $(tail -n 1 "$work/time.out") $status"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# bench TOOL CASE: median time and memory of RUNS runs into seconds/memory[TOOL.CASE].
declare -A seconds memory
bench() {
  local tool=$1 name=$2 s m status
  : >"$work/$tool.$name.times"
  for ((r = 0; r < runs; r++)); do
    if [ "$tool" = zarvex ]; then
      read -r s m status < <(measure /dev/null "$zarvex" "$name.a51" "$name.zarvex.out")
    else
      read -r s m status < <(measure "$name.m4.out" m4 "$name.m4")
    fi
    if [ "$status" != 0 ]; then
      echo "bench/zarvex: $tool on $name ended with status $status" >&2
      cat "$work/err.out" >&2
      exit 1
    fi
    echo "$s $m" >>"$work/$tool.$name.times"
  done
  seconds[$tool.$name]=$(awk '{ print $1 }' "$work/$tool.$name.times" | median)
  memory[$tool.$name]=$(awk '{ print $2 }' "$work/$tool.$name.times" | median)
}

for name in calls few copy; do
  bench zarvex $name
  bench m4 $name
done

# The work must really be the same: equal outputs, apart from the empty line left by zarvex's
# DEFINE line (m4's ends in dnl) and the blank zarvex writes after each expansion.
sed '1d; s/ $//' calls.zarvex.out | cmp -s - calls.m4.out ||
  { echo "bench/zarvex: the outputs of the call case differ" >&2; exit 1; }
cmp -s copy.zarvex.out copy.a51 && cmp -s copy.m4.out copy.a51 ||
  { echo "bench/zarvex: the copied text differs from the source" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
no_slower() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

m4_name=$(m4 --version | head -n 1)
echo "### zarvex against GNU m4: $calls macro calls, and $copy_mib MiB copied without calls"
echo
echo "| case | program | time (median of $runs) | ratio to m4 | peak memory |"
echo "|---|---|---|---|---|"
for name in calls few copy; do
  case $name in
    calls) what="$calls calls" ;;
    few) what="$few_calls calls" ;;
    copy) what="$copy_mib MiB, no calls" ;;
  esac
  echo "| $what | zarvex | ${seconds[zarvex.$name]} s | $(ratio "${seconds[zarvex.$name]}" "${seconds[m4.$name]}") | ${memory[zarvex.$name]} KiB |"
  echo "| $what | $m4_name | ${seconds[m4.$name]} s | 1.00 | ${memory[m4.$name]} KiB |"
done
echo
for name in calls copy; do
  if no_slower "${seconds[zarvex.$name]}" "${seconds[m4.$name]}"; then
    echo "Target met ($name): zarvex is no slower than m4 (${seconds[zarvex.$name]} s against ${seconds[m4.$name]} s)."
  else
    echo "Target not met ($name): zarvex is slower than m4 (${seconds[zarvex.$name]} s against ${seconds[m4.$name]} s)."
  fi
done
if [ "${memory[zarvex.calls]}" -le $((memory[zarvex.few] + slack_kib)) ]; then
  echo "Target met (memory): the peak with $calls calls (${memory[zarvex.calls]} KiB) is within $slack_kib KiB of the peak with $few_calls calls (${memory[zarvex.few]} KiB)."
else
  echo "Target not met (memory): the peak grows from ${memory[zarvex.few]} KiB with $few_calls calls to ${memory[zarvex.calls]} KiB with $calls calls."
fi
