// tlk1_bad_input_test.cpp: the transient leakage package's input spoiled one
// record (or file) at a time on the working model tests/models/tlk_pair
// (support/bad_input.h says what each run must show).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

constexpr const char* kPair =
    "tlk_pair";  // BAS, BCF, TLK (unit 12), OC, SIP; restart record on unit 50
constexpr const char* kNam = "pair.nam";

// A restart record for tlk_pair (one confining unit of 1 x 2 cells, three
// terms in the first series): the step length, the clock, then TKP1 (6),
// TKP2 (4), TKQ1 (6) and TKQ2 (4), every state 0 but state `at` (0-based
// from the first TKP1), which is `state`.
std::string restartRecord(float dtold, float time, int at = -1, float state = 0.0f) {
    std::vector<float> values(22, 0.0f);
    values[0] = dtold;
    values[1] = time;
    if (at >= 0) values[static_cast<std::size_t>(2 + at)] = state;
    return unformattedRecord(values);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The edits that make the run read its restart record from bad.rst (unit 51).
const std::vector<Edit> kReadsBadRecord = {
    {Edit::Set, "pair.tlk", 0, "         1        40         3         0        51"},
    {Edit::Insert, "pair.nam", 9, "DATA(BINARY) 51 bad.rst"}};

const BadCase kCases[] = {
    // ---- truncated files ----
    {"tlk_empty",
     kPair,
     {{Edit::Keep, "pair.tlk", 0}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE pair.tlk, RECORD 0)",
     kNam},
    {"tlk_upper_layers_missing",
     kPair,
     {{Edit::Keep, "pair.tlk", 1}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE pair.tlk, RECORD 1)",
     kNam},
    {"tlk_storage_values_missing",
     kPair,
     {{Edit::Keep, "pair.tlk", 5}},
     3,
     Where::Stderr,
     "(UNIT 12, FILE pair.tlk, RECORD 5)",
     kNam},

    // ---- counts ----
    {"tlk_units_over_maximum",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         2        40         3        50         0"}},
     1,
     Where::Listing,
     "   2 CONFINING UNITS EXCEED THE MAXIMUM ALLOWABLE FOR THIS PROBLEM",
     kNam},
    {"tlk_no_units",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         0        40         3        50         0"}},
     1,
     Where::Listing,
     " TLK1: NTKUNT = 0 IS BELOW 1; AT LEAST ONE CONFINING UNIT IS NEEDED",
     kNam},
    {"tlk_units_negative",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "        -4        40         3        50         0"}},
     1,
     Where::Listing,
     " TLK1: NTKUNT = -4 IS BELOW 1; AT LEAST ONE CONFINING UNIT IS NEEDED",
     kNam},

    // ---- layers outside the grid ----
    {"tlk_upper_layer_is_the_bottom",
     kPair,
     {{Edit::Set, "pair.tlk", 1, " 2"}},
     1,
     Where::Listing,
     " TLK1: CONFINING UNIT 1: UPPER LAYER ITKLAY = 2 IS OUTSIDE 1 TO 1 (A MODEL LAYER MUST LIE "
     "BELOW THE UNIT)",
     kNam},
    {"tlk_upper_layer_zero",
     kPair,
     {{Edit::Set, "pair.tlk", 1, " 0"}},
     1,
     Where::Listing,
     " TLK1: CONFINING UNIT 1: UPPER LAYER ITKLAY = 0 IS OUTSIDE 1 TO 1 (A MODEL LAYER MUST LIE "
     "BELOW THE UNIT)",
     kNam},
    {"tlk_upper_layer_negative",
     kPair,
     {{Edit::Set, "pair.tlk", 1, "-1"}},
     1,
     Where::Listing,
     " TLK1: CONFINING UNIT 1: UPPER LAYER ITKLAY = -1 IS OUTSIDE 1 TO 1",
     kNam},

    // ---- values that are not numbers ----
    {"tlk_count_not_a_number",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "       one        40         3        50         0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 1-10 (UNIT 12, FILE pair.tlk, RECORD 1)",
     kNam},
    {"tlk_upper_layer_not_a_number",
     kPair,
     {{Edit::Set, "pair.tlk", 1, " x"}},
     3,
     Where::Stderr,
     "CANNOT READ \" x\" AS AN INTEGER IN COLUMNS 1-2 (UNIT 12, FILE pair.tlk, RECORD 2)",
     kNam},
    {"tlk_conductivity_not_a_number",
     kPair,
     {{Edit::Set, "pair.tlk", 2, "CONSTANT abc"}},
     1,
     Where::Listing,
     " FILE UNIT  12 : ERROR CONVERTING \"abc\" TO A REAL NUMBER IN LINE:",
     kNam},

    // ---- units not opened, or not opened in the form they need ----
    {"tlk_budget_unit_formatted",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        22         3        50         0"}},
     1,
     Where::Listing,
     " TLK1: CELL-BY-CELL UNIT 22 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE",
     kNam},
    {"tlk_save_unit_formatted",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3        22         0"}},
     1,
     Where::Listing,
     " TLK1: RESTART UNIT ITKSAV = 22 IS NOT A FILE OPENED UNFORMATTED AND SEQUENTIAL BY THE NAME "
     "FILE",
     kNam},
    {"tlk_restart_unit_not_opened",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        77"}},
     1,
     Where::Listing,
     " TLK1: RESTART UNIT ITKRST = 77 IS NOT A FILE OPENED UNFORMATTED AND SEQUENTIAL BY THE NAME "
     "FILE",
     kNam},
    {"tlk_restart_unit_direct",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        51"},
      {Edit::Insert, "pair.nam", 9, "DATA(BINARY) 51 pair.dir DIRECT 22"}},
     1,
     Where::Listing,
     " TLK1: RESTART UNIT ITKRST = 51 IS NOT A FILE OPENED UNFORMATTED AND SEQUENTIAL BY THE NAME "
     "FILE",
     kNam},
    // Refused before anything is read from (or written to) the record.
    {"tlk_save_on_the_restart_unit",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3        50        50"}},
     1,
     Where::Listing,
     " TLK1: ITKSAV AND ITKRST ARE BOTH UNIT 50; THE RESTART RECORD MUST BE SAVED ON ANOTHER UNIT "
     "THAN THE ONE IT IS "
     "READ FROM",
     kNam},

    // ---- restart records ----
    {"tlk_restart_record_missing",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        50"}},
     1,
     Where::Listing,
     " TLK1: NO RESTART RECORD ON UNIT ITKRST = 50 (FILE pair.rst); A RECORD OF 88 BYTES IS "
     "EXPECTED",
     kNam},
    {"tlk_restart_record_short",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        51"},
      {Edit::Insert, "pair.nam", 9, "DATA(BINARY) 51 short.rst"}},
     1,
     Where::Listing,
     " TLK1: THE RESTART RECORD ON UNIT ITKRST = 51 HAS 48 BYTES; THIS RUN EXPECTS 88 BYTES",
     kNam},
    // Five terms in the first series need a longer record than three.
    {"tlk_restart_record_other_series",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         5         0        51"},
      {Edit::Insert, "pair.nam", 9, "DATA(BINARY) 51 short.rst"}},
     1,
     Where::Listing,
     " TLK1: THE RESTART RECORD ON UNIT ITKRST = 51 HAS 48 BYTES; THIS RUN EXPECTS 120 BYTES",
     kNam},

    // ---- restart records whose values cannot go on ----
    {"tlk_restart_step_length_zero",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     " TLK1: THE RESTART RECORD ON UNIT ITKRST = 51 (FILE bad.rst): ITS STEP LENGTH TKDTOLD = "
     "0.00000 IS NOT A FINITE NUMBER GREATER THAN 0",
     kNam,
     {{"bad.rst", restartRecord(0.0f, 0.4f)}}},
    {"tlk_restart_step_length_not_a_number",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     "ITS STEP LENGTH TKDTOLD = NaN IS NOT A FINITE NUMBER GREATER THAN 0",
     kNam,
     {{"bad.rst", restartRecord(kNaN, 0.4f)}}},
    {"tlk_restart_time_not_a_number",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     " TLK1: THE RESTART RECORD ON UNIT ITKRST = 51 (FILE bad.rst): ITS TIME TKTIME = NaN IS NOT "
     "FINITE",
     kNam,
     {{"bad.rst", restartRecord(0.01f, kNaN)}}},
    {"tlk_restart_time_infinite",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     "ITS TIME TKTIME = -Infinity IS NOT FINITE",
     kNam,
     {{"bad.rst", restartRecord(0.01f, -kInf)}}},
    // The first state of the second series, and the last state of the record.
    {"tlk_restart_state_infinite",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     " TLK1: THE RESTART RECORD ON UNIT ITKRST = 51 (FILE bad.rst): STATE TKP2 OF TERM 1 AT "
     "CONFINING UNIT 1, ROW 1, COLUMN 1 = Infinity IS NOT FINITE",
     kNam,
     {{"bad.rst", restartRecord(0.01f, 0.4f, 6, kInf)}}},
    {"tlk_restart_last_state_not_a_number",
     kPair,
     kReadsBadRecord,
     1,
     Where::Listing,
     "STATE TKQ2 OF TERM 2 AT CONFINING UNIT 1, ROW 1, COLUMN 2 = NaN IS NOT FINITE",
     kNam,
     {{"bad.rst", restartRecord(0.01f, 0.4f, 19, kNaN)}}},

    // ---- restart units written and read at once ----
    {"tlk_restart_unit_is_the_flow_budget_file",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        40"}},
     1,
     Where::Listing,
     " TLK1: RESTART UNIT ITKRST = 40 (FILE pair.cbc) IS ALSO BCF CELL-BY-CELL FLOWS: A UNIT IS "
     "EITHER READ OR WRITTEN",
     kNam},
    {"tlk_restart_unit_is_its_own_budget_file",
     kPair,
     {{Edit::Set, "pair.bcf", 0,
       "         0         0    -777.0         0       0.0         0         0"},
      {Edit::Set, "pair.tlk", 0, "         1        40         3         0        40"}},
     1,
     Where::Listing,
     " TLK1: RESTART UNIT ITKRST = 40 (FILE pair.cbc) IS ALSO TLK1 CELL-BY-CELL FLOWS: A UNIT IS "
     "EITHER READ OR WRITTEN",
     kNam},
    {"tlk_restart_unit_takes_heads",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3         0        30"}},
     1,
     Where::Listing,
     " OUTPUT CONTROL: HEADS ARE TO BE SAVED ON UNIT 30 (FILE pair.hds), WHICH IS ALSO TLK1 "
     "RESTART "
     "INPUT (ITKRST): A UNIT IS EITHER READ OR WRITTEN",
     kNam},
    // The starting heads of layer 2 from a binary file, on which the record
    // would be appended.
    {"tlk_save_unit_is_an_array_input",
     kPair,
     {{Edit::Set, "pair.tlk", 0, "         1        40         3        60         0"},
      {Edit::Set, "pair.bas", 12, "EXTERNAL 60 1.0 (BINARY) -1"},
      {Edit::Insert, "pair.nam", 9, "DATA(BINARY) 60 heads.bin"}},
     1,
     Where::Listing,
     " ERROR READING INITIAL HEAD: UNIT 60 (FILE heads.bin) IS TLK1 RESTART SAVE FILE (ITKSAV): AN "
     "OUTPUT OF THE MODEL CANNOT BE READ AS ARRAY INPUT",
     kNam,
     {{"heads.bin", unformattedLayer(2, 1, 0.0f)}}},

    // ---- the flow package it needs ----
    {"tlk_without_bcf",
     kPair,
     {{Edit::Set, "pair.nam", 2, "DATA 11 pair.bcf"}},
     1,
     Where::Listing,
     " TLK1: TRANSIENT LEAKAGE WORKS ONLY WITH THE BCF PACKAGE, WHICH THE NAME FILE DOES NOT LIST",
     kNam},
};

class TlkBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(TlkBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, TlkBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// The intact model runs to its normal end, so each failure above is the
// edit's doing.
TEST(TlkBadInput, IntactModelRunsToItsEnd) {
    const vtest::ModelRun r =
        vtest::runIn(vtest::copyModel(kPair, "bad_input_intact"), kNam, vtest::kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
