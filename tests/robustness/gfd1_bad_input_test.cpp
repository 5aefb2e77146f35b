// gfd1_bad_input_test.cpp: the general finite-difference flow package run on
// its working test models with one input record spoiled at a time
// (support/bad_input.h says what each run must show).
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

// The second number of record 0 in confined.gfd names the budget unit. The two budget-unit cases
// swap the 40 there for 6 and 77, and both must be refused by number in the listing.
constexpr const char* kConfined = "gfd_confined";    // one layer of type 0, steady, budget unit 40
// The second layer matters to two cases: the record " 0 1" gives layer 2 the type 1, which only
// the top layer may have, and the CV of layer 1 acts between it and a layer below.
constexpr const char* kLayers = "gfd_layers";        // two layers, types 0 and 2
// Only the negative STOR1 case runs this model, since it needs a model that reads storage
// capacities.
constexpr const char* kTransient = "gfd_transient";  // transient, storage capacities

// Edits count records from 0, but messages count them from 1: "four" set at record 5 is reported
// in RECORD 6. After Keep n, the end-of-file message gives n, the records still present, so Keep 4
// ends with RECORD 4. Input errors and the overflow expect status 3 and text on stderr; values the
// package refuses expect status 1 and text in the listing. Blanks inside a replacement count,
// because fields are cut by column and quoted whole. In the overflow case 1e38 still fits a 4-byte
// real, but scaled by thicknesses of 9 and 8 it passes the limit of about 3.4E38.
const BadCase kCases[] = {
    // ---- truncated and missing files ----
    {"gfd_empty",
     kConfined,
     {{Edit::Keep, "confined.gfd", 0}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 11, FILE confined.gfd, RECORD 0)"},
    {"gfd_layer_types_missing",
     kConfined,
     {{Edit::Keep, "confined.gfd", 1}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 11, FILE confined.gfd, RECORD 1)"},
    {"gfd_arrays_missing",
     kConfined,
     {{Edit::Keep, "confined.gfd", 4}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 11, FILE confined.gfd, RECORD 4)"},
    {"gfd_top_missing",
     kLayers,
     {{Edit::Keep, "layers.gfd", 9}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 11, FILE layers.gfd, RECORD 9)"},

    // ---- counts past their maximum, layers the type table does not allow ----
    {"gfd_layers_over_maximum",
     kConfined,
     {{Edit::Set, "confined.bas", 2, "       201         2         5         1         4"}},
     1,
     Where::Listing,
     " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAY LAYCON"},
    {"gfd_type_1_below_top",
     kLayers,
     {{Edit::Set, "layers.gfd", 1, " 0 1"}},
     1,
     Where::Listing,
     "0AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER"},

    {"gfd_width_zero",
     kConfined,
     {{Edit::Set, "confined.gfd", 3, "CONSTANT 0.0"}},
     1,
     Where::Listing,
     " GFD: DELC OF ROW 1 IS 0.00000; A WIDTH MUST BE GREATER THAN 0"},

    // ---- negative conductances and capacities of active cells ----
    {"gfd_negative_conductance",
     kConfined,
     {{Edit::Set, "confined.gfd", 5, "1 2 -4 8 3"}},
     1,
     Where::Listing,
     " GFD: CR (CONDUCTANCE ALONG ROWS) OF LAYER 1 ROW 1 COLUMN 3 IS -4.00000; ONLY VALUES OF 0 OR "
     "MORE ARE ALLOWED"},
    {"gfd_negative_vertical",
     kLayers,
     {{Edit::Set, "layers.gfd", 6, "CONSTANT -1.0"}},
     1,
     Where::Listing,
     " GFD: CV (VERTICAL CONDUCTANCE) OF LAYER 1 ROW 1 COLUMN 1 IS -1.00000; ONLY VALUES OF 0 OR "
     "MORE ARE ALLOWED"},
    {"gfd_negative_storage",
     kTransient,
     {{Edit::Set, "transient.gfd", 4, "CONSTANT -1.5"}},
     1,
     Where::Listing,
     " GFD: STOR1 (PRIMARY STORAGE CAPACITY) OF LAYER 1 ROW 1 COLUMN 1 IS -1.50000; ONLY VALUES OF "
     "0 OR MORE ARE ALLOWED"},

    // ---- a water-table conductance that overflows ----
    {"gfd_conductance_per_thickness_overflows",
     "gfd_unconfined",
     {{Edit::Set, "unconfined.gfd", 5, "1.0 1e38 1.5 0.5 0 0"}},
     3,
     Where::Stderr,
     "GFD: CONDUCTANCE ALONG ROWS (CR) OF LAYER 1 ROW 1 COLUMN 2 IS Infinity IN ITERATION 1 OF "
     "TIME STEP 1 OF STRESS PERIOD 1: SATURATED THICKNESSES 9.00000 AND 8.00000 OF COLUMNS 2 AND "
     "3, COND/THICK ALONG ROWS 1.000000E+38"},

    // ---- values that are not numbers ----
    {"gfd_flag_not_a_number",
     kConfined,
     {{Edit::Set, "confined.gfd", 0, "       one        40"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 1-10 (UNIT 11, FILE confined.gfd, RECORD "
     "1)"},
    {"gfd_layer_type_not_a_number",
     kConfined,
     {{Edit::Set, "confined.gfd", 1, " x"}},
     3,
     Where::Stderr,
     "CANNOT READ \" x\" AS AN INTEGER IN COLUMNS 1-2 (UNIT 11, FILE confined.gfd, RECORD 2)"},
    {"gfd_conductance_not_a_number",
     kConfined,
     {{Edit::Set, "confined.gfd", 5, "1 2 four 8 3"}},
     3,
     Where::Stderr,
     "CANNOT READ \"four\" AS A REAL NUMBER (UNIT 11, FILE confined.gfd, RECORD 6)"},

    // ---- units not opened in the form they need ----
    {"gfd_budget_unit_formatted",
     kConfined,
     {{Edit::Set, "confined.gfd", 0, "         1         6"}},
     1,
     Where::Listing,
     " GFD: CELL-BY-CELL UNIT 6 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"gfd_budget_unit_not_opened",
     kConfined,
     {{Edit::Set, "confined.gfd", 0, "         1        77"}},
     1,
     Where::Listing,
     " GFD: CELL-BY-CELL UNIT 77 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
};

// Empty because a case needs no shared set-up; the class only carries the BadCase parameter and
// ties the test body to its instantiation, so its name must match in both macros.
class GfdBadInput : public ::testing::TestWithParam<BadCase> {};

// Runs once for each row of kCases and leaves every check to checkBadCase, so a new kind of check
// belongs there or in a separate test.
TEST_P(GfdBadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

// ValuesIn turns each row into a test of its own, so adding a row is enough to add a test.
// GoogleTest requires the suffixes from badCaseName to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, GfdBadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

}  // namespace
