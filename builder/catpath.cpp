// catpath.cpp - joins a directory and a relative path and folds "./" and "../".
//
// The work is done with '/' as the only separator; the result is written with the
// separator the caller asks for. A drive is a first character followed by ':'.
#include "paths.h"

#include <algorithm>

namespace {

size_t drive_length(const std::string &p) { return p.size() >= 2 && p[1] == ':' ? 2 : 0; }

// The start of the last component of the result (after its drive): the text after
// the last '/' that is not the result's final character.
size_t last_component(const std::string &r, size_t drive)
{
    if (r.size() - drive < 2)
        return drive;
    size_t k = r.rfind('/', r.size() - 2);
    return k == std::string::npos || k < drive ? drive : k + 1;
}

void parent(std::string &result)
{
    size_t drive = drive_length(result);
    for (;;) {
        size_t start = last_component(result, drive);
        std::string comp = result.substr(start);
        bool is_root = comp == "/" && start == drive;
        if (comp.empty() || is_root || comp == "../") {
            result += "../";
            return;
        }
        result.resize(start);
        if (comp == "./" || comp[0] == '/')
            continue; // look at the "../" again
        return;
    }
}

} // namespace

std::string catpath(const std::string &directory, const std::string &relative, char sep)
{
    std::string dir = directory, rel = relative;
    std::replace(dir.begin(), dir.end(), '\\', '/');
    std::replace(rel.begin(), rel.end(), '\\', '/');

    size_t rel_drive = drive_length(rel);
    std::string result;
    if (rel_drive)
        result = rel.substr(0, 2);
    else if (!rel.empty() && rel[0] == '/')
        result = dir.substr(0, drive_length(dir));
    else
        result = dir;
    if (result.size() > drive_length(result) && result.back() != '/')
        result += '/';

    size_t p = rel_drive;
    for (size_t slash; (slash = rel.find('/', p)) != std::string::npos; p = slash + 1) {
        std::string comp = rel.substr(p, slash + 1 - p);
        if (comp == "./")
            continue;
        if (comp == "../")
            parent(result);
        else
            result += comp;
    }
    result += rel.substr(p);
    std::replace(result.begin(), result.end(), '/', sep);
    return result;
}
