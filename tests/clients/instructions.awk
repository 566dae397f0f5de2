# instructions.awk - the instructions of an 8051 program, one per line, in a form two listings
# can be compared in: mnemonic and operands in capitals, numbers as decimal values, a jump's
# label as "->N" (N: the index of the instruction it names), "CSEG <address>" where a segment
# begins. FROM=source reads expanded sources (labels "NAME:", ';' comments, EQU/BIT and line
# markers left out); FROM=dis51 reads dis51's "-l" listing (address and code bytes in front).
function num(t,    v, i) {
  v = 0
  if (t ~ /^[0-9]+$/) return t + 0
  for (i = 1; i < length(t); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(t, i, 1))) - 1
  return v
}
function operand(t) {
  gsub(/[ \t]/, "", t)
  if (t ~ /^#/) return "#" operand(substr(t, 2))
  if (t ~ /^[0-9]+$/ || t ~ /^[0-9][0-9A-Fa-f]*[Hh]$/) return num(t)
  if (t in label) return "->" label[t]
  return toupper(t)
}
function keep(op, rest) { op_[n] = toupper(op); rest_[n] = rest; n++ }
BEGIN { n = 0 }
{ sub(/\r$/, "") }
FROM == "dis51" {
  if ($0 ~ /^L[0-9]+:$/) { label[substr($0, 1, length($0) - 1)] = n; next }
  if ($1 == "CSEG") { keep("CSEG", $3); next }
  if ($0 !~ /^  [0-9A-F][0-9A-F][0-9A-F][0-9A-F] /) next
  sub(/^  [0-9A-F]+ [0-9A-F]* *\t\t/, "")
  op = $1; sub(/^[^ \t]+[ \t]*/, ""); keep(op, $0)
  next
}
FROM == "source" {
  if ($0 ~ /^#/ || $0 ~ /^\$/) next
  sub(/;.*/, "")
  if (match($0, /^[A-Za-z_][A-Za-z0-9_]*:/)) {
    label[substr($0, 1, RLENGTH - 1)] = n; $0 = substr($0, RLENGTH + 1)
  }
  if (NF == 0 || $2 == "EQU" || $2 == "BIT" || toupper($1) == "END") next
  if (toupper($1) == "CSEG") { keep("CSEG", $3); next }
  op = $1; sub(/^[ \t]*[^ \t]+[ \t]*/, ""); sub(/[ \t]+$/, ""); keep(op, $0)
}
END {
  for (i = 0; i < n; i++) {
    k = split(rest_[i], ops, ",")
    line = op_[i]
    for (j = 1; j <= k; j++) line = line (j == 1 ? " " : ",") operand(ops[j])
    print line
  }
}
