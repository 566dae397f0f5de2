#!/usr/bin/env bash
# roundtrip.sh SRC BUILD [SANITIZED] - lddump, then ldgen on what it printed, gives back every load
# file the test suite makes, byte for byte:
#   - every ldgen description in the tree (*.desc, and the example project's *.ld),
#   - every load file the command-line cases build (each case that runs ldgen is run again with an
#     ldgen on PATH that keeps a copy of what it writes),
#   - three large files: 4999 sections, 65535 symbol records, a 64 MiB section.
# A file brisal or quelto converts must come back; one they refuse may be refused by lddump too,
# with its message and status 1. Then mutated copies of the small files (bytes changed, the file
# cut short): lddump either refuses one (status 1, "lddump: FILE: ...", nothing on standard
# output) or the round trip gives it back; it never crashes or hangs.
set -u
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
sanitized=${3:-OFF}
tools=$build/tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C COPYRIGHT=NORVALE ASAN_OPTIONS=detect_leaks=0
failed=0
fail() { echo "FAIL: $*"; failed=1; }
mkdir -p "$work/files" "$work/t" "$work/mutants"

# ---- the suite's load files ------------------------------------------------------------------
n=0
while IFS= read -r -d '' desc; do
  n=$((n + 1))
  (cd "$(dirname "$desc")" && "$tools/ldgen" "$desc" "$work/files/desc$n.ld") 2>/dev/null ||
    rm -f "$work/files/desc$n.ld"
done < <(find "$src" \( -path "$src/build*" -o -path "$src/.git" \) -prune -o -type f \
           \( -name '*.desc' -o -path '*/examples/*.ld' \) -print0 | sort -z)

