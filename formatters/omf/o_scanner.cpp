// o_scanner.cpp - reading the symbol table twice and delivering tokens.
//
// In pass 1 each module start record (kind 4) after the first is preceded by
// an end-of-module token, and the end of the table gives one more, so every
// module is closed by 0x82.
#include "o_scanner.h"

#include <array>

#include "o_envir.h"

namespace {

constexpr int MODULE_START = 0x04;

constexpr std::array<bool, 256> pass_mask(std::initializer_list<int> kinds)
{
    std::array<bool, 256> mask{};
    for (int k : kinds)
        mask[static_cast<size_t>(k)] = true;
    return mask;
}

constexpr std::array<bool, 256> PASS0 = pass_mask({0x5D});
constexpr std::array<bool, 256> PASS1 = pass_mask({0x02, 0x04, 0x08, 0x09, 0x0F, 0x11, 0x16, 0x1B,
                                                    0x1F, 0x25, 0x52, 0x59, 0x5C, 0x5E, 0x80, 0x81});

struct ScannerState {
    int pass = 0;
    long next = 0;
    bool first_module = true;
    bool module_pending = false;
    bool ended = false;
    SymbolRecord module_start{};  // the kind-4 record whose token is pending
} sca;

bool external(const SymbolRecord &r) { return (r.type & (env_intel() ? 0x40 : 0x80)) != 0; }

}  // namespace

int sca_next(SymbolRecord &value)
{
    if (sca.ended)
        return TOK_INPUT_END;
    if (sca.module_pending) {
        sca.module_pending = false;
        value = sca.module_start;
        return MODULE_START;
    }
    for (;;) {
        if (!in_symbol(value, sca.next)) {
            sca.next = 0;
            if (sca.pass == 0) {
                sca.pass = 1;
                return TOK_PASS_END;
            }
            sca.ended = true;
            return TOK_MODULE_END;
        }
        ++sca.next;
        int kind = sym_kind(value);
        if (sca.pass == 1 && kind == MODULE_START) {
            if (!sca.first_module) {
                sca.module_pending = true;
                sca.module_start = value;
                return TOK_MODULE_END;
            }
            sca.first_module = false;
        }
        int token = kind != 0 ? kind : external(value) ? TOK_PUBLIC_SYMBOL : TOK_LOCAL_SYMBOL;
        if ((sca.pass == 0 ? PASS0 : PASS1)[static_cast<size_t>(token)])
            return token;
    }
}
