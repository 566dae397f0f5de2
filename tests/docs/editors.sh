#!/usr/bin/env bash
# editors.sh README BINDIR - the editor patterns that README.md gives (its "editor: vim" and
# "editor: emacs" blocks) must find the files and lines in the messages the programs really print.
#
# The messages come from one bodrin run whose commands fail in every way shown below, and from a
# makefile with a bad line. vim reads them with :cgetfile into the quickfix list; Emacs with
# compilation-mode, once with only the README's entries and once with its own ones as well.
set -u
readme=$1
bin_dir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/editors.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# The blocks, as a user would copy them.
awk -v format=md -f "$here/extract.awk" "$readme" >"$work/blocks" || exit 1
awk -v want="$work/vimrc" '/^@@editor [0-9]+ vim$/ { on = 1; next } /^@@end$/ { on = 0 } on { print > want }' "$work/blocks"
awk -v want="$work/emacs.el" '/^@@editor [0-9]+ emacs$/ { on = 1; next } /^@@end$/ { on = 0 } on { print > want }' "$work/blocks"
for f in vimrc emacs.el; do
  [ -s "$work/$f" ] || { echo "FAIL: $readme has no editor block for $f"; exit 1; }
done

# Real messages.
mkdir "$work/run"
cd "$work/run" || exit 1
export PATH="$bin_dir:$PATH" COPYRIGHT=NORVALE LC_ALL=C HOME="$work/run"
unset MAKEFLAGS
printf 'start:  mov a,#%%EVAL(2+)\n$IC(regs.inc)\n' >prog.a51
printf 'x\n %%EVAL(1 2)\n' >regs.inc
echo garbage >bad.out
printf 'all:\n' >makefile
for c in 'zarvex prog.a51' 'zarvex nosuch.a51' 'kadnor bad.out' 'tulvas nosuch.out' \
         'brisal nosuch.out x.omf' 'brisal bad.out x.omf' 'quelto bad.out x.ieee'; do
  printf '\t-%s\n' "$c" >>makefile
done
printf '\t+exit 2\n' >>makefile
printf 'all:\n\techo\nbad line here\n' >bad.mk
{ bodrin -r; bodrin -r -f bad.mk; } >messages.txt 2>&1

ignored=':0:-1:*** Error code 1 (ignored)'
expect_vim="prog.a51:1:304:ILLEGAL EXPRESSION|INSIDE CALL:      EVAL
regs.inc:2:304:ILLEGAL EXPRESSION|INSIDE CALL:      EVAL|INSIDE EXPANSION: include
$ignored
nosuch.a51:0:332:CANNOT OPEN SOURCE FILE: \"nosuch.a51\"
$ignored
bad.out:0:-1:Fatal: unexpected end of inputfile \"bad.out\"
$ignored
nosuch.out:0:-1:Fatal: can't open \"nosuch.out\" for input.
$ignored
nosuch.out:0:-1:Cannot open \"nosuch.out\" for input.
$ignored
:0:-1:unexpected end of file on input
$ignored
:0:-1:unexpected end of file on input
$ignored
:0:-1:*** Error code 2.
bad.mk:3:-1:Unexpected end of line seen"

expect_emacs='prog.a51:1
regs.inc:2
nosuch.a51:0
bad.out:0
nosuch.out:0
nosuch.out:0
bad.mk:3'

check() { # label expected actual-file
  if [ "$2" != "$(cat "$3")" ]; then
    echo "FAIL: $1"
    diff -u --label expected --label actual <(printf '%s\n' "$2") "$3"
    echo "--- the messages:"
    cat messages.txt
    failed=1
  fi
}

if command -v vim >/dev/null; then
  vim -es -u NONE -N -i NONE -S "$work/vimrc" -c 'cgetfile messages.txt' \
    -c 'call writefile(map(filter(getqflist(), "v:val.valid"), {_, e -> bufname(e.bufnr) . ":" . e.lnum . ":" . e.nr . ":" . substitute(e.text, "\n", "|", "g")}), "vim.txt")' \
    -c 'qa!' </dev/null >/dev/null 2>&1
  [ -f vim.txt ] || { echo "FAIL: vim wrote no quickfix list"; failed=1; touch vim.txt; }
  check "vim errorformat" "$expect_vim" vim.txt
else
  echo "FAIL: vim is not installed (tests/deps.sh installs it)"
  failed=1
fi

if command -v emacs >/dev/null; then
  cat >"$work/read.el" <<'EOF'
;; Loads the README's entries, reads the messages in compilation-mode and prints FILE:LINE for
;; each error found. With "only", just the README's entries are active.
(require 'compile)
(require 'seq)
(let ((before compilation-error-regexp-alist))
  (load (nth 0 command-line-args-left) nil t)
  (when (equal (nth 2 command-line-args-left) "only")
    (setq compilation-error-regexp-alist
          (seq-difference compilation-error-regexp-alist before))))
(let ((out '()))
  (with-temp-buffer
    (insert-file-contents (nth 1 command-line-args-left))
    (compilation-mode)
    (compilation--ensure-parse (point-max))
    (goto-char (point-min))
    (while (not (eobp))
      (let ((msg (get-text-property (point) 'compilation-message)))
        (when (and msg (compilation--message->loc msg))
          (let ((loc (compilation--message->loc msg)))
            (push (format "%s:%s" (caar (compilation--loc->file-struct loc))
                          (or (compilation--loc->line loc) 0))
                  out))))
      (forward-line 1)))
  (princ (mapconcat #'identity (nreverse out) "\n"))
  (terpri))
(kill-emacs 0)
EOF
  for mode in only all; do
    emacs --batch -Q -l "$work/read.el" "$work/emacs.el" messages.txt $mode >emacs.$mode 2>emacs.err ||
      { echo "FAIL: emacs"; cat emacs.err; failed=1; }
    check "emacs compilation-error-regexp-alist ($mode)" "$expect_emacs" emacs.$mode
  done
else
  echo "FAIL: emacs is not installed (tests/deps.sh installs emacs-nox)"
  failed=1
fi
exit $failed
