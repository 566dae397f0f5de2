#!/usr/bin/env bash
# stress.sh TEST BINDIR TOOLDIR [BIGSIZE] - the four formatters at the limits of the load file.
#
#   sections  4999 sections (wide layout, 16-bit section count), each 8 bytes at its own address
#             and named by its section symbol: every formatter must keep every section apart.
#   symbols   65535 symbol records, the most a 16-bit symbol count can hold: 65531 ordinary
#             symbols (publics and locals by turns) inside one module, and the section symbol.
#   debug     65535 records of one C module's debug information: 11529 chained pointer types and
#             9000 procedures, each with a local, a line and a global.
#   big       one section of BIGSIZE bytes (default 1 GiB) next to one of 1 MiB: the output must
#             be right and the peak memory (/usr/bin/time %M) of the big run no larger than that
#             of the small run plus 4 MiB, since all four formats are written as they are read.
#
# The load files are written by ldgen into a temporary directory at run time and removed at the
# end. Expected outputs are worked out here from the load file's contents, independently of the
# formatters: whole text for kadnor and tulvas, the records that matter of omfdump's and
# ieeedump's listings for brisal and quelto, and ramp_check for the big outputs.
set -u
test_name=$1
bin=$(cd "$2" && pwd)
tools=$(cd "$3" && pwd)
big=${4:-0x40000000}
export PATH="$bin:$tools:$PATH" COPYRIGHT=NORVALE ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d "${TMPDIR:-/tmp}/stress.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

fail() { echo "FAIL: $*"; failed=1; }

# run NAME CMD... : runs a formatter; it must end with status 0 and print nothing.
run() {
  local name=$1; shift
  "$@" >"$name.stdout" 2>"$name.stderr"
  local status=$?
  [ $status = 0 ] || fail "$name: status $status"
  if [ -s "$name.stdout" ] || [ -s "$name.stderr" ]; then
    fail "$name printed:"; head -n 5 "$name.stdout" "$name.stderr"
  fi
}

# same NAME EXPECTED ACTUAL : the two files must be equal.
same() {
  if ! cmp -s "$2" "$3"; then
    fail "$1 differs from what was expected:"
    diff "$2" "$3" | head -n 10
  fi
}

# Intel hex and S-record lines for the records of a section list on stdin ("address byte..."
# per record, all in hex); the checksums are computed here.
hex_value='function hex(s,   v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1; return v }'
hex_records() {
  awk "$hex_value"'{
    n = NF - 1; a = hex($1)
    line = sprintf(":%02X%04X00", n, a); sum = n + int(a / 256) + a % 256
    for (i = 2; i <= NF; i++) { b = hex($i); line = line sprintf("%02X", b); sum += b }
    print line sprintf("%02X", (256 - sum % 256) % 256)
  }'
}
s1_records() {
  awk "$hex_value"'{
    n = NF - 1; a = hex($1)
    line = sprintf("S1%02X%04X", n + 3, a); sum = n + 3 + int(a / 256) + a % 256
    for (i = 2; i <= NF; i++) { b = hex($i); line = line sprintf("%02X", b); sum += b }
    print line sprintf("%02X", 255 - sum % 256)
  }'
}
# The S0 record of an input name given on the command line (address 0000).
s0_record() {
  printf '%s' "$1" | od -An -v -tx1 | awk -v n=${#1} "$hex_value"'{
      for (i = 1; i <= NF; i++) { data = data toupper($i); sum += hex($i) } }
    END { sum += n + 3; printf "S0%02X0000%s%02X\n", n + 3, data, 255 - sum % 256 }'
}

# hex_formatters NAME : kadnor and tulvas on NAME.ld must write exactly the records listed in
# the file "records", then their end records (the first section starts at address 0).
hex_formatters() {
  run kadnor kadnor "$1.ld" "$1.hex"
  { hex_records <records; echo ":00000001FF"; } >expect.hex
  same kadnor expect.hex "$1.hex"
  run tulvas tulvas "$1.ld" "$1.s19"
  { s0_record "$1.ld"; s1_records <records; echo "S9030000FC"; } >expect.s19
  same tulvas expect.s19 "$1.s19"
}

# IEEE-695 numbers as ieeedump shows them: decimal below 10, else 0x and hex digits.
ieee_num='function num(v) { return v < 10 ? v "" : sprintf("0x%x", v) }'

