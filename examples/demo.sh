#!/usr/bin/env bash
# demo.sh BUILD - builds the toolchain quietly, then runs the example project along the
# toolchain's road in a scratch folder.
#
# Each build step prints one line; its whole log is shown only when it fails. CMAKE_FLAGS and
# JOBS come from the makefile. The toolchain is installed into the scratch folder (so bodrin finds
# its rules file in etc/ as it would after `make install`), the installed example project is
# copied beside it and built with bodrin; then one source is touched and bodrin rebuilds only
# what depends on it. The banners are shown once, at the start; the runs leave them out.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

step() { # what command...
  local what=$1
  shift
  printf '%-44s' "$what"
  if "$@" >"$scratch/step.log" 2>&1; then
    echo " done"
  else
    echo " FAILED"
    cat "$scratch/step.log"
    exit 1
  fi
}
# shellcheck disable=SC2086
step "configuring the build in ${1:-build}/" cmake -S "$top" -B "$build" ${CMAKE_FLAGS:-}
step "building the programs" cmake --build "$build" -j "${JOBS:-$(nproc)}"
step "installing them into a scratch prefix" cmake --install "$build" --prefix "$scratch/root"
mkdir "$scratch/project"
cp -R "$scratch/root/share/doc/toolchain8051/examples/." "$scratch/project/"
# The link stand-in runs ldgen: the installed one, or the build's own where none is installed.
export PATH="$scratch/root/bin:$build/tools:$PATH"
unset MAKEFLAGS MFLAGS MAKELEVEL
cd "$scratch/project"

echo
echo "== the programs on the road"
for p in zarvex bodrin kadnor tulvas brisal quelto; do
  printf '  %-7s %s\n' "$p" "$("$p" -V 2>&1 >/dev/null)" || true
done
export COPYRIGHT=NORVALE
echo
echo "== bodrin: building the blinker from its sources"
bodrin
echo
echo "== what was produced"
for f in blink.src timer.src blink.out blink.hex blink.s19 blink.omf blink.ieee; do
  printf '  %-11s %6d bytes\n' "$f" "$(wc -c <"$f")"
done
echo
echo "  blink.hex read back by srec_cat:"
srec_cat blink.hex -intel -o - -hex_dump 2>/dev/null | sed -n '1,4s/^/    /p' || true
echo
echo "== touching timer.a51: only what depends on it is rebuilt"
find . -type f -exec touch -d '-1 minute' {} +
touch timer.a51
bodrin
echo
echo "== bodrin -q: everything is up to date now"
if bodrin -q; then echo "  up to date (status 0)"; else echo "  out of date"; exit 1; fi
