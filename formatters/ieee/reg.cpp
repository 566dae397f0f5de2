// reg.cpp - the register table and the local-to-register hash map.
//
// The map is an open-addressing table of 37 slots keyed by the stack offset
// taken as an unsigned 32-bit number (so -2 hashes as 4294967294), probed
// linearly. The key 0 marks an empty slot, so a mapping for offset 0 is stored
// but never found again.
#include "reg.h"

#include <cstring>

#include "error.h"

// Turns a variable's stack offset into a register index in two steps. The target's name list fills
// the register entries, declarations give those entries their numbers, and each mapping searches
// by number and stores the index it finds under the offset. Lookups read that stored index, so
// renumbering an entry later does not change existing mappings. The calls build on each other:
// select the target, declare the numbers, then map and look up.
RegState reg_state;

namespace {

// A register's index is its position in the list, so reordering or dropping an entry changes the
// results of reg_lookup.
struct NameList {
    int target;
    const char *const *names;
    int count;
};

// Empty texts are placeholder entries; a record with an empty name matches the first.
constexpr const char *regs_8051[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "", "", "b"};
constexpr const char *regs_68000[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7",
                                      "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
// The empty texts hold positions open: they put "b" at index 3 and "af2" at index 18.
constexpr const char *regs_z80[] = {"", "", "", "b",  "c", "d", "e",   "h", "l",  "af",
                                    "a", "f", "", "",  "",  "",  "",    "",  "af2", "",
                                    "",  "bc", "de", "hl", "ix", "iy", "i", "r"};
constexpr const char *regs_80166[] = {"r0", "r1", "r2",  "r3",  "r4",  "r5",  "r6",  "r7",
                                      "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"};

constexpr NameList name_lists[] = {
    {1, regs_8051, sizeof regs_8051 / sizeof regs_8051[0]},
    {3, regs_68000, sizeof regs_68000 / sizeof regs_68000[0]},
    {4, regs_z80, sizeof regs_z80 / sizeof regs_z80[0]},
    {6, regs_80166, sizeof regs_80166 / sizeof regs_80166[0]},
};

unsigned home_slot(long offset)
{
    // The cast comes before the remainder because a negative remainder would index outside the
    // table; -4 becomes 4294967292 and lands in slot 3.
    return static_cast<uint32_t>(offset) % REG_HASH_SLOTS;
}

}  // namespace

void reg_settarget(int target)
{
    // A target without a list stays in this state, where declarations and mappings end in a
    // warning.
    for (RegEntry &e : reg_state.regs)
        e = {nullptr, -1};
    for (const NameList &list : name_lists) {
        if (list.target != target)
            continue;
        for (int i = 0; i < list.count && i < REG_ENTRIES; i++)
            reg_state.regs[i] = {list.names[i], 0};
    }
    // Mappings left over would hold indices into the previous target's entries.
    reg_proreset();
}

void reg_addreg(int number, const char *name)
{
    for (RegEntry &e : reg_state.regs) {
        if (e.name && std::strcmp(e.name, name) == 0) {
            e.number = number;
            return;
        }
    }
    err_warning("unknown register name: %s", name);
}

void reg_mapltr(long offset, int number)
{
    int index = -1;
    // Entries can share a number, as they do at 0 before any declaration; the lowest index wins.
    for (int i = 0; i < REG_ENTRIES && reg_state.regs[i].number != -1; i++) {
        if (reg_state.regs[i].number == number) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        err_warning("cannot map local to register #%d", number);
        return;
    }
    const int32_t key = static_cast<int32_t>(offset);
    const unsigned home = home_slot(offset);
    unsigned slot = home;
    do {
        if (reg_state.keys[slot] == key && key != 0) {
            err_warning("local #%d mapped to more than one register", static_cast<int>(key));
            return;
        }
        if (reg_state.keys[slot] == 0) {
            reg_state.keys[slot] = key;
            reg_state.values[slot] = index;
            return;
        }
        slot = (slot + 1) % REG_HASH_SLOTS;
    } while (slot != home);
    err_fatal("register hash table full");
}

int reg_lookup(long offset)
{
    const int32_t key = static_cast<int32_t>(offset);
    unsigned slot = home_slot(offset);
    for (int probes = 0; probes < REG_HASH_SLOTS; probes++) {
        // reg_proreset empties all slots together, so no gap opens inside a probe chain and an
        // empty slot proves the offset absent.
        if (reg_state.keys[slot] == 0)
            return -1;
        if (reg_state.keys[slot] == key)
            return reg_state.values[slot];
        slot = (slot + 1) % REG_HASH_SLOTS;
    }
    // Reached when other offsets fill all 37 slots; only the probe count ends the loop then.
    return -1;
}

void reg_modreset()
{
    // Entries past the list keep their -1, which still ends the search in reg_mapltr.
    for (RegEntry &e : reg_state.regs)
        if (e.name)
            e.number = 0;
}

void reg_proreset()
{
    for (int i = 0; i < REG_HASH_SLOTS; i++) {
        reg_state.keys[i] = 0;
        reg_state.values[i] = 0;
    }
}
