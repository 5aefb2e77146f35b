// stop.cpp: raising the two early-end paths (handled in main).
#include "framework/stop.h"

#include <utility>

void stopRun(int status, std::string message) { throw OrderlyStop{status, std::move(message)}; }

void runTimeError(const std::string& message) { throw RunTimeError(message); }
