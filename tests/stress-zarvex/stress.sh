#!/usr/bin/env bash
# stress.sh TEST BINDIR [BIGMIB] - the preprocessor at its limits.
#
#   copy       a source of BIGMIB MiB (default 1024) without calls is copied byte for byte, and
#              the peak memory (/usr/bin/time %M) of that run is no larger than that of a 1 MiB
#              run plus 4 MiB: text is copied as it is read. The output goes through a pipe to
#              cmp, so only the source takes disk space.
#   argument   a 10 MiB argument text through a user macro (one and two parameters), LEN, EQS,
#              SUBSTR and a bracketed literal text.
#   parens     10,000 nested parentheses in a macro argument, a bracketed literal text, LEN, two
#              macro bodies and a THEN part; and in EVAL, where the parser's 150 entries hold 141
#              of them and no more.
#   recursion  macros that call themselves without end (through a growing argument, through
#              another macro, inside an expression, inside an IF): each run ends with its error
#              reports and status 1, no crash, and little output.
#   errors     faulty calls that once kept reporting without end: each run ends with status 1
#              and little output.
#
# The sources are generated into a temporary directory at run time; every expected output is
# worked out here from the macro language's rules, not taken from a run.
set -u
test_name=$1
bin=$(cd "$2" && pwd)
big_mib=${3:-1024}
export PATH="$bin:$PATH" COPYRIGHT=NORVALE ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d "${TMPDIR:-/tmp}/stress-zarvex.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

fail() { echo "FAIL: $*"; failed=1; }

# run NAME STATUS SOURCE [SECONDS]: zarvex SOURCE NAME.src, stdout kept in NAME.stdout; the run
# must end with STATUS within SECONDS (default 120) and write nothing to the standard error stream.
run() {
  local name=$1 want=$2 src=$3
  timeout "${4:-120}" zarvex "$src" "$name.src" >"$name.stdout" 2>"$name.stderr"
  local status=$?
  case $status in
    124) fail "$name did not end within ${4:-120} seconds" ;;
    153) fail "$name: its output or its reports grew beyond the file size limit" ;;
  esac
  [ "$status" = "$want" ] || fail "$name: status $status, expected $want"
  [ -s "$name.stderr" ] && { fail "$name wrote to stderr:"; head -n 5 "$name.stderr"; }
}

# same NAME EXPECTED ACTUAL: the two files must be equal.
same() {
  if ! cmp -s "$2" "$3"; then
    fail "$1 differs from what was expected:"
    cmp "$2" "$3" | head -n 2
    diff <(cut -c1-100 "$2") <(cut -c1-100 "$3") | head -n 10
  fi
}

# repeat_char N C: N copies of the character C.
repeat_char() { head -c "$1" /dev/zero | tr '\0' "$2"; }

banner='****> ZARVEX: SYNTAX ERROR <****'

# ---------------------------------------------------------------------------------------------
# A 1 MiB block of assembly text without the metacharacter: labels, tabs, parentheses, quotes,
# '$' lines that are no include controls ($NOLIST, $TITLE), form feeds, bytes above 127, lines of
# 601 characters (three pieces in the line buffer) and a padding line that fills the block.
make_block() {
  awk 'BEGIN {
    for (i = 0; i < 1000; i++) {
      printf "LAB%d:\tMOV A,#%dH\t; copy (text) $ and ( parens ) \"str\" \047q\047\n", i, i % 256
      if (i % 97 == 0) { for (j = 0; j < 600; j++) printf "x"; printf "\n" }
      if (i % 101 == 0) printf "$NOLIST\n$TITLE(t)\n\f\n\377\376\200 high bytes\n"
    } }' >block.part
  local size
  size=$(stat -c %s block.part)
  { cat block.part; repeat_char $((1048576 - size - 1)) p; echo; } >block.a51
  rm -f block.part
  [ "$(stat -c %s block.a51)" = 1048576 ] || fail "the block is not 1 MiB"
  grep -q '%' block.a51 && fail "the block holds the metacharacter"
}

