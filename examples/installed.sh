#!/usr/bin/env bash
# installed.sh prefix BUILD | installed.sh root PREFIX [RULES] - a copy of the installed example
# project builds with nothing but the installed programs on PATH.
#   prefix BUILD   installs BUILD's tree with `cmake --install` into a scratch PREFIX first
#   root PREFIX    uses an installed tree as it is (an unpacked package's usr/, for instance);
#                  RULES, when given, is put in the scratch HOME as bodrin.mk, for an unpacked
#                  tree whose rules file is not where its bodrin looks
# Exit status 77 (a skip) when the tree installs no ldgen, which the example's link step needs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $1 in
prefix)
  prefix=$work/prefix
  cmake --install "$2" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: make install failed"; exit 1; } ;;
root) prefix=$(cd "$2" && pwd) ;;
*) echo "usage: installed.sh prefix BUILD | root PREFIX"; exit 2 ;;
esac
failed=0
fail() { echo "FAIL: $*"; failed=1; }

src=$prefix/share/doc/toolchain8051/examples
[ -f "$src/makefile" ] || { echo "FAIL: no example project in $src"; exit 1; }
if [ ! -x "$prefix/bin/ldgen" ]; then
  echo "SKIP: $prefix/bin has no ldgen, which the example's link step runs"
  exit 77
fi
cp -R "$src" "$work/blink"
mkdir "$work/home"
[ $# -gt 2 ] && cp "$3" "$work/home/bodrin.mk"
cd "$work/blink" || exit 1
# Nothing from the build tree or the caller: the installed programs and the system's tools only.
run() { env -i HOME="$work/home" COPYRIGHT=NORVALE PATH="$prefix/bin:/usr/bin:/bin" "$@"; }
[ "$(run sh -c 'command -v bodrin')" = "$prefix/bin/bodrin" ] || fail "bodrin is not the installed one"
run bodrin >build.log 2>&1 || { cat build.log; echo "FAIL: bodrin failed on the installed example"; exit 1; }
for f in blink.hex blink.s19 blink.omf blink.ieee; do
  [ -s "$f" ] || fail "$f was not written"
done
srec_cat blink.hex -intel -o - -hex_dump >hex.dump 2>&1 || fail "srec_cat cannot read blink.hex"
diff -u "$here/expected/image.dump" hex.dump || fail "blink.hex holds other bytes"
run bodrin -q || fail "bodrin -q finds the project out of date"
run bodrin clean >clean.log 2>&1 || { cat clean.log; fail "bodrin clean failed"; }
[ ! -e blink.hex ] || fail "bodrin clean left blink.hex"
exit $failed
