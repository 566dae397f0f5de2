// generate.cpp - blocks, variables, line numbers and stack adjustments.
//
// Blocks: every BB record is 0xF8, its type and a 4-byte size "L" 0. The
// position of each of the first 32 open blocks is kept on a stack; when a
// block's BE record has been written, the block's length (from its 0xF8 byte
// to the end of the BE record) is written over the size and the write
// position goes back to the end. Deeper blocks keep size 0.
//
// Line numbers and stack adjustments of a block share one empty-named NN
// record, created on first use and forgotten when a BB5 block begins and at
// every plain block end.
#include "generate.h"

#include <string>
#include <vector>

#include "environ.h"
#include "error.h"
#include "input.h"
#include "list.h"
#include "output.h"
#include "reg.h"
#include "section.h"
#include "type.h"

namespace {

constexpr int N_LETTER = 0xCE;  // "N"
constexpr int TARGET_8051 = 1;

struct GenState {
    long block_pos[GEN_MAX_BLOCKS] = {};
    int depth = 0;            // open blocks, may exceed GEN_MAX_BLOCKS
    long line_name = 0;       // name index of the shared NN record, 0 = none yet
    std::string file_name;    // the module's source file during pass 3
    List proc_addresses;      // language 2: start addresses of the open procedures
    // Entries in proc_addresses. Separate from depth, which also counts module, source and include
    // blocks.
    long proc_depth = 0;
    bool pending = false;     // the next line record gets a line before it
};
GenState gen;

// A negative offset wraps to its 32-bit two's complement form: -4 with 8-bit units becomes
// 0xFFFFFFFC.
uint32_t mau(long bytes)
{
    return static_cast<uint32_t>(env_to_mau(bytes));
}

// Has to run before the BB record is written, since it saves the current position as the block's
// start. The depth grows even past the limit so that each end still pairs with its own begin: the
// end of a 33rd block brings the depth back to 32, finds no saved slot and patches nothing.
void begin_block(int type)
{
    if (gen.depth < GEN_MAX_BLOCKS)
        gen.block_pos[gen.depth] = out_filepos();
    else
        err_warning("BB%d blocks nested too deep: blocksize set to 0", type);
    gen.depth++;
}

// Writes the BE record (with its end value when `has_value`) and patches the
// closed block's size.
void end_block(int type, bool has_value, uint32_t value)
{
    // The BE record goes out before the nesting check, so an unmatched end still produces one.
    if (has_value)
        out_rec("bl", 0xF9, value);
    else
        out_rec("b", 0xF9);
    if (gen.depth == 0) {
        err_warning("invalid BB%d block nesting", type);
        return;
    }
    gen.depth--;
    if (gen.depth < GEN_MAX_BLOCKS) {
        long start = gen.block_pos[gen.depth];
        long end = out_filepos();
        // Skips the 0xF8 and type bytes to reach the size field. A block starting at 100 whose BE
        // record ends at 140 gets 40 written at 102.
        out_seek(start + 2);
        out_rec("L", static_cast<uint32_t>(end - start));
        out_seek(end);
    }
}

long line_name()
{
    if (gen.line_name == 0) {
        gen.line_name = ++out_state.name_id;
        out_rec("bis", 0xF0, gen.line_name, "");
    }
    return gen.line_name;
}

void write_line(uint32_t line, uint32_t address)
{
    // Fetched first because this call may itself write the NN record that the two records below
    // refer to.
    long n = line_name();
    out_rec("bbiiiii", 0xF1, N_LETTER, n, 0, 7, line, 1);
    out_rec("bbil", 0xE2, N_LETTER, n, mau(address));
}

// The address of a static object: on 8051 a section offset, elsewhere plain.
void write_address(long n, const outname &rec)
{
    if (env_state.target == TARGET_8051)
        out_rec("bbicilb", 0xE2, N_LETTER, n, 'L', sec_index(rec.sect, rec.value),
                mau(rec.value) - static_cast<uint32_t>(sec_base(rec.sect)), 0xA5);
    else
        out_rec("bbil", 0xE2, N_LETTER, n, mau(rec.value));
}

// The first fields continue the 0xF1 record begun by gen_var, so they must precede the 0xE2
// record. Global and static kinds put the memory space value in the fields and their own value in
// the address. Other kinds do the reverse: their own value goes into the fields and the prefix
// record's value, if there is one, becomes the address.
void write_memspace(long n, const outname &rec, const outname *prefix)
{
    int kind = static_cast<int>(lf_type_kind(rec.type));
    uint32_t m = prefix ? prefix->value : static_cast<uint32_t>(sec_mvalue(rec.sect));
    uint32_t address = rec.value;
    if (kind == LF_REC_GLOBAL) {
        out_rec("iiii", 0, 0, 1, m);
    } else if (kind == LF_REC_LOCAL_STATIC_59) {
        out_rec("iiii", 0, 0, 0, m);
    } else {
        out_rec("iiii", 0, 3, 0, rec.value);
        if (prefix != nullptr) {
            if (prefix->desc > 0)
                out_rec("i", prefix->desc);
            address = prefix->value;
        }
    }
    out_rec("bbil", 0xE2, N_LETTER, n, mau(address));
}

}  // namespace

