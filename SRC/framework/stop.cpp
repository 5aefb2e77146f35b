// stop.cpp: raising the two early-end paths (handled in main).
#include "framework/stop.h"

void stopRun(int status) { throw OrderlyStop{status}; }

void runTimeError(const std::string& message) { throw RunTimeError(message); }
