// o_util.cpp - module names from paths, upper-case conversion.
#include "o_util.h"

void ut_toupper(std::string &text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

std::string ut_basename(const std::string &path)
{
    // The separators are tried one after another, not together: a "/" anywhere
    // wins over a later "\" (so "a/b\c.x" keeps "b\c").
    std::string::size_type cut = std::string::npos;
    for (char sep : {'/', ']', '\\', ':'}) {
        cut = path.rfind(sep);
        if (cut != std::string::npos)
            break;
    }
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    ut_toupper(name);
    return name;
}
