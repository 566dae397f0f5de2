// co_input.cpp - reading the load file and the shared command-line options of kadnor and tulvas.
#include "co_input.h"

#include "co_error.h"

#include <cctype>
#include <climits>
#include <new>
#include <sys/stat.h>

// ---- Command line --------------------------------------------------------------------------

static const char *skip_blanks(const char *p)
{
    while (std::isspace((unsigned char)*p))
        ++p;
    return p;
}

bool co_scan_decimal(const char *text, long *value)
{
    const char *p = skip_blanks(text);
    bool neg = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!std::isdigit((unsigned char)*p))
        return false;
    long long v = 0;
    for (; std::isdigit((unsigned char)*p); ++p)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (v > INT_MAX)                  // an int holds the count; keep a value that overflowed large
        v = INT_MAX;
    *value = long(neg ? -v : v);
    return true;
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool co_scan_hex(const char *text, uint32_t *value)
{
    const char *p = skip_blanks(text);
    bool neg = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0)
        p += 2;
    if (hex_digit(*p) < 0)
        return false;
    uint64_t v = 0;
    for (; hex_digit(*p) >= 0; ++p)
        if (v <= 0xFFFFFFFFu)
            v = v * 16 + uint64_t(hex_digit(*p));
    if (v > 0xFFFFFFFFu)
        v = 0xFFFFFFFFu;
    *value = neg ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
    return true;
}

void hd_scansects(std::vector<long> &list)
{
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (list[i] == list[j])
                er_fatal1i("section %d specified twice.\n", list[i]);
            if (list[i] > list[j])
                std::swap(list[i], list[j]);
        }
}

void co_section_list(co_run &r, const char *text)
{
    const long MAX_SECTIONS = 255;
    r.sectnum.clear();
    const char *p = text;
    for (;;) {
        long v;
        // A negative number names no section: refused like text rather than converting nothing.
        if (!co_scan_decimal(p, &v) || v < 0)
            er_usr("-s option: illegal section list.\n");
        if (v > MAX_SECTIONS || long(r.sectnum.size()) == MAX_SECTIONS)
            er_fatal1i("a.out file can't contain more than %d sections!\n", MAX_SECTIONS);
        r.sectnum.push_back(v);
        // Step over the number's first character and the digits after it, then the separator.
        if (*p)
            ++p;
        while (std::isdigit((unsigned char)*p))
            ++p;
        if (!*p)
            break;
        ++p;
    }
    r.s_flag = true;
    hd_scansects(r.sectnum);
}

void co_file_name(co_run &r, const char *arg)
{
    if (!r.have_infile) {
        r.infile = arg;
        r.have_infile = true;
    } else if (!r.have_outfile) {
        r.outfile = arg;
        r.have_outfile = true;
    } else {
        er_fatal("I can use only one inputfile and one outputfile!\n");
    }
}

bool co_common_option(co_run &r, int argc, char **argv, int &i)
{
    const char *arg = argv[i];
    const char *value = arg + 2;
    switch (arg[1]) {
    case 'l': {
        long n;
        // A length of 0 would make no progress through the contents; it is refused like text.
        if (!co_scan_decimal(value, &n) || n == 0)
            er_usr("-l option, unrecognised length of line.\n");
        if (n < 0)
            er_fatal("-l option, negative length of line.\n");
        r.linelength = n;
        return true;
    }
    case 'z':
        r.z_flag = true;
        return true;
    case 's':
        co_section_list(r, value);
        return true;
    case 'p':
        if (!co_scan_hex(value, &r.sectoff))
            er_usr("-p option: offsetaddress not in hex notation.\n");
        r.p_flag = true;
        return true;
    case 'e':
        if (!co_scan_hex(value, &r.sectlen))
            er_usr("-e option: offsetaddress not in hex notation.\n");
        r.e_flag = true;
        return true;
    case 'o':
        if (*value) {
            r.outfile = value;
        } else if (i + 1 < argc) {
            r.outfile = argv[++i];
        } else {
            er_usr1("illegal option: %s\n", arg);   // "-o" with no name after it
        }
        r.have_outfile = true;
        return true;
    default:
        return false;
    }
}

