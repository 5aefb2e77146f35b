// vorlmain.h: the run driver. Chooses the name file (batch list or console
// prompt), runs each model through the fixed call sequence of all packages,
// and returns the exit status.
#pragma once

int VORLMAIN();
