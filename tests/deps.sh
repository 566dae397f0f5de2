#!/bin/sh
# deps.sh - checks the build's tools and libraries; installs missing Debian packages when run as root.
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v bison >/dev/null 2>&1 || missing="$missing bison"
command -v srec_cat >/dev/null 2>&1 || missing="$missing srecord"
command -v mandoc >/dev/null 2>&1 || missing="$missing mandoc"
command -v groff >/dev/null 2>&1 || missing="$missing groff-base"
command -v man >/dev/null 2>&1 || missing="$missing man-db"
command -v vim >/dev/null 2>&1 || missing="$missing vim"
command -v emacs >/dev/null 2>&1 || missing="$missing emacs-nox"
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
# The package test and the real 8051 tools that read the example's outputs.
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing="$missing dpkg-dev"
command -v lintian >/dev/null 2>&1 || missing="$missing lintian"
command -v s51 >/dev/null 2>&1 || missing="$missing sdcc-ucsim"
command -v dis51 >/dev/null 2>&1 || missing="$missing dis51"
[ -n "$missing" ] || exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 $missing >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 $missing >/dev/null; } || exit 1
else
  echo "missing:$missing (install with: apt-get install$missing)"
  exit 1
fi