void co_illegal_option(const char *arg) { er_usr1("illegal option: %s\n", arg); }

// ---- Reading -------------------------------------------------------------------------------

void hd_getofmt(co_run &r, const char *widths, uint32_t *fields)
{
    switch (lf_read_fields(r.f_inp, widths, fields)) {
    case lf_read_status::ok: return;
    case lf_read_status::bad_width: er_fatal("wrong number in hd_getofmt() formatstring.\n");
    case lf_read_status::eof: er_fatal1("unexpected end of inputfile \"%s\"\n", r.infile.c_str());
    }
}

void hd_head(co_run &r)
{
    uint32_t f[LF_MAX_FIELDS];
    hd_getofmt(r, LF_FMT_HEADER, f);
    r.head = lf_header_from_fields(f, false, 0);
    unsigned format = r.head.magic & ~unsigned(LF_MAGIC_ALLOWED_FLAGS);
    if (format != LF_MAGIC_FORMAT && format != LF_MAGIC_FORMAT_ALT)
        er_fatal1("\"%s\" is not a valid a.out file.\n", r.infile.c_str());
    r.target = r.head.kind >> LF_KIND_TARGET_SHIFT;
    r.nw_aout = r.target == LF_TARGET_80166 || (r.head.kind & LF_KIND_WIDE);
    // The extra word and the 16-bit count only when the layout byte is exactly 2.
    if ((r.head.kind & 0xFF) == LF_KIND_WIDE) {
        hd_getofmt(r, LF_FMT_HEADER_EXTRA, f);
        r.head.extra = uint16_t(f[0]);
        r.nsect = lf_wide_section_count(r.head);
    } else {
        r.nsect = r.head.nsect;
    }
}

void hd_sectrecs(co_run &r, unsigned count)
{
    try {
        r.sectptr.clear();
        // Grown as records arrive, so a huge count in a short file costs nothing.
        for (unsigned k = 0; k < count; ++k) {
            uint32_t f[LF_MAX_FIELDS];
            hd_getofmt(r, LF_FMT_SECTION, f);
            r.sectptr.push_back(lf_section_from_fields(f));
        }
    } catch (const std::bad_alloc &) {
        er_fatal("memory allocation failed (sectionrecords).\n");
    }
}

bool hd_has_ranges(const co_run &r)
{
    return (r.head.magic & LF_MAGIC_RANGES) || r.target == LF_TARGET_80166;
}

static void seek_to(co_run &r, uint64_t pos)
{
    if (pos > uint64_t(LLONG_MAX) || fseeko(r.f_inp, off_t(pos), SEEK_SET) != 0)
        er_fatal1("unexpected end of inputfile \"%s\"\n", r.infile.c_str());
}

static void load_ranges(co_run &r)
{
    off_t here = ftello(r.f_inp);
    lf_areas a = lf_compute_areas(r.head, r.nw_aout ? LF_HEADER_SIZE_WIDE : LF_HEADER_SIZE_NARROW,
                                  r.nsect, r.nw_aout ? LF_SYMBOL_SIZE_WIDE : LF_SYMBOL_SIZE_NARROW);
    seek_to(r, r.in_base + a.ranges);
    uint32_t f[LF_MAX_FIELDS];
    hd_getofmt(r, LF_FMT_RANGE_HEAD, f);
    unsigned count = lf_range_head_from_fields(f).count;
    try {
        r.ranges.reserve(count);
    } catch (const std::bad_alloc &) {
        er_fatal("memory allocation failed (range records)\n");
    }
    for (unsigned k = 0; k < count; ++k) {
        hd_getofmt(r, r.nw_aout ? LF_FMT_RANGE_WIDE : LF_FMT_RANGE_NARROW, f);
        range_record rec = lf_range_from_fields(f, r.nw_aout);
        r.ranges.push_back({rec.start, rec.end, rec.sect});
    }
    seek_to(r, uint64_t(here));
}

