#!/usr/bin/env bash
# check.sh BUILD - builds the Debian package, unpacks it into a scratch root and runs every
# program's -V from there: each must print its banner and end with its status.
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package written"; cat "$work/cpack.log"; exit 1; }
dpkg-deb -x "$deb" "$work/root" || exit 1
failed=0
check() { # program title status
  out=$("$work/root/usr/bin/$1" -V 2>&1 >/dev/null)
  st=$?
  [ "$st" = "$3" ] || { echo "$1 -V: status $st, expected $3"; failed=1; }
  [[ $out == "$2 v"*" r"*" (c) 1995" ]] || { echo "$1 -V: banner '$out'"; failed=1; }
}
check zarvex "8051 macro preprocessor" 0
check bodrin "8051 program builder" 1
check kadnor "8051 IHEX formatter" 0
check tulvas "8051 SREC formatter" 0
check brisal "8051 BRISAL formatter" 0
check quelto "8051 IEEE695 formatter" 0
for page in zarvex bodrin kadnor tulvas brisal quelto; do
  [ -f "$work/root/usr/share/man/man1/$page.1" ] || { echo "manual page $page.1 missing"; failed=1; }
done
[ -f "$work/root/usr/etc/bodrin.mk" ] || { echo "rules file missing"; failed=1; }
exit $failed
