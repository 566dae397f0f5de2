// tempname.cpp - names for the builder's temporary files.
//
// A run makes one base text from the clock (seven hexadecimal digits) and then
// counts up letters behind it, so successive names differ and a name that exists
// on disk is passed over.
#include "paths.h"

#include <chrono>
#include <cstdio>

#include "platform.h"

namespace {

struct TempNameState {
    bool started = false;
    char digits[8] = {};
    char letters[5] = {}; // up to four letters, the first one counting fastest
};
TempNameState temp;

void start_base()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    unsigned long v = static_cast<unsigned long>(ms / 50) & 0xFFFFFFFul;
    std::snprintf(temp.digits, sizeof temp.digits, "%07lx", v);
    temp.started = true;
}

// Advances the letter counter: a, b, ..., z, aa, ba, ..., za, ab, ...
// False when all four positions carried over (every name has been made).
bool advance_letters()
{
    for (int i = 0; i < 4; ++i) {
        char &c = temp.letters[i];
        if (c == 0) {
            c = 'a';
            return true;
        }
        if (c < 'z') {
            ++c;
            return true;
        }
        c = 'a';
    }
    return false;
}

} // namespace

std::optional<std::string> tempname(const std::string *directory, const std::string &prefix,
                                    const std::string &extension, char sep)
{
    if (!temp.started)
        start_base();
    for (;;) {
        if (!advance_letters())
            return std::nullopt;
        std::string base = std::string(temp.digits) + temp.letters;
        std::string name = directory ? *directory : "";
        if (!name.empty() && name.back() != '\\' && name.back() != '/' && name.back() != ':')
            name += sep;
        name += prefix;
        if (prefix.size() + base.size() > 8) {
            size_t keep = prefix.size() < 8 ? 8 - prefix.size() : 0;
            base = base.substr(base.size() - keep);
        }
        name += base + extension;
        if (!platform_exists(name))
            return name;
    }
}
