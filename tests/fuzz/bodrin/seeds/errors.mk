ifdef A
ifdef B
else
else
endif
endif
endif
