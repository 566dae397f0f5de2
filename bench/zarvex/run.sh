#!/usr/bin/env bash
# run.sh BUILD - zarvex against GNU m4 doing the same work on two generated sources:
#   calls  100,000 calls of a macro with two parameters and a three-line body (m4: define with
#          $1 and $2); the two outputs must be equal, apart from the blank zarvex writes after
#          an expansion at source level.
#   copy   50 MiB of assembly text without a single call, copied to the output unchanged by both,
#          and by cat into a file as the floor.
# The runs are interleaved (each round runs every program once on every case); the table gives
# medians and ratios. Targets: copying at most 3 times cat's time, calls at most 0.4 times m4's.
# Instruction counts (valgrind's callgrind, when installed) give instructions per call over the
# 100,000-call run and per byte over the first 5 MiB of the copy text, as the machine is shared
# and times are noisy.
# Memory must not grow with the number of calls: the peak of the 100,000-call run is compared
# with that of a 10,000-call run of the same shape.
# Writes a markdown section (heading, tables, verdicts) on standard output.
set -u
build=$(cd "$1" && pwd)
zarvex=$build/bin/zarvex
[ -x "$zarvex" ] || { echo "bench/zarvex: $zarvex not built" >&2; exit 1; }
command -v m4 >/dev/null || { echo "bench/zarvex: GNU m4 not found" >&2; exit 1; }
export COPYRIGHT=NORVALE LC_ALL=C

calls=100000
few_calls=10000
copy_mib=50
runs=7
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

# run_once TOOL CASE: one timed run, appended to TOOL.CASE.times.
run_once() {
  local tool=$1 name=$2 s m status
  case $tool in
    zarvex) read -r s m status < <(measure /dev/null "$zarvex" "$name.a51" "$name.zarvex.out") ;;
    m4) read -r s m status < <(measure "$name.m4.out" m4 "$name.m4") ;;
    cat) read -r s m status < <(measure "$name.cat.out" cat "$name.a51") ;;
  esac
  if [ "$status" != 0 ]; then
    echo "bench/zarvex: $tool on $name ended with status $status" >&2
    cat "$work/err.out" >&2
    exit 1
  fi
  echo "$s $m" >>"$work/$tool.$name.times"
}

# Interleaved rounds; then the medians into seconds/memory[TOOL.CASE].
declare -A seconds memory
pairs="zarvex.calls m4.calls zarvex.few m4.few zarvex.copy m4.copy cat.copy"
for pair in $pairs; do : >"$work/$pair.times"; done
for ((r = 0; r < runs; r++)); do
  for pair in $pairs; do run_once "${pair%%.*}" "${pair#*.}"; done
done
for pair in $pairs; do
  seconds[$pair]=$(awk '{ print $1 }' "$work/$pair.times" | median)
  memory[$pair]=$(awk '{ print $2 }' "$work/$pair.times" | median)
done

# instructions PROGRAM ARGS...: the instructions callgrind counts for one run (output to /dev/null
# or a scratch file), or "-" without valgrind.
instructions() {
  command -v valgrind >/dev/null || { echo -; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF; found = 1 } END { if (!found) print "-" }'
}
head -c $((5 * 1048576)) copy.a51 | sed '$d' >slice.a51
slice_bytes=$(wc -c <slice.a51)
ir_zarvex_calls=$(instructions "$zarvex" calls.a51 ir.out)
ir_m4_calls=$(instructions m4 calls.m4)
ir_zarvex_copy=$(instructions "$zarvex" slice.a51 ir.out)
ir_m4_copy=$(instructions m4 slice.a51)
ir_cat_copy=$(instructions cat slice.a51)
per() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { if (a != "-" && b > 0) printf f, a / b; else printf "-" }'; }

# The work must really be the same: equal outputs, apart from the empty line left by zarvex's
# DEFINE line (m4's ends in dnl) and the blank zarvex writes after each expansion.
sed '1d; s/ $//' calls.zarvex.out | cmp -s - calls.m4.out ||
  { echo "bench/zarvex: the outputs of the call case differ" >&2; exit 1; }
cmp -s copy.zarvex.out copy.a51 && cmp -s copy.m4.out copy.a51 && cmp -s copy.cat.out copy.a51 ||
  { echo "bench/zarvex: the copied text differs from the source" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
no_slower() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

m4_name=$(m4 --version | head -n 1)
echo "### zarvex against GNU m4 and cat: $calls macro calls, and $copy_mib MiB copied without calls"
echo
echo "| case | program | time (median of $runs, interleaved) | ratio to m4 | ratio to cat | peak memory |"
echo "|---|---|---|---|---|---|"
for pair in $pairs; do
  tool=${pair%%.*} name=${pair#*.}
  case $name in
    calls) what="$calls calls" ;;
    few) what="$few_calls calls" ;;
    copy) what="$copy_mib MiB, no calls" ;;
  esac
  case $tool in
    m4) program=$m4_name ;;
    cat) program="cat (into a file)" ;;
    *) program=zarvex ;;
  esac
  to_cat=-
  [ "$name" = copy ] && to_cat=$(ratio "${seconds[$pair]}" "${seconds[cat.copy]}")
  echo "| $what | $program | ${seconds[$pair]} s | $(ratio "${seconds[$pair]}" "${seconds[m4.$name]}") | $to_cat | ${memory[$pair]} KiB |"
done
echo
echo "Instructions (callgrind): per call over the $calls-call run, per byte over the first $slice_bytes bytes of the copy text."
echo
echo "| program | instructions per call | instructions per byte copied |"
echo "|---|---|---|"
echo "| zarvex | $(per "$ir_zarvex_calls" $calls %.0f) | $(per "$ir_zarvex_copy" "$slice_bytes" %.2f) |"
echo "| $m4_name | $(per "$ir_m4_calls" $calls %.0f) | $(per "$ir_m4_copy" "$slice_bytes" %.2f) |"
echo "| cat | - | $(per "$ir_cat_copy" "$slice_bytes" %.3f) |"
echo
calls_ratio=$(ratio "${seconds[zarvex.calls]}" "${seconds[m4.calls]}")
copy_ratio=$(ratio "${seconds[zarvex.copy]}" "${seconds[cat.copy]}")
if no_slower "$calls_ratio" 0.4; then
  echo "Target met (calls): zarvex takes $calls_ratio of m4's time (at most 0.4)."
else
  echo "Target not met (calls): zarvex takes $calls_ratio of m4's time (at most 0.4)."
fi
if no_slower "$copy_ratio" 3; then
  echo "Target met (copy): zarvex takes $copy_ratio times cat's time (at most 3)."
else
  echo "Target not met (copy): zarvex takes $copy_ratio times cat's time (at most 3)."
fi
if no_slower "${seconds[zarvex.copy]}" "${seconds[m4.copy]}"; then
  echo "Target met (copy against m4): zarvex is no slower than m4 (${seconds[zarvex.copy]} s against ${seconds[m4.copy]} s)."
else
  echo "Target not met (copy against m4): zarvex is slower than m4 (${seconds[zarvex.copy]} s against ${seconds[m4.copy]} s)."
fi
if [ "${memory[zarvex.calls]}" -le $((memory[zarvex.few] + slack_kib)) ]; then
  echo "Target met (memory): the peak with $calls calls (${memory[zarvex.calls]} KiB) is within $slack_kib KiB of the peak with $few_calls calls (${memory[zarvex.few]} KiB)."
else
  echo "Target not met (memory): the peak grows from ${memory[zarvex.few]} KiB with $few_calls calls to ${memory[zarvex.calls]} KiB with $calls calls."
fi
