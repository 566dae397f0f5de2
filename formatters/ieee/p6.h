// p6.h - the debug information part of the IEEE-695 module.
#pragma once

// Records where the part starts (part_positions.p6pos), then parses the debug records of
// every module and writes their blocks. Fatal "cannot parse a.out symbol
// records" when the records are not in an order the grammar accepts.
void p6_gen();
