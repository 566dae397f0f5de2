#!/usr/bin/env bash
# run.sh BUILD - kadnor and tulvas against `cat` writing the same output, beside objcopy, on 16 MiB
# of section contents.
#
# ldgen writes a load file with one 16 MiB section at address 0; the same bytes as a plain binary
# file go to `objcopy -I binary -O ihex` and `-O srec`. All of them write 16 data bytes a record
# (objcopy's own length; kadnor and tulvas with -l16, tulvas with S2 records as objcopy picks for
# 24-bit addresses). `cat` copies each formatter's output file into a new file: the cost of
# writing that much text at all. The programs run interleaved, one after the other in every round,
# so a busy machine slows them alike. A 1 MiB run beside it shows whether peak memory grows with
# the input: the formatters stream, so it should not. When valgrind is there, the instructions
# per input byte of each formatter on the 1 MiB file come from callgrind. Writes a markdown
# section on standard output.
set -u
build=$(cd "$1" && pwd)
kadnor=$build/bin/kadnor tulvas=$build/bin/tulvas ldgen=$build/tools/ldgen
for p in "$kadnor" "$tulvas" "$ldgen"; do
  [ -x "$p" ] || { echo "bench/hex: $p not built" >&2; exit 1; }
done
command -v objcopy >/dev/null || { echo "bench/hex: objcopy not found" >&2; exit 1; }
export COPYRIGHT=NORVALE
runs=7
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-hex.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# make_input NAME BYTES: NAME.out (load file) and NAME.bin (the same section bytes)
make_input() {
  printf 'section 0\npattern %d 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 5a a5 3c\n' "$2" >"$1.desc"
  "$ldgen" "$1.desc" "$1.out" || exit 1
  tail -c +41 "$1.out" >"$1.bin"   # behind the 20-byte header and the one section record
}

# One timed run of CMD... with its standard output into OUT: "<seconds> <peak KiB>" (wall time
# in 0.1 ms precision, peak from /usr/bin/time); a failing run ends the benchmark.
measure() { # OUT CMD...
  local t0 t1 out=$1
  shift
  t0=$(date +%s%N)
  if ! /usr/bin/time -f '%M' -o "$work/time.out" "$@" >"$out" 2>"$work/err.out"; then
    echo "bench/hex: failed: $*" >&2
    cat "$work/err.out" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(tail -n 1 "$work/time.out")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The commands of one size, by name; every round runs each of them once, in this order.
names=(kadnor cat-ihex objcopy-ihex tulvas cat-srec objcopy-srec)
command_of() { # NAME SIZE
  case $1 in
    kadnor) echo "$kadnor -l16 $2.out $2.hex" ;;
    cat-ihex) echo "cat $2.hex" ;;
    objcopy-ihex) echo "objcopy -I binary -O ihex $2.bin $2.ref.hex" ;;
    tulvas) echo "$tulvas -l16 -r2 $2.out $2.s28" ;;
    cat-srec) echo "cat $2.s28" ;;
    objcopy-srec) echo "objcopy -I binary -O srec $2.bin $2.ref.srec" ;;
  esac
}
run_one() { # NAME SIZE: the cat commands write to a file of their own
  local out=/dev/null
  case $1 in cat-*) out=$2.$1.copy ;; esac
  # shellcheck disable=SC2046
  measure "$out" $(command_of "$1" "$2")
}

declare -A seconds memory
make_input big $((16 << 20))
make_input small $((1 << 20))
for size in big small; do
  # One warm-up round (it also writes the files the cat commands copy), then the timed rounds.
  for name in "${names[@]}"; do run_one "$name" $size >/dev/null; done
  for name in "${names[@]}"; do : >"$work/runs-$name"; done
  for ((r = 0; r < runs; r++)); do
    for name in "${names[@]}"; do run_one "$name" $size >>"$work/runs-$name"; done
  done
  for name in "${names[@]}"; do
    seconds[$name-$size]=$(awk '{ print $1 }' "$work/runs-$name" | median)
    memory[$name-$size]=$(awk '{ print $2 }' "$work/runs-$name" | median)
  done
done

# Instructions per input byte (1 MiB file), when callgrind is at hand.
declare -A per_byte
for name in kadnor tulvas; do
  per_byte[$name]="-"
  if command -v valgrind >/dev/null; then
    # shellcheck disable=SC2046
    ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null $(command_of $name small) 2>&1 |
         awk '/Collected/ { print $NF }')
    [ -n "$ir" ] && per_byte[$name]=$(awk -v i="$ir" 'BEGIN { printf "%.1f", i / 1048576 }')
  fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "### kadnor and tulvas against cat writing their output, beside objcopy, 16 MiB of section contents"
echo
echo "Interleaved rounds; times are the median of $runs. \`cat\` copies the formatter's own output" \
     "($(stat -c %s big.hex) bytes of Intel hex, $(stat -c %s big.s28) of S-records) into a new file."
echo
echo "| program | time | ratio to cat | ratio to objcopy | peak memory, 16 MiB | peak memory, 1 MiB | instructions per input byte |"
echo "|---|---|---|---|---|---|---|"
row() { # label name cat-peer objcopy-peer instructions
  echo "| $1 | ${seconds[$2-big]} s | $(ratio "${seconds[$2-big]}" "${seconds[$3-big]}") |" \
       "$(ratio "${seconds[$2-big]}" "${seconds[$4-big]}") | ${memory[$2-big]} KiB | ${memory[$2-small]} KiB | $5 |"
}
row "kadnor -l16" kadnor cat-ihex objcopy-ihex "${per_byte[kadnor]}"
row "cat (Intel hex output)" cat-ihex cat-ihex objcopy-ihex "-"
row "objcopy -I binary -O ihex" objcopy-ihex cat-ihex objcopy-ihex "-"
row "tulvas -l16 -r2" tulvas cat-srec objcopy-srec "${per_byte[tulvas]}"
row "cat (S-record output)" cat-srec cat-srec objcopy-srec "-"
row "objcopy -I binary -O srec" objcopy-srec cat-srec objcopy-srec "-"
echo
slower=$(awk -v k="${seconds[kadnor-big]}" -v kc="${seconds[cat-ihex-big]}" \
             -v t="${seconds[tulvas-big]}" -v tc="${seconds[cat-srec-big]}" \
             'BEGIN { print (k > 1.5 * kc || t > 1.5 * tc) ? 1 : 0 }')
# Streaming: the 16 MiB run may not need more than 1 MiB beyond the 1 MiB run.
grows=$(awk -v kb="${memory[kadnor-big]}" -v ks="${memory[kadnor-small]}" \
            -v tb="${memory[tulvas-big]}" -v ts="${memory[tulvas-small]}" \
            'BEGIN { print (kb - ks > 1024 || tb - ts > 1024) ? 1 : 0 }')
if [ "$slower" = 0 ] && [ "$grows" = 0 ]; then
  echo "Target met: kadnor and tulvas take at most 1.5 times as long as cat writing their output, and their peak memory does not grow with the input."
else
  [ "$slower" = 0 ] || echo -n "Target not met: a formatter takes more than 1.5 times as long as cat writing its output. "
  [ "$grows" = 0 ] || echo -n "Target not met: peak memory grows with the input."
  echo
fi