# measured NAME SOURCE OUTPUT: a copy run under /usr/bin/time; status 0, nothing printed.
measured() {
  if ! /usr/bin/time -f %M -o "$1.rss" timeout 900 zarvex "$2" "$3" >"$1.stdout" 2>"$1.stderr"; then
    fail "$1: $(head -n 1 "$1.rss")"; head -n 5 "$1.stdout" "$1.stderr"
  elif [ -s "$1.stdout" ] || [ -s "$1.stderr" ]; then
    fail "$1 printed:"; head -n 5 "$1.stdout" "$1.stderr"
  fi
}

copy_test() {
  [ -x /usr/bin/time ] || { fail "/usr/bin/time is needed to measure memory"; return; }
  make_block
  measured small block.a51 small.src
  same "the copy of 1 MiB" block.a51 small.src
  local i
  for ((i = 0; i < big_mib; i++)); do cat block.a51; done >big.a51
  [ "$(stat -c %s big.a51)" = $((big_mib * 1048576)) ] || { fail "could not write the big source"; return; }
  mkfifo big.src
  cmp big.a51 big.src >cmp.out 2>&1 &
  local checker=$!
  measured big big.a51 big.src
  wait $checker || fail "the copy of $big_mib MiB differs: $(cat cmp.out)"
  rm -f big.a51
  local rss_small rss_big
  rss_small=$(tail -n 1 small.rss) rss_big=$(tail -n 1 big.rss)
  echo "zarvex: peak memory $rss_small KiB for 1 MiB, $rss_big KiB for $big_mib MiB"
  [ "$rss_big" -le $((rss_small + 4096)) ] || fail "memory grows with the source"
}

# ---------------------------------------------------------------------------------------------
argument_test() {
  # 163840 lines of 65 characters: 10,649,600 bytes (0A28000H), balanced parentheses, no comma.
  awk 'BEGIN { for (i = 0; i < 163840; i++)
      print "ab(cd)ef! gh.ij;kl  mn(op(qr)st)uv\tw$xyz0123456789ABCDEFGHIJKLMN" }' >arg
  [ "$(stat -c %s arg)" = 10649600 ] || { fail "the argument is not 10649600 bytes"; return; }
  {
    printf '%%*DEFINE(ID(A))(%%A)\n%%ID('; cat arg; printf ')\n'
    printf '%%*DEFINE(P(A,B))(%%B%%A)%%P('; cat arg; printf ',x)\n'
    printf '%%LEN('; cat arg; printf ')\n'
    printf '%%EQS('; cat arg; printf ','; cat arg; printf ')\n'
    printf '%%SUBSTR('; cat arg; printf ',0A27FFEH,5)\n'
    printf '%%('; cat arg; printf ')\n'
    printf '%%*DEFINE(INNER)(in)%%*DEFINE(BIG)('; cat arg; printf '%%INNER;'; cat arg; printf ')%%BIG\n'
    printf '%%DEFINE(UB)('; cat arg; printf ')%%UB\nend\n'
  } >arg.a51
  # A body without parameters at source level is followed by a blank. LEN counts 10649600,
  # whose low 16 bits 8000H are -32768. SUBSTR's start 0A27FFEH is the number 7FFEH in 16 bits:
  # the five characters from position 32766 on. BIG's body reads INNER from beyond 10 MiB into the
  # expansion file and goes on behind the call; UB's body is stored as lines without '*'.
  {
    printf '\n'; cat arg; printf ' \n'
    printf 'x'; cat arg; printf ' \n'
    printf '08000H\n'
    printf -- '-01H\n'
    tail -c +32766 arg | head -c 5; printf '\n'
    cat arg; printf '\n'
    cat arg; printf 'in;'; cat arg; printf ' \n'
    cat arg; printf ' \nend\n'
  } >arg.expect
  run arg 0 arg.a51
  [ -s arg.stdout ] && { fail "arg reported:"; head -n 5 arg.stdout; }
  same "the output with 10 MiB arguments" arg.expect arg.src
}

