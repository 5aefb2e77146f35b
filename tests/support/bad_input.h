// bad_input.h: whole runs of the program on a working test model with one
// input record (or file) spoiled at a time. Each package's bad-input table
// (tests/robustness/*_bad_input_test.cpp) lists its cases; checkBadCase runs
// one. Every run must end, within a time limit, with its message where it
// belongs (the listing, or standard error for a run-time error, or the
// console when the listing is not open yet) and the exit status of that kind
// of stop; the listing must be whole up to the stop (its last record the
// message, ended by CR LF), every other output file must hold only
// complete records, and every file of the model's folder must be byte for
// byte as it was before the run (compared by hash).
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

// How the run must end and where its message goes.
// ListingEarlier: the message is followed by the output of the step it ends.
enum class Where { Listing, ListingEarlier, Stderr, Console };

struct Edit {
    enum Op { Set, Keep, Insert, Remove } op;
    const char* file;
    int record = 0;         // 0-based; Keep: the number of records kept
    const char* text = "";  // Set, Insert
};

struct BadCase {
    const char* name;
    const char* model;
    std::vector<Edit> edits;
    int status;
    Where where;
    const char* message;  // part of the message record (or standard error text)
    // The model's name file; when null, strip.nam for wel_strip, else the
    // first *.nam of the model's folder in name order.
    const char* nameFile = nullptr;
    // Files written into the model's copy before the edits, by name and bytes
    // (binary inputs such as restart records or saved arrays).
    std::vector<std::pair<std::string, std::string>> fixtures = {};
};

inline void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
// The name of a table's instance of a case: the case's own name.
inline std::string badCaseName(const ::testing::TestParamInfo<BadCase>& info) {
    return info.param.name;
}

// The name file a case runs (see BadCase::nameFile).
std::string nameFileOf(const BadCase& c);
// Apply one edit to the model copy in `dir`.
void applyEdit(const std::string& dir, const Edit& e);

// Fixture bytes. An unformatted record of 4-byte reals, framed by its byte
// count (4 bytes, little-endian) before and after.
std::string unformattedRecord(const std::vector<float>& values);
// A file of one layer as an unformatted array input reads it (the layout of
// a head save file): a header record (step 1, period 1, times 1, label
// "            HEAD", columns, rows, layer 1) and the record of its values,
// all `value`, or the given values row after row.
std::string unformattedLayer(int ncol, int nrow, float value);
std::string unformattedLayer(int ncol, int nrow, const std::vector<float>& values);

// The time limit of a run on spoiled input: a run that does not end by then
// is stopped (exit status 124).
inline constexpr int kRunSeconds = 20;

// Copy the case's model to a fresh folder, apply its edits, run it and check
// how it ended (gtest expectations).
void checkBadCase(const BadCase& c);

}  // namespace vtest
