// main.cpp: program entry; the driver handles both early-end paths.
#include "framework/vorlmain.h"

int main() { return VORLMAIN(); }