# ---------------------------------------------------------------------------------------------
parens_test() {
  local o c
  o=$(repeat_char 10000 '(') c=$(repeat_char 10000 ')')
  printf '%s\n' '%*DEFINE(ID(A))(%A)' "%ID(${o}x$c)" "%(${o}y$c)" "%LEN(${o}z$c)" \
    "%*DEFINE(D)(${o}w$c)%D" "%DEFINE(U)($o%EVAL(1)$c)%U" "%IF(1)THEN(${o}t$c)FI" end >deep.a51
  # LEN: 20001 characters are 4e21H. The unstarred body of U holds the result of its EVAL. The
  # IF asks for a line marker after the next newline, which is counted by then (line 8).
  printf '%s\n' '' "${o}x$c " "${o}y$c" 4e21H "${o}w$c " "${o}01H$c " "${o}t$c" '# 8 "deep.a51"' end \
    >deep.expect
  run deep 0 deep.a51
  [ -s deep.stdout ] && { fail "deep reported:"; head -n 5 deep.stdout; }
  same "10,000 nested parentheses" deep.expect deep.src

  # EVAL at source level: by the count that gives a REPEAT 11 entries plus one per pass, the
  # expression needs 9 entries plus one per parenthesis inside EVAL's own. 141 fit into 150;
  # with 142 or 10,000 the parser gives up (fatal 328) while the EVAL call is being read.
  local n
  for n in 141 142 10000; do
    printf 'a\n%%EVAL(%s1%s)\nb\n' "$(repeat_char $n '(')" "$(repeat_char $n ')')" >eval$n.a51
    if [ $n = 141 ]; then
      run eval$n 0 eval$n.a51
      printf 'a\n01H\nb\n' >eval$n.expect
      : >eval$n.stdout.expect
    else
      run eval$n 1 eval$n.a51
      printf 'a\n%s\n' "$banner" >eval$n.expect
      printf '**** ERROR 328 (eval%s.a51, line #2) (0): UNRECOVERABLE SYNTAX ERROR, PARSER TERMINATED\n\t\t\tINSIDE CALL:      EVAL\n' \
        $n >eval$n.stdout.expect
    fi
    same "EVAL with $n nested parentheses" eval$n.expect eval$n.src
    same "the report for EVAL with $n nested parentheses" eval$n.stdout.expect eval$n.stdout
  done
}

# ---------------------------------------------------------------------------------------------
# bounded NAME: a runaway run printed little and wrote little.
bounded() {
  [ "$(stat -c %s "$1.src")" -le 4096 ] || fail "$1: the output grew to $(stat -c %s "$1.src") bytes"
  [ "$(wc -l <"$1.stdout")" -le 1000 ] || fail "$1: $(wc -l <"$1.stdout") report lines"
}

# trace_of NAME: the call-trace lines of the first report, one per line, without the tabs.
trace_of() {
  awk 'NR == 1 { next } /^\*\*\*\* / { exit } { sub(/^\t\t\t/, ""); print }' "$1.stdout"
}

