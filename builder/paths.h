// paths.h - path and temporary-name utilities of the builder.
//
// Both '\' and '/' separate components, and a leading letter and ':' name a drive.
// Each routine writes its results with the separator it is given, so the same code
// serves the host ('/') and the backslash forms of the toolchain's own conventions.
#pragma once

#include <optional>
#include <string>

#ifdef _WIN32
constexpr char HOST_SEPARATOR = '\\';
constexpr char PATH_LIST_SEPARATOR = ';';
#else
constexpr char HOST_SEPARATOR = '/';
constexpr char PATH_LIST_SEPARATOR = ':';
#endif

// Joins directory and relative, normalising "./" and "../" components.
std::string catpath(const std::string &directory, const std::string &relative,
                    char sep = HOST_SEPARATOR);

// The directory the running program came from (argument 0, else program_name searched
// in the current directory and along PATH), joined with relative when one is given.
// path_list and list_sep describe PATH; exe_suffix is appended to a name without '.'.
struct RelpathHost {
    std::string path_list;          // the value of PATH
    char list_sep = PATH_LIST_SEPARATOR;
    char sep = HOST_SEPARATOR;
    const char *exe_suffix = "";    // ".exe" on DOS and Windows
};
std::string relpath(const std::string &arg0, const std::string &program_name,
                    const std::string *relative);
std::string relpath_on(const RelpathHost &host, const std::string &arg0,
                       const std::string &program_name, const std::string *relative);

// A new file name "DIR/PREFIX" + base + EXT that did not exist when it was made;
// none when no name can be made.
std::optional<std::string> tempname(const std::string *directory, const std::string &prefix,
                                    const std::string &extension, char sep = HOST_SEPARATOR);
