#!/usr/bin/env bash
# run.sh ZGEN PROGRAM REFERENCE [COUNT [SEED]] - differential test of the preprocessor's text copier.
#
# ZGEN writes COUNT (default 2000) random sources; PROGRAM (the preprocessor with the copier's
# shortcuts) and REFERENCE (the same preprocessor with every call going through the grammar) run
# on each of them as "COPYRIGHT=NORVALE prog SOURCE OUT" in scratch directories of their own,
# with standard input from /dev/null, under `timeout 10` and a file-size limit. The output file
# (or its absence), standard output, standard error and exit status must be the same byte for
# byte; both programs timing out counts as the same, one alone timing out as a difference.
# Every difference is shown with its source's name and a diff; the first few differing sources
# are kept in a directory named in the message, and the script then fails. The sources are
# compared in ZARVEX_DIFFERENTIAL_JOBS (default 4) slices side by side.
set -u
if [ $# -lt 3 ]; then
  echo "usage: run.sh ZGEN PROGRAM REFERENCE [COUNT [SEED]]" >&2
  exit 2
fi
abs() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
zgen=$(abs "$1")
program=$(abs "$2")
reference=$(abs "$3")
count=${4:-2000}
seed=${5:-8051}
keep_max=5
# Output files and reports are limited to 8 MiB (in 512-byte blocks).
size_limit=16384

for p in "$zgen" "$program" "$reference"; do
  [ -x "$p" ] || { echo "run.sh: $p is not an executable program" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvex-differential.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" || exit 2
"$zgen" "$seed" "$count" "$work/src" || { echo "run.sh: zgen failed" >&2; exit 2; }

# The file the sources' include lines name: text, a definition and calls of its own, and a last
# line without a newline.
printf 'inc line 1\n%%*DEFINE(INCM(A))(<%%A>)\n%%INCM(q) %%INCM(%%EVAL(1))\n\t$nolist\ninc end' >"$work/inc.a51"

# run_one PROG DIR NAME: runs PROG on NAME in the fresh scratch directory DIR; its standard
# output, standard error and exit status go next to the scratch directory.
run_one() {
  local prog=$1 dir=$2 name=$3
  rm -rf "$dir" "$dir.out" "$dir.err"
  mkdir "$dir" && cp "$work/src/$name" "$work/inc.a51" "$dir/" || exit 2
  { (
    cd "$dir" || exit 99
    ulimit -f "$size_limit"
    COPYRIGHT=NORVALE exec timeout 10 "$prog" "$name" out.src </dev/null >"$dir.out" 2>"$dir.err"
  ); } 2>/dev/null   # (the shell's own note when the file-size limit ends the run)
  echo $? >"$dir.status"
}

# show_difference NAME A B: what differs between the two runs of NAME, in the scratch
# directories A (program) and B (reference).
show_difference() {
  local name=$1 a=$2 b=$3
  echo "DIFFERENCE: $name (program: status $(cat "$a.status"), reference: status $(cat "$b.status"))"
  local part
  for part in out err status; do
    cmp -s "$a.$part" "$b.$part" ||
      diff -a -u --label "program $part" --label "reference $part" "$a.$part" "$b.$part" | head -n 30
  done
  if [ -f "$a/out.src" ] && [ -f "$b/out.src" ]; then
    cmp -s "$a/out.src" "$b/out.src" ||
      diff -a -u --label "program out.src" --label "reference out.src" "$a/out.src" "$b/out.src" | head -n 40
  elif [ -f "$a/out.src" ] || [ -f "$b/out.src" ]; then
    echo "out.src written by only one of them:"; ls -l "$a/out.src" "$b/out.src" 2>&1
  fi
  diff -r -q "$a" "$b" | grep -v 'out\.src' | head -n 5
}

# compare_slice K: compares every JOBS-th source from the K-th on, in scratch directories of its
# own; its report goes to log.K, the names of differing sources to differ.K, and the counts
# (compared, timed out in both) to count.K.
compare_slice() {
  local k=$1 i=0 compared=0 both_timed_out=0 path name sa sb
  local a=$work/a.$k b=$work/b.$k
  : >"$work/differ.$k"
  for path in "$work"/src/*.a51; do
    i=$((i + 1))
    [ $(( (i - 1) % jobs )) = "$k" ] || continue
    name=${path##*/}
    run_one "$program" "$a" "$name"
    run_one "$reference" "$b" "$name"
    compared=$((compared + 1))
    sa=$(<"$a.status") sb=$(<"$b.status")
    if [ "$sa" = 124 ] && [ "$sb" = 124 ]; then
      both_timed_out=$((both_timed_out + 1))
      echo "both timed out: $name"
      continue
    fi
    if [ "$sa" = "$sb" ] && cmp -s "$a.out" "$b.out" && cmp -s "$a.err" "$b.err" &&
       diff -r -q "$a" "$b" >/dev/null; then
      continue
    fi
    echo "$name" >>"$work/differ.$k"
    show_difference "$name" "$a" "$b"
  done >"$work/log.$k" 2>&1
  echo "$compared $both_timed_out" >"$work/count.$k"
}

# The slices run side by side.
jobs=${ZARVEX_DIFFERENTIAL_JOBS:-4}
for ((k = 0; k < jobs; k++)); do
  compare_slice "$k" &
done
wait

compared=0 differed=0 both_timed_out=0 keep_dir=
for ((k = 0; k < jobs; k++)); do
  cat "$work/log.$k"
  read -r c t <"$work/count.$k"
  compared=$((compared + c)) both_timed_out=$((both_timed_out + t))
  while read -r name; do
    differed=$((differed + 1))
    if [ "$differed" -le "$keep_max" ]; then
      [ -n "$keep_dir" ] || keep_dir=$(mktemp -d "${TMPDIR:-/tmp}/zarvex-differential-kept.XXXXXX")
      cp "$work/src/$name" "$keep_dir/"
    fi
  done <"$work/differ.$k"
done

echo "zarvex-differential: $compared sources compared (seed $seed), $differed differed, $both_timed_out timed out in both"
if [ "$differed" -gt 0 ]; then
  echo "the first $(( differed < keep_max ? differed : keep_max )) differing sources are kept in $keep_dir (run there with inc.a51 beside them)"
  cp "$work/inc.a51" "$keep_dir/"
  exit 1
fi
exit 0
