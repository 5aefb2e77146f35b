// str1_bad_input_test.cpp: the stream network model (tests/models/str_network)
// run with one record of its stream file (or name file) spoiled at a time;
// support/bad_input.h says what each run must show.
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

// Edits count records from 0, while the program's messages count from 1: Set on record 3 spoils
// reach 2, and the bad stage there is reported as RECORD 4. Keep takes a number of records, so
// Keep 5 leaves records 0 to 4 and the message names RECORD 5, the last one present. Tributary and
// diversion records go by segment: 8 and 11 both belong to segment 2. When the first record turns
// stage calculation on, one channel record per reach goes in from index 7, which moves the
// tributaries down; the zero width inserted at 8 is therefore reach 2's.
constexpr const char* kNet = "str_network";  // str.str: 0 first record, 1 count, 2-6 reaches,
                                             // 7-9 tributaries, 10-12 diversions

const BadCase kCases[] = {
    // ---- truncated file ----
    {"str_reach_missing",
     kNet,
     {{Edit::Keep, "str.str", 5}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 14, FILE str.str, RECORD 5)"},
    {"str_diversion_missing",
     kNet,
     {{Edit::Keep, "str.str", 12}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 14, FILE str.str, RECORD 12)"},

    // ---- counts ----
    {"str_count_over_maximum",
     kNet,
     {{Edit::Set, "str.str", 1, "         6         0         0"}},
     1,
     Where::Listing,
     "0NSTREM(   6) IS GREATER THAN MXSTRM(   5)"},
    {"str_tributary_places_negative",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3        -2         1         0       0.0        50        51"}},
     1,
     Where::Listing,
     " STR1: NUMBER OF TRIBUTARY PLACES NTRBST -2 IS NEGATIVE"},
    {"str_diversion_flag_negative",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3         2        -1         0       0.0        50        51"}},
     1,
     Where::Listing,
     " STR1: DIVERSION FLAG NDIVST -1 IS NEGATIVE"},
    {"str_maximum_over_work_array",
     kNet,
     {{Edit::Set, "str.str", 0,
       " 900000000         3         2         1         0       0.0        50        51"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},

    // ---- cells outside the grid ----
    {"str_layer_outside",
     kNet,
     {{Edit::Set, "str.str", 2,
       "    2    1    2    1    1           10.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 1 (SEGMENT 1, REACH 1): LAYER 2 IS OUTSIDE THE GRID (1 TO 1)"},
    {"str_column_outside",
     kNet,
     {{Edit::Set, "str.str", 6,
       "    1    1    8    3    2            0.0       9.5       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 5 (SEGMENT 3, REACH 2): COLUMN 8 IS OUTSIDE THE GRID (1 TO 7)"},
    {"str_row_zero",
     kNet,
     {{Edit::Set, "str.str", 3,
       "    1    0    3    1    2            0.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 2 (SEGMENT 1, REACH 2): ROW 0 IS OUTSIDE THE GRID (1 TO 1)"},

    // ---- segments, reaches, tributaries and diversions ----
    {"str_segment_outside",
     kNet,
     {{Edit::Set, "str.str", 6,
       "    1    1    6    4    1            0.0       9.5       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 5 (SEGMENT 4, REACH 1): SEGMENT NUMBER 4 IS OUTSIDE 1 TO 3 (NSEGST)"},
    {"str_list_not_from_segment_1",
     kNet,
     {{Edit::Set, "str.str", 2,
       "    1    1    2    2    1           10.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 1 (SEGMENT 2, REACH 1): THE LIST MUST BEGIN WITH REACH 1 OF SEGMENT 1"},
    {"str_segments_decreasing",
     kNet,
     {{Edit::Set, "str.str", 5,
       "    1    1    5    1    1           -1.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 4 (SEGMENT 1, REACH 1): SEGMENT 1 COMES AFTER SEGMENT 2; SEGMENTS MUST APPEAR "
     "IN INCREASING ORDER"},
    {"str_segment_not_from_reach_1",
     kNet,
     {{Edit::Set, "str.str", 4,
       "    1    1    4    2    2            3.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 3 (SEGMENT 2, REACH 2): SEGMENT 2 BEGINS WITH REACH 2; A SEGMENT MUST BEGIN "
     "WITH REACH 1"},
    {"str_reach_number_skipped",
     kNet,
     {{Edit::Set, "str.str", 3,
       "    1    1    3    1    3            0.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 2 (SEGMENT 1, REACH 3): REACH NUMBER 3 FOLLOWS REACH 1 OF ITS SEGMENT; REACHES "
     "MUST BE NUMBERED "
     "1, 2, 3, ... DOWNSTREAM"},
    {"str_tributary_outside",
     kNet,
     {{Edit::Set, "str.str", 9, "    1    7"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 3: TRIBUTARY SEGMENT 7 (PLACE 2) IS OUTSIDE 1 TO 3 (NSEGST)"},
    {"str_tributary_after_its_segment",
     kNet,
     {{Edit::Set, "str.str", 8, "    0    3"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 2: TRIBUTARY SEGMENT 3 (PLACE 2) IS NOT BELOW 2; A SEGMENT MUST COME AFTER "
     "ITS TRIBUTARIES"},
    {"str_upstream_outside",
     kNet,
     {{Edit::Set, "str.str", 11, "         9"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 2: UPSTREAM SEGMENT 9 IS OUTSIDE 1 TO 3 (NSEGST)"},
    {"str_diverted_from_itself",
     kNet,
     {{Edit::Set, "str.str", 11, "         2"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 2: UPSTREAM SEGMENT 2 IS NOT BELOW 2; A DIVERSION MUST COME AFTER THE SEGMENT "
     "IT IS TAKEN FROM"},
    {"str_diversion_demand_negative",
     kNet,
     {{Edit::Set, "str.str", 4,
       "    1    1    4    2    1           -3.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 3 (SEGMENT 2, REACH 1): SEGMENT 2 IS DIVERTED FROM SEGMENT 1, BUT ITS DIVERSION "
     "DEMAND -3.00000 "
     "IS NEGATIVE"},

    // ---- networks the routing cannot follow ----
    // Segment 2's reach made a third reach of segment 1: segment 3 still
    // names segment 2 as a tributary.
    {"str_tributary_without_reaches",
     kNet,
     {{Edit::Set, "str.str", 4,
       "    1    1    4    1    3            0.0      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 3: TRIBUTARY SEGMENT 2 (PLACE 2) HAS NO REACHES IN STRESS PERIOD 1"},
    {"str_tributary_named_by_two",
     kNet,
     {{Edit::Set, "str.str", 8, "    1    0"}},
     1,
     Where::Listing,
     " STR1: SEGMENT 3: TRIBUTARY SEGMENT 1 (PLACE 1) IS ALREADY A TRIBUTARY OF SEGMENT 2 (PLACE "
     "1) IN STRESS PERIOD 1; ITS OUTFLOW CAN FEED ONE PLACE ONLY"},

    // ---- streambed ----
    // Refused in a constant-head cell too (column 7), where it would act on
    // nothing.
    {"str_conductance_negative",
     kNet,
     {{Edit::Set, "str.str", 6,
       "    1    1    7    3    2            0.0       9.5      -1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 5 (SEGMENT 3, REACH 2): STREAMBED CONDUCTANCE -1.00000 IS NEGATIVE"},

    // ---- channel data ----
    {"str_manning_constant_zero",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3         2         1         1       0.0        50        51"}},
     1,
     Where::Listing,
     " STR1: MANNING CONSTANT CMANST 0.00000 MUST BE GREATER THAN ZERO WHEN STAGES ARE CALCULATED "
     "(ICALST > 0)"},
    {"str_channel_width_zero",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3         2         1         1     1.486        50        51"},
      {Edit::Insert, "str.str", 7, "      20.0    0.0001      0.03"},
      {Edit::Insert, "str.str", 8, "       0.0    0.0001      0.03"},
      {Edit::Insert, "str.str", 9, "      20.0    0.0001      0.03"},
      {Edit::Insert, "str.str", 10, "      20.0    0.0001      0.03"},
      {Edit::Insert, "str.str", 11, "      20.0    0.0001      0.03"}},
     1,
     Where::Listing,
     " STR1: REACH 2 (SEGMENT 1, REACH 2): CHANNEL WIDTH 0.00000 MUST BE GREATER THAN ZERO"},
    {"str_channel_slope_negative",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3         2         1         1     1.486        50        51"},
      {Edit::Insert, "str.str", 7, "      20.0   -0.0001      0.03"}},
     1,
     Where::Listing,
     " STR1: REACH 1 (SEGMENT 1, REACH 1): CHANNEL SLOPE -1.000000E-04 MUST BE GREATER THAN ZERO"},

    // ---- values that are not numbers ----
    {"str_inflow_not_a_number",
     kNet,
     {{Edit::Set, "str.str", 2,
       "    1    1    2    1    1            ten      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 1 (SEGMENT 1, REACH 1): SPECIFIED FLOW \"ten\" IS NOT A NUMBER"},
    {"str_demand_beyond_a_real",
     kNet,
     {{Edit::Set, "str.str", 4,
       "    1    1    4    2    1          1.E99      12.0       1.0       8.0       9.0"}},
     1,
     Where::Listing,
     " STR1: REACH 3 (SEGMENT 2, REACH 1): SPECIFIED FLOW \"1.E99\" IS NOT A NUMBER"},
    {"str_stage_not_a_number",
     kNet,
     {{Edit::Set, "str.str", 3,
       "    1    1    3    1    2            0.0     x12.0       1.0       8.0       9.0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"     x12.0\" AS A REAL NUMBER IN COLUMNS 41-50 (UNIT 14, FILE str.str, RECORD "
     "4)"},
    {"str_segment_not_a_number",
     kNet,
     {{Edit::Set, "str.str", 2,
       "    1    1    2  one    1           10.0      12.0       1.0       8.0       9.0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"  one\" AS AN INTEGER IN COLUMNS 16-20 (UNIT 14, FILE str.str, RECORD 3)"},

    // ---- units not opened in the form they need ----
    {"str_leakage_unit_not_opened",
     kNet,
     {{Edit::Set, "str.str", 0,
       "         5         3         2         1         0       0.0        52        51"}},
     1,
     Where::Listing,
     " STR1: CELL-BY-CELL UNIT 52 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"str_outflow_unit_formatted",
     kNet,
     {{Edit::Insert, "str.nam", 9, "DATA 52 str.txt"},
      {Edit::Set, "str.str", 0,
       "         5         3         2         1         0       0.0        50        52"}},
     1,
     Where::Listing,
     " STR1: CELL-BY-CELL UNIT 52 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"str_outflow_unit_direct",
     kNet,
     {{Edit::Insert, "str.nam", 9, "DATA(BINARY) 52 str.dir DIRECT 7"},
      {Edit::Set, "str.str", 0,
       "         5         3         2         1         0       0.0        50        52"}},
     1,
     Where::Listing,
     " STR1: CELL-BY-CELL UNIT 52 IS A DIRECT-ACCESS FILE; CELL-BY-CELL FLOWS NEED A SEQUENTIAL "
     "FILE"},
};

// Empty on purpose: the base class supplies GetParam(), and the rows share no state through the
// fixture, so they can run in any order or singly. The plain TEST at the end borrows this name
// only as its suite name and does not use the class. The two do not clash, because googletest puts
// the instantiation's prefix before the suite name of the parameterized tests. A TEST_F on this
// class would join the unprefixed suite and fail there, since googletest wants one fixture class
// per suite.
class StreamBadInput : public ::testing::TestWithParam<BadCase> {};

// Runs once per row of kCases and makes no check of its own, so whatever a row has to show is
// decided in checkBadCase, which the reservoir and leakage tests call as well; a change there
// reaches all three tables. In this table status 3 goes with a message on stderr (a missing
// record, or a fixed column that cannot be read), and status 1 with a message in the listing. The
// specified flow is the exception among unreadable numbers: "ten" in columns 26-40 gives status 1
// and a listing message, whereas "x12.0" in columns 41-50 gives status 3.
TEST_P(StreamBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

// Without this instantiation the TEST_P above would have no rows to run. ValuesIn takes the whole
// array, so a new row becomes a test with no other change. badCaseName supplies the last part of
// each test name, and googletest accepts there only letters, digits and underscores, with no name
// used twice in the suite; keep the first field of a new row within those limits. A numeric field
// in a new record must also stay in its columns: the reach records hold five integers of 5 columns
// each, then the flow in 15 and the stage in 10.
INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, StreamBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// The intact model runs to its normal end, so each failure above is the
// edit's doing.
TEST(StreamBadInput, IntactModelRunsToItsEnd) {
    // The inner call comes first and hands runIn the directory of the copy, so the run's output
    // files land there and not among the model's own. No edit is made between the two calls. The
    // run starts from str.nam, the name file that the unit cases change by inserting a record at
    // index 9, so the baseline covers the same way into the model.
    const vtest::ModelRun r =
        vtest::runIn(vtest::copyModel(kNet, "bad_input_intact"), "str.nam", vtest::kRunSeconds);
    // Both checks are EXPECT, so a wrong status does not hide the comparison of stderr below. The
    // text streamed here is printed only on failure and shows what the program complained of.
    EXPECT_EQ(r.status, 0) << r.err;
    // Status 0 alone would let through a run that ends normally but still writes a complaint to
    // stderr, the place where the status 3 rows look for their message. The listing is not
    // examined here, so a message written only there, with status 0, would go unnoticed by this
    // test.
    EXPECT_EQ(r.err, "");
}

}  // namespace
