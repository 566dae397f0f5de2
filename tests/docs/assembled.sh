#!/usr/bin/env bash
# assembled.sh SRCDIR - README.md's Usage section must be what docs/usage/assemble.sh makes of
# the pages in docs/usage/ (edit the page, then run the script).
set -u
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/assembled.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"
cp -R "$src/docs/usage" "$work/docs/"
cp "$src/README.md" "$work/"
bash "$work/docs/usage/assemble.sh" || exit 1
diff -u --label "README.md" --label "README.md as assembled from docs/usage" "$src/README.md" "$work/README.md" ||
  { echo "FAIL: README.md is not assembled from docs/usage/ (run docs/usage/assemble.sh)"; exit 1; }