# ---------------------------------------------------------------------------------------------
sections_test() {
  local count=4999
  {
    echo "layout wide"
    awk -v n=$count 'BEGIN { for (k = 0; k < n; k++)
      printf "section 0x%x name=\"S%d\"\nramp 8 %d\n", k * 8, k, k % 256 }'
    echo 'symbol module "many"'
    echo 'symbol debugheader "many.c" value=16'
    echo 'symbol language - value=1'
    echo "sectsyms"
  } >many.desc
  ldgen many.desc many.ld || { fail "ldgen"; return; }
  # Section k: 8 bytes k, k+1, ... (low 8 bits) at address 8k.
  awk -v n=$count 'BEGIN { for (k = 0; k < n; k++) {
      line = sprintf("%04X", k * 8); for (i = 0; i < 8; i++) line = line sprintf(" %02X", (k + i) % 256)
      print line } }' >records

  hex_formatters many

  # brisal: one content record per section, between the module's scope records.
  run brisal brisal many.ld many.omf
  omfdump many.omf >omf.list || fail "omfdump finds faults in brisal's output"
  grep '^content' omf.list >omf.content
  awk '{ printf "content seg=00 offset=%s len=8:", $1; for (i = 2; i <= NF; i++) printf " %s", $i; print "" }' \
    records >expect.content
  same "brisal's content records" expect.content omf.content
  [ "$(head -n 1 omf.list)" = 'module-header "MANY" FF 00' ] || fail "brisal: first record: $(head -n 1 omf.list)"
  [ "$(tail -n 1 omf.list)" = 'module-end "MANY" 00 00 0F 00' ] || fail "brisal: last record: $(tail -n 1 omf.list)"

  # quelto: every section gets its own section number, name, size and address, and its
  # contents follow an SB and ASP for that number.
  run quelto quelto many.ld many.ieee
  ieeedump many.ieee >ieee.list || fail "ieeedump finds faults in quelto's output"
  local first
  first=$(awk '$2 == "ST" && $0 ~ /"S0"/ { print $3; exit }' ieee.list)
  [ -n "$first" ] || { fail "quelto: no section S0"; return; }
  awk -v first="$first" "$hex_value"'
    function number(s) { return s ~ /^0x/ ? hex(substr(s, 3)) : s + 0 }
    function idx(s) { return number(s) - number(first) }
    $2 == "ST" && idx($3) >= 0 { print "ST", idx($3), $(NF - 1) }
    ($2 == "ASS" || $2 == "ASL" || $2 == "SB" || $2 == "ASP") && idx($3) >= 0 { $1 = ""; $3 = idx($3); print substr($0, 2) }
    $2 == "LD" { $1 = ""; print substr($0, 2) }' ieee.list >ieee.sections
  awk -v n=$count "$ieee_num"'BEGIN {
      for (k = 0; k < n; k++) { print "ST", k, "\"S" k "\""; print "ASS", k, 8; print "ASL", k, num(k * 8) }
      for (k = 0; k < n; k++) {
        print "SB", k; print "ASP", k, num(k * 8)
        line = "LD 8"; for (i = 0; i < 8; i++) line = line sprintf(" %02x", (k + i) % 256); print line } }' \
    >expect.sections
  same "quelto's sections" expect.sections ieee.sections
}

