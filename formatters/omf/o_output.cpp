// o_output.cpp - writing the OMF-51 records.
#include "o_output.h"

#include <cstdio>
#include <vector>

#include "o_error.h"
#include "o_input.h"

namespace {

// Builds most records in one shared vector: a begin step stores the type and two length
// placeholders, the caller appends contents, and an end step fills in the length, adds the
// checksum and writes. Debug items records bypass that vector and arrive prebuilt in the caller's
// buffer. Everything goes to one stream, so out_open must come before any record and out_close
// after the last.
constexpr size_t CONTENT_MAX = 250;  // data bytes per content record
// A length byte says at most 255; a longer name would corrupt the record.
constexpr size_t RECORD_NAME_MAX = 255;

struct OutputState {
    std::FILE *fpout = nullptr;
    std::vector<uint8_t> record;  // the record being assembled
} out;

void record_begin(uint8_t type)
{
    out.record.clear();
    out.record.push_back(type);
    out.record.push_back(0);
    out.record.push_back(0);
}

void record_name(const std::string &name)
{
    // A 300-character name is stored as length 255 and its first 255 characters, keeping count and
    // text in step.
    size_t n = name.size() < RECORD_NAME_MAX ? name.size() : RECORD_NAME_MAX;
    out.record.push_back(static_cast<uint8_t>(n));
    out.record.insert(out.record.end(), name.begin(), name.begin() + static_cast<long>(n));
}

// Fills in REC LEN, appends the checksum and writes the record.
void record_end()
{
    // Drops the three header bytes and counts the checksum still to come: a module header for
    // "PROG" holds 10 bytes here, giving 8. Both length bytes must be set before the checksum,
    // which covers them.
    size_t len = out.record.size() - 3 + 1;
    out.record[1] = static_cast<uint8_t>(len);
    out.record[2] = static_cast<uint8_t>(len >> 8);
    out.record.push_back(out_checksum(out.record.data(), out.record.size()));
    std::fwrite(out.record.data(), 1, out.record.size(), out.fpout);
}

}  // namespace

uint8_t out_checksum(const uint8_t *bytes, size_t n)
{
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(-sum);
}

void out_open(const char *path)
{
    out.fpout = std::fopen(path, "wb");
    if (!out.fpout)
        err_fatal("Cannot open \"%s\" for output.\n", path);
    // Static because the stream keeps using this buffer after the function returns, until fclose.
    static char buffer[1 << 16];
    std::setvbuf(out.fpout, buffer, _IOFBF, sizeof buffer);
    out.record.reserve(CONTENT_MAX + 8);
}

void out_close()
{
    bool failed = std::fflush(out.fpout) != 0 || std::ferror(out.fpout);
    // fclose stands first so that the short-circuit cannot skip it after an earlier failure.
    failed = std::fclose(out.fpout) != 0 || failed;
    out.fpout = nullptr;
    if (failed)
        err_fatal("Write error (output file)\n");
}

void out_head_module(const std::string &name)
{
    record_begin(0x02);
    record_name(name);
    out.record.push_back(0xFF);
    out.record.push_back(0x00);
    record_end();
}

void out_end_module(const std::string &name)
{
    record_begin(0x04);
    record_name(name);
    for (uint8_t b : {0x00, 0x00, 0x0F, 0x00})
        out.record.push_back(b);
    record_end();
}

// A length of 600 at 0x1000 gives records of 250, 250 and 100 bytes at 0x1000, 0x10FA and 0x11F4;
// length 0 writes nothing.
void out_recs_content(uint16_t address, uint32_t length)
{
    uint8_t data[CONTENT_MAX];
    while (length > 0) {
        size_t n = length < CONTENT_MAX ? length : CONTENT_MAX;
        size_t k = in_content(data, n);
        if (k > 0) {
            record_begin(0x06);
            out.record.push_back(0x00);  // segment ID
            out.record.push_back(static_cast<uint8_t>(address));
            out.record.push_back(static_cast<uint8_t>(address >> 8));
            out.record.insert(out.record.end(), data, data + k);
            record_end();
        }
        // The file ended inside the section's bytes: the bytes that were there
        // are written, and the run stops rather than leave the rest out silently.
        if (k < n)
            err_fatal("unexpected end of file on input");
        length -= static_cast<uint32_t>(n);
        address = static_cast<uint16_t>(address + k);
    }
}

void out_scope_def(const std::string &name, int block_type)
{
    record_begin(0x10);
    out.record.push_back(static_cast<uint8_t>(block_type));
    if (name.empty()) {
        out.record.push_back(1);
        out.record.push_back(0);
    } else {
        record_name(name);
    }
    record_end();
}

void out_sym_recs(uint8_t *buf, size_t length)
{
    // The checksum lands one past the contents, so the caller's buffer needs length + 1 bytes.
    buf[length] = out_checksum(buf, length);
    if (std::fwrite(buf, 1, length + 1, out.fpout) < length + 1)
        err_fatal("Write error (symbol records, type: %d)\n", buf[3]);
}
