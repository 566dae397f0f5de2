// platform.cpp - POSIX implementation of the builder's host services.
//
// Children are started with posix_spawn, which reports a program that cannot be
// started as an error code in the parent (so the caller can print the host's message
// and treat it as exit code -1). The parent's signal handlers are left as they are: an
// interrupt reaches the child through the terminal's process group and the parent's
// handler only records it; waiting is resumed when the signal cuts it short.
//
// The builder's work is recursive (dependencies, suffix sources, includes, macro values,
// nested runs), so it runs on a thread with a stack far larger than the usual 8 MiB: a
// long dependency chain in a large makefile must not overflow it. The pages are only
// reserved; the memory is used as deep as the recursion actually goes.
#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

int32_t clamp_time(long long seconds)
{
    // INT32_MIN is "no time" for the callers, so a real time never takes that value.
    if (seconds > INT32_MAX) return INT32_MAX;
    if (seconds <= INT32_MIN) return INT32_MIN + 1;
    return static_cast<int32_t>(seconds);
}

int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int spawn_and_wait(const char *path, bool search, const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = 0;
    int rc = search ? posix_spawnp(&pid, path, nullptr, nullptr, argv.data(), environ)
                    : posix_spawn(&pid, path, nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return wait_for(pid);
}

} // namespace

std::optional<int32_t> platform_mtime(const std::string &name)
{
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return std::nullopt;
    return clamp_time(static_cast<long long>(st.st_mtime));
}

int32_t platform_now() { return clamp_time(static_cast<long long>(std::time(nullptr))); }

bool platform_set_time_now(const std::string &name)
{
    return utimensat(AT_FDCWD, name.c_str(), nullptr, 0) == 0;
}

bool platform_create_empty(const std::string &name)
{
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    return close(fd) == 0;
}

int platform_create_exclusive(const std::string &name)
{
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool platform_exists(const std::string &name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

int platform_run_program(const std::vector<std::string> &argv)
{
    if (argv.empty() || argv[0].empty()) {
        errno = ENOENT;
        return -1;
    }
    return spawn_and_wait(argv[0].c_str(), true, argv);
}

int platform_run_shell(const std::string &line)
{
    return spawn_and_wait("/bin/sh", false, {"sh", "-c", line});
}

bool platform_remove(const std::string &name) { return std::remove(name.c_str()) == 0; }

namespace {

struct StackState {
    size_t work_bytes = 0;       // the stack the work runs on; 0: the process's own
    uintptr_t top = 0;           // an address near the top of that stack; 0: not known
    uintptr_t floor = 0;         // below this address less than the reserve is left
};
StackState stack_state;

// The process's own stack: its limit, or 8 MiB when it has none.
size_t process_stack_bytes()
{
    constexpr size_t usual = size_t{8} << 20;
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return usual;
    return static_cast<size_t>(rl.rlim_cur);
}

struct StackCall {
    int (*fn)(void *);
    void *arg;
    int result;
};

// Notes the stack the work starts on (the caller's frame is near its top); stacks grow down.
int call_noting_stack(const StackCall &call)
{
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t usable = platform_work_stack_bytes();
    usable = usable > 2 * STACK_RESERVE_BYTES ? usable - STACK_RESERVE_BYTES : usable / 2;
    stack_state.top = here;
    stack_state.floor = here > usable ? here - usable : 0;
    return call.fn(call.arg);
}

void *stack_call_entry(void *p)
{
    auto *call = static_cast<StackCall *>(p);
    call->result = call_noting_stack(*call);
    return nullptr;
}

} // namespace

int platform_call_on_stack(size_t bytes, int (*fn)(void *), void *arg)
{
    StackCall call{fn, arg, 0};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return call_noting_stack(call);
    pthread_t thread;
    // The working thread allocates from the main arena, as the only thread doing work: a
    // second arena would grow by mprotect calls and hold memory of its own.
    mallopt(M_ARENA_MAX, 1);
    stack_state.work_bytes = bytes; // set before the thread starts, which reads it
    bool started = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                   pthread_create(&thread, &attr, stack_call_entry, &call) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        stack_state.work_bytes = 0;
        return call_noting_stack(call);
    }
    // Only the working thread takes the interrupt, as a single-threaded run would.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    pthread_join(thread, nullptr);
    return call.result;
}

size_t platform_work_stack_bytes()
{
    return stack_state.work_bytes ? stack_state.work_bytes : process_stack_bytes();
}

bool platform_stack_short()
{
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return stack_state.top != 0 && here < stack_state.floor;
}
