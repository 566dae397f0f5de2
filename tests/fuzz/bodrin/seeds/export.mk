BASE = /opt
TOOLDIR = $(BASE)/tools
export TOOLDIR
BASE = /usr
all:
	+echo "[$$TOOLDIR]"
