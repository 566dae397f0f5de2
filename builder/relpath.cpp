// relpath.cpp - the directory the running program was started from.
//
// A name with a directory part gives it at once; a bare name is looked for in the
// current directory and then along PATH, as the command interpreter would find it.
#include "paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform.h"

namespace {

bool ends_in_separator(const std::string &s)
{
    return !s.empty() && (s.back() == '\\' || s.back() == '/' || s.back() == ':');
}

std::vector<std::string> path_elements(const std::string &list, char list_sep)
{
    std::vector<std::string> out;
    size_t p = 0;
    for (;;) {
        size_t q = list.find(list_sep, p);
        std::string e = list.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (!e.empty()) // an empty element names the current directory, tried first anyway
            out.push_back(e);
        if (q == std::string::npos)
            return out;
        p = q + 1;
    }
}

std::string program_directory(const RelpathHost &host, const std::string &name)
{
    size_t last = name.find_last_of("\\/:");
    if (last != std::string::npos)
        return name.substr(0, last + 1);
    std::string file = name;
    if (file.find('.') == std::string::npos)
        file += host.exe_suffix;
    if (platform_exists(file))
        return "";
    std::string dir;
    for (std::string e : path_elements(host.path_list, host.list_sep)) {
        if (!ends_in_separator(e))
            e += host.sep;
        dir = e;
        if (platform_exists(e + file))
            return dir;
    }
    return dir;
}

} // namespace

std::string relpath_on(const RelpathHost &host, const std::string &arg0,
                       const std::string &program_name, const std::string *relative)
{
    const std::string &name = arg0.empty() ? program_name : arg0;
    std::string dir = program_directory(host, name);
    std::replace(dir.begin(), dir.end(), '/', host.sep);
    return relative ? catpath(dir, *relative, host.sep) : dir;
}

std::string relpath(const std::string &arg0, const std::string &program_name,
                    const std::string *relative)
{
    RelpathHost host;
    if (const char *p = std::getenv("PATH"))
        host.path_list = p;
#ifdef _WIN32
    host.exe_suffix = ".exe";
#endif
    return relpath_on(host, arg0, program_name, relative);
}
