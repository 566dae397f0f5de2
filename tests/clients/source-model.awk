# source-model.awk - what the blinker's expanded source (blink.src) says its port does.
#
# Reads the instructions of an 8051 source as the preprocessor left it and walks them as the
# processor would: the straight part once, then the loop that ends in "SJMP <label>" LOOPS times.
# Each instruction costs its machine cycles (12 clocks each); DJNZ Rn costs its two cycles as many
# times as the value the last "MOV Rn,#n" loaded. Every instruction that writes a bit of port P1
# prints, as a simulator stopped at that instruction sees it,
#     <clocks after reset before the instruction> <P1 as the writes before it left it, in hex>
# Only the instructions the blinker uses are known; any other is reported, so a changed example
# cannot pass unmodelled.
function num(t,    v, i) {             # 250, 0FAH, 60H
  if (t !~ /^[0-9][0-9A-Fa-f]*[Hh]$/) return t + 0
  v = 0
  for (i = 1; i < length(t); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(t, i, 1))) - 1
  return v
}
function cycles(op, a, b) {
  if (op == "MOV" && a ~ /^R[0-7]$/ && b ~ /^#/) return 1
  if (op == "MOV" && b ~ /^#/) return 2     # MOV direct,#data
  if (op == "SETB" || op == "CLR" || op == "CPL") return 1
  if (op == "SJMP" || op == "RET") return 2
  if (op == "DJNZ") return 2 * reg[a]
  printf "unmodelled instruction: %s %s,%s\n", op, a, b > "/dev/stderr"
  bad = 1
  return 0
}
function port_bit(op, a,    v, set) {  # P1.n written by SETB/CLR/CPL
  v = 2 ^ (substr(a, 4) + 0)
  set = int(p1 / v) % 2
  if (op == "SETB" && !set) p1 += v
  else if (op == "CLR" && set) p1 -= v
  else if (op == "CPL") p1 += set ? -v : v
}
function run(i,    writes) {
  writes = op_[i] ~ /^(SETB|CLR|CPL)$/ && a_[i] ~ /^P1\.[0-7]$/
  if (writes) printf "%d %02X\n", clocks, p1
  clocks += 12 * cycles(op_[i], a_[i], b_[i])
  if (op_[i] == "MOV" && a_[i] ~ /^R[0-7]$/) reg[a_[i]] = num(substr(b_[i], 2))
  if (writes) port_bit(op_[i], a_[i])
}
BEGIN { p1 = 255; n = 0; loop_start = -1 }
/^#/ { next }                           # line markers
/^\$/ { next }                          # what is left of a control line
{
  sub(/;.*/, "")
  if (match($0, /^[A-Za-z_][A-Za-z0-9_]*:/)) {
    label = substr($0, 1, RLENGTH - 1); $0 = substr($0, RLENGTH + 1)
    labels[label] = n
  }
  if (NF == 0) next
  op = toupper($1)
  if (op == "CSEG" || op == "END" || $2 == "EQU" || $2 == "BIT" || op == "DB") next
  split($2, ops, ",")
  op_[n] = op; a_[n] = ops[1]; b_[n] = ops[2]; n++
}
END {
  for (i = 0; i < n && !(op_[i] == "SJMP" && (a_[i] in labels)); i++) ;
  if (i == n) { print "no closing SJMP loop found" > "/dev/stderr"; exit 1 }
  loop_end = i; loop_start = labels[a_[i]]
  for (i = 0; i < loop_start; i++) run(i)
  for (k = 0; k < LOOPS; k++)
    for (i = loop_start; i <= loop_end; i++) run(i)
  exit bad
}
