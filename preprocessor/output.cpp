// output.cpp - writing the destination: characters, call results, markers.
#include "output.h"

#include <cstdarg>
#include <cstring>

#include "input.h"

Output out;

void close_destination()
{
    if (!out.file)
        return;
    bool failed = std::fflush(out.file) != 0 || std::ferror(out.file);
    if (std::fclose(out.file) != 0)
        failed = true;
    out.file = nullptr;
    if (failed)
        out.write_failed = true;
}

void write_pending_marker()
{
    out.marker_pending = false;
    std::fprintf(out.file, "# %d \"%s\"\n", in.current_line, in.current_file_name);
}

void put_text(const char *s)
{
    if (!s || !*s || !out.file)
        return;
    size_t n = std::strlen(s);
    std::fwrite(s, 1, n, out.file);
    out.last_output_char = static_cast<unsigned char>(s[n - 1]);
}

void put_format(const char *format, ...)
{
    if (!format || !out.file)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(out.file, format, ap);
    va_end(ap);
    size_t n = std::strlen(format);
    if (n)
        out.last_output_char = static_cast<unsigned char>(format[n - 1]);
}
