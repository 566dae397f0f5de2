// main.cpp - bodrin, the 8051 program builder: the start-up step, then the driver on a
// deep stack; the exit status also says whether standard output could be written.
#include <new>
#include <string>
#include <vector>

#include "driver.h"
#include "platform.h"
#include "startup.h"
#include "token.h"

// Room for the recursion of very large makefiles (a dependency chain of a hundred
// thousand targets, say); only the part actually used takes memory.
constexpr size_t WORK_STACK_BYTES = sizeof(void *) >= 8 ? size_t{1} << 30 : size_t{64} << 20;

// Running out of memory anywhere ends the run with the builder's own message.
static void out_of_memory()
{
    std::set_new_handler(nullptr);
    fatal(1, "no room");
}

static int run_driver(void *words)
{
    return driver_run(*static_cast<const std::vector<std::string> *>(words));
}

int main(int argc, char **argv)
{
    std::set_new_handler(out_of_memory);
    startup_step(argc, argv, {"8051 program builder", usage_text(), 1, "bodrin: cannot write standard output\n"});
    std::vector<std::string> words(argv, argv + argc);
    proc.argv0 = argc > 0 ? argv[0] : "";
    int status = platform_call_on_stack(WORK_STACK_BYTES, run_driver, &words);
    process_end(output_status(status));
}
