// action.cpp - the command runner.
//
// Each command record is expanded and unquoted when it runs, split into words, and its
// "<<TAG" words are replaced by the names of inline files that hold the following
// command records up to the tag line. The command is then echoed and run: as a nested
// builder run when its first word is the builder's name, else directly or through the
// command interpreter. Inline files live only as long as their command.
//
// The names of inline files on disk are kept in one list for the whole process, so
// that every exit can remove them; each command removes the ones it made.
#include "action.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "macro.h"
#include "paths.h"
#include "platform.h"
#include "runstate.h"
#include "token.h"

namespace {

struct ActionState {
    std::vector<std::string> inline_files; // on disk, oldest first
    NestedRunner nested = nullptr;         // set by the driver
};
ActionState action;

// What the interpreter or the started program receives for a word: the backslashes put
// before double quotes for the command line are taken out again.
std::string argument_text(const std::string &word)
{
    std::string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\' && i + 1 < word.size() && word[i + 1] == '"') continue;
        out += word[i];
    }
    return out;
}

void escape_double_quotes(std::string &text)
{
    if (text.find('"') == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '"') out += '\\';
        out += c;
    }
    text.swap(out);
}

// A new inline-file name in TMPDIR (the current directory when it is not set).
std::string inline_file_name()
{
    const char *tmpdir = std::getenv("TMPDIR");
    std::string dir = tmpdir ? tmpdir : "";
    std::optional<std::string> made = tempname(tmpdir ? &dir : nullptr, "mk", ".tmp");
    if (!made) fatal(1, "Cannot open temporary files");
    return *made;
}

// Creates a new inline file exclusively; returns its descriptor and name. A name that
// turns up between choosing and creating it is passed over for the next one.
int create_inline_file(std::string &name)
{
    for (;;) {
        name = inline_file_name();
        int fd = platform_create_exclusive(name);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fatal(1, "cannot open " + name);
    }
}

// Writes the inline text for tag from the commands after index `next`, which is moved
// past the tag line. to_stdout: show the text under -n instead of writing a file.
std::string make_inline_file(const std::vector<Command *> &cmds, size_t &next,
                             const std::string &tag, bool to_stdout)
{
    std::string name;
    std::FILE *out = stdout;
    if (to_stdout) {
        name = inline_file_name();
        std::printf("%s:\n", name.c_str());
    } else {
        int fd = create_inline_file(name);
        action.inline_files.push_back(name);
        out = fdopen(fd, "w");
        if (!out) {
            close(fd);
            fatal(1, "cannot open " + name);
        }
    }
    for (; next < cmds.size(); ++next) {
        check_interrupt();
        std::string text = expand(cmds[next]->text);
        if (text.compare(0, tag.size(), tag) == 0) {
            ++next;
            break;
        }
        unquote(text);
        std::fputs(text.c_str(), out);
        std::fputc('\n', out);
    }
    if (out == stdout) std::fflush(stdout);
    else if (std::fclose(out) != 0) fatal(1, "cannot open " + name);
    return name;
}

void remove_inline_files_from(size_t first)
{
    while (action.inline_files.size() > first) {
        platform_remove(action.inline_files.back());
        action.inline_files.pop_back();
    }
}

bool needs_interpreter(const Command &cmd, const std::string &line, const std::string &first)
{
    if (cmd.shell) return true;
    if (line.find_first_of("<|>") != std::string::npos) return true;
    for (const std::string &w : run.shell_words)
        if (w == first) return true;
    return false;
}

// Reports a non-zero exit code e; returns 1 when the target is abandoned (-k).
int command_failed(const Command &cmd, int e, int start_error)
{
    if (e == -1) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, std::strerror(start_error));
    }
    bool ignored = run.opt.i || cmd.ignore;
    fatal(0, "*** Error code " + std::to_string(e) +
                 (ignored || run.opt.k ? " (ignored)" : "."));
    if (ignored) {
        // An ignored error keeps the target; an interrupt still ends the run.
        if (proc.interrupted) run_exit(1);
        return 0;
    }
    remove_current_target();
    if (proc.interrupted) run_exit(1);
    if (run.opt.k) {
        proc.abandoned = true;
        return 1;
    }
    run_exit(1);
}

} // namespace