bool hd_getrange(co_run &r, unsigned section, uint32_t *address, uint32_t *length)
{
    if (!hd_has_ranges(r))
        return true;   // no range records: the caller's one piece stays as it is
    if (!r.ranges_loaded) {
        r.ranges_loaded = true;
        load_ranges(r);
    }
    for (size_t i = r.range_cursor; i < r.ranges.size(); ++i) {
        if (r.ranges[i].sect >= section + LF_SECT_FIRST) {
            *address = r.ranges[i].start;
            *length = r.ranges[i].end - r.ranges[i].start;
            r.range_cursor = i + 1;
            return true;
        }
    }
    return false;
}

bool hd_skip(co_run &r, uint64_t n)
{
    off_t pos = ftello(r.f_inp);
    if (pos < 0 || uint64_t(pos) + n > r.in_size)
        return false;
    return fseeko(r.f_inp, off_t(uint64_t(pos) + n), SEEK_SET) == 0;
}

bool hd_read(co_run &r, uint8_t *buf, size_t n)
{
    return std::fread(buf, 1, n, r.f_inp) == n;
}

// The walk seeks; input from a pipe or terminal is first copied into a temporary file.
// `st` is the input's status, null when it could not be had.
static void make_seekable(co_run &r, const struct stat *st)
{
    if (st && S_ISREG(st->st_mode) && fseeko(r.f_inp, 0, SEEK_CUR) == 0) {
        r.in_size = uint64_t(st->st_size);
        r.in_base = uint64_t(ftello(r.f_inp));   // a standard input may have been partly read
        return;
    }
    std::FILE *spool = std::tmpfile();
    if (!spool)
        er_fatal1("can't open \"%s\" for input.\n", r.infile.c_str());
    static char chunk[65536];
    size_t n;
    uint64_t total = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, r.f_inp)) > 0) {
        if (std::fwrite(chunk, 1, n, spool) != n)
            er_fatal1("can't open \"%s\" for input.\n", r.infile.c_str());
        total += n;
    }
    std::rewind(spool);
    r.f_inp = spool;
    r.in_size = total;
    r.in_base = 0;
}

void co_open_and_read(co_run &r)
{
    r.f_inp = r.have_infile ? std::fopen(r.infile.c_str(), "rb") : stdin;
    if (!r.f_inp)
        er_fatal1("can't open \"%s\" for input.\n", r.infile.c_str());
    // The input's status serves the check below and tells whether the input can be seeked.
    struct stat in_st;
    const bool have_st = fstat(fileno(r.f_inp), &in_st) == 0;
    // Opening the input's own file for writing would truncate it before it is read.
    if (have_st && (r.have_outfile ? lf_output_is_input(r.outfile.c_str(), in_st)
                                   : lf_output_fd_is_input(fileno(stdout), in_st)))
        er_fatal1("can't open \"%s\" for output.\n", r.outfile.c_str());
    r.out.file = r.have_outfile ? std::fopen(r.outfile.c_str(), "w") : stdout;
    if (!r.out.file)
        er_fatal1("can't open \"%s\" for output.\n", r.outfile.c_str());
    // The records are built in r.out's own buffer and written in large blocks.
    std::setvbuf(r.out.file, nullptr, _IOFBF, 1 << 16);
    co_err.output = &r.out;
    make_seekable(r, have_st ? &in_st : nullptr);

    hd_head(r);
    if (r.target == LF_TARGET_WORD)
        r.w_flag = true;
    // A list with more entries than the file has sections, or naming a section the file does not
    // have (the list is sorted, so its last entry is the highest), would convert less than asked.
    if (r.s_flag && (r.sectnum.size() > r.nsect || r.sectnum.back() >= long(r.nsect)))
        er_fatal1i("too many sections specified (there are only %d).\n", long(r.nsect));
    hd_sectrecs(r, r.nsect);
}

void co_close_output(co_run &r)
{
    co_out_flush(r.out);
    bool failed = std::fflush(r.out.file) != 0 || std::ferror(r.out.file);
    if (r.have_outfile)
        failed = std::fclose(r.out.file) != 0 || failed;
    co_err.output = nullptr;
    if (failed)
        er_fatal1("can't write \"%s\".\n", r.outfile.c_str());
}
