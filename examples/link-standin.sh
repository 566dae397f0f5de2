#!/usr/bin/env bash
# link-standin.sh OUT DESC SOURCE... - the stand-in for the assembler and linker.
#
# The assembler and linker are not part of this toolchain. In their place this step checks that
# every expanded source is there and came out of the preprocessor without errors, then writes the
# load file OUT from the description DESC (the program's assembled bytes and symbols, kept beside
# the sources) with the test suite's load-file writer, ldgen.
set -u
out=$1 desc=$2
shift 2
for src in "$@"; do
  [ -f "$src" ] || { echo "stand-in linker: $src is missing" >&2; exit 1; }
  if grep -q 'ZARVEX: SYNTAX ERROR' "$src"; then
    echo "stand-in linker: $src has preprocessor errors" >&2
    exit 1
  fi
done
ldgen "$desc" "$out" || exit 1
echo "stand-in linker: $out written from $desc ($# sources checked)"
