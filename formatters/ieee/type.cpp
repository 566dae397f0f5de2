// type.cpp - TCP type numbers, IEEE type indices and the TY records.
//
// Two tables connect the module's types: the IEEE type table (letter and
// value per IEEE index, 0..34 built in, 256 on for the module's own types)
// and the TCP map (TCP number -> IEEE index). Pass 0 fills both in the order
// the records come; pass 1 walks the same records again and writes one TY
// record per user type, so both passes must allocate and write the indices in
// the same order ("type numbers out of sync !" otherwise).
#include "type.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "environ.h"
#include "error.h"
#include "generate.h"
#include "input.h"
#include "output.h"

namespace {

// Rows 0 to 24 stand at their own index; the later rows are further names for indices already
// listed. ty_0_simple tells the two groups apart by comparing a row's position with its index, so
// a row must not be inserted among the first 25.
struct SimpleRow {
    const char *name;
    int index;   // the IEEE index the row stands for
    int letter;
    int bits;    // -1: taken from the module
};

constexpr SimpleRow SIMPLE_ROWS[] = {
    {"UNKNOWN TYPE", 0, '?', 0},          {"void", 1, 'V', 0},
    {"signed char", 2, 'B', 8},           {"unsigned char", 3, 'C', 8},
    {"signed short int", 4, 'I', 16},     {"unsigned short int", 5, 'H', 16},
    {"signed long", 6, 'L', 32},          {"unsigned long", 7, 'M', 32},
    {"signed long long", 8, 'W', 64},     {"unsigned long long", 9, 'Y', 64},
    {"float", 10, 'F', 32},               {"double", 11, 'D', 64},
    {"long double", 12, 'K', 96},         {"long long double", 13, 'Q', 128},
    {"QUOTED STRING", 14, ' ', 0},        {"instruction address", 15, 'J', 0},
    {"int", 16, ' ', -1},                 {"unsigned", 17, ' ', -1},
    {"unsigned int", 18, ' ', -1},        {"char", 19, ' ', 8},
    {"long", 20, ' ', 32},                {"short", 21, ' ', 16},
    {"unsigned short", 22, ' ', 16},      {"short int", 23, ' ', 16},
    {"signed short", 24, ' ', 16},        {"BYTE", 3, 'C', 8},
    {"WORD", 5, 'H', 16},                 {"real", 10, 'F', 32},
    {"real", 11, 'D', 64},                {"integer", 4, 'I', 16},
    {"integer", 6, 'L', 32},              {"int", 4, 'I', 16},
    {"unsigned", 5, 'H', 16},             {"unsigned int", 5, 'H', 16},
};
constexpr int SIMPLE_ROW_COUNT = sizeof SIMPLE_ROWS / sizeof SIMPLE_ROWS[0];
static_assert(SIMPLE_ROW_COUNT == 34, "one row per simple type");

constexpr size_t INITIAL_IEEE_CAPACITY = 1000;
constexpr size_t INITIAL_TCP_SIZE = 1000;

// State shared by both passes. Pass 0 moves last_allocated, pass 1 moves last_written, and both
// start at 255 so that the first user type gets index 256 in each.
struct TypeState {
    bool allocated = false;
    std::vector<IeeeType> ieee;     // by IEEE index
    std::vector<int16_t> tcp;       // TCP number -> IEEE index
    long last_allocated = TY_FIRST_USER - 1;
    long last_written = TY_FIRST_USER - 1;
    // A working copy of the rows' sizes for one module, because ty_0_simple replaces a -1 by the
    // size the module declares.
    int row_bits[SIMPLE_ROW_COUNT] = {};
    // First user index holding each value, for the "s" records.
    std::unordered_map<int32_t, long> first_user_with_value;

    List procedures;                // a = procedure type index, b = frame size
    // Serves as a count only: pass 1 steps it once per procedure and reads nothing from the node.
    ListNode *cursor = nullptr;     // pass 1: the next procedure
    int depth = 0;                  // procedure depth

