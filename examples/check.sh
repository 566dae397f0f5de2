#!/usr/bin/env bash
# check.sh BUILD - the example project along the whole road, checked: the toolchain is installed
# into a scratch prefix, bodrin builds the project, the outputs are read back by srec_cat and the
# dumpers, and after touching one source only what depends on it is rebuilt.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$work/root" >/dev/null || { echo "install failed"; exit 1; }
mkdir "$work/p"
cp "$here"/*.a51 "$here"/*.inc "$here"/*.ld "$here"/makefile "$here"/link-standin.sh "$work/p/"
export PATH="$work/root/bin:$build/tools:$PATH" COPYRIGHT=NORVALE
unset MAKEFLAGS MFLAGS MAKELEVEL
cd "$work/p" || exit 1

bodrin >build.log 2>&1 || { cat build.log; fail "bodrin failed"; }
for f in blink.src timer.src blink.out blink.hex blink.s19 blink.omf blink.ieee; do
  [ -s "$f" ] || fail "$f was not written"
done
grep -q 'SYNTAX ERROR' ./*.src && fail "the preprocessor reported errors"

# The hex and S-record files hold exactly the program's bytes at their addresses.
srec_cat blink.hex -intel -o - -hex_dump >hex.dump 2>&1 || fail "srec_cat cannot read blink.hex"
srec_cat blink.s19 -motorola -o - -hex_dump >s19.dump 2>&1 || fail "srec_cat cannot read blink.s19"
diff -u "$here/expected/image.dump" hex.dump || fail "blink.hex holds other bytes"
diff -u "$here/expected/image.dump" s19.dump || fail "blink.s19 holds other bytes"

# The OMF-51 and IEEE-695 files pass the dumpers' structure checks.
omfdump blink.omf >omf.dump 2>&1 || { cat omf.dump; fail "omfdump rejects blink.omf"; }
grep -q '^module-header "BLINK"' omf.dump || fail "blink.omf has no BLINK module header"
[ "$(grep -c '^scope block=0' omf.dump)" = 2 ] || fail "blink.omf does not hold two modules"
ieeedump blink.ieee >ieee.dump 2>&1 || { tail -5 ieee.dump; fail "ieeedump rejects blink.ieee"; }
grep -q ': 0 errors$' ieee.dump || fail "ieeedump found errors in blink.ieee"

# Touch one source: only what depends on it is rebuilt, in order.
find . -type f -exec touch -d '-1 minute' {} +
before=$(stat -c %Y blink.src)
touch timer.a51
bodrin >rebuild.log 2>&1 || fail "the second bodrin run failed"
diff -u "$here/expected/rebuild.out" rebuild.log || fail "the rebuild ran other commands"
[ "$(stat -c %Y blink.src)" = "$before" ] || fail "blink.src was rebuilt"
bodrin -q || fail "bodrin -q finds the project out of date after the rebuild"
exit $failed