# ---------------------------------------------------------------------------------------------
symbols_test() {
  local count=65531   # + module, debug header, language and the section symbol = 65535
  {
    echo 'section 0 name="CODE"'
    echo 'ramp 256'
    echo 'symbol module "syms"'
    echo 'symbol debugheader "syms.a51" value=16'
    echo 'symbol language - value=0'   # assembler: kind-0 publics become OMF publics
    awk -v n=$count 'BEGIN { for (i = 0; i < n; i++)
      if (i % 2) printf "symbol symbol \"l%d\" value=%d sect=s0\n", i, i
      else printf "symbol symbol \"p%d\" value=%d sect=s0 ext\n", i, i }'
    echo "sectsyms"
  } >syms.desc
  ldgen syms.desc syms.ld || { fail "ldgen"; return; }
  [ "$(od -An -tu2 -j10 -N2 syms.ld | tr -d ' ')" = 65535 ] || fail "the load file does not hold 65535 symbols"

  # The hex formatters read no symbols: the output is that of the 256 bytes alone.
  awk 'BEGIN { for (r = 0; r < 8; r++) { line = sprintf("%04X", r * 32)
      for (i = 0; i < 32; i++) line = line sprintf(" %02X", r * 32 + i); print line } }' >records
  hex_formatters syms

  # brisal: every public in a public record, every local in a local record, both with the
  # information byte 0x41 (usage type 1 of a code section, flag 1), names in upper case.
  run brisal brisal syms.ld syms.omf
  omfdump -n syms.omf >omf.list || fail "omfdump finds faults in brisal's output"
  awk '$1 == "debug-items" {
      def = $2; line = $0; sub(/^[^[]*/, "", line)
      while (match(line, /\[[^]]*\]/)) {
        print def, substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) } }' \
    omf.list | sort >omf.entries
  awk -v n=$count 'BEGIN { for (i = 0; i < n; i++)
      if (i % 2) printf "def=0: 00 41 %04X 00 \"L%d\"\n", i, i
      else printf "def=1: 00 41 %04X 00 \"P%d\"\n", i, i }' | sort >expect.entries
  same "brisal's symbol entries" expect.entries omf.entries

  # quelto: publics as NI + ASI, locals (assembler symbols) as NN + ASN, address L7 + value.
  run quelto quelto syms.ld syms.ieee
  ieeedump syms.ieee >ieee.list || fail "ieeedump finds faults in quelto's output"
  awk '($2 == "NI" || $2 == "NN") && $4 ~ /^"[lp][0-9]+"$/ { name[$3] = $4 }
       ($2 == "ASI" || $2 == "ASN") && ($3 in name) { print $2, name[$3], $4, $5, $6, $7 }' \
    ieee.list | sort >ieee.symbols
  awk -v n=$count "$ieee_num"'BEGIN { for (i = 0; i < n; i++)
      if (i % 2) print "ASN", "\"l" i "\"", "L", 7, num(i), "+"
      else print "ASI", "\"p" i "\"", "L", 7, num(i), "+" }' | sort >expect.symbols
  same "quelto's symbols" expect.symbols ieee.symbols
}

# ---------------------------------------------------------------------------------------------
debug_test() {
  local types=11529 procs=9000   # 4 + types + 6 * procs + 2 section symbols = 65535 records
  {
    echo 'section 0 name="CODE"'
    echo 'ramp 0x5000'
    echo 'section 0x30 size=0x10 name="DATA"'
    echo 'symbol module "dbg.c"'
    echo 'symbol debugheader "dbg.c" value=16'
    echo 'symbol language - value=1'
    echo 'symbol basic "int" desc=1 value=0x100000'
    # a chain of pointer types, each to the one before, and procedures using them
    awk -v types=$types -v procs=$procs 'BEGIN {
      for (t = 2; t < types + 2; t++) printf "symbol pointer \"\" desc=%d value=%d\n", t, t - 1
      for (p = 0; p < procs; p++) {
        printf "symbol proc \"f%d\" desc=1 value=%d sect=s0 ext\nsymbol procattr - desc=0x02\n", p, 2 * p
        printf "symbol auto \"a%d\" desc=%d value=0xFFFFFFFE\n", p, 2 + p % types
        printf "symbol line - desc=%d value=%d sect=s0\n", p + 1, 2 * p
        printf "symbol global \"g%d\" desc=1 value=0x30 sect=s1\n", p
        printf "symbol procend - value=%d sect=s0\n", 2 * p + 2 } }'
    echo "sectsyms"
  } >dbg.desc
  ldgen dbg.desc dbg.ld || { fail "ldgen"; return; }
  [ "$(od -An -tu2 -j10 -N2 dbg.ld | tr -d ' ')" = 65535 ] || fail "the load file does not hold 65535 symbols"

  # brisal: a pair of procedure scopes per procedure inside the module scope (named without the
  # ".c"), a public entry for each procedure (information byte 0) and each global, a line entry
  # for each line record.
  run brisal brisal dbg.ld dbg.omf
  omfdump -n dbg.omf >omf.list || fail "omfdump finds faults in brisal's output"
  grep '^scope' omf.list >omf.scopes
  awk -v procs=$procs 'BEGIN { print "scope block=0 \"DBG\""
      for (p = 0; p < procs; p++) printf "scope block=2 \"F%d\"\nscope block=5 \"F%d\"\n", p, p
      print "scope block=3 \"DBG\"" }' >expect.scopes
  same "brisal's scopes" expect.scopes omf.scopes
  awk '$1 == "debug-items" {
      def = $2; line = $0; sub(/^[^[]*/, "", line)
      while (match(line, /\[[^]]*\]/)) {
        n = split(substr(line, RSTART + 1, RLENGTH - 2), f, " ")
        if (def == "def=3:") print "line", f[2], f[3]
        else if (f[n] ~ /^"F/) print "public", f[2], f[3], f[n]
        else print "public", "-", f[3], f[n]
        line = substr(line, RSTART + RLENGTH) } }' omf.list | sort >omf.entries
  awk -v procs=$procs 'BEGIN { for (p = 0; p < procs; p++) {
      printf "line %04X %d\npublic 00 %04X \"F%d\"\npublic - 0030 \"G%d\"\n", 2 * p, p + 1, 2 * p, p, p } }' |
    sort >expect.entries
  same "brisal's debug items" expect.entries omf.entries

  # quelto: one procedure block per procedure, in order, at its address; each automatic and
  # global variable named once.
  run quelto quelto dbg.ld dbg.ieee
  ieeedump dbg.ieee >ieee.list || fail "ieeedump finds faults in quelto's output"
  awk '$2 == "BB4" { print $4, $NF } $2 == "NN" && $4 ~ /^"[ag][0-9]+"$/ { print $4 }' ieee.list >ieee.procs
  awk -v procs=$procs "$ieee_num"'BEGIN { for (p = 0; p < procs; p++)
      printf "\"f%d\" %s\n\"a%d\"\n\"g%d\"\n", p, num(2 * p), p, p }' >expect.procs
  same "quelto's procedures" expect.procs ieee.procs
}

