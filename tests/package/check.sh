#!/usr/bin/env bash
# check.sh BUILD - builds the Debian package (packaging/make-deb.sh, in BUILD/package), checks it as
# Debian would (lintian, control fields, stripped binaries, compressed pages, conffile), unpacks it
# into a scratch root and runs every program's -V and the installed example project from there.
# Exit status 77 (a skip) when all checks pass but the example could not run (no ldgen installed).
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

deb=$(bash "$top/packaging/make-deb.sh" "$build/package" | tail -n 1)
[ -f "$deb" ] || { echo "FAIL: no package written"; exit 1; }

# lintian: no error; every warning is one kept on purpose (lintian-kept, with the reasons).
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian" 2>&1
  grep -q '^E: ' "$work/lintian" && { cat "$work/lintian"; fail "lintian reports errors"; }
  kept=$(sed -n 's/^\([a-z0-9-]*\) .*/\1/p' "$here/lintian-kept" | paste -sd'|')
  grep '^W: ' "$work/lintian" | grep -Ev ": (${kept:-^$})( |$)" >"$work/new-warnings"
  [ -s "$work/new-warnings" ] && { cat "$work/new-warnings"; fail "lintian warnings not in lintian-kept"; }
else
  fail "lintian is not installed (tests/deps.sh installs it as root)"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Depends) == *libc6* ]] || fail "Depends: '$(field Depends)' does not come from the libraries"
[[ $(field Maintainer) == *@example.org\> ]] || fail "Maintainer: '$(field Maintainer)'"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 5 ] || fail "the description has no extended part"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles"
[ "$(cat "$work/conffiles")" = /etc/bodrin.mk ] || fail "conffiles: '$(cat "$work/conffiles")'"

dpkg-deb -x "$deb" "$work/root" || exit 1
root=$work/root
doc=$root/usr/share/doc/toolchain8051
[ -f "$root/etc/bodrin.mk" ] || fail "rules file /etc/bodrin.mk missing"
[ -e "$root/usr/etc" ] && fail "the package still has usr/etc"
[ -f "$doc/copyright" ] || fail "no copyright file"
zcat "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -q "^toolchain8051 ($(field Version))" ||
  fail "changelog.gz is missing or not at the package's version"
for f in "$root"/usr/bin/*; do
  readelf -S "$f" | grep -Eq '\.(symtab|debug_)' && fail "$(basename "$f") is not stripped"
done
find "$root/usr/share/man" -type f ! -name '*.gz' | grep . && fail "manual pages that are not gzipped"

check() { # program title status
  out=$("$root/usr/bin/$1" -V 2>&1 >/dev/null)
  st=$?
  [ "$st" = "$3" ] || fail "$1 -V: status $st, expected $3"
  [[ $out == "$2 v"*" r"*" (c) 1995" ]] || fail "$1 -V: banner '$out'"
}
check zarvex "8051 macro preprocessor" 0
check bodrin "8051 program builder" 1
check kadnor "8051 IHEX formatter" 0
check tulvas "8051 SREC formatter" 0
check brisal "8051 BRISAL formatter" 0
check quelto "8051 IEEE695 formatter" 0
for page in zarvex bodrin kadnor tulvas brisal quelto; do
  [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "manual page $page.1.gz missing"
done

# The example from the unpacked package. Its bodrin looks for the rules file in /etc: in a private
# mount namespace the package's etc/ is laid over the machine's /etc. Where that cannot be done, or
# the tree's bodrin has no configuration directory yet, the conffile is handed over in HOME.
example=(bash "$top/examples/installed.sh" root "$root/usr")
if ! grep -rqs BODRIN_SYSCONFDIR "$top/CMakeLists.txt" "$top/builder"; then
  echo "note: this tree's bodrin has no configuration directory; /etc/bodrin.mk handed over in HOME"
  "${example[@]}" "$root/etc/bodrin.mk"
elif unshare -m true 2>/dev/null; then
  unshare -m bash -c 'mount -t overlay overlay -o "lowerdir=$1/etc:/etc" /etc && shift && "$@"' \
    overlay "$root" "${example[@]}"
else
  echo "note: no private mount namespace here; /etc/bodrin.mk handed over in HOME"
  "${example[@]}" "$root/etc/bodrin.mk"
fi
st=$?
[ "$st" = 0 ] || [ "$st" = 77 ] || fail "the installed example does not build from the package"
[ "$failed" = 0 ] && [ "$st" = 77 ] && exit 77
exit $failed
