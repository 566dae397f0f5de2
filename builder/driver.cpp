// driver.cpp - the builder's driver: the fixed order of a run.
//
// Options (also those carried in MAKEFLAGS), macro arguments, the environment
// settings every command inherits, PRODDIR, the optional change of directory, the
// rules file, the makefiles, .INIT, the targets, .DONE, and the exit status. The
// same entry serves nested runs, which start with their caller's options.
#include "driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "action.h"
#include "macro.h"
#include "make.h"
#include "paths.h"
#include "platform.h"
#include "token.h"

// The installation's configuration directory, the last place of the rules file: relative
// to the program's directory unless absolute (the build can set it; packages use /etc).
#ifndef BODRIN_SYSCONFDIR
#define BODRIN_SYSCONFDIR "../etc"
#endif

const char *usage_text()
{
    return "Usage:\n\tbodrin [option...] [target...] [mac=def ...]\n"
           "\tbodrin -V\n"
           "\tbodrin -?\n"
           "\nSummary of options:\n"
           "\t-?\tShow invocation syntax.\n"
           "\t-D\tPrint makefile lines while being read. ``-DD'' produces more\n"
           "\t\tdetails.\n"
           "\t-G dirname\n"
           "\t\tChange to specified directory before reading a makefile\n"
           "\t-S\tUndo the effect of ``-k''\n"
           "\t-V\tDisplay version header only.\n"
           "\t-W target\n"
           "\t\tTreat target as if it has just been reconstructed.\n"
           "\t-d\tDisplay all time comparisons which indicate a target is out of\n"
           "\t\tdate. ``-dd'' produces more details.\n"
           "\t-e\tEnvironment variables override macro definitions.\n"
           "\t-f file\tUse file instead of ``makefile''. ``makefile''. ``-'' denotes\n"
           "\t\tstandard input.\n"
           "\t-i\tIgnore error codes returned by commands.\n"
           "\t-k\tOn error, abandon the work for the current target only.\n"
           "\t-n\tPerform a dry run.\n"
           "\t-q\tQuestion mode, don't build but set the exit status indicating\n"
           "\t\twhether or not the target is up to date.\n"
           "\t-r\tDo not read in the ``bodrin.mk'' file.\n"
           "\t-s\tSilent mode. Do not print commands before execution.\n"
           "\t-t\tTouch the target files instead of reconstructing them.\n"
           "\t-w\tRedirect warnings and errors to standard output.\n";
}

