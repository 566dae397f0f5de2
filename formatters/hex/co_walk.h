// co_walk.h - the section walk shared by kadnor and tulvas (co_process).
//
// The walk reads the stored contents of the sections in table order and turns
// them into data records of at most `linelength` bytes, each with a load
// address. A section is one piece at its start address, or is cut into pieces
// by its range records: each record one piece (start, end - start bytes), or,
// for target 6, the records are gaps and the pieces are the stretches between
// them. -s selects sections, -p skips into the first converted section, -e
// limits the bytes converted, and the walk then ends after that section.
//
// The record format is the writer's business. A writer provides:
//   static const char *E_WITHOUT_P;             message for -e with nothing left and no -p
//   static const char *P_TOO_BIG;               message (with %d) for -p beyond the section
//   void begin_section(co_run &);
//   uint32_t begin_piece(co_run &, uint32_t a);  address to use for the piece's first record
//   uint32_t record(co_run &, const uint8_t *data, size_t n, uint32_t a, bool full);
//                                                writes one data record, returns the next address
// Records hold at most CO_RECORD_BUFFER bytes of data; a longer record's bytes are
// read and counted but not kept (every writer refuses such a record).
//
// A piece's bytes are read in large blocks, never beyond the bytes the piece
// converts, so the input stands where the next piece or section expects it.
#pragma once

#include "co_error.h"
#include "co_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

constexpr size_t CO_RECORD_BUFFER = 512;
constexpr size_t CO_IN_BLOCK = 1 << 16;   // bytes of a piece read at once

struct co_walk_state {
    bool end_walk = false;           // an -e record was formed: stop after this section
    uint8_t data[CO_RECORD_BUFFER];
    // The piece's bytes read ahead: block[pos, len) is not yet handed out, and
    // piece_left more bytes of the piece are still in the file.
    std::vector<uint8_t> block = std::vector<uint8_t>(CO_IN_BLOCK);
    size_t pos = 0, len = 0;
    uint64_t piece_left = 0;
};

// Reads n content bytes of section k into the buffer (keeping at most its size).
inline void co_read_record(co_run &r, co_walk_state &ws, unsigned k, size_t n)
{
    size_t keep = std::min(n, CO_RECORD_BUFFER);
    bool ok = hd_read(r, ws.data, keep);
    for (size_t left = n - keep; ok && left > 0;) {
        uint8_t scratch[CO_RECORD_BUFFER];
        size_t part = std::min(left, sizeof scratch);
        ok = hd_read(r, scratch, part);
        left -= part;
    }
    if (!ok)
        er_fatal1i("unexpected end of inputfile while reading contents of section %d.\n", k);
}

// The next n content bytes of section k from the piece's block, n <= CO_RECORD_BUFFER.
inline const uint8_t *co_take(co_run &r, co_walk_state &ws, unsigned k, size_t n)
{
    if (ws.len - ws.pos < n) {
        size_t kept = ws.len - ws.pos;
        std::memmove(ws.block.data(), ws.block.data() + ws.pos, kept);
        size_t want = size_t(std::min<uint64_t>(ws.block.size() - kept, ws.piece_left));
        size_t got = std::fread(ws.block.data() + kept, 1, want, r.f_inp);
        ws.piece_left -= got;
        ws.pos = 0;
        ws.len = kept + got;
        if (ws.len < n)
            er_fatal1i("unexpected end of inputfile while reading contents of section %d.\n", k);
    }
    const uint8_t *p = ws.block.data() + ws.pos;
    ws.pos += n;
    return p;
}

// A record's n content bytes: from the block when records fit the record buffer,
// else read (and counted) one by one into it.
inline const uint8_t *co_record_bytes(co_run &r, co_walk_state &ws, unsigned k, size_t n)
{
    if (size_t(r.linelength) <= CO_RECORD_BUFFER)
        return co_take(r, ws, k, n);
    co_read_record(r, ws, k, n);
    return ws.data;
}

