#!/usr/bin/env bash
# run_all.sh BUILD - runs every bench/<name>/run.sh beside its peer and writes bench/RESULTS.md.
set -u
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=bench/RESULTS.md
{
  echo "# Benchmark results"
  echo
  echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC') by \`make bench\`."
  echo
  echo "Machine: $(uname -srm); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//');" \
       "$(nproc) cores; $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo) memory."
  echo
} >"$out.tmp"
status=0
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== $script" >&2
  if ! bash "$script" "$build" >>"$out.tmp"; then
    echo "(this benchmark failed to run)" >>"$out.tmp"
    status=1
  fi
  echo >>"$out.tmp"
done
{
  echo "## Summary"
  echo
  if grep -q -i 'not met' "$out.tmp"; then
    echo "Targets missed in this run:"
    echo
    grep -i 'not met' "$out.tmp" | sed 's/^- //; s/^/- /'
  else
    echo "Every target was met in this run."
  fi
} >>"$out.tmp"
mv "$out.tmp" "$out"
cat "$out"
exit $status
