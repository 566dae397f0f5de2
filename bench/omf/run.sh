#!/usr/bin/env bash
# run.sh BUILD - times brisal on generated load files beside kadnor on the same
# files: one of about 32,700 symbol records (debug records of many modules) with
# 2 MiB of contents, and one twice as large, about 65,400 records (the 16-bit symbol
# count of the load file allows no more) with 4 MiB. brisal's time must grow
# linearly (twice the input within 2.2 times the time) and stay within twice
# kadnor's. Writes a markdown section on stdout; the status is 1 when a bound
# is missed.
set -u
build=$(cd "$1" && pwd)
brisal=$build/bin/brisal
kadnor=$build/bin/kadnor
ldgen=$build/tools/ldgen
for exe in "$brisal" "$kadnor" "$ldgen"; do
  [ -x "$exe" ] || { echo "bench/omf: $exe not built" >&2; exit 1; }
done
export COPYRIGHT=NORVALE

runs=5    # measurements, of which the median is taken
reps=20   # program runs per measurement: one run takes only milliseconds
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-omf.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A load file of about SCALE times 32,700 symbol records and SCALE times 2 MiB of
# code: modules of publics, procedures with locals, blocks, labels and lines
# (174 records each), and the two section symbols.
make_load_file() { # SCALE OUT
  awk -v records=$((32767 * $1 - 174)) -v bytes=$((2097152 * $1)) 'BEGIN {
    print "section 0 name=\"CODE\""
    printf "pattern %d 02 00 30 e4 f0 a3 80 fb\n", bytes
    print "section 0 size=0x100 name=\"DATA\""
    n = 0
    for (m = 0; n < records; m++) {
      printf "symbol module \"mod%d.c\"\n", m
      print "symbol language - value=1"
      print "symbol modsectend - desc=1 sect=s0"
      print "symbol modsectend - desc=0 sect=s1"
      printf "symbol modsectstart - desc=1 value=%d sect=s0\n", m * 16
      n += 5
      for (g = 0; g < 10; g++)
        printf "symbol global \"g%d_%d\" value=%d sect=s1\n", m, g, g
      n += 10
      for (p = 0; p < 10; p++) {
        printf "symbol proc \"proc%d_%d\" value=%d sect=s0\n", m, p, p * 64
        print "symbol procattr - desc=2"
        printf "symbol localstatic59 \"a%d\" value=%d sect=s1\n", p, p
        printf "symbol localstatic59 \"b%d\" value=%d sect=s1\n", p, p + 1
        printf "symbol block \"blk%d\" value=%d sect=s0\n", p, p * 64 + 4
        for (l = 0; l < 8; l++)
          printf "symbol line - desc=%d value=%d sect=s0\n", p * 10 + l, p * 64 + l * 4
        print "symbol blockend - value=0"
        printf "symbol label \"l%d\" desc=1 value=%d sect=s0\n", p, p * 64 + 40
        print "symbol procend - value=0"
        n += 16
      }
    }
    print "sectsyms"
  }' >"$work/load.desc"
  "$ldgen" "$work/load.desc" "$2" || exit 1
}

# One measurement: "<seconds per run> <peak KiB> <exit status>".
measure() {
  /usr/bin/time -f '%M' -o "$work/time.out" "$@" >/dev/null 2>"$work/err.out"
  local status=$? start end
  start=$(date +%s%N)
  for ((i = 0; i < reps; i++)); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo "$(awk -v t=$((end - start)) -v n=$reps 'BEGIN { printf "%.4f", t / n / 1e9 }') $(cat "$work/time.out") $status"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A seconds memory size
for scale in 1 2; do
  make_load_file $scale "in$scale.abs"
  for tool in brisal kadnor; do
    : >"$work/times"
    for ((r = 0; r < runs; r++)); do
      if [ $tool = brisal ]; then
        read -r s m status < <(measure "$brisal" "in$scale.abs" out.omf)
      else
        read -r s m status < <(measure "$kadnor" "in$scale.abs" out.hex)
      fi
      if [ "$status" != 0 ]; then
        echo "bench/omf: $tool failed on in$scale.abs" >&2
        cat "$work/err.out" >&2
        exit 1
      fi
      echo "$s $m" >>"$work/times"
    done
    seconds[$tool$scale]=$(awk '{ print $1 }' "$work/times" | median)
    memory[$tool$scale]=$(awk '{ print $2 }' "$work/times" | median)
  done
  size[$scale]=$(stat -c %s "in$scale.abs")
done

growth=$(awk -v a="${seconds[brisal1]}" -v b="${seconds[brisal2]}" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
versus=$(awk -v a="${seconds[brisal1]}" -v k="${seconds[kadnor1]}" 'BEGIN { printf "%.2f", (k > 0 ? a / k : 0) }')
versus2=$(awk -v a="${seconds[brisal2]}" -v k="${seconds[kadnor2]}" 'BEGIN { printf "%.2f", (k > 0 ? a / k : 0) }')

echo "### brisal (OMF-51 formatter) beside kadnor on the same load files"
echo
echo "Load files of about 32,700 and 65,400 symbol records (nearly all debug records; the"
echo "load file counts symbols in 16 bits) with 2 and 4 MiB of contents; seconds per run,"
echo "median of $runs measurements of $reps runs, beside kadnor converting the same file to Intel hex."
echo
echo "| input | size | brisal s | brisal peak KiB | kadnor s | kadnor peak KiB | brisal / kadnor |"
echo "|---|---|---|---|---|---|---|"
echo "| 32,700 records, 2 MiB | ${size[1]} | ${seconds[brisal1]} | ${memory[brisal1]} | ${seconds[kadnor1]} | ${memory[kadnor1]} | $versus |"
echo "| 65,400 records, 4 MiB | ${size[2]} | ${seconds[brisal2]} | ${memory[brisal2]} | ${seconds[kadnor2]} | ${memory[kadnor2]} | $versus2 |"
echo
status=0
verdict() { # OK-CONDITION TEXT
  if awk "BEGIN { exit !($1) }"; then echo "- $2: met"; else echo "- $2: MISSED"; status=1; fi
}
verdict "$growth <= 2.2" "twice the input within 2.2 times the time ($growth)"
verdict "$versus <= 2.0 && $versus2 <= 2.0" "within twice kadnor's time ($versus, $versus2)"
exit $status
