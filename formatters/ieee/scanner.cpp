// scanner.cpp - the five-pass token source of the debug-information parser.
//
// Pass 0 collects the types, pass 1 writes the type records, pass 2 the
// variables and scopes, pass 3 the line numbers, pass 4 the assembler symbols
// and the module's sections. At a module's kind-4 record (or at the first
// section symbol) the pass advances; passes 1 to 4 go back to the module's
// kind-4 record, so every pass reads the module from its start.
#include "scanner.h"

#include <array>

#include "environ.h"
#include "error.h"
#include "input.h"

ScannerState sca;

namespace {

// Bit p of entry t is set when pass p delivers token t.
constexpr std::array<uint8_t, 256> make_pass_masks()
{
    constexpr int pass0[] = {0x01, 0x04, 0x05, 0x06, 0x07, 0x0D, 0x0E, 0x12, 0x19, 0x1A,
                             0x1E, 0x25, 0x26, 0x28, 0x2C, 0x2D, 0x2F, 0x31, 0x37, 0x3B,
                             0x42, 0x43, 0x44, 0x45, 0x50, 0x52, 0x5F};
    constexpr int pass1[] = {0x01, 0x04, 0x05, 0x07, 0x08, 0x0A, 0x0D, 0x0E, 0x11, 0x12,
                             0x13, 0x14, 0x17, 0x19, 0x1A, 0x1E, 0x21, 0x22, 0x24, 0x25,
                             0x26, 0x28, 0x2B, 0x2C, 0x2D, 0x2F, 0x31, 0x37, 0x3B, 0x42,
                             0x43, 0x44, 0x45, 0x50};
    constexpr int pass2[] = {0x01, 0x04, 0x06, 0x08, 0x09, 0x0C, 0x0F, 0x11, 0x16, 0x18,
                             0x1B, 0x1F, 0x22, 0x25, 0x35, 0x36, 0x3A, 0x3C, 0x3D, 0x40,
                             0x50, 0x53, 0x59, 0x5A, 0x5B, 0x5E};
    constexpr int pass3[] = {0x01, 0x02, 0x04, 0x11, 0x1D, 0x25, 0x50, 0x56, 0x60, 0x61};
    constexpr int pass4[] = {0x01, 0x04, 0x5C, 0x5D, SCA_PLAIN_SYMBOL};
    std::array<uint8_t, 256> masks{};
    for (int t : pass0) masks[t] |= 1u << 0;
    for (int t : pass1) masks[t] |= 1u << 1;
    for (int t : pass2) masks[t] |= 1u << 2;
    for (int t : pass3) masks[t] |= 1u << 3;
    for (int t : pass4) masks[t] |= 1u << 4;
    return masks;
}
constexpr std::array<uint8_t, 256> PASS_MASKS = make_pass_masks();

// Kinds this program does not convert; pass 0 names each one it meets.
constexpr bool is_ignored_kind(int t)
{
    switch (t) {
    case 0x0B: case 0x1C: case 0x27: case 0x30: case 0x33:
    case 0x34: case 0x41: case 0x55: case 0x57:
        return true;
    default:
        return false;
    }
}

int token_of(const outname &rec)
{
    int t = static_cast<int>(lf_type_kind(rec.type));
    if (t != 0)
        return t;
    uint16_t external = env_state.intel ? LF_TYPE_EXTERNAL_RANGES : LF_TYPE_EXTERNAL;
    return (rec.type & external) ? SCA_PUBLIC_SYMBOL : SCA_PLAIN_SYMBOL;
}

}  // namespace

bool sca_in_pass(int t, int pass)
{
    if (t < 0 || t > 0xFF || pass < 0 || pass > 4)
        return false;
    return (PASS_MASKS[t] >> pass) & 1u;
}

void sca_reset()
{
    sca = ScannerState{};
}

int sca_next(outname &rec)
{
    for (;;) {
        sca.symnum = sca.next;
        if (!inp_symbol(rec, sca.next))
            return SCA_END;
        int t = token_of(rec);

        // A module start or the first section symbol ends the current pass.
        if ((t == LF_REC_MODULE || t == LF_REC_SECTION) && sca.next != sca.group) {
            sca.pass = (sca.pass + 1) % 5;
            if (sca.pass != 0) {
                sca.next = sca.group;
                return SCA_PASS0 + sca.pass;
            }
            if (t == LF_REC_SECTION)
                return SCA_END;
            sca.group = sca.next;
            return SCA_PASS0;
        }
        sca.next++;

        if (env_state.no_hll && sca.pass < 3 && t != LF_REC_MODULE && t != LF_REC_DEBUG_HEADER)
            t = 0;
        if (env_state.language != 2 && t == LF_REC_PARAM && sca.pass == 1)
            t = 0;
        if (sca.pass == 0 && is_ignored_kind(t))
            err_warning("symbol %d is ignored", t);
        if (sca_in_pass(t, sca.pass))
            return t;
    }
}