# The cases, with a PATH whose ldgen keeps a copy of every file it writes.
shim=$work/shim
mkdir -p "$shim/bin" "$shim/tools" "$work/kept"
for f in "$build/bin"/* "$tools"/*; do
  [ -f "$f" ] && [ -x "$f" ] && ln -s "$f" "$shim/$(basename "$(dirname "$f")")/$(basename "$f")"
done
rm -f "$shim/tools/ldgen"
cat >"$shim/tools/ldgen" <<EOF
#!/usr/bin/env bash
# named after the case and the run's sequence, so the collection is the same on every run
id=\$(printf %s "\${CASE_DIR#$src/}" | tr / _)
n=0; while [ -e "$work/kept/\$id-\$n" ]; do n=\$((n + 1)); done
keep="$work/kept/\$id-\$n"
: >"\$keep"
if [ \$# = 2 ] && [ "\$2" = - ]; then
  "$tools/ldgen" "\$1" - | tee "\$keep"; exit \${PIPESTATUS[0]}
fi
"$tools/ldgen" "\$@"; status=\$?
[ \$status = 0 ] && [ \$# = 2 ] && [ -f "\$2" ] && cp "\$2" "\$keep"
exit \$status
EOF
chmod +x "$shim/tools/ldgen"
find "$src" \( -path "$src/build*" -o -path "$src/.git" \) -prune -o -name cmd -type f -print0 |
  xargs -0 grep -l -w ldgen | xargs -n 1 dirname | sort |
  xargs -P 4 -I{} bash "$src/tests/run_case.sh" {} "$shim/bin" >/dev/null 2>&1
for f in "$work/kept"/*; do
  [ -s "$f" ] && mv "$f" "$work/files/case-$(basename "$f").ld"
done

# The large ones.
{
  echo "layout wide"
  awk 'BEGIN { for (k = 0; k < 4999; k++) printf "section 0x%x name=\"S%d\"\nramp 8 %d\n", k * 8, k, k % 256 }'
  echo "sectsyms"
} >"$work/t/sections.desc"
{
  echo 'section 0 name="CODE"'
  echo 'ramp 256'
  awk 'BEGIN { for (i = 0; i < 65534; i++) printf "symbol %s \"n%d\" desc=%d value=%d sect=s0%s\n",
      i % 3 ? "symbol" : "line", i, i % 65536, i * 7, i % 2 ? " ext" : "" }'
  echo "sectsyms"
} >"$work/t/symbols.desc"
{
  echo 'section 0x8000 name="BIG"'
  echo 'pattern 0x4000000 00 11 22 33 44 55 66 77'
  perl -e 'srand(7); for (1 .. 16384) { print "data ", join(" ", map { sprintf "%02x", int rand 256 } 1 .. 16), "\n" }'
  echo 'sectsyms'
} >"$work/t/big.desc"
for b in sections symbols big; do
  "$tools/ldgen" "$work/t/$b.desc" "$work/files/large-$b.ld" || fail "ldgen $b.desc"
done

# ---- the round trip ------------------------------------------------------------------------
# roundtrip FILE LABEL MAY_REFUSE: 0 when it came back or was refused as allowed.
refused=0
identical=0
roundtrip() {
  local file=$1 label=$2 may_refuse=$3 status
  timeout 60 "$tools/lddump" "$file" >"$work/t/desc" 2>"$work/t/err"
  status=$?
  if [ $status = 1 ] && [ "$may_refuse" = yes ]; then
    if [ -s "$work/t/desc" ] || [ "$(wc -l <"$work/t/err")" != 1 ] ||
       ! grep -q "^lddump: $file: [a-z]" "$work/t/err"; then
      fail "$label: lddump refused without its one message: $(head -c 300 "$work/t/err")"
      return 1
    fi
    refused=$((refused + 1))
    return 0
  fi
  if [ $status != 0 ] || [ -s "$work/t/err" ]; then
    fail "$label: lddump status $status: $(head -c 300 "$work/t/err")"
    return 1
  fi
  if ! timeout 60 "$tools/ldgen" "$work/t/desc" "$work/t/back" 2>"$work/t/err"; then
    fail "$label: ldgen rejects lddump's description: $(head -c 300 "$work/t/err")"
    return 1
  fi
  if ! cmp -s "$file" "$work/t/back"; then
    fail "$label: the round trip gives other bytes ($(cmp "$file" "$work/t/back" 2>&1 | head -c 200))"
    return 1
  fi
  identical=$((identical + 1))
}

total=0
for f in "$work/files"/*.ld; do
  total=$((total + 1))
  may=yes
  if timeout 60 "$build/bin/brisal" "$f" "$work/t/o.omf" >/dev/null 2>&1 ||
     timeout 60 "$build/bin/quelto" "$f" "$work/t/o.ieee" >/dev/null 2>&1; then
    may=no
  fi
  roundtrip "$f" "$(basename "$f")" $may || cp "$f" "$work/failed-$(basename "$f")"
done
echo "suite: $total load files, $identical given back identically, $refused refused"
[ "$total" -ge 100 ] || fail "only $total load files found in the suite"
[ "$identical" -ge $((total * 3 / 4)) ] || fail "fewer than three quarters of the suite's files came back"

# lddump reads a large file in blocks: the 64 MiB section costs a few lines and little memory.
lines=$("$tools/lddump" "$work/files/large-big.ld" | wc -l)
[ "$lines" -lt 20000 ] || fail "lddump of the 64 MiB file is $lines lines"
if [ "$sanitized" != ON ] && [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$work/t/rss" "$tools/lddump" "$work/files/large-big.ld" >/dev/null
  [ "$(cat "$work/t/rss")" -lt 16384 ] || fail "lddump of the 64 MiB file needs $(cat "$work/t/rss") KiB"
fi

# ---- mutated files ---------------------------------------------------------------------------
# Per small file, eight mutants (ROUNDTRIP_MUTANTS): bytes changed in the header and section
# table, bytes changed anywhere, the file cut short, and both. The seeds are fixed (another set
# with ROUNDTRIP_SEED), so a failure repeats; ROUNDTRIP_KEEP=DIR keeps the files that failed.
per_file=${ROUNDTRIP_MUTANTS:-8}
seed_base=${ROUNDTRIP_SEED:-0}
identical=0
refused=0
mutants=0
k=0
for f in "$work/files"/*.ld; do
  [ "$(stat -c %s "$f")" -le 16384 ] || continue
  k=$((k + 1))
  rm -f "$work/mutants"/*
  perl -e '
    my ($in, $dir, $seed, $count) = @ARGV;
    srand($seed);
    open my $fh, "<", $in or die; binmode $fh; local $/; my $orig = <$fh>; close $fh;
    my $n = length $orig;
    for my $m (0 .. $count - 1) {
      my $d = $orig;
      my $kind = $m % 4;
      if ($kind == 0 || $kind == 3) {              # the header and the first records
        for (1 .. 1 + int rand 2) { my $at = int rand(($n < 48 ? $n : 48)); substr($d, $at, 1) = chr(int rand 256) }
      }
      if ($kind == 1) {                             # anywhere
        for (1 .. 1 + int rand 4) { my $at = int rand $n; substr($d, $at, 1) = chr(ord(substr($d, $at, 1)) ^ (1 << int rand 8)) }
      }
      if ($kind == 2 || $kind == 3) {               # cut short
        $d = substr($d, 0, int rand length $d);
      }
      open my $out, ">", "$dir/m$m.ld" or die; binmode $out; print $out $d; close $out;
    }' "$f" "$work/mutants" "$((seed_base * 100000 + k))" "$per_file"
  for m in "$work/mutants"/*.ld; do
    mutants=$((mutants + 1))
    roundtrip "$m" "mutant $(basename "$m") of $(basename "$f") (seed $((seed_base * 100000 + k)))" yes ||
      cp "$m" "$work/failed-$k-$(basename "$m")"
  done
done
echo "mutants: $mutants, $identical given back identically, $refused refused"
[ "$mutants" -ge $((per_file * 50)) ] || fail "only $mutants mutants"
[ "$identical" -gt 0 ] && [ "$refused" -gt 0 ] || fail "the mutants did not reach both outcomes"
if [ $failed != 0 ] && [ -n "${ROUNDTRIP_KEEP:-}" ]; then
  mkdir -p "$ROUNDTRIP_KEEP" && cp "$work"/failed-* "$ROUNDTRIP_KEEP"/ 2>/dev/null
fi
exit $failed
