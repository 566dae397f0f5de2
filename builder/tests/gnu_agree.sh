#!/usr/bin/env bash
# gnu_agree.sh - runs one makefile with bodrin and with GNU make side by side and
# checks that both run the same commands in the same order and leave the same files.
#
# Run in a directory that holds:
#   makefile  written in the subset both dialects share
#   setup     bash lines that make the sources (with explicit file times)
#   steps     one step a line: "run OPTIONS" runs the builder (always with -r, no
#             built-in or rules-file rules), "sh LINE" runs a bash line in both trees
# Each tree's transcript holds, per run, the standard output (GNU make's own notices,
# lines beginning "make: ", left out), the exit status (0 or "failed"; exact under -q)
# and every file with its contents. The transcripts must be equal; the result is
# "agree: N runs" on standard output, else the difference on standard error.
set -u
unset MAKEFLAGS MFLAGS MAKELEVEL MAKE
command -v make >/dev/null || { echo "gnu_agree: GNU make not found" >&2; exit 1; }
make --version 2>/dev/null | grep -q '^GNU Make' || { echo "gnu_agree: make is not GNU make" >&2; exit 1; }
top=$PWD
for f in makefile setup steps; do
  [ -f "$top/$f" ] || { echo "gnu_agree: $f missing" >&2; exit 1; }
done

snapshot() {
  find . -type f ! -name makefile | LC_ALL=C sort | while read -r f; do
    echo "--- $f"
    cat "$f"
  done
}

transcript() { # tool
  local tool=$1 runs=0 line opts status
  mkdir "$top/$tool.tree"
  cp "$top/makefile" "$top/$tool.tree/"
  cd "$top/$tool.tree" || exit 1
  bash "$top/setup"
  while IFS= read -r line; do
    case $line in
      "sh "*) bash -c "${line#sh }" ;;
      run*)
        opts=${line#run}
        runs=$((runs + 1))
        echo "=== run$opts"
        # shellcheck disable=SC2086
        $tool -r $opts >"$top/$tool.out" 2>/dev/null
        status=$?
        if [ "$tool" = make ]; then
          grep -v -E '^make(\[[0-9]+\])?: ' "$top/$tool.out"
        else
          cat "$top/$tool.out"
        fi
        question=0
        for word in $opts; do
          case $word in -*q*) question=1 ;; esac
        done
        if [ $question = 1 ] || [ $status -eq 0 ]; then
          echo "status $status"
        else
          echo "status failed"
        fi
        snapshot
        ;;
    esac
  done <"$top/steps"
  echo "$runs" >"$top/$tool.runs"
}

(transcript bodrin) >"$top/bodrin.log"
(transcript make) >"$top/make.log"
if ! diff -u --label bodrin "$top/bodrin.log" --label "GNU make" "$top/make.log" >&2; then
  exit 1
fi
echo "agree: $(cat "$top/bodrin.runs") runs"
