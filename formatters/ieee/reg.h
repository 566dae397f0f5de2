// reg.h - the register table: register names and numbers of the target, and
// the map from stack offsets of automatic variables to registers.
//
// A module declares which register number its compiler used for which name
// (kind-0x53 records); a procedure maps an automatic variable, known by its
// stack offset, to a register number (kind-0x40 records). A mapped variable is
// written as a register variable with the index of the register's entry.
#pragma once

#include <cstdint>

constexpr int REG_ENTRIES = 37;     // entries of the register table
constexpr int REG_HASH_SLOTS = 37;  // slots of the local-to-register map

struct RegEntry {
    const char *name;   // nullptr: no name
    int32_t number;     // register number; -1 ends the listed entries
};

struct RegState {
    RegEntry regs[REG_ENTRIES];
    int32_t keys[REG_HASH_SLOTS];     // stack offsets; 0 marks an empty slot
    int values[REG_HASH_SLOTS];       // register index into regs
};
extern RegState reg_state;

// Builds the table for a target code (called by env_settarget).
void reg_settarget(int target);
// Kind 0x53: gives the entry named `name` the register number `number`.
void reg_addreg(int number, const char *name);
// Kind 0x40: maps the local at `offset` to the entry whose number is `number`.
void reg_mapltr(long offset, int number);
// The register index stored for `offset`, or -1.
int reg_lookup(long offset);
// Every named entry's number back to 0 (each module's variable pass).
void reg_modreset();
// Empties the local-to-register map (start and end of each procedure).
void reg_proreset();
