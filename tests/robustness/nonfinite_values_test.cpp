// nonfinite_values_test.cpp: values that are not finite, stored in an
// unformatted array file (the one way into the program for an infinity or a
// NaN). In a cell that takes part, a value the package checks is refused like
// a negative one, and a starting head that is not finite stops the first
// iteration as a run-time error instead of drying its cell. As no-data in
// cells that never take part they are left alone: the run ends normally and
// writes no value that is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/bad_input.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- the fixtures: each case's array file ----
using Files = std::vector<std::pair<std::string, std::string>>;
// wel_strip: one row of five cells, constant heads at both ends.
const Files kTransmissivityInfinite = {{"t.bin", unformattedLayer(5, 1, {1, 1, kInf, 1, 1})}};
// gfd_confined: two rows of five; row 2 holds a single active cell, column 3.
const Files kConductanceInfinite = {
    {"cr.bin", unformattedLayer(5, 2, {1, kInf, 4, 8, 3, -1, -1, 5, -1, -1})}};
// hfb_watertable: one row of six cells of a type-1 layer, bottom 0.
Files waterTableHead(float h) {
    return {{"start.bin", unformattedLayer(6, 1, {10, 10, h, 10, 10, 4})}};
}
// gfd_unconfined: five rows of six, the strips along row 1 and column 6.
Files gfdWaterTableHead(float h) {
    return {{"start.bin", unformattedLayer(6, 5, {10, h, 8, 7, 1, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0,
                                                  0,  0, 8, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 10})}};
}

// The starting heads of the water-table models read from start.bin.
const std::vector<Edit> kBcfStart = {
    {Edit::Set, "wt.bas", 8, "OPEN/CLOSE start.bin 1.0 (BINARY) -1"},
    {Edit::Set, "wt.bas", 9, "       1.0         1       1.0"},
    {Edit::Keep, "wt.bas", 10}};
// gfd_confined's conductances along rows read from cr.bin, those along
// columns 0 as before.
const std::vector<Edit> kGfdArrayFile = {
    {Edit::Set, "confined.gfd", 4, "OPEN/CLOSE cr.bin 1.0 (BINARY) -1"},
    {Edit::Set, "confined.gfd", 5, "CONSTANT 0.0"},
    {Edit::Keep, "confined.gfd", 6}};
const std::vector<Edit> kGfdStart = {
    {Edit::Set, "unconfined.bas", 12, "OPEN/CLOSE start.bin 1.0 (BINARY) -1"},
    {Edit::Set, "unconfined.bas", 13, "       1.0         1       1.0"},
    {Edit::Keep, "unconfined.bas", 14}};

