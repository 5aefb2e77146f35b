// res1_bad_input_test.cpp: the reservoir package run on tests/models/res_flood
// with one input record (or file) spoiled at a time (support/bad_input.h says
// what each run must show).
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

constexpr const char* kFlood = "res_flood";  // one layer, SIP, reservoir with cell-by-cell unit 40
constexpr const char* kRes = "flood.res";

const BadCase kCases[] = {
    // ---- truncated file ----
    {"res_empty",
     kFlood,
     {{Edit::Keep, kRes, 0}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE flood.res, RECORD 0)"},
    {"res_array_missing",
     kFlood,
     {{Edit::Keep, kRes, 5}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE flood.res, RECORD 5)"},
    {"res_stages_missing",
     kFlood,
     {{Edit::Keep, kRes, 10}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE flood.res, RECORD 10)"},

    // ---- counts and codes out of range ----
    {"res_no_reservoirs",
     kFlood,
     {{Edit::Set, kRes, 0, "         0        40         1         1         4"}},
     1,
     Where::Listing,
     " ABORTING, NUMBER OF RESERVOIRS LESS THAN 1..."},
    {"res_option_outside",
     kFlood,
     {{Edit::Set, kRes, 0, "         1        40         4         1         4"}},
     1,
     Where::Listing,
     " ILLEGAL OPTION CODE. SIMULATION ABORTING"},
    {"res_reservoirs_over_work_array",
     kFlood,
     {{Edit::Set, kRes, 0, " 999999999        40         1         1         4"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
    {"res_table_points_over_limit",
     kFlood,
     {{Edit::Set, kRes, 0, "         1        40         1         12147483647"}},
     1,
     Where::Listing,
     " RES1: NPTRES = 2147483647 IS ABOVE ITS LIMIT OF 1000000 POINTS OF THE STAGE-VOLUME TABLE"},
    {"res_reservoir_without_cells",
     kFlood,
     {{Edit::Set, kRes, 0, "         2        40         1         1         4"}},
     1,
     Where::Listing,
     " NO ACTIVE CELLS FOUND FOR RESERVOIR  2.  ABORTING..."},

    // ---- a layer outside the grid, a bed that gives no finite conductance ----
    {"res_layer_outside",
     kFlood,
     {{Edit::Set, kRes, 0, "         1        40         2         1         4"},
      {Edit::Insert, kRes, 2, "CONSTANT 2"}},
     1,
     Where::Listing,
     " RES1: RESERVOIR LAYER INDEX RSLY AT ROW 1, COLUMN 2 IS LAYER 2, OUTSIDE LAYERS 1 TO 1"},
    {"res_layer_zero",
     kFlood,
     {{Edit::Set, kRes, 0, "         1        40         2         1         4"},
      {Edit::Insert, kRes, 2, "CONSTANT 0"}},
     1,
     Where::Listing,
     " RES1: RESERVOIR LAYER INDEX RSLY AT ROW 1, COLUMN 2 IS LAYER 0, OUTSIDE LAYERS 1 TO 1"},
    {"res_bed_thickness_zero",
     kFlood,
     {{Edit::Set, kRes, 9, "CONSTANT 0.0"}},
     1,
     Where::Listing,
     " RES1: RESERVOIR BED THICKNESS AT ROW 1, COLUMN 2 IS 0.00000; IT MUST BE GREATER THAN 0"},
    {"res_bed_conductivity_negative",
     kFlood,
     {{Edit::Set, kRes, 8, "CONSTANT -1.0"}},
     1,
     Where::Listing,
     " RES1: RESERVOIR BED VERTICAL HYDRAULIC CONDUCTIVITY AT ROW 1, COLUMN 2 IS -1.00000; IT MUST "
     "NOT BE NEGATIVE"},

    // ---- values that overflow 4 bytes ----
    // Land surfaces -1E38, 1E38 and -1E38 (cell areas 1, 2 and 3): at the
    // table's second stage, 0, the volume is 1E38 x 1 + 1E38 x 3.
    {"res_table_volume_overflows",
     kFlood,
     {{Edit::Set, kRes, 3, "-100 -1.0E38"},
      {Edit::Set, kRes, 5, "-100 1.0E38"},
      {Edit::Set, kRes, 7, "-100 -1.0E38"}},
     1,
     Where::Listing,
     " RES1: ROW 2 OF THE STAGE-VOLUME TABLE FOR RESERVOIR 1 HAS STAGE 0.00000, VOLUME Infinity "
     "AND AREA 4.00000; THE TABLE'S VALUES MUST BE FINITE"},
    {"res_bed_conductance_overflows",
     kFlood,
     {{Edit::Set, kRes, 8, "CONSTANT 2.0E38"}},
     1,
     Where::Listing,
     " RES1: RESERVOIR BED CONDUCTANCE AT ROW 3, COLUMN 2 IS Infinity (CONDUCTIVITY 2.000000E+38 x "
     "DELC 2.00000 x DELR 1.00000 / THICKNESS 1.00000); IT MUST BE FINITE"},
    // The stage moves from -3E38 to 3E38: its range overflows at the first step.
    {"res_stage_overflows",
     kFlood,
     {{Edit::Set, kRes, 10, "  -3.0E38   3.0E38"}},
     3,
     Where::Stderr,
     "TIME STEP 1 OF STRESS PERIOD 1 ENDED WITH A VALUE THAT IS NOT FINITE: RES1: STAGE OF "
     "RESERVOIR 1 IS Infinity (START STAGE -3.000000E+38, END STAGE 3.000000E+38)"},

    // ---- values that are not numbers ----
    {"res_count_not_a_number",
     kFlood,
     {{Edit::Set, kRes, 0, "       one        40         1         1         4"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 1-10 (UNIT 12, FILE flood.res, RECORD "
     "1)"},
    {"res_stage_not_a_number",
     kFlood,
     {{Edit::Set, kRes, 10, "       0.0       x.5"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       x.5\" AS A REAL NUMBER IN COLUMNS 11-20 (UNIT 12, FILE flood.res, "
     "RECORD 11)"},
    {"res_location_not_a_number",
     kFlood,
     {{Edit::Set, kRes, 1, "CONSTANT one"}},
     1,
     Where::Listing,
     " FILE UNIT  12 : ERROR CONVERTING \"one\" TO AN INTEGER IN LINE:"},

    // ---- the cell-by-cell unit not opened in the form it needs ----
    {"res_budget_unit_not_opened",
     kFlood,
     {{Edit::Set, kRes, 0, "         1        50         1         1         4"}},
     1,
     Where::Listing,
     " RES1: CELL-BY-CELL UNIT 50 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"res_budget_unit_formatted",
     kFlood,
     {{Edit::Set, kRes, 0, "         1         6         1         1         4"}},
     1,
     Where::Listing,
     " RES1: CELL-BY-CELL UNIT 6 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"res_budget_unit_direct",
     kFlood,
     {{Edit::Insert, "flood.nam", 8, "DATA(BINARY) 41 flood.dir DIRECT 10"},
      {Edit::Set, kRes, 0, "         1        41         1         1         4"}},
     1,
     Where::Listing,
     " RES1: CELL-BY-CELL UNIT 41 IS A DIRECT-ACCESS FILE; CELL-BY-CELL FLOWS NEED A SEQUENTIAL "
     "FILE"},
};

class ReservoirBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(ReservoirBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, ReservoirBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// The intact model runs to its normal end, so each failure above is the
// edit's doing.
TEST(ReservoirBadInput, IntactModelRunsToItsEnd) {
    const vtest::ModelRun r =
        vtest::runIn(vtest::copyModel(kFlood, "bad_input_intact"), "flood.nam", vtest::kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
