#!/usr/bin/env bash
# installed.sh BUILD - the four tools and their manual pages are installed with the six programs,
# and the installed tools run on their own: a load file made by the installed ldgen comes back
# from the installed lddump.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/root" >/dev/null || { echo "FAIL: install"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for t in ldgen lddump omfdump ieeedump; do
  [ -x "$work/root/bin/$t" ] || fail "bin/$t is not installed"
  [ -f "$work/root/share/man/man1/$t.1" ] || fail "share/man/man1/$t.1 is not installed"
done
cd "$work" || exit 1
export PATH="$work/root/bin:/usr/bin:/bin"
printf 'section 0x100 name="CODE"\ndata 01 02 03\nsymbol symbol "main" value=0x100 sect=s0 ext\nsectsyms\n' >a.desc
ldgen a.desc a.out && lddump a.out >b.desc && ldgen b.desc b.out && cmp a.out b.out ||
  fail "the installed ldgen and lddump do not give the file back"
exit $failed
