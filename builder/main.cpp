// main.cpp - bodrin, the 8051 program builder: the start-up step, then the driver.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "driver.h"
#include "startup.h"
#include "token.h"

// Running out of memory anywhere ends the run with the builder's own message.
static void out_of_memory() {
    std::set_new_handler(nullptr);
    fatal(1, "no room");
}

int main(int argc, char **argv) {
    std::set_new_handler(out_of_memory);
    startup_step(argc, argv, {"8051 program builder", usage_text(), 1});
    std::vector<std::string> words(argv, argv + argc);
    proc.argv0 = argc > 0 ? argv[0] : "";
    int status = driver_run(words);
    std::fflush(stdout);
    return status;
}
