// loadfile_test.cpp - the field-width reader, the structure decoders and the area offsets.
#include "loadfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A read-only stream over a byte vector.
struct MemFile {
    // Owned here: the destructor closes it, so a test must not close it itself or use it after its
    // MemFile has gone.
    std::FILE *f;
    explicit MemFile(std::vector<uint8_t> bytes)
    {
        // The temporary file is opened for update, so one stream can take the bytes and then give
        // them back; it is removed when closed.
        f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // C requires a repositioning between writing and reading on the same stream, and the
        // reader must start at byte 0.
        std::rewind(f);
    }
    ~MemFile() { std::fclose(f); }
};

TEST(FieldReader, AssemblesEachFieldLowByteFirst)
{
    // The header layout "222112244" from 20 bytes.
    MemFile m({0x01, 0x04, 0x02, 0x01, 0x08, 0x00, 0xC8, 0x7F, 0x03, 0x00, 0x34, 0x12,
               0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE});
    uint32_t v[LF_MAX_FIELDS];
    // An ASSERT rather than an EXPECT, because after a failed read the checks below would look at
    // fields that were never set.
    ASSERT_EQ(lf_read_fields(m.f, LF_FMT_HEADER, v), lf_read_status::ok);
    EXPECT_EQ(v[0], 0x0401u);
    EXPECT_EQ(v[1], 0x0102u);
    EXPECT_EQ(v[2], 0x0008u);
    EXPECT_EQ(v[3], 200u);     // unsigned byte, not -56
    EXPECT_EQ(v[4], 0x7Fu);
    EXPECT_EQ(v[5], 3u);
    EXPECT_EQ(v[6], 0x1234u);
    EXPECT_EQ(v[7], 0x12345678u);
    EXPECT_EQ(v[8], 0xDEADBEEFu);
    outhead h = lf_header_from_fields(v, false, 0);
    EXPECT_EQ(h.nsect, 200);
    // Bytes 6 and 7 are read as separate fields so that both layouts can share one width string.
    // The narrow count is byte 6 alone, 200; the wide count joins both: 0xC8 | (0x7F << 8) =
    // 0x7FC8.
    EXPECT_EQ(lf_wide_section_count(h), 0x7FC8u);
    EXPECT_EQ(h.nstrings, 0xDEADBEEFu);
    // The stream stands right behind the structure.
    EXPECT_EQ(std::ftell(m.f), 20);
}

TEST(FieldReader, ReportsEndOfFileInsideAStructure)
{
    MemFile m({0x00, 0x10, 0x00, 0x00, 0x03});  // 5 bytes of a 20-byte section record
    uint32_t v[LF_MAX_FIELDS];
    // The first four-byte field is complete and the second has only one byte, so the fields hold
    // nothing usable and only the status is checked.
    EXPECT_EQ(lf_read_fields(m.f, LF_FMT_SECTION, v), lf_read_status::eof);
}

TEST(FieldReader, ExactSizeAtEndOfFileIsNotAnError)
{
    MemFile m({0xAA, 0xBB});
    uint32_t v[LF_MAX_FIELDS];
    EXPECT_EQ(lf_read_fields(m.f, LF_FMT_HEADER_EXTRA, v), lf_read_status::ok);
    EXPECT_EQ(v[0], 0xBBAAu);
    // No byte is left at all here, and the status is the same as for a structure cut in the
    // middle.
    EXPECT_EQ(lf_read_fields(m.f, LF_FMT_HEADER_EXTRA, v), lf_read_status::eof);
}

TEST(FieldReader, RejectsWidthCharactersOtherThan124)
{
    const char *bad[] = {"3", "22x", "0", "8", "22222222222222222"};  // the last: too many fields
    for (const char *w : bad) {
        // 64 bytes are more than any of these strings covers, so running out of data cannot be the
        // cause of the failure.
        MemFile m(std::vector<uint8_t>(64, 0));
        uint32_t v[LF_MAX_FIELDS];
        EXPECT_EQ(lf_read_fields(m.f, w, v), lf_read_status::bad_width) << w;
        EXPECT_EQ(lf_width_bytes(w), -1) << w;
    }
    EXPECT_EQ(lf_width_bytes(""), 0);
    // 2+2+2+1+1+2+2+4+4 = 20. These sums must stay equal to the LF_*_SIZE constants, because area
    // offsets are computed from the constants while records are read by the strings.
    EXPECT_EQ(lf_width_bytes(LF_FMT_HEADER), 20);
    EXPECT_EQ(lf_width_bytes(LF_FMT_SECTION), 20);
    EXPECT_EQ(lf_width_bytes(LF_FMT_SYMBOL_NARROW), 12);
    EXPECT_EQ(lf_width_bytes(LF_FMT_SYMBOL_WIDE), 14);
    EXPECT_EQ(lf_width_bytes(LF_FMT_RANGE_HEAD), 8);
    EXPECT_EQ(lf_width_bytes(LF_FMT_RANGE_NARROW), 12);
    EXPECT_EQ(lf_width_bytes(LF_FMT_RANGE_WIDE), 14);
}

