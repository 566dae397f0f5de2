// runstate.cpp - the run state and the ways the run ends.
#include "runstate.h"

#include <cstdio>
#include <unistd.h>

RunState run;
ProcessState proc;

int output_status(int status)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: cannot write standard output\n", PROGRAM_NAME);
    return status == 0 ? 1 : status;
}

void run_exit(int status)
{
    if (proc.interrupted) {
        std::fflush(stdout);
        std::fprintf(stderr, "\n%s: ***Interrupt.\n", PROGRAM_NAME);
    }
    if (proc.exit_cleanup)
        proc.exit_cleanup();
    process_end(output_status(status == -1 ? 255 : status));
}

void process_end(int status)
{
    // The tables die with the process: tearing them down would only cost time.
    std::fflush(nullptr);
    _exit(status);
}

void check_interrupt()
{
    if (proc.interrupted)
        run_exit(1);
}
