#!/usr/bin/env bash
# check.sh BUILD CLIENT - the example project's outputs read by real 8051 tools.
#
# The example is built in a scratch copy with the build's programs, then CLIENT reads it:
#   s51     the simulator (sdcc-ucsim) runs blink.hex and stops at every instruction that writes
#           port P1: the clocks and the port value must be what the source says (source-model.awk)
#   dis51   the disassembler lists blink.hex from the source's segment starts; its instructions
#           must be the source's, operand for operand (instructions.awk)
#   srec    srec_cat's OMF-51 reader takes blink.omf and gives back the program's bytes
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tool=$client
[ "$client" = srec ] && tool=srec_cat
command -v "$tool" >/dev/null || fail "$tool is not installed (tests/deps.sh installs it as root)"

mkdir "$work/p"
cp "$top"/examples/*.a51 "$top"/examples/*.inc "$top"/examples/*.ld "$top"/examples/makefile \
   "$top"/examples/link-standin.sh "$top"/etc/bodrin.mk "$work/p/"
export PATH="$build/bin:$build/tools:$PATH" COPYRIGHT=NORVALE
unset MAKEFLAGS MFLAGS MAKELEVEL
cd "$work/p" || exit 1
bodrin >build.log 2>&1 || { cat build.log; fail "the example does not build"; }

case $client in
s51)
  # The source's view: the instants and port values at every P1 write, over three loop turns.
  awk -v LOOPS=3 -f "$here/source-model.awk" blink.src >expected || fail "the source model failed"
  port=$(awk '$1 == "P1" && $2 == "EQU" { print $3 }' blink.src)
  [ "$port" = 090H ] || fail "blink.src does not put P1 at 090H ($port)"
  # The simulator's view: its own disassembly names the writing instructions' addresses.
  printf 'dc 0 0x%x\nquit\n' "$(($(stat -c %s blink.hex) / 2))" | s51 -t 8051 blink.hex >dc.log 2>&1
  breaks=$(sed 's/\x1b\[[0-9]*K//g' dc.log |
    awk '/^0x[0-9a-f]+ / && $0 ~ /(SETB|CLR|CPL) +0x[0-9a-f]+0x90 <P1>\.[0-7]$/ { print $1 }')
  [ -n "$breaks" ] || { cat dc.log; fail "s51 finds no instruction writing P1"; }
  {
    for b in $breaks; do echo "break $b"; done
    for _ in $(seq "$(wc -l <expected)"); do printf 'run\nstate\nds 0x90 0x90\n'; done
    echo quit
  } >commands
  timeout 60 s51 -t 8051 blink.hex <commands >run.log 2>&1 || { tail -20 run.log; fail "s51 failed"; }
  # Each stop: "Total time since last reset= ... (N clks)", then "0x90 vv ." from ds.
  awk '/^Total time since last reset/ { t = $0; sub(/.*\(/, "", t); sub(/ clks\).*/, "", t) }
       /^0x90 [0-9a-f][0-9a-f] / { printf "%d %s\n", t, toupper($2) }' run.log >simulated
  diff -u --label "the source says" --label "s51 ran" expected simulated ||
    fail "blink.hex does not do what blink.a51 says"
  ;;
dis51)
  entries=$(cat blink.src timer.src | awk 'toupper($1) == "CSEG" && toupper($2) == "AT" {
    t = toupper($3); v = 0
    for (i = 1; i < length(t); i++) v = v * 16 + index("0123456789ABCDEF", substr(t, i, 1)) - 1
    print v }')
  # shellcheck disable=SC2086
  dis51 -l $entries <blink.hex >blink.dis 2>dis.err || { cat dis.err; fail "dis51 failed"; }
  cat blink.src timer.src | awk -v FROM=source -f "$here/instructions.awk" >source.ins
  awk -v FROM=dis51 -f "$here/instructions.awk" blink.dis >dis51.ins
  [ "$(wc -l <source.ins)" -gt 20 ] || fail "too few instructions read from the source"
  diff -u --label "the source's instructions" --label "dis51's" source.ins dis51.ins ||
    fail "dis51 reads other instructions from blink.hex"
  ;;
srec)
  srec_cat blink.omf -Absolute_Object_Module_Format -o - -hex_dump >omf.dump 2>omf.err ||
    { cat omf.err; fail "srec_cat rejects blink.omf"; }
  diff -u --label "the program's bytes" --label "srec_cat read from blink.omf" \
    "$top/examples/expected/image.dump" omf.dump || fail "blink.omf holds other bytes"
  # The same bytes as the load file's Intel hex, record for record once both are re-blocked.
  srec_cat blink.omf -Absolute_Object_Module_Format -o omf.hex -intel -disable=exec-start-address \
    2>/dev/null && srec_cat blink.hex -intel -o hex.hex -intel -disable=exec-start-address 2>/dev/null ||
    fail "srec_cat cannot rewrite the files"
  cmp -s omf.hex hex.hex || { diff omf.hex hex.hex; fail "blink.omf and blink.hex differ"; }
  ;;
*) fail "unknown client $client" ;;
esac
