// hfb1_bad_input_test.cpp: the barrier input of tests/models/hfb_strip
// spoiled one record at a time (support/bad_input.h says what each run must
// show): truncated files, counts past the room reserved, barriers outside the
// grid, a negative characteristic, values that are not numbers, an input
// unit opened for direct access.
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

constexpr const char* kStrip = "hfb_strip";  // BAS, BCF, HFB (unit 15), OC, SIP; one barrier
constexpr const char* kName = "strip.nam";

const BadCase kCases[] = {
    // ---- truncated and missing files ----
    {"hfb_empty",
     kStrip,
     {{Edit::Keep, "strip.hfb", 0}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 15, FILE strip.hfb, RECORD 0)",
     kName},
    {"hfb_barrier_missing",
     kStrip,
     {{Edit::Keep, "strip.hfb", 2}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 15, FILE strip.hfb, RECORD 2)",
     kName},

    // ---- counts past the room reserved ----
    {"hfb_count_over_maximum",
     kStrip,
     {{Edit::Set, "strip.hfb", 1, "         2"}},
     1,
     Where::Listing,
     " HFB1: BARRIER NO. 2 (LAYER 1) IS BEYOND NBARR = 1, THE NUMBER OF BARRIERS FOR WHICH ROOM IS "
     "RESERVED",
     kName},
    {"hfb_maximum_negative",
     kStrip,
     {{Edit::Set, "strip.hfb", 0, "        -1"}},
     1,
     Where::Listing,
     " HFB1: BARRIER NO. 1 (LAYER 1) IS BEYOND NBARR = -1, THE NUMBER OF BARRIERS FOR WHICH ROOM "
     "IS RESERVED",
     kName},
    {"hfb_maximum_over_work_array",
     kStrip,
     {{Edit::Set, "strip.hfb", 0, " 999999999"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***",
     kName},

    // ---- barriers outside the grid or between cells that are not neighbours ----
    {"hfb_column_outside",
     kStrip,
     {{Edit::Set, "strip.hfb", 2, "         1         5         1         6       0.1"}},
     1,
     Where::Listing,
     " ERROR DETECTED IN LOCATION DATA OF BARRIER NO.   1",
     kName},
    {"hfb_row_zero",
     kStrip,
     {{Edit::Set, "strip.hfb", 2, "         0         2         1         2       0.1"}},
     1,
     Where::Listing,
     " ERROR DETECTED IN LOCATION DATA OF BARRIER NO.   1",
     kName},
    {"hfb_cells_not_neighbours",
     kStrip,
     {{Edit::Set, "strip.hfb", 2, "         1         2         1         4       0.1"}},
     1,
     Where::Listing,
     " ERROR DETECTED IN LOCATION DATA OF BARRIER NO.   1",
     kName},

    // ---- a negative characteristic (a negative face conductance) ----
    {"hfb_characteristic_negative",
     kStrip,
     {{Edit::Set, "strip.hfb", 2, "         1         3         1         2     -0.25"}},
     1,
     Where::Listing,
     " HFB1: HYDRAULIC CHARACTERISTIC OF BARRIER NO. 1 IS -0.250000; ONLY VALUES OF 0 OR MORE ARE "
     "ALLOWED",
     kName},

    // ---- a water-table barrier's transmissivity that overflows ----
    {"hfb_water_table_product_overflows",
     "hfb_watertable",
     {{Edit::Set, "wt.hfb", 2, "         1         2         1         3      1e38"}},
     3,
     Where::Stderr,
     "HFB1: TRANSMISSIVITY OF BARRIER NO. 1 OF LAYER 1 ROW 1 COLUMN 2 IS Infinity IN ITERATION 1 "
     "OF TIME STEP 1 OF STRESS PERIOD 1: MEAN SATURATED THICKNESS 10.0000 OF THIS CELL AND ROW 1 "
     "COLUMN 3 TIMES HYDRAULIC CHARACTERISTIC 1.000000E+38",
     "wt1.nam"},

    // ---- values that are not numbers ----
    {"hfb_characteristic_not_a_number",
     kStrip,
     {{Edit::Set, "strip.hfb", 2, "         1         3         1         2      x0.1"}},
     3,
     Where::Stderr,
     "CANNOT READ \"      x0.1\" AS A REAL NUMBER IN COLUMNS 41-50 (UNIT 15, FILE strip.hfb, "
     "RECORD 3)",
     kName},
    {"hfb_count_not_a_number",
     kStrip,
     {{Edit::Set, "strip.hfb", 1, "       one"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 1-10 (UNIT 15, FILE strip.hfb, RECORD 2)",
     kName},

    // ---- the input unit not opened in the form it needs ----
    {"hfb_unit_direct",
     kStrip,
     {{Edit::Set, "strip.nam", 3, "HFB 15 strip.hfb DIRECT 50"}},
     1,
     Where::Listing,
     " HFB1: INPUT UNIT 15 IS A DIRECT-ACCESS FILE; THE BARRIER RECORDS MUST BE A SEQUENTIAL FILE",
     kName},
};

class HfbBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(HfbBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, HfbBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// The intact model, so that each failure above is the edit's doing.
TEST(HfbBadInput, IntactModelRunsToItsEnd) {
    const vtest::ModelRun r =
        vtest::runIn(vtest::copyModel(kStrip, "bad_input_intact"), kName, vtest::kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