// The saved block positions may stay, as begin_block overwrites a slot before end_block reads it.
void gen_reset()
{
    gen.depth = 0;
    gen.line_name = 0;
    gen.file_name.clear();
    lis_clear(gen.proc_addresses);
    gen.proc_depth = 0;
    gen.pending = false;
}

void gen_bb1(const outname &module)
{
    begin_block(1);
    out_rec("bbLs", 0xF8, 1, 0, inp_stripsuffix(inp_string(module.name)));
}

// The tool code, type code and pointer size are written as they stand now, so a later change to
// the environment does not reach this block.
void gen_bb3(const outname &module)
{
    begin_block(3);
    out_rec("bbLs", 0xF8, 3, 0, inp_stripsuffix(inp_string(module.name)));
    long n = ++out_state.name_id;
    out_rec("bis", 0xF0, n, "");
    out_rec("bbiiiii", 0xF1, N_LETTER, n, 0, 64, 50, 3);
    out_rec("bbii", 0xE2, N_LETTER, n, env_state.toolcode);
    out_rec("bbii", 0xE2, N_LETTER, n, env_state.typecode);
    out_rec("bbii", 0xE2, N_LETTER, n, env_state.pointersize);
    reg_modreset();
}

// Bit 0x02 of the attribute record's desc selects a BB4 block, otherwise BB6. The chosen type is
// returned because the block stays open and gen_be46 takes it when closing.
int gen_proc(const outname &proc, const outname &attributes)
{
    int type = (attributes.desc & 0x02) ? 4 : 6;
    ListData node = ty_next_procedure();
    begin_block(type);
    out_rec("bbLslil", 0xF8, type, 0, inp_string(proc.name), mau(node.b), node.a,
            mau(proc.value));
    reg_proreset();
    return type;
}

void gen_block(const outname &block)
{
    begin_block(6);
    out_rec("bbLslil", 0xF8, 6, 0, inp_string(block.name), 0, 0, mau(block.value));
}

void gen_bb5(const outname &debug_header)
{
    begin_block(5);
    gen.file_name = inp_string(debug_header.name);
    out_rec("bbLs", 0xF8, 5, 0, gen.file_name);
    gen.line_name = 0;
    lis_clear(gen.proc_addresses);
    gen.proc_depth = 0;
    gen.pending = false;
}

// The first include record that names the module's own source opens no block, since gen_bb5 has
// already opened it. Clearing the stored name makes a later record with that name open a block
// like any other include.
void gen_include(const outname &include)
{
    const char *name = inp_string(include.name);
    if (gen.file_name == name) {
        gen.file_name.clear();
        return;
    }
    begin_block(5);
    out_rec("bbLs", 0xF8, 5, 0, name);
    gen.line_name = 0;
}

void gen_bb10(const outname &module)
{
    begin_block(10);
    out_rec("bbLssi", 0xF8, 10, 0, inp_stripsuffix(inp_string(module.name)), "", 0);
}

// Opens and closes its block in one call, so no gen_be may follow for it.
void gen_bb11(int ieee_index, uint32_t start, uint32_t size, int type)
{
    begin_block(11);
    out_rec("bbLsiil", 0xF8, 11, 0, "", type, ieee_index, mau(start));
    end_block(11, true, mau(size));
}

void gen_be(int type)
{
    end_block(type, false, 0);
    // Lines that follow in the enclosing block then get a new NN record instead of reusing the
    // closed block's.
    gen.line_name = 0;
}

// The end value is the last unit inside the block: an end of 0x200 with 8-bit units is written as
// 0x1FF. Unlike gen_be, this keeps the shared line record.
void gen_be46(int type, uint32_t end)
{
    end_block(type, true, mau(end) - 1);
}

void gen_end_pass3()
{
    gen_be(5);
    gen.file_name.clear();
    lis_clear(gen.proc_addresses);
    gen.proc_depth = 0;
    gen.pending = false;
}

int gen_external_attribute(const outname &rec)
{
    return ty_get_mnem(ty_ieeetype(rec)) == 'x' ? GEN_ATTR_EXTERNAL_PROC : GEN_ATTR_EXTERNAL;
}

