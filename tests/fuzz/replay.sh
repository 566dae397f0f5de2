#!/usr/bin/env bash
# replay.sh BINDIR TARGET - runs a program on every seed and kept regression input of a fuzz target.
# The run's folder holds a copy of the target's files/ folder, as in the fuzz run.
# A run may fail with the program's own message, but must not crash or trip a sanitizer.
set -u
bin=$(cd "$1" && pwd)
name=$2
here=$(cd "$(dirname "$0")" && pwd)
line=$(awk -v n="$name" '$1 == n' "$here/targets")
read -r _ prog args <<<"$line"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$here/$name/files" ] && cp -R "$here/$name/files/." "$work/"
cd "$work" || exit 1
export COPYRIGHT=NORVALE ASAN_OPTIONS=detect_leaks=0
failed=0
count=0
for input in "$here/$name"/seeds/* "$here/$name"/regressions/*; do
  [ -f "$input" ] || continue
  count=$((count + 1))
  # shellcheck disable=SC2086
  timeout 20 "$bin/$prog" ${args//@@/$input} </dev/null >"$work/out" 2>"$work/err"
  status=$?
  if [ $status = 124 ] || { [ $status -gt 128 ] && [ $status -le 192 ]; } || grep -q -E 'runtime error|AddressSanitizer|UndefinedBehaviorSanitizer' "$work/err"; then
    echo "FAIL: $prog on $input: status $status"
    head -n 20 "$work/err"
    failed=1
  fi
done
[ $count -gt 0 ] || { echo "no inputs for $name"; exit 1; }
exit $failed
