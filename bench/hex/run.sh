#!/usr/bin/env bash
# run.sh BUILD - kadnor and tulvas against objcopy on 16 MiB of section contents.
#
# ldgen writes a load file with one 16 MiB section at address 0; the same bytes as a plain binary
# file go to `objcopy -I binary -O ihex` and `-O srec`. All four write 16 data bytes a record
# (objcopy's own length; kadnor and tulvas with -l16, tulvas with S2 records as objcopy picks for
# 24-bit addresses). A 1 MiB run beside it shows whether peak memory grows with the input: the
# formatters stream, so it should not. Writes a markdown section on standard output.
set -u
build=$(cd "$1" && pwd)
kadnor=$build/bin/kadnor tulvas=$build/bin/tulvas ldgen=$build/tools/ldgen
for p in "$kadnor" "$tulvas" "$ldgen"; do
  [ -x "$p" ] || { echo "bench/hex: $p not built" >&2; exit 1; }
done
command -v objcopy >/dev/null || { echo "bench/hex: objcopy not found" >&2; exit 1; }
export COPYRIGHT=NORVALE
runs=5
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-hex.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# make_input NAME BYTES: NAME.out (load file) and NAME.bin (the same section bytes)
make_input() {
  printf 'section 0\npattern %d 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 5a a5 3c\n' "$2" >"$1.desc"
  "$ldgen" "$1.desc" "$1.out" || exit 1
  tail -c +41 "$1.out" >"$1.bin"   # behind the 20-byte header and the one section record
}

# One timed run: "<seconds> <peak KiB>" (wall time in milliseconds' precision, peak from
# /usr/bin/time); a failing run ends the benchmark.
measure() {
  local t0 t1
  t0=$(date +%s%N)
  if ! /usr/bin/time -f '%M' -o "$work/time.out" "$@" 2>"$work/err.out"; then
    echo "bench/hex: failed: $*" >&2
    cat "$work/err.out" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }') $(tail -n 1 "$work/time.out")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# best NAME CMD...: median time and memory of $runs runs into seconds[NAME], memory[NAME]
declare -A seconds memory
best() {
  local name=$1; shift
  : >"$work/runs"
  for ((r = 0; r < runs; r++)); do measure "$@" >>"$work/runs"; done
  seconds[$name]=$(awk '{ print $1 }' "$work/runs" | median)
  memory[$name]=$(awk '{ print $2 }' "$work/runs" | median)
}

make_input big $((16 << 20))
make_input small $((1 << 20))
for size in big small; do
  best "kadnor-$size" "$kadnor" -l16 $size.out $size.hex
  best "objcopy-ihex-$size" objcopy -I binary -O ihex $size.bin $size.ref.hex
  best "tulvas-$size" "$tulvas" -l16 -r2 $size.out $size.s28
  best "objcopy-srec-$size" objcopy -I binary -O srec $size.bin $size.ref.srec
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "### kadnor and tulvas against objcopy, 16 MiB of section contents"
echo
echo "| program | time (median of $runs) | ratio to objcopy | peak memory, 16 MiB | peak memory, 1 MiB |"
echo "|---|---|---|---|---|"
row() { # label name peer
  echo "| $1 | ${seconds[$2-big]} s | $(ratio "${seconds[$2-big]}" "${seconds[$3-big]}") |" \
       "${memory[$2-big]} KiB | ${memory[$2-small]} KiB |"
}
row "kadnor -l16" kadnor objcopy-ihex
row "objcopy -I binary -O ihex" objcopy-ihex objcopy-ihex
row "tulvas -l16 -r2" tulvas objcopy-srec
row "objcopy -I binary -O srec" objcopy-srec objcopy-srec
echo
slower=$(awk -v k="${seconds[kadnor-big]}" -v ko="${seconds[objcopy-ihex-big]}" \
             -v t="${seconds[tulvas-big]}" -v to="${seconds[objcopy-srec-big]}" \
             'BEGIN { print (k > ko || t > to) ? 1 : 0 }')
# Streaming: the 16 MiB run may not need more than 1 MiB beyond the 1 MiB run.
grows=$(awk -v kb="${memory[kadnor-big]}" -v ks="${memory[kadnor-small]}" \
            -v tb="${memory[tulvas-big]}" -v ts="${memory[tulvas-small]}" \
            'BEGIN { print (kb - ks > 1024 || tb - ts > 1024) ? 1 : 0 }')
if [ "$slower" = 0 ] && [ "$grows" = 0 ]; then
  echo "Target met: kadnor and tulvas are no slower than objcopy, and their peak memory does not grow with the input."
else
  [ "$slower" = 0 ] || echo -n "Target not met: a formatter is slower than objcopy. "
  [ "$grows" = 0 ] || echo -n "Target not met: peak memory grows with the input."
  echo
fi