void gen_var(const outname &rec, int attribute, const outname *prefix)
{
    int kind = static_cast<int>(lf_type_kind(rec.type));
    int c = rec.sect;
    if (attribute == GEN_ATTR_ASM && env_state.target == TARGET_8051 && c == LF_SECT_ABSOLUTE)
        return;

    // Taken after the early return, so a skipped symbol uses up no index. The same index links the
    // NN, 0xF1 and 0xE2 records of this variable.
    long n = ++out_state.name_id;
    out_rec("bis", 0xF0, n, inp_string(rec.name));

    long t;
    if (attribute == GEN_ATTR_ASM)
        t = (c >= LF_SECT_FIRST && sec_type(c) == 1) ? 15 : 0;
    else if (kind == LF_REC_LABEL)
        t = 15;
    else
        t = ty_ieeetype(rec);

    int32_t offset = 0;
    int reg = -1;
    if (attribute == GEN_ATTR_STACK) {
        // A parameter's offset is the low 16 bits, sign-extended: 0xFFFC becomes -4.
        offset = kind == LF_REC_PARAM ? static_cast<int16_t>(rec.value & 0xFFFF)
                                      : static_cast<int32_t>(rec.value);
        // An offset that the register module maps to a register turns the variable into a register
        // one. This must be settled before the 0xF1 record, which carries the attribute.
        reg = reg_lookup(offset);
        if (reg >= 0)
            attribute = GEN_ATTR_REGISTER;
    }

    out_rec("bbiii", 0xF1, N_LETTER, n, t, attribute);
    switch (attribute) {
    case GEN_ATTR_STACK:
        out_rec("l", mau(offset));
        break;
    case GEN_ATTR_REGISTER:
        out_rec("ii", reg, 0);
        break;
    case GEN_ATTR_STATIC:
    case GEN_ATTR_GLOBAL:
        write_address(n, rec);
        break;
    case GEN_ATTR_VAR16:
        if (env_state.target == TARGET_8051) {
            write_address(n, rec);
        } else {
            out_rec("i", 3);
            out_rec("bbil", 0xE2, N_LETTER, n, mau(rec.value));
        }
        break;
    case GEN_ATTR_ASM:
        // Belongs to the 0xF1 record, so it has to precede the address record.
        out_rec("i", 1);
        write_address(n, rec);
        break;
    case GEN_ATTR_MEMSPACE:
        write_memspace(n, rec, prefix);
        break;
    case GEN_ATTR_EXTERNAL_PROC:
    case GEN_ATTR_EXTERNAL:
        break;
    default:
        err_fatal("wrong atrribute in gen_var()");
    }

    if (kind == LF_REC_PARAM && !(ma_options.compmode & MA_COMPMODE_STRICT))
        out_rec("bbiiiii", 0xF1, N_LETTER, n, 0, 63, 59, 0);
}

void gen_linenr(const outname &line)
{
    if (gen.pending) {
        if (ListData *start = lis_current(gen.proc_addresses, gen.proc_depth))
            write_line(static_cast<uint32_t>(line.desc) - 1, static_cast<uint32_t>(start->a));
    }
    gen.pending = false;
    write_line(line.desc, line.value);
}

void gen_proc_start(const outname &proc)
{
    if (env_state.language != 2)
        return;
    lis_append(gen.proc_addresses, static_cast<int32_t>(proc.value), 0);
    gen.pending = true;
    gen.proc_depth++;
}

void gen_proc_end()
{
    if (env_state.language != 2)
        return;
    gen.proc_depth--;
    lis_remove_last(gen.proc_addresses, gen.proc_depth);
    // Back in an enclosing procedure, the next line again gets an extra one before it.
    gen.pending = gen.proc_depth > 0;
}

void gen_stackadjust(const outname &rec)
{
    // Returns before line_name(), so strict mode does not create an NN record just for this.
    if (ma_options.compmode & MA_COMPMODE_STRICT)
        return;
    int kind = static_cast<int>(lf_type_kind(rec.type));
    long n = line_name();
    out_rec("bbiiiii", 0xF1, N_LETTER, n, 0, 64, 51, 3);
    out_rec("bbil", 0xE2, N_LETTER, n, mau(rec.value));
    out_rec("bbii", 0xE2, N_LETTER, n, rec.desc);
    out_rec("bbii", 0xE2, N_LETTER, n, kind == LF_REC_STACK_ADJ_60 ? 0 : 1);
}

void gen_enum(const outname &member)
{
    if (env_state.language == 2)
        out_rec("s", inp_string(member.name));
    else
        out_rec("sl", inp_string(member.name), member.value);
}

void gen_struct(const outname &member)
{
    long t = ty_ieeetype(member);
    // Member offsets arrive in bits. Type 'g' keeps the bit offset; others are converted to units,
    // so 24 becomes 3 with 8-bit units.
    uint32_t offset = ty_get_mnem(t) == 'g' ? member.value
                                            : member.value / static_cast<uint32_t>(env_state.mau);
    out_rec("sil", inp_string(member.name), t, offset);
}

// A null bound is written as 0xFFFFFFFF.
void gen_upb(const outname *bound)
{
    out_rec("l", bound ? bound->value : 0xFFFFFFFFu);
}
