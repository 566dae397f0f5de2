// tokens.h - token numbers shared by the scanner, the symbol table and the grammar.
//
// The values are part of the language's machinery: keyword entries carry them, the scanner returns
// them, and the grammar's terminals are declared with the same numbers. Characters such as '(' and
// ',' are their own tokens.
#pragma once

constexpr int T_END = 0;
constexpr int T_ERROR = -1;

constexpr int T_OR = 257;
constexpr int T_XOR = 258;
constexpr int T_AND = 259;
constexpr int T_NOT = 260;
constexpr int T_GT = 261;
constexpr int T_GE = 262;
constexpr int T_LE = 263;
constexpr int T_LT = 264;
constexpr int T_NE = 265;
constexpr int T_EQ = 266;
constexpr int T_PLUS = 267;
constexpr int T_MINUS = 268;
constexpr int T_TIMES = 269;
constexpr int T_DIVIDE = 270;
constexpr int T_MOD = 271;
constexpr int T_SHR = 272;
constexpr int T_SHL = 273;
constexpr int T_LOW = 274;
constexpr int T_HIGH = 275;
constexpr int T_METACHAR = 277;
constexpr int T_NUMBER = 278;
constexpr int T_DEFINE = 279;
constexpr int T_SET = 280;
constexpr int T_EVAL = 281;
constexpr int T_EQS = 282;
constexpr int T_NES = 283;
constexpr int T_LTS = 284;
constexpr int T_LES = 285;
constexpr int T_GTS = 286;
constexpr int T_GES = 287;
constexpr int T_WHILE = 288;
constexpr int T_REPEAT = 289;
constexpr int T_IF = 290;
constexpr int T_FI = 291;
constexpr int T_THEN = 292;
constexpr int T_ELSE = 293;
constexpr int T_EXIT = 294;
constexpr int T_IN = 295;
constexpr int T_OUT = 296;
constexpr int T_LEN = 297;
constexpr int T_SUBSTR = 298;
constexpr int T_MATCH = 299;
constexpr int T_TEXT = 300;
constexpr int T_LOCAL = 301;
constexpr int T_MACRO_NAME = 302;
constexpr int T_GROUP_END = 304;
constexpr int T_VARIABLE_NAME = 305;
constexpr int T_INCLUDE = 306;
constexpr int T_ARGUMENT_END = 307;
constexpr int T_NO_ARGUMENTS = 308;
constexpr int T_ARGUMENTS_END = 309;
constexpr int T_STARRED_WORD = 310;
constexpr int T_INPUT_END = 311;
constexpr int T_BODY_TEXT = 313;
