// o_symbol.h - the debug items record buffers and the scope-name stack.
//
// Four buffers each build one OMF-51 debug items record (type 0x12) at a time:
//
//   buffer            definition type            flushed when holding
//   publics           1                          980 bytes
//   locals            0 (2 if begun by segment)  980 bytes
//   procedure locals  0                          1000 bytes
//   line numbers      3                          1000 bytes
//
// A buffer is flushed before an entry is added when it already holds its
// threshold. A symbol entry is: segment ID 0, usage type OR flag*0x40, offset
// (2 bytes), 0x00, name length, name. A line entry is: segment ID 0, offset
// (2 bytes), line number (2 bytes).
#pragma once

#include <cstdint>
#include <string>

void sym_init();

void sym_public(uint16_t offset, const std::string &name, int type, int flag);
void sym_local(uint16_t offset, const std::string &name, int type, int flag);
void sym_proc(uint16_t offset, const std::string &name, int type, int flag);
void sym_segment(uint16_t offset, const std::string &name, int type, int flag);
void sym_line(uint16_t offset, uint16_t line);

void public_sym_flsh();
void local_sym_flsh();
void proc_sym_flsh();
void line_sym_flsh();

// The scope names (module and procedures), at most 32 deep.
void sym_psh_name(const std::string &name);
std::string sym_pop_name();