recursion_test() {
  # A runaway run must not fill the disk: files are limited to 8 MiB (SIGXFSZ beyond).
  ulimit -f 8192
  # The macro stack holds 256 entries. The outermost expansion pushes none; each nested one
  # pushes four (the read position and the interrupted macro's name, the marker and the name
  # of the macro current before), so 65 expansions fit.

  # The argument grows by " x" at each level. At level 66 inserting the argument A (two
  # entries) is the first push that fails: the calls of A and G are open above 65 expansions.
  printf '%s\n' '%*DEFINE(G(A))(%G(%A x))' '%G(x)' after >grow.a51
  run grow 1 grow.a51 30
  bounded grow
  [ "$(head -n 1 grow.stdout)" = '**** ERROR 314 (grow.a51, line #2) (0): MACRO STACK OVERFLOW' ] ||
    fail "grow: first report: $(head -n 1 grow.stdout)"
  { echo 'INSIDE CALL:      A'; echo 'INSIDE CALL:      G'
    for ((i = 0; i < 65; i++)); do echo 'INSIDE EXPANSION: G'; done; } >grow.trace.expect
  trace_of grow >grow.trace
  same "grow: the call trace" grow.trace.expect grow.trace
  grep -qxF "$banner" grow.src || fail "grow: no error banner in the output"

  # A calls B at the end of its body, so each A ends before its B expands; B calls A with text
  # after the call, so the B expansions stay open: 64 of them and the outermost A fill the
  # stack, and the next A cannot be expanded (its trace pair is the innermost line).
  printf '%s\n' '%*DEFINE(A)(a%B)' '%*DEFINE(B)(b%A x)' '%A' after >mutual.a51
  run mutual 1 mutual.a51 30
  bounded mutual
  [ "$(head -n 1 mutual.stdout)" = '**** ERROR 314 (mutual.a51, line #3) (0): MACRO STACK OVERFLOW' ] ||
    fail "mutual: first report: $(head -n 1 mutual.stdout)"
  { for ((i = 0; i < 64; i++)); do echo 'INSIDE EXPANSION: B'; done; echo 'INSIDE EXPANSION: A'; } \
    >mutual.trace.expect
  trace_of mutual >mutual.trace
  grep -qxE 'INSIDE (CALL:     |EXPANSION:) A' <(head -n 1 mutual.trace) ||
    fail "mutual: innermost trace line: $(head -n 1 mutual.trace)"
  tail -n +2 mutual.trace >mutual.below
  same "mutual: the call trace below the failing call" mutual.trace.expect mutual.below
  grep -qxF "$banner" mutual.src || fail "mutual: no error banner in the output"

  # A macro that calls itself twice: the first call nests until the stack is full, as for G.
  # Going on after the report would retry the second call at each of the 65 levels on the way
  # back, which doubles the work per level (2^65 calls); the run must end instead.
  printf '%s\n' '%*DEFINE(R)(%R %R x)' '%R' after >twice.a51
  run twice 1 twice.a51 30
  bounded twice
  [ "$(head -n 1 twice.stdout)" = '**** ERROR 314 (twice.a51, line #2) (0): MACRO STACK OVERFLOW' ] ||
    fail "twice: first report: $(head -n 1 twice.stdout)"
  grep -qxF "$banner" twice.src || fail "twice: no error banner in the output"

  # Inside an expression or an IF the calls nest in the grammar too: the parser's stack runs
  # out first and ends the run (fatal 328) before any result was written. Entries counted as
  # for a REPEAT (11 plus one per pass): the outer EVAL's '(' is entry 7, and each level adds
  # METACHAR code_mark call_form call_done_in_expression for %R and METACHAR code_mark EVAL '('
  # for the EVAL in its body, 8 entries; the 19th EVAL's '(' would be entry 151, so 19 EVAL
  # calls and 19 expansions of R are open. In the IF each level adds if_condition then_pending
  # THEN '(' literal_copy METACHAR call_form text_call_done METACHAR IF, 10 entries, and the
  # 15th IF's literal_copy would be entry 151: 15 IF calls, their conditions done (built-in),
  # and 15 expansions of R.
  local name body kind levels
  for name in expr cond; do
    if [ $name = expr ]; then
      body='%*DEFINE(R)(%EVAL(%R+1))' kind='INSIDE CALL:      EVAL' levels=19
    else
      body='%*DEFINE(R)(%IF(1)THEN(%R)FI)' kind='INSIDE EXPANSION: (BUILT-IN)' levels=15
    fi
    printf '%s\n' "$body" '%R' after >$name.a51
    run $name 1 $name.a51 30
    bounded $name
    printf '\n%s\n' "$banner" >$name.expect
    same "$name: the output" $name.expect $name.src
    {
      printf '**** ERROR 328 (%s.a51, line #2) (0): UNRECOVERABLE SYNTAX ERROR, PARSER TERMINATED\n' $name
      for ((i = 0; i < levels; i++)); do printf '\t\t\t%s\n\t\t\tINSIDE EXPANSION: R\n' "$kind"; done
    } >$name.stdout.expect
    same "$name: the report" $name.stdout.expect $name.stdout
  done
}

# ---------------------------------------------------------------------------------------------
errors_test() {
  ulimit -f 8192
  # A call of P inside an expression without P's leading '(' is error 311 for the P call inside
  # the EVAL call; what follows must not repeat reports for ever.
  printf '%s\n' '%EVAL(%DEFINE(P(A))()%P))' next >paren.a51
  run paren 1 paren.a51 30
  bounded paren
  printf '**** ERROR 311 (paren.a51, line #1) (0): MISSING DELIMETER\n\t\t\tINSIDE CALL:      P\n\t\t\tINSIDE CALL:      EVAL\n' \
    >paren.first.expect
  head -n 3 paren.stdout >paren.first
  same "paren: the first report" paren.first.expect paren.first
}

case $test_name in
  copy) copy_test ;;
  argument) argument_test ;;
  parens) parens_test ;;
  recursion) recursion_test ;;
  errors) errors_test ;;
  *) echo "stress.sh: unknown test $test_name"; exit 2 ;;
esac
exit $failed
