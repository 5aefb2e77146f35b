// tlk1_bad_input_test.cpp: the transient leakage package's input spoiled one
// record (or file) at a time on the working model tests/models/tlk_pair
// (support/bad_input.h says what each run must show).
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

constexpr const char* kPair =
    "tlk_pair";  // BAS, BCF, TLK (unit 12), OC, SIP; restart record on unit 50
constexpr const char* kNam = "pair.nam";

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
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.name);
                         });

// The intact model runs to its normal end, so each failure above is the
// edit's doing.
TEST(TlkBadInput, IntactModelRunsToItsEnd) {
    const vtest::ModelRun r =
        vtest::runIn(vtest::copyModel(kPair, "bad_input_intact"), kNam, vtest::kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
