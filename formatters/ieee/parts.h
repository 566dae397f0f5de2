// parts.h - the parts of the IEEE-695 module in file order and where they
// start.
//
//   p1 header          MB, AD and the eight ASW records pointing at the parts
//   p2 AD extension    NN and two ATN records
//   p3 environment     NN, host and tool ATN records
//   p4 sections        ST, SA, ASS, ASL (and ASM) records per section
//   p5 external        NI, ATI, ASI records of the public symbols
//   p6 debug           blocks of the debug information (p6.h)
//   p7 data            SB, ASP and LD records with the section contents
//   p8 trailer         ASG (start address) and ME
//
// Each generator records its part's position when it starts. The header,
// environment and section parts are written twice: once in order, then in
// place over the first copy with the real positions, the tool code and the
// memory types learnt meanwhile. Every record rewritten has the same length
// both times.
#pragma once

struct PartPositions {
    long p2pos = 0;   // AD extension part
    long p3pos = 0;   // environment part
    long p4pos = 0;   // section part
    long p5pos = 0;   // external part
    long p6pos = 0;   // debug information part
    long p7pos = 0;   // data part
    long p8pos = 0;   // trailer part
    long MEpos = 0;   // module end record
};
extern PartPositions part_positions;


void p1_gen();   // header part (at position 0)
void p2_gen();   // AD extension part
void p3_gen();   // environment part
void p4_gen();   // section part (defines the section table on its first run)
void p5_gen();   // external part
void p7_gen();   // data part
void p8_gen();   // trailer part and module end

// The module name written into the MB record (set by the driver).
void p1_setmodule(const char *name);
