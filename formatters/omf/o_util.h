// o_util.h - name helpers of brisal.
#pragma once

#include <string>

// Upper-cases the ASCII letters of `text` in place.
void ut_toupper(std::string &text);

// The module name made from a path: the part behind the last "/", or when
// there is none behind the last "]", else the last "\", else the last ":",
// else the whole path; then cut at its last "." and upper-cased.
// "C:\WORK\prog.abs" gives "PROG"; "a/b\c.x" gives "B\C".
std::string ut_basename(const std::string &path);
