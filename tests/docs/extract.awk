# extract.awk - pulls the marked blocks out of a Markdown page or a manual page.
#
#   awk -v format=md|man -f extract.awk FILE
#
# A marker comment names what the next block is:
#   Markdown:      <!-- example: NAME [FIXTURE...] -->   then an indented (4 blanks) block
#   manual page:   .\" example: NAME [FIXTURE...]       then a .nf ... .fi block
# Kinds: "example" (commands after "$ " and the output each gives), "file" (the block is the
# named file, written into the next example's folder), "editor" (a block an editor test reads)
# and "not tested" (the rest of the marker says why). Output, one block each:
#   @@KIND LINE ARGS...      (LINE: the block's first line in FILE)
#   the block's lines
#   @@end
# A block that shows a command ("$ " first) without a marker is an error, so that no example
# escapes the test. Errors go to the standard error stream as "FILE:LINE: text", status 1.

function fail(line, text) {
    printf "%s:%d: %s\n", FILENAME, line, text > "/dev/stderr"
    failed = 1
}

# Manual-page escapes that may appear in an example; any other one is an error, so that the
# text compared is exactly what the reader sees.
function unescape(s, line,    out, c, n) {
    out = ""
    while ((n = index(s, "\\")) > 0) {
        out = out substr(s, 1, n - 1)
        c = substr(s, n + 1, 1)
        if (c == "-" || c == "\\" || c == "e") { out = out (c == "-" ? "-" : "\\"); s = substr(s, n + 2) }
        else if (c == "&") { s = substr(s, n + 2) }
        else if (substr(s, n + 1, 3) == "(dq") { out = out "\""; s = substr(s, n + 4) }
        else if (substr(s, n + 1, 3) == "(aq") { out = out "'"; s = substr(s, n + 4) }
        else if (substr(s, n + 1, 3) == "(ga") { out = out "`"; s = substr(s, n + 4) }
        else { fail(line, "escape \\" c " in a marked block"); out = out "\\"; s = substr(s, n + 1) }
    }
    return out s
}

function marker(text, line,    kind) {
    kind = text
    sub(/:.*/, "", kind)
    if (kind != "example" && kind != "file" && kind != "editor" && kind != "not tested") {
        fail(line, "unknown marker \"" kind "\"")
        return
    }
    args = text
    if (!sub(/^[^:]*: */, "", args))
        args = ""
    if (args == "")
        fail(line, "marker \"" kind "\" without " (kind == "not tested" ? "its reason" : "a name"))
    pending = kind
    pending_line = line
}

function open_block(line) {
    if (pending != "" && pending != "not tested") {
        printf "@@%s %d %s\n", pending, line, args
        emitting = 1
    } else {
        emitting = 0
    }
    first = 1
    pending = ""
}

function block_line(s, line) {
    if (first && s ~ /^\$ / && !emitting && !skipping)
        fail(line, "an example (\"$ \" line) without a marker")
    first = 0
    if (emitting)
        print s
}

function close_block() {
    if (emitting)
        print "@@end"
    emitting = 0
}

# --- Markdown: indented blocks; blank lines inside a block belong to it when more of it follows.
format == "md" && /^<!-- .* -->$/ {
    t = $0
    sub(/^<!-- */, "", t)
    sub(/ *-->$/, "", t)
    if (t ~ /^(example|file|editor|not tested)(:|$)/) {
        if (in_block) { close_block(); in_block = 0; blanks = 0 }
        marker(t, FNR)
        skipping = (pending == "not tested")
        next
    }
}
format == "md" {
    if (in_block && $0 ~ /^$/) { blanks++; next }
    if ($0 ~ /^    /) {
        if (!in_block) { open_block(FNR); in_block = 1 }
        else while (blanks-- > 0) block_line("", FNR)
        blanks = 0
        block_line(substr($0, 5), FNR)
        next
    }
    if (in_block) { close_block(); in_block = 0; skipping = 0 }
    blanks = 0
    if (pending != "" && $0 !~ /^$/) {
        fail(pending_line, "marker not followed by an indented block")
        pending = ""
    }
    next
}

# --- Manual pages: .nf ... .fi blocks.
format == "man" && /^\.\\" / {
    t = substr($0, 5)
    if (t ~ /^(example|file|editor|not tested)(:|$)/) {
        marker(t, FNR)
        skipping = (pending == "not tested")
    }
    next
}
format == "man" && /^\.nf/ { open_block(FNR + 1); in_block = 1; next }
format == "man" && /^\.fi/ { close_block(); in_block = 0; skipping = 0; next }
format == "man" && in_block {
    if ($0 ~ /^[.']/)
        fail(FNR, "a request inside a marked block")
    block_line(unescape($0, FNR), FNR)
    next
}
format == "man" && pending != "" && !/^\.(PP|IP|TP|br|sp)/ {
    fail(pending_line, "marker not followed by a .nf block")
    pending = ""
}

END {
    if (in_block)
        close_block()
    if (pending != "")
        fail(pending_line, "marker at the end of the file")
    exit failed
}
