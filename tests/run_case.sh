#!/usr/bin/env bash
# run_case.sh CASEDIR BINDIR - runs one command-line case and compares what it did.
#
# A case is a directory:
#   cmd             shell lines run with bash in a scratch copy of in/ (PATH has the programs
#                   and the test tools first); its exit status is the case's status
#   in/             input files, copied into the scratch directory (optional)
#   stdin           fed to cmd's standard input (optional; otherwise /dev/null)
#   expect/stdout   expected standard output  (missing: must be empty)
#   expect/stderr   expected standard error   (missing: must be empty)
#   expect/status   expected exit status      (missing: 0)
#   expect/files/   files that must exist afterwards with exactly these bytes
#   expect/absent   names (one per line) that must not exist afterwards
# COPYRIGHT=NORVALE is set, so banners stay out unless a case asks for them.
set -u
case_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
tools_dir=$(cd "$bin_dir/.." && pwd)/tools

work=$(mktemp -d "${TMPDIR:-/tmp}/case.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run"
[ -d "$case_dir/in" ] && cp -R "$case_dir/in/." "$work/run/"

stdin_file=/dev/null
[ -f "$case_dir/stdin" ] && stdin_file="$case_dir/stdin"

(
  cd "$work/run" || exit 99
  export PATH="$bin_dir:$tools_dir:$PATH" COPYRIGHT=NORVALE LC_ALL=C CASE_DIR="$case_dir"
  # A case run from `make test` must not see the outer make's settings.
  unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES
  exec bash "$case_dir/cmd" <"$stdin_file" >"$work/stdout" 2>"$work/stderr"
)
status=$?

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A file is shown as text when it holds only printable characters, tabs and line ends.
is_text() { ! LC_ALL=C grep -q -P '[^\x09\x0a\x0d\x20-\x7e]' "$1"; }

show_diff() { # expected actual label
  if is_text "$1" && is_text "$2"; then
    diff -u --label "expected $3" --label "actual $3" "$1" "$2"
  else
    diff -u --label "expected $3 (hex)" --label "actual $3 (hex)" \
      <(od -An -tx1 -v "$1") <(od -An -tx1 -v "$2")
  fi
}

compare() { # expected-file-or-empty actual label
  local exp=$1
  [ -f "$exp" ] || exp=/dev/null
  if ! cmp -s "$exp" "$2"; then
    fail "$3 differs"
    show_diff "$exp" "$2" "$3" | head -n 60
  fi
}

compare "$case_dir/expect/stdout" "$work/stdout" stdout
compare "$case_dir/expect/stderr" "$work/stderr" stderr

want_status=0
[ -f "$case_dir/expect/status" ] && want_status=$(tr -d ' \n' <"$case_dir/expect/status")
[ "$status" = "$want_status" ] || fail "exit status $status, expected $want_status"

if [ -d "$case_dir/expect/files" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/expect/files/"}
    if [ -e "$work/run/$rel" ]; then
      compare "$f" "$work/run/$rel" "file $rel"
    else
      fail "file $rel was not written"
    fi
  done < <(find "$case_dir/expect/files" -type f -print0 | sort -z)
fi

if [ -f "$case_dir/expect/absent" ]; then
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    [ -e "$work/run/$name" ] && fail "file $name exists but should not"
  done <"$case_dir/expect/absent"
fi

exit $failed
