#!/usr/bin/env bash
# run.sh BUILD - quelto's debug information part on large symbol tables: time against the number
# of debug records. A load file holds at most 65,535 symbols, so the inputs are one-module files
# of about 29,000 and 58,000 debug records (the linearity check: twice the input within 2.2 times
# the time) and four 50,000-record files of many modules (200,000 records in all).
# Writes a markdown section (heading, table, verdict) on standard output.
set -u
build=$(cd "$1" && pwd)
quelto=$build/bin/quelto
ldgen=$build/tools/ldgen
[ -x "$quelto" ] || { echo "bench/quelto: $quelto not built" >&2; exit 1; }
[ -x "$ldgen" ] || { echo "bench/quelto: $ldgen not built" >&2; exit 1; }
export COPYRIGHT=NORVALE
runs=5
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-quelto.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# describe RECORDS PROCS_PER_MODULE: modules of PROCS procedures (17 debug records each: a pointer,
# a struct with two members, a global, a procedure with a parameter type, a parameter, a local,
# four lines and its end, an assembler symbol) until about RECORDS records.
describe() {
  awk -v n="$1" -v per="$2" 'BEGIN {
    print "section 0 name=\"CODE\""; print "fill 0x10000 0"
    print "section 0x100 size=0x100 name=\"DATA\""
    for (m = 0; count < n; m++) {
      printf "symbol module \"m%d.c\"\nsymbol debugheader \"m%d.c\" value=16\n", m, m
      print "symbol language - value=1"
      print "symbol basic \"int\" desc=1 value=0x100000"
      print "symbol basic \"char\" desc=2 value=0x80000"
      count += 5
      for (p = 0; p < per && count < n; p++) {
        t = 10 + 2 * p; a = (p * 16) % 0x10000
        printf "symbol pointer \"\" desc=%d value=2\n", t
        printf "symbol struct \"s%d\" desc=%d\n", p, t + 1
        print "symbol member \"a\" desc=1 value=0"
        printf "symbol member \"b\" desc=%d value=16\n", t
        print "symbol structend - value=32"
        printf "symbol global \"g%d\" desc=%d value=0x100 sect=s1\n", p, t + 1
        printf "symbol proc \"f%d\" desc=1 value=%d sect=s0\n", p, a
        print "symbol procattr - desc=2"; print "symbol paramtype - desc=1"
        print "symbol param \"x\" desc=1 value=0xFFFC"
        print "symbol auto \"y\" desc=2 value=0xFFFFFFFE"
        for (l = 0; l < 4; l++) printf "symbol line - desc=%d value=%d sect=s0\n", l + 1, a + 4 * l
        printf "symbol procend - value=%d sect=s0\n", a + 16
        printf "symbol symbol \"l%d\" value=%d sect=s0\n", p, a
        count += 17
      }
      print "symbol modsectstart - desc=1 value=0 sect=s0"
      print "symbol modsectend - desc=1 value=0x1000 sect=s0"
      count += 2
    }
    print "symbol section \"CODE\" desc=0x7800 sect=s0"; print "symbol section \"DATA\" sect=s1"
  }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# seconds FILE...: median over the runs of the time to convert all the files one after another.
seconds() {
  for ((r = 0; r < runs; r++)); do
    local t0 t1
    t0=$(date +%s.%N)
    for f in "$@"; do
      "$quelto" "$f" "$f.ieee" >/dev/null || { echo "bench/quelto: quelto failed on $f" >&2; exit 1; }
    done
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
  done | median
}

describe 29000 1700 >small.desc && "$ldgen" small.desc small.out || exit 1
describe 58000 3400 >large.desc && "$ldgen" large.desc large.out || exit 1
for i in 1 2 3 4; do
  describe 50000 200 >many$i.desc && "$ldgen" many$i.desc many$i.out || exit 1
done
records() { grep -c '^symbol' "$@" | awk -F: '{ s += $NF } END { print s }'; }

small=$(seconds small.out)
large=$(seconds large.out)
many=$(seconds many1.out many2.out many3.out many4.out)
ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "### quelto: debug information part against the number of debug records"
echo
echo "| input | symbol records | time (median of $runs) |"
echo "|---|---|---|"
echo "| one module, 1,700 procedures | $(records small.desc) | $small s |"
echo "| one module, 3,400 procedures | $(records large.desc) | $large s |"
echo "| four files of 50,000 records (200 procedures per module) | $(records many?.desc) | $many s |"
echo
if awk -v r="$ratio" 'BEGIN { exit !(r <= 2.2) }'; then
  echo "Target met: twice the records take $ratio times the time (at most 2.2)."
else
  echo "Target not met: twice the records take $ratio times the time (more than 2.2)."
fi
