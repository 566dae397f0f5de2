# bodrin.mk - rules for the 8051 toolchain's steps, read by bodrin before every makefile.
#
# A project names its targets and their sources; these rules do the rest:
#   prog.src   from prog.a51  with zarvex  (macro preprocessor)
#   prog.hex   from prog.out  with kadnor  (Intel hex)
#   prog.s19   from prog.out  with tulvas  (Motorola S-records)
#   prog.omf   from prog.out  with brisal  (OMF-51)
#   prog.ieee  from prog.out  with quelto  (IEEE-695)
# The programs and their options are macros, so a makefile or the command line can change them:
#   bodrin HEXFLAGS=-i16 prog.hex

ZARVEX = zarvex
KADNOR = kadnor
TULVAS = tulvas
BRISAL = brisal
QUELTO = quelto

HEXFLAGS =
SRECFLAGS =
OMFFLAGS =
IEEEFLAGS =

.SUFFIXES: .a51 .out

.a51.src:
	$(ZARVEX) $< $@

.out.hex:
	$(KADNOR) $(HEXFLAGS) $< $@

.out.s19:
	$(TULVAS) $(SRECFLAGS) $< $@

.out.omf:
	$(BRISAL) $(OMFFLAGS) $< $@

.out.ieee:
	$(QUELTO) $(IEEEFLAGS) $< $@
