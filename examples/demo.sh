#!/usr/bin/env bash
# demo.sh BUILD - runs the example project along the toolchain's road in a scratch folder.
#
# The toolchain is installed into the scratch folder (so bodrin finds its rules file in etc/ as
# it would after `make install`), the project is copied beside it and built with bodrin; then one
# source is touched and bodrin rebuilds only what depends on it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && cd "${1:-build}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/root" >/dev/null
mkdir "$scratch/project"
cp "$top"/examples/*.a51 "$top"/examples/*.inc "$top"/examples/*.ld "$top"/examples/makefile \
   "$top"/examples/link-standin.sh "$scratch/project/"
export PATH="$scratch/root/bin:$build/tools:$PATH"
cd "$scratch/project"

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
