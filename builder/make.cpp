// make.cpp - the make engine.
//
// make_target walks a target's dependencies depth first, each name being dealt with
// once per run: a file record whose time is set counts as done. A target is rebuilt
// when a dependency is newer than it or when it does not exist; a target without
// commands of its own goes to default_rules, which tries the suffix rules (a rule
// target named source-suffix + target-suffix) and then .DEFAULT.
//
// A name being made is marked busy in its file record (names without one are kept in
// engine.busy_names); a dependency that is already being made closes a cycle, and that
// edge is dropped with a warning instead of recursing forever. The engine goes from record
// to record by pointer; names are looked up only for suffix sources and special targets.
#include "make.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "action.h"
#include "macro.h"
#include "platform.h"
#include "runstate.h"
#include "token.h"

EngineState engine;

namespace {

// Marks a name as being made for the lifetime of the guard: in its file record, or in
// engine.busy_names for a name without one.
struct BusyGuard {
    FileRec *file = nullptr;
    std::unordered_set<std::string>::iterator it;
    bool inserted = false;
    explicit BusyGuard(FileRec *f) : file(f) { file->busy = true; }
    explicit BusyGuard(const std::string &name)
    {
        auto res = engine.busy_names.insert(name);
        it = res.first;
        inserted = res.second;
    }
    ~BusyGuard()
    {
        if (file) file->busy = false;
        else if (inserted) engine.busy_names.erase(it);
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

bool is_busy(const FileRec *f)
{
    return f->busy || (!engine.busy_names.empty() && engine.busy_names.count(f->name));
}

bool is_busy(const std::string &name)
{
    if (const FileRec *f = find_file(name)) return is_busy(f);
    return !engine.busy_names.empty() && engine.busy_names.count(name);
}

unsigned long time_bits(FileTime t) { return static_cast<unsigned long>(static_cast<uint32_t>(t)); }

void trace(const std::string &target, FileTime tt, const std::string &other, FileTime ot)
{
    std::printf("%s (0x%08lx) %s than %s (0x%08lx)\n", target.c_str(), time_bits(tt),
                tt < ot ? "older" : "newer", other.c_str(), time_bits(ot));
}

void warn_cycle(const std::string &from, const std::string &to)
{
    std::fflush(stdout);
    fatal(0, "circular dependency " + from + " <- " + to + " dropped.");
}

// Defines NAME, NAMED and NAMEF for one of the engine's path macros.
void define_path_macro(const char *letter, const std::string &value)
{
    std::string dir;
    bool has_dir = false;
    std::string file = split_path(value, &dir, &has_dir);
    std::string name(letter);
    define_macro(name, value);
    define_macro(name + "D", has_dir ? dir : std::string("."));
    define_macro(name + "F", file);
}

void define_command_macros(const std::string &target, const std::string &base,
                           const std::string &source)
{
    define_path_macro("@", target);
    define_path_macro("*", base);
    define_path_macro("<", source);
}

// A dependency that had no time of its own when its target's list was walked: skipped as
// part of a cycle (left out of the macros), or left without a time (counted as older).
struct Unsettled {
    size_t index;
    bool skipped;
};

// Defines $?, $!, $(?F) and $(!F) for target with time tt: $? the dependencies newer than
// it, $! the older ones followed by those; odd lists the unsettled ones by index.
void define_dependency_macros(const Target *target, FileTime tt, const std::vector<Unsettled> &odd)
{
    std::string q, qf, all, allf;
    size_t k = 0;
    for (size_t i = 0; i < target->deps.size(); ++i) {
        const FileRec *d = target->deps[i];
        bool older = true;
        if (k < odd.size() && odd[k].index == i) {
            if (odd[k++].skipped) continue;
        } else {
            older = d->time <= tt;
        }
        std::string &list = older ? all : q;
        std::string &list_f = older ? allf : qf;
        list += d->name + ' ';
        list_f += split_path(d->name) + ' ';
    }
    all += q;
    allf += qf;
    define_macro("?", q);
    define_macro("!", all);
    define_macro("?F", qf);
    define_macro("!F", allf);
}

// The time a name has in this run: its record's once dealt with, else the file's.
FileTime known_time(const std::string &name)
{
    FileRec *rec = find_file(name);
    if (rec && rec->time != NO_TIME) return rec->time;
    return file_time(name, false);
}

// The source of a suffix rule with suffix s for a target whose name without suffix is
// base: a dependency whose file-name part continues the file-name part of base with
// exactly s, else base + s.
std::string rule_source(const Target *target, const std::string &base, const std::string &s)
{
    if (target) {
        std::string base_file = split_path(base);
        for (const FileRec *d : target->deps) {
            std::string dep_file = split_path(d->name);
            size_t common = 0;
            while (common < dep_file.size() && common < base_file.size() &&
                   dep_file[common] == base_file[common])
                ++common;
            if (dep_file.compare(common, std::string::npos, s) == 0) return d->name;
        }
    }
    return base + s;
}

// Runs cmds for name, or touches it under -t. False when the target was abandoned.
bool rebuild(const std::string &name, const std::vector<Command *> &cmds, const std::string &base,
             const std::string &source)
{
    engine.out_of_date = true;
    ++engine.rebuilds;
    if (run.opt.t) {
        touch(name);
        return true;
    }
    define_command_macros(name, base, source);
    define_due_macros();
    return run_commands(cmds, &name) == 0;
}

} // namespace

void define_due_macros()
{
    if (!engine.due_target) return;
    const Target *target = engine.due_target;
    engine.due_target = nullptr;
    define_dependency_macros(target, engine.due_time, {});
}

FileTime file_time(const std::string &name, bool missing_is_now)
{
    check_interrupt();
    std::optional<int32_t> t = platform_mtime(name);
    if (t) return *t;
    return missing_is_now ? run.start_time : NO_TIME;
}

void touch(const std::string &name)
{
    std::printf("touch %s\n", name.c_str());
    std::fflush(stdout);
    if (platform_set_time_now(name)) return;
    if (errno == ENOENT && platform_create_empty(name)) return;
    std::perror("touch");
    run_exit(1);
}

int default_rules(const std::string &name, FileRec *rec, Target *target, bool top, bool force)
{
    size_t dot = name.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    unsigned long rebuilds = engine.rebuilds;
    FileTime nt = file_time(name, false);
    int result = 0;
    bool ran = false;

    if (suffix_target) {
        for (const FileRec *sdep : suffix_target->deps) {
            if (result != 0) break;
            const std::string &s = sdep->name;
            Target *rule = find_target(s + suffix);
            if (!rule) continue;
            std::string source = rule_source(target, base, s);
            if (is_busy(source)) {
                warn_cycle(name, source);
                continue;
            }
            FileTime st = known_time(source);
            if (st != NO_TIME || force) {
                result = make_target(source, false);
                st = known_time(source);
            }
            if (st > nt || (force && result != 0)) {
                if (run.opt.debug >= 1) trace(name, nt, source, st);
                if (!rebuild(name, rule->commands, base, source)) return 0;
                ran = true;
                result = 1;
            } else if (run.opt.debug >= 2 && st != NO_TIME) {
                trace(name, nt, source, st);
            }
        }
    }

    if (result == 0) {
        // .DEFAULT serves only a name that is missing or whose dependencies are newer.
        Target *fallback = find_target(".DEFAULT");
        if (fallback && (nt == NO_TIME || force)) {
            if (!rebuild(name, fallback->commands, base, std::string())) return 0;
            ran = true;
            result = 1;
        } else if (nt == NO_TIME && top) {
            fatal(1, "Don't know how to make " + name);
        }
    }

    // Under -n only a name whose commands would have run counts as new. The first look
    // at the file still holds unless some commands ran since.
    if (!rec && ran) rec = add_file(name);
    if (rec) {
        if (ran && run.opt.n) rec->time = run.start_time;
        else if (engine.rebuilds != rebuilds) rec->time = file_time(name, true);
        else rec->time = nt != NO_TIME ? nt : run.start_time;
    }

    if (result != 0) return result;
    return nt != NO_TIME ? 1 : 0;
}

int make_target(const std::string &name, bool top)
{
    if (FileRec *rec = find_file(name)) return make_file(rec, top);
    if (platform_stack_short()) fatal(1, "dependencies nested too deep: " + name);
    BusyGuard busy(name);
    return default_rules(name, nullptr, nullptr, top, false);
}

int make_file(FileRec *file, bool top)
{
    if (file->time != NO_TIME) return 1;
    const std::string &name = file->name;
    if (platform_stack_short()) fatal(1, "dependencies nested too deep: " + name);
    BusyGuard busy(file);
    Target *target = file->target;
    if (!target) return default_rules(name, file, nullptr, top, false);

    FileTime tt = file_time(name, false);
    FileTime newest = NO_TIME + 1;
    int r = 0;
    std::vector<Unsettled> odd; // stays empty (no allocation) on the usual path
    for (size_t i = 0; i < target->deps.size(); ++i) {
        FileRec *d = target->deps[i];
        if (is_busy(d)) {
            warn_cycle(name, d->name);
            odd.push_back({i, true});
            continue;
        }
        r |= make_file(d, false);
        FileTime dt = d->time;
        if (dt == NO_TIME) odd.push_back({i, false});
        if (dt > newest) newest = dt;
        if (run.opt.debug >= 2 || (run.opt.debug == 1 && dt > tt)) trace(name, tt, d->name, dt);
    }
    // Once every dependency has its time, the times no longer change, so the macros can
    // wait until commands need them; otherwise they are defined from the times seen here.
    engine.due_target = nullptr;
    if (odd.empty()) {
        engine.due_target = target;
        engine.due_time = tt;
    } else {
        define_dependency_macros(target, tt, odd);
    }

    if (target->commands.empty())
        return default_rules(name, file, target, false, newest > tt) != 0 ? 1 : r;

    if (newest <= tt) {
        file->time = tt;
        return r;
    }
    if (!rebuild(name, target->commands, std::string(), std::string())) return 0;
    file->time = run.opt.n ? run.start_time : file_time(name, true);
    return 1;
}