# ---------------------------------------------------------------------------------------------
# peak RSS in KiB of one formatter run, checked as by run()
measured() { # NAME CMD...
  local name=$1; shift
  if ! /usr/bin/time -f %M -o "$name.rss" "$@" >"$name.stdout" 2>"$name.stderr"; then
    fail "$name: $(head -n 1 "$name.rss")"; head -n 5 "$name.stderr"
  elif [ -s "$name.stdout" ] || [ -s "$name.stderr" ]; then
    fail "$name printed:"; head -n 5 "$name.stdout" "$name.stderr"
  fi
}

big_test() {
  [ -x /usr/bin/time ] || { fail "/usr/bin/time is needed to measure memory"; return; }
  local small=0x100000 size
  for size in $small $big; do
    printf 'section 0 name="CODE"\nramp %s\nsymbol module "big"\nsymbol debugheader "big.a51" value=16\nsymbol language - value=0\nsectsyms\n' \
      "$size" >$size.desc
    ldgen $size.desc $size.ld || { fail "ldgen $size"; return; }
  done
  local prog format rss_small rss_big
  for prog in kadnor:ihex tulvas:srec brisal:omf quelto:ieee; do
    format=${prog#*:}; prog=${prog%:*}
    for size in $small $big; do
      if [ $size = $big ] && { [ $prog = kadnor ] || [ $prog = tulvas ]; }; then
        # the big text output is checked through a pipe, so it needs no disk space
        rm -f out; mkfifo out
        timeout 600 ramp_check $format out $size >$prog.$size.check &
        measured $prog.$size $prog $size.ld out
        wait $! || fail "$prog $size: $(cat $prog.$size.check)"
      else
        measured $prog.$size $prog $size.ld out
        ramp_check $format out $size >$prog.$size.check || fail "$prog $size: $(cat $prog.$size.check)"
      fi
      # the checker reads the whole output: it refuses a count one above what was written
      [ $size = $big ] || ! ramp_check $format out $((size + 1)) >/dev/null || fail "ramp_check misses a byte"
      rm -f out
    done
    rss_small=$(tail -n 1 $prog.$small.rss) rss_big=$(tail -n 1 $prog.$big.rss)
    echo "$prog: peak memory ${rss_small} KiB for $((small)) bytes, ${rss_big} KiB for $((big)) bytes"
    [ "$rss_big" -le $((rss_small + 4096)) ] || fail "$prog: memory grows with the section"
  done
  rm -f $big.ld
}

case $test_name in
  sections) sections_test ;;
  symbols) symbols_test ;;
  debug) debug_test ;;
  big) big_test ;;
  *) echo "stress.sh: unknown test $test_name"; exit 2 ;;
esac
exit $failed
