// section.cpp - the section table.
//
// Pieces are looked up by address. When a section's pieces are ascending and
// do not overlap (what the linker writes) the lookup is a binary search;
// otherwise the pieces are scanned in order, the first one that covers the
// address winning.
#include "section.h"

#include <algorithm>
#include <new>

#include "error.h"
#include "generate.h"

SecState sec_state;

namespace {

SecEntry *entry_of(int code)
{
    if (code < 0 || size_t(code) >= sec_state.entries.size())
        return nullptr;
    SecEntry &e = sec_state.entries[size_t(code)];
    return e.pieces.empty() ? nullptr : &e;
}

SecEntry &defined_entry(const outname &sym, const char *message)
{
    SecEntry *e = entry_of(sym.sect);
    if (!e)
        err_fatal("%s", message);
    return *e;
}

const SecPiece &piece_for(const SecEntry &e, uint32_t address)
{
    if (e.sorted) {
        auto it = std::upper_bound(e.pieces.begin(), e.pieces.end(), address,
                                   [](uint32_t a, const SecPiece &p) { return a < p.start; });
        if (it != e.pieces.begin()) {
            const SecPiece &p = *(it - 1);
            if (address < p.end)
                return p;
        }
        return e.pieces.back();
    }
    for (const SecPiece &p : e.pieces)
        if (p.start <= address && address < p.end)
            return p;
    return e.pieces.back();
}

}  // namespace

void sec_reset()
{
    sec_state.entries.clear();
}

void sec_define(int code, int ieee_index, uint32_t base, uint32_t start, uint32_t end)
{
    if (code < 0)
        return;
    try {
        if (size_t(code) >= sec_state.entries.size())
            sec_state.entries.resize(size_t(code) + 1);
        SecEntry &e = sec_state.entries[size_t(code)];
        if (!e.pieces.empty()) {
            const SecPiece &last = e.pieces.back();
            if (start < last.end || start < last.start || end < start)
                e.sorted = false;
        } else if (end < start) {
            e.sorted = false;
        }
        e.pieces.push_back({ieee_index, base, start, end});
    } catch (const std::bad_alloc &) {
        err_fatal("out of memory during allocation of section %d", code);
    }
}

void sec_setsectype(const outname &sym)
{
    SecEntry &e = defined_entry(sym, "invalid section number in sec_setsectype()");
    if (!e.type_set)
        e.type = (sym.desc >> 8) == 0x78 ? SEC_TYPE_CODE : SEC_TYPE_DATA;
}

void sec_settype(const outname &sym)
{
    SecEntry &e = defined_entry(sym, "invalid section number in sec_settype()");
    if (e.type_set && e.type != int16_t(sym.desc))
        err_warning("section type mismatch for section #%d", int(sym.sect));
    e.type = int16_t(sym.desc);
    e.type_set = true;
}

void sec_setmvalue(const outname &sym)
{
    SecEntry &e = defined_entry(sym, "invalid section number in sec_setmvalue()");
    if (e.mvalue_set && e.mvalue != int16_t(sym.desc))
        err_warning("M-value mismatch for section #%d", int(sym.sect));
    e.mvalue = int16_t(sym.desc);
    e.mvalue_set = true;
}

int sec_type(int code)
{
    const SecEntry *e = entry_of(code);
    return e ? e->type : 0;
}

int sec_mvalue(int code)
{
    const SecEntry *e = entry_of(code);
    return e ? e->mvalue : 0;
}

uint32_t sec_base(int code)
{
    const SecEntry *e = entry_of(code);
    return e ? e->pieces.front().base : 0;
}

int sec_index(int code, uint32_t address)
{
    const SecEntry *e = entry_of(code);
    return e ? piece_for(*e, address).ieee_index : 0;
}

int sec_memory_space(int mvalue)
{
    // 0 DATA, 1 CODE, 2 XDATA, 3 IDATA, 4 BDATA, 5 BIT. Other values have no
    // space of their own; they take DATA, which also keeps the section record
    // as long as in the first pass (where no memory type is known yet).
    constexpr int spaces[] = {4, 1, 2, 3, 5, 6};
    return mvalue >= 0 && mvalue <= 5 ? spaces[mvalue] : 4;
}

void sec_begin(const outname &sym)
{
    if (SecEntry *e = entry_of(sym.sect))
        e->begin = sym.value;
}

void sec_end(const outname &sym)
{
    const SecEntry *e = entry_of(sym.sect);
    if (!e)
        return;
    const uint32_t v = sym.value;
    uint32_t c = e->begin;
    size_t i = 0;
    if (v != 0) {
        while (i + 1 < e->pieces.size() && v != e->pieces[i].end) {
            i++;
            c = e->pieces[i].start;
        }
    }
    if (v - c != 0)
        gen_bb11(e->pieces[i].ieee_index, c, v - c, e->type);
}
