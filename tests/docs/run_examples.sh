#!/usr/bin/env bash
# run_examples.sh DOC BINDIR - runs the marked examples of one page and compares what they print.
#
# DOC is a Markdown page (*.md) or a manual page (*.1); extract.awk finds its marked blocks.
# An example block holds commands, each on a line after "$ ", and below each command the lines
# it prints (standard output and standard error together, as a terminal shows them). Each
# example runs in a fresh scratch folder holding:
#   - the "file" blocks written since the previous example, each under its name;
#   - the fixtures the marker names: tests/docs/fixtures/NAME/, where every NAME.desc becomes
#     the load file NAME.out through ldgen.
# The commands of one example run one after another in that folder, each in its own bash (so a
# "cd" or a variable does not carry over), with the programs and the test tools first on PATH,
# COPYRIGHT=NORVALE, LC_ALL=C and HOME set to the scratch folder (so no rules file of the user's
# is read). A command gets 30 seconds.
set -u
doc=$1
bin_dir=$(cd "$2" && pwd)
tools_dir=$(cd "$bin_dir/.." && pwd)/tools
here=$(cd "$(dirname "$0")" && pwd)
format=md
case $doc in *.[1-9]) format=man ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/docs.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
blocks=$work/blocks
awk -v format=$format -f "$here/extract.awk" "$doc" >"$blocks" || exit 1

failed=0
examples=0
pending=$work/pending
mkdir "$pending"

# setup_fixture NAME DIR - copies a fixture folder into DIR, load files made from their text.
setup_fixture() {
  local src=$here/fixtures/$1
  [ -d "$src" ] || { echo "$doc: no fixture $1"; return 1; }
  cp -R "$src/." "$2/"
  local d
  for d in "$2"/*.desc; do
    [ -e "$d" ] || continue
    "$tools_dir/ldgen" "$d" "${d%.desc}.out" || return 1
    rm "$d"
  done
}

# run_example LINE NAME FIXTURES... < block - one example; returns 1 when any output differs.
run_example() {
  local line=$1 name=$2
  shift 2
  local dir=$work/ex.$examples
  mkdir -p "$dir/run" "$dir/expect" "$dir/got"
  cp -R "$pending/." "$dir/run/"
  rm -rf "$pending" && mkdir "$pending"
  local f
  for f in "$@"; do setup_fixture "$f" "$dir/run" || return 1; done

  # The commands become one script; each one's output goes to its own file.
  local n=0 script=$dir/script
  : >"$script"
  while IFS= read -r l; do
    if [[ $l == '$ '* ]]; then
      n=$((n + 1))
      : >"$dir/expect/$n"
      printf '{ timeout 30 bash -c %q; } >%q 2>&1 </dev/null\n' "${l#\$ }" "$dir/got/$n" >>"$script"
    elif [ $n = 0 ]; then
      echo "$doc:$line: example $name: output before the first command"
      return 1
    else
      printf '%s\n' "$l" >>"$dir/expect/$n"
    fi
  done
  [ $n -gt 0 ] || { echo "$doc:$line: example $name has no command"; return 1; }
  (
    cd "$dir/run" || exit 99
    export PATH="$bin_dir:$tools_dir:$PATH" COPYRIGHT=NORVALE LC_ALL=C HOME="$dir/run"
    unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES TMPDIR ASMDIR
    bash "$script"
  )
  local i bad=0
  for ((i = 1; i <= n; i++)); do
    if ! cmp -s "$dir/expect/$i" "$dir/got/$i"; then
      echo "FAIL: $doc:$line: example $name, command $i: $(grep '^\$ ' "$blocks.cur" | sed -n "${i}p")"
      diff -u --label "the page shows" --label "the program gives" "$dir/expect/$i" "$dir/got/$i" | head -n 40
      bad=1
    fi
  done
  return $bad
}

while IFS= read -r head; do
  [[ $head == '@@'* ]] || { echo "$doc: unexpected line in the extracted blocks: $head"; exit 1; }
  read -r kind line args <<<"${head#@@}"
  : >"$blocks.cur"
  while IFS= read -r l && [ "$l" != '@@end' ]; do printf '%s\n' "$l" >>"$blocks.cur"; done
  case $kind in
    file)
      mkdir -p "$(dirname "$pending/$args")"
      cp "$blocks.cur" "$pending/$args"
      ;;
    example)
      examples=$((examples + 1))
      # shellcheck disable=SC2086 # the marker's words: the name, then the fixtures
      run_example "$line" $args <"$blocks.cur" || failed=1
      ;;
    editor) ;;   # read by the editor test
  esac
done <"$blocks"

[ -n "$(ls -A "$pending")" ] && { echo "$doc: a file block after the last example"; failed=1; }
echo "$doc: $examples examples"
exit $failed