namespace {

void on_interrupt(int) { proc.interrupted = 1; }

// The handler stays installed after each signal (no one-shot reset).
void install_interrupt_handler()
{
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
}

[[noreturn]] void usage_exit()
{
    std::fputs(usage_text(), stdout);
    run_exit(1);
}

// Which argument lists receive what processing a word list finds.
struct ArgLists {
    std::vector<std::string> targets, definitions, makefiles;
};

bool passed_on(char letter) { return std::strchr("DSeiknqrst", letter) != nullptr; }

// Applies the option letters of one option argument; i is advanced past a value
// argument taken by G, W or f.
void option_argument(const std::vector<std::string> &words, size_t &i, ArgLists &lists,
                     bool &undo_k)
{
    const std::string &arg = words[i];
    for (size_t p = 1; p < arg.size(); ++p) {
        char c = arg[p];
        switch (c) {
        case 'D': ++run.opt.dcount; break;
        case 'S': undo_k = true; break; // takes effect when the whole word list is done
        case 'd': ++run.opt.debug; break;
        case 'e': run.opt.e = true; break;
        case 'i': run.opt.i = true; break;
        case 'k': run.opt.k = true; break;
        case 'n': run.opt.n = true; break;
        case 'q': run.opt.q = true; break;
        case 'r': run.opt.read_rules = false; break;
        case 's': run.opt.s = true; break;
        case 't': run.opt.t = true; break;
        case 'w': run.opt.w = true; break;
        case 'b': case '-': break;
        case 'G': case 'W': case 'f': {
            if (i + 1 >= words.size())
                usage_exit();
            const std::string &value = words[++i];
            if (c == 'G') {
                run.has_goto = true;
                run.goto_dir = value;
            } else if (c == 'W') {
                run.touched.push_back(value);
            } else {
                lists.makefiles.push_back(value);
            }
            p = arg.size(); // letters after the value letter are ignored
            break;
        }
        default: usage_exit();
        }
    }
    if (arg.size() > 1 && passed_on(arg.back()))
        run.makeflags_text += arg + " ";
}

// Processes a list of arguments as the command line does.
void process_words(const std::vector<std::string> &words, size_t first, ArgLists &lists)
{
    bool undo_k = false;
    for (size_t i = first; i < words.size(); ++i) {
        const std::string &w = words[i];
        if (w[0] == '-') {
            option_argument(words, i, lists, undo_k);
        } else if (w.find('=') != std::string::npos) {
            lists.definitions.push_back(w);
        } else {
            lists.targets.push_back(w);
        }
    }
    if (undo_k)
        run.opt.k = false;
}

void put_environment_settings()
{
    setenv("COPYRIGHT", "NORVALE", 1);
    setenv("QANDRIVE", "QUIET", 1);
    setenv("LOAD386", "QUIET", 1);
}

const std::string &argument0(const std::vector<std::string> &words)
{
    static const std::string none;
    return words.empty() ? none : words[0];
}

void define_proddir(const std::vector<std::string> &words)
{
    std::string up = "../";
    std::string dir = relpath(argument0(words), PROGRAM_NAME, &up);
    if (!dir.empty())
        dir.pop_back(); // the trailing separator
    macro_line("PRODDIR=" + dir);
}

void change_to_goto_dir()
{
    char *cwd = getcwd(nullptr, 0);
    if (!cwd)
        fatal(1, "chdir: current working directory name too long");
    run.return_dir = cwd;
    std::free(cwd);
    if (chdir(run.goto_dir.c_str()) != 0)
        fatal(1, std::string("-G: ") + std::strerror(errno));
}

void join_stderr_to_stdout()
{
    std::fflush(stdout);
    dup2(STDOUT_FILENO, STDERR_FILENO);
}

// Reads the rules file from the first place it opens in; its default target is forgotten.
void read_rules_file(const std::vector<std::string> &words)
{
    const char *home = std::getenv("HOME");
    for (const std::string &p : rules_file_places(argument0(words), home, BODRIN_SYSCONFDIR)) {
        if (std::FILE *f = std::fopen(p.c_str(), "r")) {
            read_makefile(f, p);
            rules.has_default = false;
            rules.default_target.clear();
            return;
        }
    }
}

void read_makefiles(const ArgLists &lists)
{
    for (const std::string &name : lists.makefiles) {
        if (name == "-") {
            int fd = dup(STDIN_FILENO);
            std::FILE *f = fd < 0 ? nullptr : fdopen(fd, "r");
            if (!f)
                fatal(1, "cannot open standard input.");
            read_makefile(f, "standard input");
        } else {
            std::FILE *f = std::fopen(name.c_str(), "r");
            if (!f)
                fatal(1, "cannot open " + name);
            read_makefile(f, name);
        }
    }
    if (!lists.makefiles.empty())
        return;
    if (std::FILE *f = std::fopen("makefile", "r"))
        read_makefile(f, "makefile");
    else if (lists.targets.empty())
        fatal(1, "No makefile, don't know what to make.");
}

// The stored (unexpanded) value of a macro, if it has one.
const std::optional<std::string> &stored_value(const char *name)
{
    return lookup_macro(name)->value;
}

void run_special(const char *name)
{
    if (Target *t = find_target(name)) {
        define_due_macros();
        run_commands(t->commands, nullptr);
    }
}

} // namespace

std::vector<std::string> rules_file_places(const std::string &arg0, const char *home,
                                           const std::string &sysconfdir)
{
    const std::string file = std::string(PROGRAM_NAME) + ".mk";
    std::vector<std::string> places{file};
    if (home && *home) {
        std::string h = home;
        char last = h.back();
        places.push_back(h + (last == ':' || last == '/' || last == '\\' ? "" : "/") + file);
    }
    // The program's directory is found once: for a bare name that is a search along PATH.
    const std::string dir = relpath(arg0, PROGRAM_NAME, nullptr);
    places.push_back(catpath(dir, "../etc/" + file));
    std::string conf = sysconfdir.empty() || sysconfdir.back() == '/' ? sysconfdir : sysconfdir + "/";
    conf += file;
    if (conf[0] != '/' && conf[0] != '\\')
        conf = catpath(dir, conf);
    if (conf != places.back())
        places.push_back(conf);
    return places;
}

