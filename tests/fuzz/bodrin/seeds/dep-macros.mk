out/prog.bin: lib/old.obj lib/new.obj lib/old.obj shared
	echo new=[$?] all=[$!]
	echo newF=[$(?F)] allF=[$(!F)]
other: shared
	echo other
shared:
	echo shared once
