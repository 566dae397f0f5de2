#!/usr/bin/env bash
# run.sh BUILD - bodrin -q against GNU make -q on a generated makefile of 20,000
# targets with two dependencies each, everything up to date. Both run without their
# built-in rules (-r), so each only reads the makefile and compares file times.
# Writes a markdown section (heading, table, verdict) on standard output.
set -u
build=$(cd "$1" && pwd)
bodrin=$build/bin/bodrin
[ -x "$bodrin" ] || { echo "bench/bodrin: $bodrin not built" >&2; exit 1; }
command -v make >/dev/null || { echo "bench/bodrin: GNU make not found" >&2; exit 1; }
unset MAKEFLAGS MFLAGS MAKELEVEL MAKE
export COPYRIGHT=NORVALE

targets=20000
runs=5
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-bodrin.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir src inc obj

# Sources and headers first, the objects a second later, so everything is up to date.
awk -v n=$targets 'BEGIN {
  print "all: objects" > "makefile"
  for (i = 0; i < n; i++) {
    printf "objects: obj/t%d.obj\n", i >> "makefile"
    printf "obj/t%d.obj: src/t%d.a51 inc/h%d.inc\n\tasm src/t%d.a51\n", i, i, i % 64, i >> "makefile"
  }
}'
for ((i = 0; i < 64; i++)); do : >inc/h$i.inc; done
(cd src && seq -f 't%g.a51' 0 $((targets - 1)) | xargs touch -d @1600000000)
(cd obj && seq -f 't%g.obj' 0 $((targets - 1)) | xargs touch -d @1600000100)
touch -d @1600000000 inc/*.inc

# One timed run: "<seconds> <peak KiB> <exit status>".
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.out" "$@" >/dev/null 2>"$work/err.out"
  local status=$?
  echo "$(cat "$work/time.out") $status"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A seconds memory
for tool in bodrin make; do
  : >"$work/$tool.times"
  exe=$bodrin
  [ $tool = make ] && exe=make
  for ((r = 0; r < runs; r++)); do
    read -r s m status < <(measure "$exe" -r -q)
    if [ "$status" != 0 ]; then
      echo "bench/bodrin: $tool -q answered $status on an up-to-date tree" >&2
      cat "$work/err.out" >&2
      exit 1
    fi
    echo "$s $m" >>"$work/$tool.times"
  done
  seconds[$tool]=$(awk '{ print $1 }' "$work/$tool.times" | median)
  memory[$tool]=$(awk '{ print $2 }' "$work/$tool.times" | median)
done

ratio=$(awk -v a="${seconds[bodrin]}" -v b="${seconds[make]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "### bodrin -q against GNU make -q, $targets targets with two dependencies each"
echo
echo "| program | time (median of $runs) | ratio to GNU make | peak memory |"
echo "|---|---|---|---|"
echo "| bodrin -r -q | ${seconds[bodrin]} s | $ratio | ${memory[bodrin]} KiB |"
echo "| $(make --version | head -1) -r -q | ${seconds[make]} s | 1.00 | ${memory[make]} KiB |"
echo
if awk -v a="${seconds[bodrin]}" -v b="${seconds[make]}" 'BEGIN { exit !(a <= b) }'; then
  echo "Target met: bodrin is no slower than GNU make."
else
  echo "Target not met: bodrin is slower than GNU make."
fi
