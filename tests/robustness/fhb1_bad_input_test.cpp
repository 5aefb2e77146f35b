// fhb1_bad_input_test.cpp: the flow-and-head boundary package run on its
// working test models with one input record spoiled at a time
// (support/bad_input.h says what each run must show).
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"

namespace {

using namespace vtest;

// Model for faults in the counts, the times and the unit numbers. As the edits below show,
// series.fhb holds the counts in record 0, the header of the times block in record 1, five times
// in record 2 and the header of the flow block in record 3. The two block headers name their own
// data units, so a wrong unit can be given to one block without touching the other.
constexpr const char* kSeries =
    "fhb_flow_series";  // times on the package file, cells on data unit 50
// Model for truncation, weights, multipliers and unreadable values. Two auxiliaries make the
// record positions matter: record 0 holds the counts and each auxiliary has a name record, so
// keeping two records leaves the second name missing. Record 3 heads the times block, record 5 the
// flow block, record 6 is the one flow cell and record 9 heads the block of the second auxiliary.
constexpr const char* kStrip =
    "fhb_steady_strip";  // everything on the package file, two auxiliaries
// Model for the head side of the package. With two head cells, spoiling record 5 shows that the
// message counts cells and does not just report the first: it must name HEAD CELL 2.
constexpr const char* kHead = "fhb_transient_head";  // two head cells

// Each row gives a case name, a model, its edits, the exit status, where the message must appear
// and its text. Status 3 goes with standard error and status 1 with the listing. Set counts
// records from 0 but messages count from 1, so an edit of record 6 is reported as RECORD 7. Keep
// takes a number of records, and the message names the last one kept. In the overflow rows the
// multiplier itself fits a 4-byte real and only the product does not: 3.0 times 1e38 fits below
// about 3.4e38, 9.0 times 1e38 does not, hence TIME 2.
const BadCase kCases[] = {
    // ---- truncated files ----
    {"fhb_truncated_before_times",
     kSeries,
     {{Edit::Keep, "series.fhb", 2}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 13, FILE series.fhb, RECORD 2)"},
    {"fhb_truncated_in_a_block",
     kStrip,
     {{Edit::Keep, "strip.fhb", 8}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 13, FILE strip.fhb, RECORD 8)"},
    {"fhb_auxiliary_name_missing",
     kStrip,
     {{Edit::Keep, "strip.fhb", 2}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 13, FILE strip.fhb, RECORD 2)"},

    // ---- counts ----
    {"fhb_auxiliary_count_over_maximum",
     kSeries,
     {{Edit::Set, "series.fhb", 0, "5 4 0 1 40 6 0"}},
     1,
     Where::Listing,
     " FHB1: NFHAXF = 6 IS MORE THAN 5"},
    {"fhb_flow_count_negative",
     kHead,
     {{Edit::Set, "head.fhb", 0, "3 -1 2 0 0 0 0"}},
     1,
     Where::Listing,
     " FHB1: NUMBER OF SPECIFIED-FLOW CELLS NFHFLW = -1 IS NEGATIVE"},
    {"fhb_head_auxiliary_count_negative",
     kHead,
     {{Edit::Set, "head.fhb", 0, "3 0 2 0 0 0 -5"}},
     1,
     Where::Listing,
     " FHB1: NUMBER OF HEAD AUXILIARY VARIABLES NFHAXH = -5 IS NEGATIVE"},
    {"fhb_no_times",
     kStrip,
     {{Edit::Set, "strip.fhb", 0, "0 1 0 0 -1 2 0"}},
     1,
     Where::Listing,
     " SIMULATION ABORTING.  NOT ENOUGH TIMES SPECIFIED FOR FHB1 PACKAGE."},
    {"fhb_times_over_work_array",
     kSeries,
     {{Edit::Set, "series.fhb", 0, "999999999 4 0 1 40 0 0"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
    {"fhb_cells_over_work_array",
     kSeries,
     {{Edit::Set, "series.fhb", 0, "5 2000000000 2000000000 1 40 0 0"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},

    // ---- times and weights ----
    {"fhb_first_time_not_zero",
     kSeries,
     {{Edit::Set, "series.fhb", 2, "0.5 1.0 1.0 2.0 2.0"}},
     1,
     Where::Listing,
     " STARTING TIME FOR SPECIFIED FLOWS AND HEADS MUST BE ZERO. ABORTING."},
    {"fhb_times_decreasing",
     kSeries,
     {{Edit::Set, "series.fhb", 2, "0.0 1.0 0.5 2.0 2.0"}},
     1,
     Where::Listing,
     " TIMES FOR SPECIFIED FLOWS MUST INCREASE.  ABORTING."},
    {"fhb_weight_above_one",
     kStrip,
     {{Edit::Set, "strip.fhb", 1, "conc 1.5"}},
     1,
     Where::Listing,
     "  be less than 0.0 or greater than 1.0."},

    // ---- values that the block's multiplier makes overflow ----
    {"fhb_times_multiplier_overflows",
     kStrip,
     {{Edit::Set, "strip.fhb", 3, "13 3e38 1"}},
     1,
     Where::Listing,
     " FHB1: TIMES BLOCK: 10.0000 (TIME 2) TIMES THE MULTIPLIER 3.000000E+38 OVERFLOWS A 4-BYTE "
     "REAL"},
    {"fhb_flow_multiplier_overflows",
     kStrip,
     {{Edit::Set, "strip.fhb", 5, "13 1e38 1"}},
     1,
     Where::Listing,
     " FHB1: FLOW BLOCK: 9.00000 (FLOW CELL 1, LAYER 1, ROW 1, COLUMN 5, TIME 2) TIMES THE "
     "MULTIPLIER 1.000000E+38 OVERFLOWS A 4-BYTE REAL"},
    {"fhb_auxiliary_multiplier_overflows",
     kStrip,
     {{Edit::Set, "strip.fhb", 9, "13 2e38 0"}},
     1,
     Where::Listing,
     " FHB1: FLOW AUXILIARY BLOCK (TEMPERATURE_OF_T): 2.00000 (FLOW CELL 1, LAYER 1, ROW 1, "
     "COLUMN 5, TIME 2) TIMES THE MULTIPLIER 2.000000E+38 OVERFLOWS A 4-BYTE REAL"},

    // ---- cells outside the grid ----
    {"fhb_flow_column_outside",
     kStrip,
     {{Edit::Set, "strip.fhb", 6, "1 1 6 0 3.0 9.0 9.0"}},
     1,
     Where::Listing,
     " FHB1: FLOW CELL 1 (LAYER 1, ROW 1, COLUMN 6): COLUMN 6 IS OUTSIDE THE GRID (1 TO 5)"},
    {"fhb_flow_layer_outside",
     kStrip,
     {{Edit::Set, "strip.fhb", 6, "2 1 5 0 3.0 9.0 9.0"}},
     1,
     Where::Listing,
     " FHB1: FLOW CELL 1 (LAYER 2, ROW 1, COLUMN 5): LAYER 2 IS OUTSIDE THE GRID (1 TO 1)"},
    {"fhb_head_row_zero",
     kHead,
     {{Edit::Set, "head.fhb", 5, "1 0 4 0 5.0 5.0 5.0"}},
     1,
     Where::Listing,
     " FHB1: HEAD CELL 2 (LAYER 1, ROW 0, COLUMN 4): ROW 0 IS OUTSIDE THE GRID (1 TO 1)"},

    // ---- values that are not numbers ----
    {"fhb_count_not_a_number",
     kStrip,
     {{Edit::Set, "strip.fhb", 0, "3 1 0 0 -1 two 0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"two\" AS AN INTEGER (UNIT 13, FILE strip.fhb, RECORD 1)"},
    {"fhb_rate_not_a_number",
     kStrip,
     {{Edit::Set, "strip.fhb", 6, "1 1 5 0 3.0 x 9.0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"x\" AS A REAL NUMBER (UNIT 13, FILE strip.fhb, RECORD 7)"},
    {"fhb_layer_not_an_integer",
     kStrip,
     {{Edit::Set, "strip.fhb", 6, "1.0 1 5 0 3.0 9.0 9.0"}},
     3,
     Where::Stderr,
     "CANNOT READ \"1.0\" AS AN INTEGER (UNIT 13, FILE strip.fhb, RECORD 7)"},
    {"fhb_weight_not_a_number",
     kStrip,
     {{Edit::Set, "strip.fhb", 1, "conc half"}},
     1,
     Where::Listing,
     " FILE UNIT  13 : ERROR CONVERTING \"half\" TO A REAL NUMBER IN LINE:"},

    // ---- units not opened, or not opened in the form they need ----
    {"fhb_data_unit_not_opened",
     kSeries,
     {{Edit::Set, "series.fhb", 3, "51 1.0 1"}},
     1,
     Where::Listing,
     " FHB1: FLOW BLOCK: DATA UNIT 51 IS NOT A FILE OPENED FOR FORMATTED SEQUENTIAL READING BY THE "
     "NAME FILE"},
    {"fhb_data_unit_binary",
     kSeries,
     {{Edit::Set, "series.fhb", 1, "40 10.0 1"}},
     1,
     Where::Listing,
     " FHB1: TIMES BLOCK: DATA UNIT 40 IS NOT A FILE OPENED FOR FORMATTED SEQUENTIAL READING BY "
     "THE NAME FILE"},
    {"fhb_data_unit_listing",
     kSeries,
     {{Edit::Set, "series.fhb", 1, "6 10.0 1"}},
     1,
     Where::Listing,
     " FHB1: TIMES BLOCK: DATA UNIT 6 IS NOT A FILE OPENED FOR FORMATTED SEQUENTIAL READING BY THE "
     "NAME FILE"},
    // Heads saved as text on the file the flow block is read from.
    {"fhb_data_unit_takes_heads",
     kSeries,
     {{Edit::Set, "series.oc", 0, "HEAD SAVE UNIT 50"},
      {Edit::Insert, "series.oc", 1, "HEAD SAVE FORMAT (10F10.3)"}},
     1,
     Where::Listing,
     " FHB1: FLOW BLOCK: DATA UNIT 50 (FILE series.dat) IS ALSO HEADS SAVE FILE: A UNIT IS EITHER "
     "READ OR WRITTEN"},
    {"fhb_budget_unit_formatted",
     kSeries,
     {{Edit::Set, "series.fhb", 0, "5 4 0 1 50 0 0"}},
     1,
     Where::Listing,
     " FHB1: CELL-BY-CELL UNIT 50 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"fhb_budget_unit_not_opened",
     kSeries,
     {{Edit::Set, "series.fhb", 0, "5 4 0 1 41 0 0"}},
     1,
     Where::Listing,
     " FHB1: CELL-BY-CELL UNIT 41 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
};

// The fixture holds no state; it only ties the suite to BadCase as its parameter type. GoogleTest
// builds a new fixture object for each row, so nothing passes from one case to the next through
// it.
class FhbBadInput : public ::testing::TestWithParam<BadCase> {};

// The body is the same for every row, so a new fault needs only a new row in kCases. What differs
// between runs, the expected status and message included, comes from the parameter.
TEST_P(FhbBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

// ValuesIn makes one test from each row, so a row added to kCases is picked up without a change
// here. GoogleTest needs the generated names to be unique and made of letters, digits and
// underscores, so case names must keep to that.
INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, FhbBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

}  // namespace
