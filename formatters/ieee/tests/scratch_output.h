// scratch_output.h - unit-test helper: points the record writer at a
// scratch file and reads back what was written.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output.h"

class ScratchOutput {
public:
    // Creates the file and opens the writer on it; false when that failed.
    bool open()
    {
        char name[] = "/tmp/quelto-test-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return false;
        close(fd);
        path_ = name;
        out_init(path_.c_str());
        return true;
    }
    ~ScratchOutput()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    // Closes the writer and returns the file's bytes.
    std::vector<uint8_t> bytes()
    {
        out_close();
        std::ifstream in(path_, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};