    long param_count = 0;           // parameters of the procedure being written
    long params_written = 0;
    int param_depth = 0;            // procedures enclosing it
};
TypeState ty;

bool starts_with(const char *s, const char *prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The sum is done in 64 bits so that a size near the int32_t limit does not overflow before the
// division. With a MAU of 8, 12 bits give (12 + 7) / 8 = 2.
uint32_t to_mau_units(int32_t bits)
{
    // Sizes in bits rounded up to whole MAUs.
    return static_cast<uint32_t>((static_cast<int64_t>(bits) + env_state.mau - 1) / env_state.mau);
}

void ensure_ieee_capacity(long index)
{
    size_t capacity = ty.ieee.size();
    if (static_cast<size_t>(index) < capacity)
        return;
    if (capacity == 0)
        capacity = INITIAL_IEEE_CAPACITY;
    while (static_cast<size_t>(index) >= capacity)
        capacity *= 2;
    try {
        ty.ieee.resize(capacity, IeeeType{0, 0});
    } catch (const std::bad_alloc &) {
        err_fatal("cannot reallocate memory for IEEE types");
    }
}

// Grows the map by doubling until the number fits: TCP number 2500 takes it from 1000 over 2000 to
// 4000. New slots hold 0, which the lookups report as unknown. Storing a number again replaces its
// index.
void tcp_store(long tcp, long index)
{
    size_t size = ty.tcp.size();
    if (static_cast<size_t>(tcp) >= size) {
        if (size == 0)
            size = INITIAL_TCP_SIZE;
        while (static_cast<size_t>(tcp) >= size)
            size *= 2;
        try {
            ty.tcp.resize(size, 0);
        } catch (const std::bad_alloc &) {
            err_fatal("cannot reallocate memory for TCP types");
        }
    }
    ty.tcp[tcp] = static_cast<int16_t>(index);
}

// Hands out the next user index. Each call takes one, and pass 1 must write exactly one TY record
// for it, so an extra call here shifts every later index.
long new_type(int letter, int32_t value)
{
    long index = ty.last_allocated + 1;
    ensure_ieee_capacity(index);
    ty.ieee[index] = IeeeType{static_cast<uint8_t>(letter), value};
    ty.last_allocated = index;
    // emplace leaves an existing key alone, so the map keeps the lowest user index for each value.
    ty.first_user_with_value.emplace(value, index);
    return index;
}

// An index outside the table yields letter 0 and value 0 instead of failing. The reference points
// into the vector and is valid only until the next new_type, which may resize it.
const IeeeType &entry(long index)
{
    static const IeeeType none{0, 0};
    if (index < 0 || static_cast<size_t>(index) >= ty.ieee.size())
        return none;
    return ty.ieee[index];
}

// The first index whose entry has a letter and the given value.
long first_index_with_value(int32_t value)
{
    // Built-in entries win over user types. Unused ones have letter 0 and also value 0, so without
    // the letter test a search for 0 would stop at an unused slot.
    for (long i = 0; i <= TY_LAST_BUILTIN; i++)
        if (ty.ieee[i].letter != 0 && ty.ieee[i].value == value)
            return i;
    auto it = ty.first_user_with_value.find(value);
    return it != ty.first_user_with_value.end() ? it->second : 0;
}

// One TY record (NN, TY head, letter, operands). False for a built-in type.
bool write_ty(const outname &rec, int letter, int depth, int flags)
{
    long index;
    // These two cannot be looked up: a procedure never enters the TCP map, and the number of an
    // "n" type already maps to the pointer allocated right after it. They take the next index in
    // sequence.
    if (letter == TY_PROC || letter == 'n') {
        index = ty.last_written + 1;
    } else {
        index = ty_ieeetype(rec);
        if (index <= TY_LAST_BUILTIN)
            return false;
        // Catches a record order or an allocation that differs from pass 0. If 257 was written
        // last, only 258 is accepted here.
        if (ty.last_written + 1 != index)
            err_fatal("type numbers out of sync !");
    }
    ty.last_written = index;

    long n = ++out_state.name_id;
    out_rec("bis", 0xF0, (uint32_t)n, inp_string(rec.name));
    out_rec("bibi", 0xF2, (uint32_t)index, 0xCE, (uint32_t)n);

    long ref = rec.value & 0xFFFF;
    // Pass 0 may have turned "P" into "O", so the letter has to come from the entry.
    if (letter == TY_BLANK || letter == 'P')
        letter = entry(index).letter;
    if (letter == TY_PROC) {
        letter = 'x';
        // A procedure carries its referenced TCP number in desc, where other records carry it in
        // the low half of value.
        ref = rec.desc;
    }
    out_rec("b", letter);

    uint32_t t = static_cast<uint32_t>(ty_tcp_lookup(ref));
    int32_t v = entry(index).value;
    bool extra_n = ((rec.value >> 16) & 0x8) != 0;
    switch (letter) {
    case 'A': case 'T': case 'Z': case 'f':
        out_rec("i", t);
        break;
    case 'E':
        out_rec("i", 1u);
        break;
    case 'G':
        // Rounded up to 8-bit bytes whatever the MAU is, unlike the sizes of the other letters.
        out_rec("l", static_cast<uint32_t>((static_cast<int64_t>(v) + 7) / 8));
        break;
    case 'O': case 'P':
        // With the flag set, the pointer refers to the "n" type written just before it, which has
        // the index one lower; otherwise it refers to the type in the record.
        out_rec("i", extra_n ? static_cast<uint32_t>(index - 1) : t);
        break;
    case 'S': case 'U':
        out_rec("l", to_mau_units(v));
        break;
    case 'g': {
        uint32_t s = (rec.value >> 8) & 1;
        out_rec("iii", s, static_cast<uint32_t>(v), 0x10 + s);
        break;
    }
    case 'n':
        // The cast makes the shift keep the sign of the upper 12 bits: a value of 0xFFF80005 gives
        // -1, with TCP number 5 in its low half.
        out_rec("iii", 3u, t, static_cast<uint32_t>(static_cast<int32_t>(rec.value) >> 20));
        break;
    case 's':
        out_rec("l", to_mau_units(v));
        // A reference to a user type is replaced by the first type of the same size. If t is 300
        // with value 32, the result is a built-in entry in use with value 32, or else the first
        // user type with that value.
        if (t > TY_LAST_BUILTIN)
            out_rec("i", static_cast<uint32_t>(first_index_with_value(entry(t).value)));
        else
            out_rec("i", t);
        break;
    case 'x': {
        // The attribute is a sum of independent bits: flags 0x30 at depth 1 give 0x40 + 0x80 +
        // 0x20 + 0x08 = 0xE8.
        uint32_t a = 0x40;
        if (flags & 0x10) a += 0x80;
        if (depth > 0) a += 0x20;
        if (flags & 0x20) a += 0x08;
        out_rec("iiii", a, 0u, 0u, t);
        // For language 2 the record stays open here: ty_1_gen_par adds the parameter count and
        // types, and ty_1_par_end adds the depth.
        if (env_state.language != 2)
            out_rec("ii", 0xFFFFFFFFu, static_cast<uint32_t>(depth));
        break;
    }
    default:
        break;  // "N" and "E" are followed by their members, "R" by its bounds
    }
    return true;
}

}  // namespace

// Must run before any other type call of a module, since the tables have no storage until the
// first call. Later calls keep the IEEE entries and only reset the counters, so user slots are
// overwritten as they are allocated again.
void ty_start(const outname &debug_header)
{
    if (!ty.allocated) {
        try {
            ty.ieee.assign(INITIAL_IEEE_CAPACITY, IeeeType{0, 0});
            ty.tcp.assign(INITIAL_TCP_SIZE, 0);
        } catch (const std::bad_alloc &) {
            err_fatal("cannot allocate memory for types");
        }
        ty.allocated = true;
    }
    ty.last_allocated = TY_FIRST_USER - 1;
    ty.last_written = TY_FIRST_USER - 1;
    for (int r = 0; r < SIMPLE_ROW_COUNT; r++)
        ty.row_bits[r] = SIMPLE_ROWS[r].bits;
    std::fill(ty.tcp.begin(), ty.tcp.end(), 0);
    // Indices of the previous module would otherwise be found for values the new module has not
    // allocated yet.
    ty.first_user_with_value.clear();
    env_setpointersize(debug_header.value);
    lis_clear(ty.procedures);
    lis_init(ty.procedures);
    ty.cursor = nullptr;
    ty.depth = 0;
}

// Tries the name with its exact size first, then lets a row of open size take the declared one,
// and last falls back to a row of equal size. Only a match in a row at its own index yields a
// built-in type; the other results are user types that need a TY record.
void ty_0_simple(const outname &rec)
{
    const char *name = inp_string(rec.name);
    int bits = static_cast<int>(rec.value >> 16);

    int taken = -1;
    for (int r = 0; r < SIMPLE_ROW_COUNT && taken < 0; r++) {
        if (std::strcmp(SIMPLE_ROWS[r].name, name) != 0)
            continue;
        int named = SIMPLE_ROWS[r].index;
        if (ty.row_bits[r] == bits) {
            // With 4-byte pointers a 16-bit "int" may not fix the open row 16. The search goes on
            // to row 31, which maps to index 4, and the type becomes a new "I" of 16 bits.
            taken = r;
        } else if (ty.row_bits[named] == -1 && !(env_state.pointersize == 4 && bits == 16)) {
            ty.row_bits[named] = bits;
            taken = r;
        }
    }

    long result;
    if (taken >= 0) {
        int named = SIMPLE_ROWS[taken].index;
        if (named == taken) {
            ty.ieee[taken] = IeeeType{static_cast<uint8_t>(SIMPLE_ROWS[taken].letter),
                                      ty.row_bits[taken]};
            result = taken;
        } else {
            // The further names get an index of their own with the letter and size of the row they
            // stand for: "BYTE" of 8 bits becomes a new "C" type.
            result = new_type(SIMPLE_ROWS[named].letter, ty.row_bits[named]);
        }
    } else {
        // No name matched with this size, so the first row of equal size lends its letter,
        // provided a "signed" or "unsigned" prefix agrees. An "int" of 32 bits after one of 16
        // becomes a new "L"; a size found in no row becomes "g".
        bool is_signed = starts_with(name, "signed");
        bool is_unsigned = starts_with(name, "unsigned");
        int like = -1;
        for (int r = 0; r < SIMPLE_ROW_COUNT && like < 0; r++) {
            if (ty.row_bits[r] != bits)
                continue;
            if (is_signed && !starts_with(SIMPLE_ROWS[r].name, "signed"))
                continue;
            if (is_unsigned && !starts_with(SIMPLE_ROWS[r].name, "unsigned"))
                continue;
            like = r;
        }
        if (like >= 0)
            result = new_type(SIMPLE_ROWS[like].letter, ty.row_bits[like]);
        else
            result = new_type('g', bits);
    }
    tcp_store(rec.desc, result);
}

// The allocation half of ty_1_gen: the letters and flag bits that create a type here must make
// that method write one.
void ty_0_new(const outname &rec, int letter)
{
    int32_t value = 0;
    switch (letter) {
    case 'P': {
        // 32-bit arithmetic: a wild pointer size in the 0x50 record wraps.
        value = static_cast<int32_t>(static_cast<uint32_t>(env_state.pointersize) *
                                     static_cast<uint32_t>(env_state.mau));
        unsigned f = (rec.value >> 16) & 0xF;
        if (f & 0x1) {
            // This pointer has half the size: 4 bytes with a MAU of 8 give 32 bits, stored as 16.
            letter = 'O';
            value /= 2;
        }
        // The "n" type must be allocated before its pointer, as pass 1 writes them in that order.
        // The store at the end of the method then overwrites this map entry with the pointer's
        // index.
        if (f & 0x8)
            tcp_store(rec.desc, new_type('n', 0));
        break;
    }
    case 'R': case 'T': case 'f':
        // Copies the value known at this moment; a type that is not in the map yet gives 0.
        value = entry(ty_tcp_lookup(rec.value & 0xFFFF)).value;
        break;
    case 'g': case 's':
        value = static_cast<int32_t>(rec.value >> 16);
        break;
    default:
        break;
    }
    // The list node keeps the index for pass 2, with frame size 0 until a frame record supplies
    // it. The depth stays raised until ty_depth_down.
    if (letter == TY_PROC) {
        lis_append(ty.procedures, static_cast<int32_t>(new_type('x', value)), 0);
        ty.depth++;
        return;
    }
    tcp_store(rec.desc, new_type(letter, value));
}

// The size is only known from the closing record, while the TCP number comes from the opening one.
// The index is allocated when this is called, so types created earlier have lower indices.
void ty_0_struct(const outname &open, const outname &close, int letter)
{
    tcp_store(open.desc, new_type(letter, static_cast<int32_t>(close.value)));
}

void ty_0_frame_info(const outname &rec)
{
    // Frame information before any procedure has no node to go to.
    if (ListData *last = lis_tail(ty.procedures))
        last->b = rec.desc;
}

void ty_0_frame_size(const outname &rec)
{
    if (ListData *node = lis_current(ty.procedures, ty.depth))
        node->b = static_cast<int32_t>(0u - rec.value);  // the negated value, wrapping
}

void ty_depth_down()
{
    ty.depth--;
}

void ty_1_start()
{
    ty.depth = 0;
    ty.cursor = ty.procedures.head;
}

// The result is that of the main record, even when an "n" record was written before it.
bool ty_1_gen(const outname &rec, int letter, int depth, int flags)
{
    if (letter == 'P' && ((rec.value >> 16) & 0x8))
        write_ty(rec, 'n', depth, flags);
    return write_ty(rec, letter, depth, flags);
}

// Procedure indices skip the sync check in write_ty, so the cursor is what stops pass 1 from
// writing more procedures than pass 0 collected.
void ty_1_proc(const outname &proc, const outname &attributes)
{
    if (ty.cursor == nullptr)
        err_fatal("premature end of linked list");
    ty.cursor = ty.cursor->next;
    ty_1_gen(proc, TY_PROC, ty.depth, attributes.desc);
    ty.param_count = 0;
    ty.params_written = 0;
    // Taken before the increment: ty_1_par_end needs the depth around this procedure, not inside
    // it.
    ty.param_depth = ty.depth;
    ty.depth++;
}

void ty_1_par_count()
{
    ty.param_count++;
}

// The count precedes the first type, so ty_1_par_count must have run for all parameters before the
// first call here.
void ty_1_gen_par(const outname &param)
{
    uint32_t t = static_cast<uint32_t>(ty_ieeetype(param));
    if (ty.params_written == 0)
        out_rec("ii", static_cast<uint32_t>(ty.param_count), t);
    else
        out_rec("i", t);
    ty.params_written++;
}

void ty_1_par_end()
{
    if (env_state.language != 2)
        return;
    // Without parameters no count has been written yet, so a 0 goes out ahead of the depth.
    if (ty.param_count > 0)
        out_rec("i", static_cast<uint32_t>(ty.param_depth));
    else
        out_rec("ii", 0u, static_cast<uint32_t>(ty.param_depth));
}

void ty_1_gen_suf(const outname &subrange, const outname &lower)
{
    uint32_t f, z;
    // A negative lower bound on TCP number 3 forces the flag to 1 and writes the type's size: 16
    // bits with a MAU of 8 give 1 and 2. In other cases the flag is bit 8 of the value, followed
    // by 1.
    if ((subrange.value & 0xFFFF) == 3 && static_cast<int32_t>(lower.value) < 0) {
        f = 1;
        z = to_mau_units(entry(ty_ieeetype(subrange)).value);
    } else {
        f = (subrange.value >> 8) & 1;
        z = 1;
    }
    out_rec("ii", f, z);
}

// The procedure list itself stays, because pass 2 still takes its nodes through ty_next_procedure.
void ty_stop()
{
    ty.cursor = nullptr;
}

long ty_tcp_lookup(long tcp)
{
    if (tcp < 0 || static_cast<size_t>(tcp) >= ty.tcp.size())
        return 0;
    return ty.tcp[tcp];
}

long ty_ieeetype(const outname &rec)
{
    return ty_tcp_lookup(rec.desc);
}

int ty_get_mnem(long index)
{
    return entry(index).letter;
}

int32_t ty_get_bits(long index)
{
    return entry(index).value;
}

// Consumes the list from the front, so pass 2 must ask once per procedure in the order pass 0 met
// them. The data is copied before its node is removed.
ListData ty_next_procedure()
{
    ListData *head = lis_head(ty.procedures);
    if (head == nullptr)
        err_fatal("premature end of linked list");
    ListData data = *head;
    lis_remove(ty.procedures);
    return data;
}
