// stop.h: the two ways a run ends early. An orderly stop (a message already
// written to the listing or console, or the normal end) unwinds to main with
// an exit status; a run-time error (a record that cannot be read, a missing
// record, a bad format) carries its message to main, which writes it on
// standard error. main flushes every open file in both cases.
#pragma once
#include <stdexcept>
#include <string>

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;        // normal end (also the end of a batch list)
inline constexpr int kExitErrorStop = 1;     // an input error stopped the run with a message
inline constexpr int kExitNotConverged = 2;  // a time step did not converge
inline constexpr int kExitRunTimeError = 3;  // a record not read or written, a value not finite

struct OrderlyStop {
    int status;
    // The message record that ended the run (leading blanks removed); empty
    // when the stop did not name one (then the last record written is used).
    std::string message;
};

struct RunTimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Orderly stop: the caller has written its message; unwinds to main.
[[noreturn]] void stopRun(int status = kExitErrorStop, std::string message = {});

// Run-time error: message goes to standard error from main.
[[noreturn]] void runTimeError(const std::string& message);
