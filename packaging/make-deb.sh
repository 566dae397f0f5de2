#!/usr/bin/env bash
# make-deb.sh OUTDIR - builds the Debian package toolchain8051_<version>_<arch>.deb into OUTDIR.
#
# The programs are built for the package in OUTDIR/build (a Release build with the Debian build
# flags and the rules file looked up in /etc), installed into a staging tree under /usr, and the
# tree is made what Debian expects: the rules file moved to the conffile /etc/bodrin.mk, binaries
# stripped, manual pages and the changelog compressed, the copyright file beside them, Depends
# from dpkg-shlibdeps, md5sums. dpkg-deb writes the package. The path of the .deb is printed last.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
build=$out/build
name=toolchain8051
# Laid out as a Debian source tree would be, so dpkg-shlibdeps finds the package's files.
srctree=$out/tree
stage=$srctree/debian/$name
log=$out/build.log
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
doc=usr/share/doc/$name

# A failing step shows its whole log; a working one stays quiet.
step() { # what command...
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "make-deb: $what failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

: >"$log"
# Debian's build flags; the file-prefix map is taken for the source tree.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$top" && dpkg-buildflags --get "$1"); }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
cflags="$(flags CPPFLAGS) $(flags CFLAGS)"
ldflags=$(flags LDFLAGS)
step "configuring" cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DBODRIN_SYSCONFDIR=/etc -DTOOLCHAIN_SANITIZE=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_C_FLAGS=$cflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
step "building" cmake --build "$build" -j "$jobs"
rm -rf "$srctree"
step "installing" env DESTDIR="$stage" cmake --install "$build"

version=$(sed -n 's/^TOOLCHAIN_VERSION:STRING=//p' "$build/CMakeCache.txt").$(
  sed -n 's/^TOOLCHAIN_REVISION:STRING=//p' "$build/CMakeCache.txt")
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$here/changelog")
if [ "$changelog_version" != "$version" ]; then
  echo "make-deb: packaging/changelog is at $changelog_version, the build at $version;" \
       "add a changelog entry" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

cd "$stage"
# The rules file is configuration: /etc/bodrin.mk, a conffile.
mkdir -p etc
mv usr/etc/bodrin.mk etc/bodrin.mk
rmdir usr/etc
for f in usr/bin/*; do
  [ "$(head -c 4 "$f")" = $'\x7fELF' ] &&
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"
done
find usr/share/man -type f -name '*.[0-9]' -exec gzip -9n {} +
install -m 0644 "$here/copyright" "$doc/copyright"
gzip -9n <"$here/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"
find . -type d -exec chmod 0755 {} +
find . -type f ! -path './usr/bin/*' -exec chmod 0644 {} +
chmod 0755 usr/bin/*

# dpkg-shlibdeps reads the source package's control file; a minimal one is enough.
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" >"$srctree/debian/control"
depends=$(cd "$srctree" && dpkg-shlibdeps -O "debian/$name"/usr/bin/* 2>>"$log" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; cat "$log" >&2; exit 1; }

mkdir -p DEBIAN
find etc usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums
echo /etc/bodrin.mk >DEBIAN/conffiles
size=$(du -sk --exclude=DEBIAN . | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$here/control.in" >DEBIAN/control
chmod 0644 DEBIAN/*

deb=$out/${name}_${version}_$arch.deb
step "dpkg-deb" dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb"
echo "$deb"
