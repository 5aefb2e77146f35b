// vorlmain.h: the run driver. Chooses the name file (batch list or console
// prompt), runs each model through the fixed call sequence of all packages,
// and returns the exit status.
#pragma once

struct Model;

int VORLMAIN();

// The groups of calls of a run, in the order runModel enters them.
enum class RunPhase {
    Setup,        // define, allocate, read and prepare; each stress period's reading
    Advance,      // the advance of one time step
    Formulation,  // the formulation of one iteration
    Solver,       // the solver of one iteration
    Budget,       // the budget routines of one time step
    Output,       // output control and the output of one time step
};

// Told each time a run enters a group of calls (a benchmark's clocks).
class RunObserver {
public:
    virtual void enter(RunPhase phase) = 0;

protected:
    ~RunObserver() = default;
};

// One model, from the definition to the end of its last stress period, as
// the driver runs it. An error stop, a step that did not converge and a
// run-time error leave by exception.
void runModel(Model& m, RunObserver* observer = nullptr);
