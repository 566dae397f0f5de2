#!/usr/bin/env bash
# agree.sh BINDIR TOOLSDIR - an independent reader agrees with kadnor and tulvas.
#
# For several load files, the records written by kadnor and tulvas are read back by srec_cmp
# (srecord) and compared with the section bytes placed at their load addresses. The expected
# bytes are made here with perl, apart from the load-file description.
set -u
bin=$1 tools=$2
command -v srec_cmp >/dev/null || { echo "srec_cmp (package srecord) is not installed"; exit 1; }
export PATH="$bin:$tools:$PATH" COPYRIGHT=NORVALE
work=$(mktemp -d "${TMPDIR:-/tmp}/agree.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0 checks=0
# ramp N [FIRST]: N bytes counting up from FIRST, as ldgen's "ramp"
# (numbers may be written 0x..., as in the descriptions)
ramp() { perl -e 'my ($n, $f) = map { /^0x/i ? hex : $_ } @ARGV; print map { chr(($f + $_) & 255) } 0 .. $n - 1' "$1" "${2:-0}"; }
# cut FILE OFFSET LENGTH: a piece of a byte file
cut_bytes() { perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>;
                       my @a = map { /^0x/i ? hex : $_ } @ARGV[1, 2]; print substr($d, $a[0], $a[1])' "$@"; }

# agree NAME FORMAT OUTPUT -- expected pieces as: FILE ADDRESS ...
agree() {
  local name=$1 format=$2 out=$3; shift 3
  local spec=()
  while [ $# -gt 0 ]; do spec+=("$1" -binary -offset "$2"); shift 2; done
  checks=$((checks + 1))
  if ! srec_cmp "$out" "$format" '(' "${spec[@]}" ')' >cmp.log 2>&1; then
    echo "FAIL: $name"; cat cmp.log; failed=1
  fi
}

# 1. One section, several records and a short last one.
cat > one.desc <<'D'
section 0x1234
ramp 300
D
ldgen one.desc one.out || exit 1
ramp 300 > one.bin
kadnor one.out one.hex && agree "kadnor one section" -intel one.hex one.bin 0x1234
kadnor -i16 -l16 one.out one16.hex && agree "kadnor -i16 one section" -intel one16.hex one.bin 0x1234
tulvas one.out one.s19 && agree "tulvas one section" -motorola one.s19 one.bin 0x1234
tulvas -r3 -l7 one.out one.s37 && agree "tulvas -r3 one section" -motorola one.s37 one.bin 0x1234

# 2. Several sections cut by range records, and a section without stored bytes.
cat > ranges.desc <<'D'
section 0 name="CODE"
ramp 0x40 0x80
range 0 0x40
section 0x100 size=0x40 name="BSS"
section 0x8000 name="XDATA"
pattern 0x30 aa bb cc
range 0x8000 0x8010
range 0x9000 0x9020
symbol section "CODE" desc=0x7800 sect=s0
symbol section "BSS" sect=s1
symbol section "XDATA" sect=s2
D
ldgen ranges.desc ranges.out || exit 1
ramp 0x40 0x80 > r0.bin
perl -e 'print substr("\xaa\xbb\xcc" x 16, 0, 0x30)' > r2.bin
cut_bytes r2.bin 0 0x10 > r2a.bin
cut_bytes r2.bin 0x10 0x20 > r2b.bin
kadnor ranges.out ranges.hex && agree "kadnor ranges" -intel ranges.hex r0.bin 0 r2a.bin 0x8000 r2b.bin 0x9000
tulvas ranges.out ranges.s19 && agree "tulvas ranges" -motorola ranges.s19 r0.bin 0 r2a.bin 0x8000 r2b.bin 0x9000

# 3. Data above 64K: a section crossing 64K inside a record, one above it, one crossing 192K.
cat > high.desc <<'D'
section 0xFFF0
ramp 0x100
section 0x23450
pattern 0x40 01 02 03 04 05
section 0x2FFF8
ramp 0x31 7
D
ldgen high.desc high.out || exit 1
ramp 0x100 > h0.bin
perl -e 'print substr("\x01\x02\x03\x04\x05" x 13, 0, 0x40)' > h1.bin
ramp 0x31 7 > h2.bin
kadnor high.out high.hex && agree "kadnor above 64K" -intel high.hex h0.bin 0xFFF0 h1.bin 0x23450 h2.bin 0x2FFF8
kadnor -l10 high.out high10.hex && agree "kadnor -l10 above 64K" -intel high10.hex h0.bin 0xFFF0 h1.bin 0x23450 h2.bin 0x2FFF8
tulvas -r2 high.out high.s28 && agree "tulvas -r2 above 64K" -motorola high.s28 h0.bin 0xFFF0 h1.bin 0x23450 h2.bin 0x2FFF8
tulvas -r3 high.out high.s37 && agree "tulvas -r3 above 64K" -motorola high.s37 h0.bin 0xFFF0 h1.bin 0x23450 h2.bin 0x2FFF8

# 4. S3 records for 32-bit addresses, S2 for a wide target-6 file with a gap.
cat > wide.desc <<'D'
section 0x12345678
ramp 0x50 3
D
ldgen wide.desc wide.out || exit 1
ramp 0x50 3 > w.bin
tulvas -r3 wide.out wide.s37 && agree "tulvas -r3 32-bit addresses" -motorola wide.s37 w.bin 0x12345678
cat > gap.desc <<'D'
layout wide
target 6
section 0x10100 size=0x40
ramp 0x30
range 0x10110 0x10120
D
ldgen gap.desc gap.out || exit 1
ramp 0x30 > g.bin
cut_bytes g.bin 0 0x10 > ga.bin
cut_bytes g.bin 0x10 0x20 > gb.bin
tulvas -r2 gap.out gap.s28 && agree "tulvas -r2 target 6 gaps" -motorola gap.s28 ga.bin 0x10100 gb.bin 0x10120
kadnor gap.out gap.hex && agree "kadnor target 6 gaps" -intel gap.hex ga.bin 0x10100 gb.bin 0x10120

if [ "$failed" = 0 ]; then echo "$checks checks agree"; fi
exit $failed