void unquote(std::string &text)
{
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char n = i + 1 < text.size() ? text[i + 1] : 0;
        if (quote == 0) {
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '\\' && (n == '"' || n == '\'' || n == '\\')) {
                out += n;
                ++i;
            } else {
                out += c;
            }
        } else if (quote == '"') {
            if (c == '\\' && (n == '"' || n == '\\')) {
                out += n;
                ++i;
            } else if (c == '"') {
                quote = 0;
            } else {
                out += c;
            }
        } else {
            if (c == '\'') quote = 0;
            else out += c;
        }
    }
    text.swap(out);
}

void remove_inline_files() { remove_inline_files_from(0); }

void remove_current_target()
{
    if (!proc.has_current_target) return;
    std::string name = proc.current_target;
    proc.has_current_target = false;
    proc.current_target.clear();
    if (Target *precious = find_target(".PRECIOUS")) {
        for (const FileRec *d : precious->deps)
            if (d->name == name) return;
    }
    std::fflush(stdout);
    if (platform_remove(name))
        std::fprintf(stderr, "%s: %s removed.\n", PROGRAM_NAME, name.c_str());
    else if (errno != ENOENT)
        std::fprintf(stderr, "%s: %s could not be removed.\n", PROGRAM_NAME, name.c_str());
}

void action_start(NestedRunner nested)
{
    action.nested = nested;
    proc.exit_cleanup = [] {
        remove_current_target();
        remove_inline_files();
    };
}

int run_commands(const std::vector<Command *> &cmds, const std::string *target)
{
    if (run.opt.q || cmds.empty()) return 0;
    for (size_t index = 0; index < cmds.size();) {
        Command &cmd = *cmds[index];
        size_t next = index + 1;
        size_t first_inline = action.inline_files.size();

        std::string text = expand(cmd.text);
        unquote(text);
        escape_double_quotes(text);
        std::vector<std::string> words = split_words(text);
        if (words.empty()) {
            // A command that expands to nothing (as after "a: b;") shows and runs nothing.
            index = next;
            continue;
        }
        bool nested = words[0] == run.make_name;
        // Under -n the inline text is shown instead of written, unless a nested run
        // (which runs under -n too) must read it.
        bool show_inline = run.opt.n && !run.opt.s && !cmd.silent && !nested;
        for (size_t w = 0; w < words.size(); ++w) {
            size_t at = words[w].find("<<");
            if (at == std::string::npos) continue;
            std::string tag = words[w].substr(at + 2);
            if (tag.empty()) {
                if (w + 1 >= words.size()) fatal(1, "<< requires a tag name");
                tag = words[w + 1];
                words[w + 1].clear();
            }
            std::string name = make_inline_file(cmds, next, tag, show_inline);
            words[w] = words[w].substr(0, at) + name;
        }

        std::string line;
        for (size_t w = 0; w < words.size(); ++w) {
            if (w) line += ' ';
            line += words[w];
        }
        // The argument vector leaves out the words that a tag emptied.
        std::vector<std::string> args;
        for (const std::string &w : words)
            if (!w.empty()) args.push_back(nested ? w : argument_text(w));

        check_interrupt();
        if (!run.opt.s && (run.opt.n || !cmd.silent)) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }

        int abandoned = 0;
        if (nested) {
            action.nested(args);
        } else if (!run.opt.n) {
            bool shell = needs_interpreter(cmd, line, words[0]);
            if (shell) cmd.shell = true;
            if (target) {
                proc.current_target = *target;
                proc.has_current_target = true;
            }
            int e = 0;
            if (shell) e = platform_run_shell(line);
            else if (!args.empty()) e = platform_run_program(args);
            int start_error = errno;
            remove_inline_files_from(first_inline);
            if (e != 0) abandoned = command_failed(cmd, e, start_error);
            proc.has_current_target = false;
            proc.current_target.clear();
        }
        remove_inline_files_from(first_inline);
        if (abandoned) return 1;
        index = next;
    }
    return 0;
}
