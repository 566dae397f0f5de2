// o_section.cpp - sections of the load file and their OMF-51 usage types.
#include "o_section.h"

#include <vector>

#include "o_error.h"

namespace {

// Load-file memory type -> OMF-51 usage type.
constexpr int TYPE_TABLE[] = {2, 0, 1, 3, 2, 4};
constexpr int TYPE_COUNT = sizeof TYPE_TABLE / sizeof TYPE_TABLE[0];
constexpr int DEFAULT_TYPE = 1;
constexpr int ABSOLUTE_TYPE = 5;  // the absolute pseudo-section (code 1)

struct SectionTable {
    std::vector<Section> sections;
    // Per section code: a section code is at most 16 bits wide, so every code
    // a record can name has an entry.
    std::vector<int16_t> type = std::vector<int16_t>(0x10000, DEFAULT_TYPE);
    std::vector<bool> type_set = std::vector<bool>(0x10000, false);
    bool assigned_before = false;
} sec;

}  // namespace

void sec_init(uint32_t count)
{
    sec.sections.clear();
    sec.sections.reserve(count);
}

void sec_add(uint32_t address, uint32_t file_offset, uint32_t file_size)
{
    sec.sections.push_back({address, file_offset, file_size});
}

size_t sec_count() { return sec.sections.size(); }
const Section &sec_entry(size_t index) { return sec.sections[index]; }

int sec_memtype(uint32_t memory_type)
{
    return memory_type < TYPE_COUNT ? TYPE_TABLE[memory_type] : -1;
}

void sec_settype(uint16_t code, uint32_t memory_type)
{
    if (!sec.assigned_before) {
        sec.assigned_before = true;
        sec.type[1] = ABSOLUTE_TYPE;
        sec.type_set[1] = true;
    }
    int type = sec_memtype(memory_type);
    if (type < 0)
        err_warning("illegal memory type for section #%d", code);
    if (sec.type_set[code] && sec.type[code] != type)
        err_warning("section type mismatch for section #%d", code);
    sec.type[code] = static_cast<int16_t>(type);
    sec.type_set[code] = true;
}

int sec_type(uint16_t code) { return sec.type[code]; }
