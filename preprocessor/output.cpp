// output.cpp - writing the destination: characters, call results, markers.
#include "output.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "input.h"

// Sends text to the single destination stream held in out, from setting up its buffer to the
// closing flush, and writes nothing while the file pointer is null.
Output out;

void begin_destination()
{
    // Static because the stream goes on using this memory after the function returns.
    static char buffer[OUTPUT_BUFFER_SIZE];
    if (out.file)
        std::setvbuf(out.file, buffer, _IOFBF, sizeof buffer);
}

void flush_output()
{
    if (out.file)
        std::fflush(out.file);
}

void close_destination()
{
    if (!out.file)
        return;
    // ferror also catches a write that failed earlier, even when this last flush succeeds.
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
    put_format("# %d \"%s\"\n", in.current_line, in.current_file_name);
}

void put_text(const char *s)
{
    if (!s || !*s || !out.file)
        return;
    put_block(s, std::strlen(s));
}

void put_format(const char *format, ...)
{
    if (!format || !out.file)
        return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n > 0 && static_cast<size_t>(n) < sizeof text) {
        put_block(text, static_cast<size_t>(n));
    } else if (n > 0) {
        std::string long_text(static_cast<size_t>(n) + 1, '\0');
        // The first vsnprintf used up ap, so it must be started again. A text of exactly 512
        // characters already comes here, since the NUL needs a byte too.
        va_start(ap, format);
        std::vsnprintf(&long_text[0], long_text.size(), format, ap);
        va_end(ap);
        put_block(long_text.data(), static_cast<size_t>(n));
    }
    size_t length = std::strlen(format);
    if (length)
        out.last_output_char = static_cast<unsigned char>(format[length - 1]);
}