TEST(Decoders, NarrowSymbolTakesItsSectionCodeFromTheTypeWord)
{
    // name 0x00000123, type 0x25C3 (kind 0x25, external 0x80, code 3), desc 0xFFFE, value 0x8000
    const uint8_t b[] = {0x23, 0x01, 0, 0, 0xC3, 0x25, 0xFE, 0xFF, 0x00, 0x80, 0, 0};
    uint32_t v[LF_MAX_FIELDS];
    ASSERT_EQ(lf_decode_fields(b, LF_FMT_SYMBOL_NARROW, v), lf_read_status::ok);
    outname s = lf_symbol_from_fields(v, false);
    EXPECT_EQ(s.name, 0x123u);
    EXPECT_EQ(lf_type_kind(s.type), 0x25u);
    // 0x25C3 & 0x3F = 3: the mask drops the kind in the high byte and the flag bits 0x80 and 0x40.
    EXPECT_EQ(s.sect, 3);
    EXPECT_EQ(s.desc, 0xFFFE);
    EXPECT_EQ(s.value, 0x8000u);
}

TEST(Decoders, WideSymbolAndRangeReadTheirSectionCode)
{
    const uint8_t sym[] = {0, 0, 0, 0, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0x07, 0x00};
    uint32_t v[LF_MAX_FIELDS];
    ASSERT_EQ(lf_decode_fields(sym, LF_FMT_SYMBOL_WIDE, v), lf_read_status::ok);
    EXPECT_EQ(lf_symbol_from_fields(v, true).sect, 7);  // not type & 0x3F = 3

    const uint8_t rng[] = {0x42, 0x00, 0, 0, 0x10, 0x01, 0, 0, 0x20, 0x01, 0, 0, 0x05, 0x00};
    ASSERT_EQ(lf_decode_fields(rng, LF_FMT_RANGE_WIDE, v), lf_read_status::ok);
    range_record r = lf_range_from_fields(v, true);
    EXPECT_EQ(r.start, 0x110u);
    EXPECT_EQ(r.end, 0x120u);
    EXPECT_EQ(r.sect, 5);
    // The same bytes decoded as a narrow record: only the first 12 are used, so the trailing code
    // 5 plays no part.
    ASSERT_EQ(lf_decode_fields(rng, LF_FMT_RANGE_NARROW, v), lf_read_status::ok);
    EXPECT_EQ(lf_range_from_fields(v, false).sect, 2);  // 0x42 & 0x3F
}

TEST(Areas, OffsetsFollowTheAreaOrder)
{
    outhead h{};
    h.nrelo = 3;
    h.nname = 5;
    h.ncontents = 100;
    h.nstrings = 40;
    // narrow: 20 + 200*20 = 4020 contents, +100 relocs, +24 symbols, +60 strings, +40 ranges
    lf_areas a = lf_compute_areas(h, LF_HEADER_SIZE_NARROW, 200, LF_SYMBOL_SIZE_NARROW);
    EXPECT_EQ(a.sections, 20u);
    EXPECT_EQ(a.contents, 4020u);
    EXPECT_EQ(a.relocs, 4120u);
    EXPECT_EQ(a.symbols, 4144u);
    EXPECT_EQ(a.strings, 4204u);
    EXPECT_EQ(a.ranges, 4244u);
    lf_areas w = lf_compute_areas(h, LF_HEADER_SIZE_WIDE, 2, LF_SYMBOL_SIZE_WIDE);
    // 22 + 2 * 20 = 62; the section count comes from the argument, not from the header's own count
    // bytes, which are zero here.
    EXPECT_EQ(w.contents, 62u);
    EXPECT_EQ(w.strings, 62u + 100 + 24 + 70);
    // Huge sizes do not wrap.
    h.ncontents = 0xFFFFFFFFu;
    h.nstrings = 0xFFFFFFFFu;
    // In 32 bits this sum would wrap to 102, an offset that looks plausible but lies near the
    // start of the file.
    EXPECT_EQ(lf_compute_areas(h, 20, 0, 12).ranges, 20u + 0xFFFFFFFFull + 24 + 60 + 0xFFFFFFFFull);
}

TEST(Kinds, NamesRoundTripAndAreUnique)
{
    for (size_t i = 0; i < lf_kind_name_count; ++i) {
        EXPECT_EQ(lf_kind_from_name(lf_kind_names[i].name), lf_kind_names[i].kind);
        // Each pair is compared once. A repeated name or kind would make one of the two lookups
        // ambiguous.
        for (size_t j = i + 1; j < lf_kind_name_count; ++j) {
            EXPECT_STRNE(lf_kind_names[i].name, lf_kind_names[j].name);
            EXPECT_NE(lf_kind_names[i].kind, lf_kind_names[j].kind);
        }
    }
    EXPECT_STREQ(lf_kind_to_name(0x25), "proc");
    EXPECT_EQ(lf_kind_to_name(0x7F), nullptr);
    // Kinds are unsigned bytes, so -1 can never be mistaken for one.
    EXPECT_EQ(lf_kind_from_name("nosuch"), -1);
    // 0x0401 has the range flag 0x0400 set, which moves the external flag from bit 0x80 to bit
    // 0x40.
    EXPECT_EQ(lf_external_bit(0x0401), 0x40);
    EXPECT_EQ(lf_external_bit(0x0001), 0x80);
}

}  // namespace
