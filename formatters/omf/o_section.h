// o_section.h - brisal's section table.
//
// Address, file offset and file size are kept per section index (0, 1, ...).
// The OMF-51 usage type of a section's symbols (0 CODE, 1 XDATA, 2 DATA,
// 3 IDATA, 4 BIT, 5 NUMBER) is kept per section code: 0 undefined, 1 the
// absolute pseudo-section, 2 + i section i. Every type is 1 until a memory
// type record assigns one.
#pragma once

#include <cstddef>
#include <cstdint>

struct Section {
    uint32_t address;
    uint32_t file_offset;
    uint32_t file_size;
};

void sec_init(uint32_t count);
void sec_add(uint32_t address, uint32_t file_offset, uint32_t file_size);
size_t sec_count();
const Section &sec_entry(size_t index);

// The OMF-51 type of a load-file memory type (0 DATA, 1 CODE, 2 XDATA,
// 3 IDATA, 4 BDATA, 5 BIT); -1 for any value above 5.
int sec_memtype(uint32_t memory_type);
// Assigns the type of section `code` from a memory type, with the warnings
// for an illegal memory type and for a type that differs from an earlier one.
void sec_settype(uint16_t code, uint32_t memory_type);
// The usage type stored for section `code`.
int sec_type(uint16_t code);
