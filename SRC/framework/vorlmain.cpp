// vorlmain.cpp: the run driver. (Placeholder: to be built.)
#include "framework/vorlmain.h"

int VORLMAIN() { return 0; }