const BadCase kCases[] = {
    // ---- an infinity where the package refuses negative values ----
    {"bcf_transmissivity_infinite",
     "wel_strip",
     {{Edit::Set, "strip.bcf", 5, "OPEN/CLOSE t.bin 1.0 (BINARY) -1"}},
     1,
     Where::Listing,
     " BCF: TRANSMIS. ALONG ROWS OF LAYER 1 ROW 1 COLUMN 3 IS Infinity; ONLY FINITE VALUES OF 0 "
     "OR MORE ARE ALLOWED",
     "strip.nam",
     kTransmissivityInfinite},
    {"gfd_conductance_infinite", "gfd_confined", kGfdArrayFile, 1, Where::Listing,
     " GFD: CR (CONDUCTANCE ALONG ROWS) OF LAYER 1 ROW 1 COLUMN 2 IS Infinity; ONLY FINITE VALUES "
     "OF 0 OR MORE ARE ALLOWED",
     "confined.nam", kConductanceInfinite},

    // ---- a starting head that is not finite in a water-table cell ----
    // NaN and minus infinity once passed for no thickness and dried the cell;
    // plus infinity gives an infinite transmissivity.
    {"bcf_head_nan", "hfb_watertable", kBcfStart, 3, Where::Stderr,
     "BCF: SATURATED THICKNESS OF LAYER 1 ROW 1 COLUMN 3 IS NaN IN ITERATION 1 OF TIME STEP 1 OF "
     "STRESS PERIOD 1: HEAD NaN, BOTTOM 0.00000",
     "wt1.nam", waterTableHead(kNaN)},
    {"bcf_head_infinite", "hfb_watertable", kBcfStart, 3, Where::Stderr,
     "BCF: TRANSMISSIVITY OF LAYER 1 ROW 1 COLUMN 3 IS Infinity IN ITERATION 1 OF TIME STEP 1 OF "
     "STRESS PERIOD 1: SATURATED THICKNESS Infinity TIMES HYD. COND. 2.00000",
     "wt1.nam", waterTableHead(kInf)},
    {"bcf_head_minus_infinite", "hfb_watertable", kBcfStart, 3, Where::Stderr,
     "BCF: SATURATED THICKNESS OF LAYER 1 ROW 1 COLUMN 3 IS -Infinity IN ITERATION 1 OF TIME STEP "
     "1 "
     "OF STRESS PERIOD 1: HEAD -Infinity, BOTTOM 0.00000",
     "wt1.nam", waterTableHead(-kInf)},
    {"gfd_head_nan", "gfd_unconfined", kGfdStart, 3, Where::Stderr,
     "GFD: SATURATED THICKNESS OF LAYER 1 ROW 1 COLUMN 2 IS NaN IN ITERATION 1 OF TIME STEP 1 OF "
     "STRESS PERIOD 1: HEAD NaN, BOTTOM 0.00000",
     "unconfined.nam", gfdWaterTableHead(kNaN)},
    {"gfd_head_infinite", "gfd_unconfined", kGfdStart, 3, Where::Stderr,
     "GFD: SATURATED THICKNESS OF LAYER 1 ROW 1 COLUMN 2 IS Infinity IN ITERATION 1 OF TIME STEP 1 "
     "OF STRESS PERIOD 1: HEAD Infinity, BOTTOM 0.00000",
     "unconfined.nam", gfdWaterTableHead(kInf)},
    {"gfd_head_minus_infinite", "gfd_unconfined", kGfdStart, 3, Where::Stderr,
     "GFD: SATURATED THICKNESS OF LAYER 1 ROW 1 COLUMN 2 IS -Infinity IN ITERATION 1 OF TIME STEP "
     "1 OF STRESS PERIOD 1: HEAD -Infinity, BOTTOM 0.00000",
     "unconfined.nam", gfdWaterTableHead(-kInf)},
};

class NonFiniteValue : public ::testing::TestWithParam<BadCase> {};

TEST_P(NonFiniteValue, EndsWithItsMessageAndUnchangedInputs) { checkBadCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneSpoiledArray, NonFiniteValue, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// No-data values that are not finite, multiplied by the array's multiplier
// too, in cells that are no-flow from the start and never take part.
TEST(NonFiniteValue, NoDataInCellsThatNeverTakePartRunsToItsEnd) {
    struct Run {
        const char* model;
        const char* nameFile;
        std::vector<Edit> edits;
        const char* arrayFile;
        int ncol, nrow;
        std::vector<float> values;
    };
    const Run runs[] = {
        // Column 3 made no-flow (its well is left out), its transmissivity NaN.
        {"wel_strip",
         "strip.nam",
         {{Edit::Set, "strip.bas", 6, "-1 1 0 1 -1"},
          {Edit::Set, "strip.bcf", 5, "OPEN/CLOSE t.bin 2.0 (BINARY) -1"}},
         "t.bin",
         5,
         1,
         {0.5f, 0.5f, kNaN, 0.5f, 0.5f}},
        // Row 2 around its one cell, which is eliminated: NaN and infinities.
        {"gfd_confined",
         "confined.nam",
         {{Edit::Set, "confined.gfd", 4, "OPEN/CLOSE cr.bin -1.0 (BINARY) -1"},
          {Edit::Set, "confined.gfd", 5, "CONSTANT 0.0"},
          {Edit::Keep, "confined.gfd", 6}},
         "cr.bin",
         5,
         2,
         {-1, -2, -4, -8, -3, kNaN, -kInf, -5, kInf, kNaN}},
    };
    for (const Run& run : runs) {
        const std::string dir = copyModel(run.model, "nonfinite_no_data");
        for (const Edit& e : run.edits) applyEdit(dir, e);
        writeFile(dir + "/" + run.arrayFile, unformattedLayer(run.ncol, run.nrow, run.values));
        const auto inputs = fileHashes(dir);
        const ModelRun r = runIn(dir, run.nameFile, kRunSeconds);
        EXPECT_EQ(r.status, 0) << run.model << ": " << r.err;
        EXPECT_EQ(r.err, "") << run.model;
        expectFilesUnchanged(dir, inputs);
        expectOnlyFiniteNumbers(r.dir, run.nameFile);
    }
}

}  // namespace
