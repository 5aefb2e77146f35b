// ibs1_bad_input_test.cpp: the interbed storage input of the pumped-interbed
// model (tests/models/ibs_decline) spoiled one record at a time
// (support/bad_input.h says what each run must show).
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"

namespace {

using namespace vtest;

constexpr const char* kModel = "ibs_decline";
constexpr const char* kNam = "decline.nam";

const BadCase kCases[] = {
    // ---- truncated file ----
    {"ibs_array_values_missing",
     kModel,
     {{Edit::Keep, "decline.ibs", 3}},
     3,
     Where::Stderr,
     "(UNIT 14, FILE decline.ibs, RECORD 3)",
     kNam},
    // Five steps run and write their output; the sixth has no flags record.
    {"ibs_flags_record_missing",
     kModel,
     {{Edit::Keep, "decline.ibs", 13}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 14, FILE decline.ibs, RECORD 13)",
     kNam},

    // ---- past a maximum: the interbed arrays of 100000 cells overflow X ----
    {"ibs_arrays_over_work_array",
     kModel,
     {{Edit::Set, "decline.bas", 2, "         1         1    100000         2         4"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE MADE LARGER***",
     kNam},

    // ---- values that are not numbers or not allowed ----
    {"ibs_option_not_a_number",
     kModel,
     {{Edit::Set, "decline.ibs", 0, "        4x         1"}},
     3,
     Where::Stderr,
     "CANNOT READ \"        4x\" AS AN INTEGER IN COLUMNS 1-10 (UNIT 14, FILE decline.ibs, RECORD "
     "1)",
     kNam},
    {"ibs_layer_flag_not_a_number",
     kModel,
     {{Edit::Set, "decline.ibs", 1, " y"}},
     3,
     Where::Stderr,
     "CANNOT READ \" y\" AS AN INTEGER IN COLUMNS 1-2 (UNIT 14, FILE decline.ibs, RECORD 2)",
     kNam},
    {"ibs_step_flag_not_a_number",
     kModel,
     {{Edit::Set, "decline.ibs", 9,
       "         0       one         0         1         1         1"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 11-20 (UNIT 14, FILE decline.ibs, RECORD "
     "10)",
     kNam},
    {"ibs_storage_negative",
     kModel,
     {{Edit::Set, "decline.ibs", 4, "CONSTANT -2.0E-4"}},
     1,
     Where::Listing,
     " IBS1: ELASTIC INTERBED STORAGE OF LAYER 1 ROW 1 COLUMN 1 IS -2.000000E-04; ONLY VALUES OF 0 "
     "OR MORE ARE ALLOWED",
     kNam},

    // ---- units not opened, or not opened in the form they need ----
    {"ibs_budget_unit_not_opened",
     kModel,
     {{Edit::Set, "decline.ibs", 0, "        41         1"}},
     1,
     Where::Listing,
     " IBS1: CELL-BY-CELL UNIT 41 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE",
     kNam},
    {"ibs_save_unit_formatted",
     kModel,
     {{Edit::Set, "decline.nam", 9, "DATA 51 decline.sub"}},
     1,
     Where::Listing,
     " IBS1: SUBSIDENCE IS TO BE SAVED ON UNIT 51, WHICH IS NOT A FILE OPENED UNFORMATTED AND "
     "SEQUENTIAL BY THE NAME FILE",
     kNam},
    {"ibs_save_unit_not_opened",
     kModel,
     {{Edit::Set, "decline.ibs", 7,
       "        12         0         0        51        52        54"}},
     1,
     Where::Listing,
     " IBS1: CRITICAL HEAD IS TO BE SAVED ON UNIT 54, WHICH IS NOT A FILE OPENED UNFORMATTED AND "
     "SEQUENTIAL BY THE NAME FILE",
     kNam},
    // The starting heads from a binary file, over which critical heads
    // would be saved.
    {"ibs_save_unit_is_an_array_input",
     kModel,
     {{Edit::Set, "decline.bas", 8, "EXTERNAL 60 1.0 (BINARY) -1"},
      {Edit::Insert, "decline.nam", 7, "DATA(BINARY) 60 heads.bin"},
      {Edit::Set, "decline.ibs", 7,
       "        12         0         0        51        52        60"}},
     1,
     Where::Listing,
     " IBS1: CRITICAL HEAD IS TO BE SAVED ON UNIT 60 (FILE heads.bin), WHICH IS ALSO ARRAY INPUT "
     "(INITIAL HEAD): A UNIT IS EITHER READ OR WRITTEN",
     kNam,
     {{"heads.bin", unformattedLayer(5, 1, 100.0f)}}},
    {"ibs_save_without_unit",
     kModel,
     {{Edit::Set, "decline.ibs", 7,
       "        12         0         0         0        52        53"}},
     1,
     Where::Listing,
     " IBS1: SUBSIDENCE IS TO BE SAVED IN TIME STEP 1 OF STRESS PERIOD 1, BUT IUNSUB = 0 NAMES NO "
     "SAVE UNIT",
     kNam},
};

class IbsBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(IbsBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, IbsBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

}  // namespace
