// main.cpp - bodrin, the 8051 program builder: the start-up step, then the driver.
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "startup.h"

int main(int argc, char **argv) {
    startup_step(argc, argv, {"8051 program builder", usage_text(), 1});
    std::vector<std::string> words(argv, argv + argc);
    proc.argv0 = argc > 0 ? argv[0] : "";
    int status = driver_run(words);
    std::fflush(stdout);
    return status;
}