// The records of one converted piece: n bytes from address `a` on. Returns false when the
// -e count is used up, so nothing more of the section is converted.
template <class W>
bool co_piece(co_run &r, W &w, co_walk_state &ws, unsigned k, uint32_t a, uint64_t n)
{
    const size_t len = size_t(r.linelength);
    a = w.begin_piece(r, a);
    // The piece converts n bytes, or under -e as many as the count still allows.
    ws.pos = ws.len = 0;
    ws.piece_left = r.e_flag ? std::min<uint64_t>(n, r.sectlen) : n;
    while (n >= len) {
        size_t m = len;
        if (r.e_flag) {
            m = std::min<uint64_t>(len, r.sectlen);
            r.sectlen -= uint32_t(m);
            ws.end_walk = true;
            if (m == 0)
                return false;
        }
        a = w.record(r, co_record_bytes(r, ws, k, m), m, a, true);
        if (r.e_flag && r.sectlen == 0)
            return false;
        n -= len;
    }
    if (n > 0) {
        size_t m = size_t(n);
        if (r.e_flag) {
            if (r.sectlen == 0)
                return false;
            ws.end_walk = true;
            m = std::min<uint64_t>(n, r.sectlen);
            r.sectlen -= uint32_t(m);
        }
        w.record(r, co_record_bytes(r, ws, k, m), m, a, false);
        if (r.e_flag && r.sectlen == 0)
            return false;
    }
    return true;
}

// Cuts section k into pieces and converts them; `skip` bytes were passed over by -p.
template <class W>
void co_section(co_run &r, W &w, co_walk_state &ws, unsigned k, uint64_t skip)
{
    const outsect &s = r.sectptr[k];
    uint64_t remaining = s.flen;   // stored bytes not yet given to a piece
    uint64_t used = 0;             // stored bytes given to pieces so far
    bool go_on = true;

    // One piece of len stored bytes at address pa.
    auto piece = [&](uint32_t pa, uint64_t len) {
        if (len > remaining)
            er_fatal1i("inconsistent range records for section %d\n", k);
        remaining -= len;
        uint64_t first = used;
        used += len;
        if (used <= skip || len == 0)
            return;                // wholly before the -p point (its bytes were passed over), or empty
        uint64_t before = skip > first ? skip - first : 0;
        go_on = co_piece(r, w, ws, k, uint32_t(pa + before), len - before);
    };

    if (!hd_has_ranges(r)) {
        uint32_t pa = s.start;
        if ((r.head.flags & LF_FLAGS_SEGMENTED) && !r.overrule)
            pa = ((pa >> 16) << 4) + (pa & 0xFFFF);
        piece(pa, s.flen);
        return;
    }
    if (r.target != LF_TARGET_80166) {
        while (go_on && remaining > 0) {
            uint32_t a = 0, len = 0;
            if (!hd_getrange(r, k, &a, &len))
                er_fatal("missing range record(s)\n");
            piece(a, len);
        }
        return;
    }
    // Target 6: the range records are the gaps between the stored stretches.
    int64_t gaps_left = int64_t(s.size) - int64_t(s.flen);
    uint32_t pos = s.start;
    while (go_on && gaps_left > 0) {
        uint32_t gap = 0, len = 0;
        if (!hd_getrange(r, k, &gap, &len))
            er_fatal("missing range record(s)\n");
        piece(pos, uint32_t(gap - pos));
        pos = gap + len;
        gaps_left -= len;
    }
    if (go_on)
        piece(pos, uint32_t(s.start + s.size - pos));
    // Stretches that leave stored bytes over would put the next section's reading out of step.
    if (go_on && remaining != 0)
        er_fatal1i("inconsistent range records for section %d\n", k);
}

// The walk over the first `count` sections of the table.
template <class W>
void co_process(co_run &r, W &w, unsigned count)
{
    co_walk_state ws;
    size_t next = 0;   // read position in the -s list
    for (unsigned k = 0; k < count && !ws.end_walk; ++k) {
        const outsect &s = r.sectptr[k];
        if (r.s_flag) {
            if (next >= r.sectnum.size() || r.sectnum[next] != long(k)) {
                if (!hd_skip(r, s.flen))
                    er_fatal1i("skipping section %d: unexpected end of inputfile.\n", k);
                continue;
            }
            ++next;
        }
        if (s.flen == 0)
            continue;
        if (r.e_flag && r.sectlen == 0 && !r.p_flag)
            er_fatal(W::E_WITHOUT_P);
        uint64_t skip = 0;
        if (r.p_flag) {
            r.p_flag = false;
            if (r.sectoff > s.flen)
                er_fatal1i(W::P_TOO_BIG, k);
            if (!hd_skip(r, r.sectoff))
                er_fatal("-p flag: unexpected end of inputfile.\n");
            skip = r.sectoff;
        }
        w.begin_section(r);
        co_section(r, w, ws, k, skip);
    }
}