int driver_run(const std::vector<std::string> &words)
{
    // Reset. The option bits not named here carry over into a nested run.
    install_interrupt_handler();
    action_start(nested_run);
    run.opt.w = false;
    run.opt.debug = 0;
    run.opt.dcount = 0;
    run.has_goto = false;
    run.goto_dir.clear();
    run.return_dir.clear();
    run.touched.clear();
    run.makeflags_text = "MAKEFLAGS+=";
    rules = RuleTable{};
    define_macro("$", "$");
    put_environment_settings();

    // MAKEFLAGS: its option letters count, its other words do not.
    if (const auto &flags = stored_value("MAKEFLAGS")) {
        ArgLists unused;
        std::vector<std::string> w{""};
        for (std::string &x : split_words(*flags))
            w.push_back(std::move(x));
        std::string keep = run.makeflags_text;
        process_words(w, 1, unused);
        run.makeflags_text = keep; // only the command line's options are passed on anew
    }

    run.start_time = platform_now();
    ArgLists lists;
    process_words(words, 1, lists);
    run.targets = lists.targets;
    run.definitions = lists.definitions;
    run.makefiles = lists.makefiles;
    for (const std::string &name : run.touched)
        add_file(name)->time = run.start_time;

    macro_line(run.makeflags_text);
    define_proddir(words);
    for (const std::string &d : lists.definitions)
        macro_line(d, true);

    if (run.opt.q)
        run.opt.n = true;
    if (run.opt.n)
        run.opt.t = false;
    if (run.has_goto)
        change_to_goto_dir();
    if (run.opt.w)
        join_stderr_to_stdout();

    if (run.opt.dcount > 1)
        run.opt.print_lines = true;
    if (run.opt.read_rules)
        read_rules_file(words);
    if (run.opt.dcount > 0)
        run.opt.print_lines = true;
    read_makefiles(lists);

    const auto &make = stored_value("MAKE");
    run.make_name = make ? *make : PROGRAM_NAME;
    const auto &shell = stored_value("SHELLCMD");
    run.shell_words = shell ? split_words(*shell) : std::vector<std::string>{};

    run_special(".INIT");
    if (!lists.targets.empty()) {
        for (const std::string &t : lists.targets)
            make_target(t, true);
    } else if (rules.has_default) {
        std::string t = rules.default_target;
        make_target(t, true);
    }
    run_special(".DONE");

    if (run.has_goto && chdir(run.return_dir.c_str()) != 0)
        fatal(1, std::string("cannot change dir: ") + std::strerror(errno));
    run.has_goto = false;

    if (run.opt.q && engine.out_of_date)
        return 1;
    if (run.level == 0 && proc.abandoned)
        return 1;
    return 0;
}

int nested_run_limit()
{
    size_t by_stack = platform_work_stack_bytes() / NESTED_RUN_STACK_BYTES;
    return by_stack < MAX_NESTED_RUNS ? static_cast<int>(by_stack) : MAX_NESTED_RUNS;
}

int nested_run(const std::vector<std::string> &words)
{
    int limit = nested_run_limit();
    if (run.level >= limit)
        fatal(1, "nested runs: more than " + std::to_string(limit) + " levels");
    std::vector<std::string> args = words;
    for (std::string &w : args) unquote(w);

    RunState saved_run = run;
    RuleTable saved_rules = std::move(rules);
    rules = RuleTable{};
    Target *saved_suffix = suffix_target;
    DiagState saved_diag = diag;
    std::unordered_set<std::string> saved_busy;
    saved_busy.swap(engine.busy_names);
    const Target *saved_due = engine.due_target; // none due: run_commands defined them
    FileTime saved_due_time = engine.due_time;
    engine.due_target = nullptr;

    run.level++;
    size_t mark = macro_push_level();
    int result = driver_run(args);
    macro_pop_level(mark);

    engine.busy_names.swap(saved_busy);
    engine.due_target = saved_due;
    engine.due_time = saved_due_time;
    diag = saved_diag;
    suffix_target = saved_suffix;
    rules = std::move(saved_rules);
    run = saved_run;
    return result;
}
