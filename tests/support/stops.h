// stops.h: run a piece of a test that must end the run, and report how it
// ended (the message of a run-time error, the exit status of an orderly stop).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/stop.h"

namespace vtest {

// Runs f, which must take the run-time error path; returns its message.
template <class F>
std::string runTimeMessage(F f) {
    try {
        f();
    } catch (const RunTimeError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no run-time error";
    return {};
}

// Runs `body`, which must stop the run; returns the exit status it carried.
inline int stopStatus(const std::function<void()>& body) {
    try {
        body();
    } catch (const OrderlyStop& s) {
        return s.status;
    }
    ADD_FAILURE() << "the run did not stop";
    return -1;
}

}  // namespace vtest
