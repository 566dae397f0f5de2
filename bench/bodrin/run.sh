#!/usr/bin/env bash
# run.sh BUILD - bodrin -r -q against GNU make -r -q on two makefile shapes, everything up to
# date, at 20,000 and 100,000 targets. Both run without built-in rules (-r), so each only
# reads the makefile and compares file times.
#   all-line:      one "all:" line naming every target; each "tN.o: sN.c hK.h" has one command
#   objects-lines: one "objects: obj/tN.obj" line per target (the list gathered line by line);
#                  each "obj/tN.obj: src/tN.a51 inc/hK.inc" has one command
# The runs are interleaved (every shape and size, bodrin then make, in each round), so load on
# the machine falls on both alike. Writes a markdown section (heading, table, verdict) on
# standard output.
set -u
build=$(cd "$1" && pwd)
bodrin=$build/bin/bodrin
[ -x "$bodrin" ] || { echo "bench/bodrin: $bodrin not built" >&2; exit 1; }
command -v make >/dev/null || { echo "bench/bodrin: GNU make not found" >&2; exit 1; }
unset MAKEFLAGS MFLAGS MAKELEVEL MAKE
export COPYRIGHT=NORVALE

sizes=(20000 100000)
shapes=(all-line objects-lines)
runs=5
goal=0.75
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-bodrin.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_tree SHAPE N DIR: the makefile and its files; sources and headers first, the objects
# a hundred seconds later, so everything is up to date.
make_tree() {
  local shape=$1 n=$2 dir=$3
  mkdir -p "$dir" && cd "$dir" || exit 1
  if [ "$shape" = all-line ]; then
    awk -v n="$n" 'BEGIN {
      printf "all:" > "makefile"
      for (i = 0; i < n; i++) printf " t%d.o", i >> "makefile"
      print "" >> "makefile"
      for (i = 0; i < n; i++) printf "t%d.o: s%d.c h%d.h\n\tcc -c s%d.c\n", i, i, i % 64, i >> "makefile"
    }'
    seq -f 's%g.c' 0 $((n - 1)) | xargs touch -d @1600000000
    for ((i = 0; i < 64; i++)); do touch -d @1600000000 h$i.h; done
    seq -f 't%g.o' 0 $((n - 1)) | xargs touch -d @1600000100
  else
    mkdir src inc obj
    awk -v n="$n" 'BEGIN {
      print "all: objects" > "makefile"
      for (i = 0; i < n; i++) {
        printf "objects: obj/t%d.obj\n", i >> "makefile"
        printf "obj/t%d.obj: src/t%d.a51 inc/h%d.inc\n\tasm src/t%d.a51\n", i, i, i % 64, i >> "makefile"
      }
    }'
    (cd src && seq -f 't%g.a51' 0 $((n - 1)) | xargs touch -d @1600000000)
    for ((i = 0; i < 64; i++)); do touch -d @1600000000 inc/h$i.inc; done
    (cd obj && seq -f 't%g.obj' 0 $((n - 1)) | xargs touch -d @1600000100)
  fi
  cd "$work" || exit 1
}

# One timed run in the current directory: "<seconds> <peak KiB>"; fails unless the answer is 0.
measure() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/mem.out" "$@" -r -q >/dev/null 2>"$work/err.out"
  local status=$? t1=$EPOCHREALTIME
  if [ "$status" != 0 ]; then
    echo "bench/bodrin: $* -r -q answered $status on an up-to-date tree in $PWD" >&2
    cat "$work/err.out" >&2
    exit 1
  fi
  awk -v a="$t0" -v b="$t1" -v m="$(tail -1 "$work/mem.out")" 'BEGIN { printf "%.4f %d\n", b - a, m }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for shape in "${shapes[@]}"; do
  for n in "${sizes[@]}"; do make_tree "$shape" "$n" "$work/$shape-$n"; done
done

for ((r = 0; r < runs; r++)); do
  for shape in "${shapes[@]}"; do
    for n in "${sizes[@]}"; do
      cd "$work/$shape-$n" || exit 1
      measure "$bodrin" >>"$work/bodrin-$shape-$n.times" || exit 1
      measure make >>"$work/make-$shape-$n.times" || exit 1
    done
  done
done
cd "$work" || exit 1

echo "### bodrin -r -q against GNU make -r -q, everything up to date"
echo
echo "Medians of $runs interleaved runs; ratio is bodrin's time over GNU make's (goal: at most $goal)."
echo "The per-target time at 100,000 targets over that at 20,000 shows how time grows (1.00 is linear)."
echo
echo "| shape | targets | bodrin | $(make --version | head -1) | ratio | peak memory, bodrin | peak memory, make | growth, bodrin |"
echo "|---|---|---|---|---|---|---|---|"
declare -A s m
met=1
for shape in "${shapes[@]}"; do
  for n in "${sizes[@]}"; do
    for tool in bodrin make; do
      s[$n$tool]=$(awk '{ print $1 }' "$tool-$shape-$n.times" | median)
      m[$n$tool]=$(awk '{ print $2 }' "$tool-$shape-$n.times" | median)
    done
    ratio=$(awk -v a="${s[${n}bodrin]}" -v b="${s[${n}make]}" 'BEGIN { printf "%.2f", a / b }')
    growth=-
    if [ "$n" != "${sizes[0]}" ]; then
      growth=$(awk -v a="${s[${n}bodrin]}" -v b="${s[${sizes[0]}bodrin]}" -v n="$n" -v n0="${sizes[0]}" \
               'BEGIN { printf "%.2f", (a / n) / (b / n0) }')
      awk -v g="$growth" 'BEGIN { exit !(g > 1.25) }' && met=0
    fi
    awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r > g) }' && met=0
    [ "${m[${n}bodrin]}" -gt "${m[${n}make]}" ] && met=0
    echo "| $shape | $n | ${s[${n}bodrin]} s | ${s[${n}make]} s | $ratio | ${m[${n}bodrin]} KiB | ${m[${n}make]} KiB | $growth |"
  done
done
echo
if [ $met = 1 ]; then
  echo "Target met: bodrin takes at most $goal of GNU make's time on every shape and size, with no more peak memory, and grows linearly."
else
  echo "Target not met: on some shape or size bodrin takes more than $goal of GNU make's time, more memory, or grows faster than linearly."
fi
