// main.cpp: program entry; the driver handles both early-end paths.
#include "driver/vorlmain.h"

int main() { return VORLMAIN(); }
