// bad_input_test.cpp: the basic package, the block-centred flow package, the
// solvers and the list packages run on working test models with one input
// record (or file) spoiled at a time (support/bad_input.h says what each run
// must show).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/bad_input.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

// The edits depend on this model's layout. Counted from 0, record 2 of strip.bas holds layers,
// rows, columns, stress periods and a fifth value in fields of ten characters, so 1 1 5 1 4 is one
// row of five cells and one period. Record 9 holds the period length, the number of steps and the
// step multiplier. In strip.wel, record 0 gives the maximum of 2 wells and the budget unit, record
// 1 the count, and the wells start at record 2. Keep the blanks in a replacement text, since a
// shifted value lands in another field.
constexpr const char* kStrip = "wel_strip";  // BAS, BCF, WEL, OC, SIP; saves heads unformatted
// Fields here need only a blank between them. Several cases expect the spoiled record itself, with
// one blank in front, because the listing repeats it. A new case on this model proves nothing by
// status 2 alone, since the unspoiled run ends with 2 as well.
constexpr const char* kWord = "bas_word";  // free format, word-form output control, formatted saves
// A list entry gives layer, row, column, a level and then the conductance, so the negative number
// is the fifth field; a river entry has one more value after it. Edit positions count through the
// lists of earlier periods too, which is how record 22 of valley.ghb comes to lie in period 3.
constexpr const char* kValley = "system_valley";  // free format; drains, rivers, general heads

// An entry gives the test name, model, edits, exit status, place of the message, its text and,
// where needed, a name file. Edit positions count from 0 but messages count records from 1, so Set
// at 2 in strip.bas is reported as RECORD 3. Keep takes the number of records left: Keep 3 ends
// the file after record 3, and Keep 0 empties it. In this table status 3 goes with a run-time
// error on standard error, status 1 with a stop explained on the listing or console, and status 2
// with a step that does not converge.
const BadCase kCases[] = {
    // ---- truncated and missing files ----
    {"bas_truncated",
     kStrip,
     {{Edit::Keep, "strip.bas", 3}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 1, FILE strip.bas, RECORD 3)"},
    {"bcf_empty",
     kStrip,
     {{Edit::Keep, "strip.bcf", 0}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 11, FILE strip.bcf, RECORD 0)"},
    {"wel_entry_missing",
     kStrip,
     {{Edit::Keep, "strip.wel", 3}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 12, FILE strip.wel, RECORD 3)"},
    {"wel_file_missing",
     kStrip,
     {{Edit::Remove, "strip.wel"}},
     1,
     Where::Listing,
     " NAME FILE RECORD OF AN INPUT FILE THAT DOES NOT EXIST"},
    {"name_file_missing",
     kStrip,
     {{Edit::Remove, "strip.nam"}},
     3,
     Where::Stderr,
     "END OF CONSOLE INPUT WHILE WAITING FOR THE NAME OF THE NAME FILE"},
    {"open_close_file_missing",
     kStrip,
     {{Edit::Set, "strip.bcf", 5, "OPEN/CLOSE nofile.txt 1.0 (FREE) 1"}},
     1,
     Where::Listing,
     " ERROR READING TRANSMIS. ALONG ROWS: FILE nofile.txt DOES NOT EXIST"},
    {"second_period_missing",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1         1         5         2         4"}},
     3,
     Where::Stderr,
     "END OF FILE: A RECORD IS MISSING (UNIT 1, FILE strip.bas, RECORD 10)"},

    // ---- wrong counts ----
    {"wel_count_over_maximum",
     kStrip,
     {{Edit::Set, "strip.wel", 1, "         3"}},
     1,
     Where::Listing,
     " NWELLS(   3) IS GREATER THAN MXWELL(   2)"},
    {"wel_maximum_negative",
     kStrip,
     {{Edit::Set, "strip.wel", 0, "        -2         0"}},
     1,
     Where::Listing,
     " WEL5: MAXIMUM MXWELL -2 IS NEGATIVE"},
    {"layers_over_maximum",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "       201         1         5         1         4"}},
     1,
     Where::Listing,
     " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAYS LAYCON AND LAYAVG"},
    {"layer_type_invalid",
     kStrip,
     {{Edit::Set, "strip.bcf", 1, " 7"}},
     1,
     Where::Listing,
     " BCF: LAYER 1 HAS THE LAYER-TYPE CODE 7, WHICH IS NOT ALLOWED"},
    {"cross_section_with_rows",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1         2         5         1         4"},
      {Edit::Set, "strip.bas", 3, "XSECTION"}},
     1,
     Where::Listing,
     " BAS: THE CROSS SECTION OPTION NEEDS NROWS = 1, BUT NROWS = 2"},
    {"solver_one_parameter",
     kStrip,
     {{Edit::Set, "strip.sip", 0, "       200         1"}},
     1,
     Where::Listing,
     " SIP: NITPAR = 1 IS NOT ALLOWED; IT MUST BE AT LEAST 2"},
    {"no_time_steps",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "       1.0         0       1.0"}},
     1,
     Where::Listing,
     " THERE MUST BE AT LEAST ONE TIME STEP"},
    {"period_length_negative",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "      -1.0         1       1.0"}},
     1,
     Where::Listing,
     " PERLEN MUST BE GREATER THAN 0.0"},
    {"time_step_length_zero",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "     100.0       300       2.0"}},
     1,
     Where::Listing,
     " STRESS PERIOD 1: TIME STEP 1 WOULD HAVE LENGTH 0.00000 (PERLEN = 100.000, NSTEPS = 300, "
     "TSMULT = 2.00000); EVERY TIME STEP MUST HAVE A FINITE LENGTH GREATER THAN 0"},
    {"last_time_step_length_zero",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "     100.0       200       0.5"}},
     1,
     Where::Listing,
     " STRESS PERIOD 1: TIME STEP 200 (THE LAST) WOULD HAVE LENGTH 0.00000 (PERLEN = 100.000, "
     "NSTEPS = 200, TSMULT = 0.500000)"},
    {"time_step_length_infinite",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "      10.0         2    1.0E38"}},
     1,
     Where::Listing,
     " STRESS PERIOD 1: TIME STEP 1 WOULD HAVE LENGTH Infinity (PERLEN = 10.0000, NSTEPS = 2, "
     "TSMULT = 1.000000E+38)"},

    // ---- cells outside the grid ----
    {"wel_layer_outside",
     kStrip,
     {{Edit::Set, "strip.wel", 2, "         2         1         3      -4.0"}},
     1,
     Where::Listing,
     " WEL5: WELL 1: LAYER 2 IS OUTSIDE THE GRID (1 TO 1)"},
    {"wel_row_zero",
     kStrip,
     {{Edit::Set, "strip.wel", 3, "         1         0         2       1.0"}},
     1,
     Where::Listing,
     " WEL5: WELL 2: ROW 0 IS OUTSIDE THE GRID (1 TO 1)"},
    {"wel_column_outside",
     kStrip,
     {{Edit::Set, "strip.wel", 2, "         1         1         6      -4.0"}},
     1,
     Where::Listing,
     " WEL5: WELL 1: COLUMN 6 IS OUTSIDE THE GRID (1 TO 5)"},
    // Period 1 runs and saves its heads; period 2 refuses its well.
    {"wel_outside_in_second_period",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1         1         5         2         4"},
      {Edit::Insert, "strip.bas", 10, "       1.0         1       1.0"},
      {Edit::Insert, "strip.wel", 4, "         1"},
      {Edit::Insert, "strip.wel", 5, "         1         1        -3       1.0"}},
     1,
     Where::Listing,
     " WEL5: WELL 1: COLUMN -3 IS OUTSIDE THE GRID (1 TO 5)"},

    // ---- negative conductances ----
    {"drn_conductance_negative",
     kValley,
     {{Edit::Set, "valley.drn", 4, "1 4 10 30.2 -200.0"}},
     1,
     Where::Listing,
     " DRN5: DRAIN 3: CONDUCTANCE OF LAYER 1 ROW 4 COLUMN 10 IS -200.000; ONLY VALUES OF 0 OR "
     "MORE ARE ALLOWED"},
    {"riv_conductance_negative",
     kValley,
     {{Edit::Set, "valley.riv", 2, "1 1 6 33.00 -500.0 29.0"}},
     1,
     Where::Listing,
     " RIV5: REACH 1: CONDUCTANCE OF LAYER 1 ROW 1 COLUMN 6 IS -500.000; ONLY VALUES OF 0 OR "
     "MORE ARE ALLOWED"},
    // Periods 1 and 2 run; the list of period 3 names a no-flow cell (no
    // aquifer in layer 1 there), and is refused all the same.
    {"ghb_conductance_negative_in_no_flow_cell",
     kValley,
     {{Edit::Set, "valley.ghb", 22, "1 1 1 33.0 -40.0"}},
     1,
     Where::Listing,
     " GHB5: BOUNDARY 1: CONDUCTANCE OF LAYER 1 ROW 1 COLUMN 1 IS -40.0000; ONLY VALUES OF 0 OR "
     "MORE ARE ALLOWED"},

    // ---- values that are not numbers ----
    {"dimension_not_a_number",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1       one         5         1         4"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       one\" AS AN INTEGER IN COLUMNS 11-20 (UNIT 1, FILE strip.bas, RECORD "
     "3)"},
    {"boundary_value_not_a_number",
     kStrip,
     {{Edit::Set, "strip.bas", 6, "-1 1 x 1 -1"}},
     3,
     Where::Stderr,
     "CANNOT READ \"x\" AS AN INTEGER (UNIT 1, FILE strip.bas, RECORD 7)"},
    {"rate_not_a_number",
     kStrip,
     {{Edit::Set, "strip.wel", 2, "         1         1         3      four"}},
     3,
     Where::Stderr,
     "CANNOT READ \"      four\" AS A REAL NUMBER IN COLUMNS 31-40 (UNIT 12, FILE strip.wel, "
     "RECORD 3)"},
    {"solver_value_not_a_number",
     kStrip,
     {{Edit::Set, "strip.sip", 1, "       x.0    1.0E-6         1       0.0       999"}},
     3,
     Where::Stderr,
     "CANNOT READ \"       x.0\" AS A REAL NUMBER IN COLUMNS 1-10 (UNIT 23, FILE strip.sip, RECORD "
     "2)"},
    {"array_constant_not_a_number",
     kStrip,
     {{Edit::Set, "strip.bcf", 5, "CONSTANT abc"}},
     1,
     Where::Listing,
     " FILE UNIT  11 : ERROR CONVERTING \"abc\" TO A REAL NUMBER IN LINE:"},
    {"free_dimension_not_a_number",
     kWord,
     {{Edit::Set, "word.bas", 2, "2 2 x 1 0"}},
     1,
     Where::Listing,
     " 2 2 x 1 0"},
    {"output_control_word_unknown",
     kWord,
     {{Edit::Set, "word.oc", 5, "COMPACTED"}},
     1,
     Where::Listing,
     " COMPACTED"},

    // ---- huge sizes ----
    {"grid_over_work_array",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1         1 2000000000         1         4"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
    // A slice of NCOLS x NLAYS equations past what 32 bits count (the
    // slice solver), and a grid whose row buffers would be huge (the
    // conjugate-gradient solver): the work-array stop, never an overflow
    // or an allocation before the check.
    {"sor_slice_past_32_bits",
     "pcg_layers3d",
     {{Edit::Set, "layers.bas", 2, "3 1 2000000000 1 4"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***",
     "layers_sor.nam"},
    {"pcg_grid_over_work_array",
     "pcg_layers3d",
     {{Edit::Set, "layers.bas", 2, "3 1 2000000000 1 4"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***",
     "layers.nam"},
    {"grid_too_many_cells",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "2000000000 2000000000 2000000000         1         4"}},
     1,
     Where::Listing,
     "HAS TOO MANY CELLS"},
    {"wel_maximum_over_work_array",
     kStrip,
     {{Edit::Set, "strip.wel", 0, " 999999999         0"}},
     1,
     Where::Listing,
     "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
    {"repeat_count_huge",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "INTERNAL 1.0 (2000000000F5.1) 1"}},
     3,
     Where::Stderr,
     "INVALID REPEAT COUNT"},

    // ---- zero and negative sizes and widths ----
    {"no_layers",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         0         1         5         1         4"}},
     1,
     Where::Listing,
     " BAS: GRID DIMENSION NLAYS = 0 IS BELOW 1; THE GRID NEEDS AT LEAST ONE LAYER, ROW AND "
     "COLUMN"},
    {"negative_columns",
     kStrip,
     {{Edit::Set, "strip.bas", 2, "         1         1        -5         1         4"}},
     1,
     Where::Listing,
     " BAS: GRID DIMENSION NCOLS = -5 IS BELOW 1; THE GRID NEEDS AT LEAST ONE LAYER, ROW AND "
     "COLUMN"},
    {"field_width_zero",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "INTERNAL 1.0 (5F0.2) 1"}},
     3,
     Where::Stderr,
     "INVALID FORMAT \"(5F0.2)\": INVALID FIELD WIDTH (UNIT 11, FILE strip.bcf, RECORD 5)"},
    {"repeat_count_zero",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "INTERNAL 1.0 (0F5.2) 1"}},
     3,
     Where::Stderr,
     "INVALID FORMAT \"(0F5.2)\": INVALID REPEAT COUNT (UNIT 11, FILE strip.bcf, RECORD 5)"},
    // The heads of step 1 are printed, then their save format is refused.
    {"save_format_width_zero",
     kWord,
     {{Edit::Set, "word.oc", 1, "HEAD SAVE FORMAT (3F0.2) LABEL"}},
     3,
     Where::Stderr,
     "INVALID FIELD WIDTH"},
    {"direct_record_length_zero",
     kWord,
     {{Edit::Set, "word.nam", 5, "data 42 word.dir direct 0"}},
     1,
     Where::Listing,
     " data 42 word.dir direct 0"},

    // ---- units not opened, or not opened in the right form ----
    {"head_save_unit_not_opened",
     kStrip,
     {{Edit::Set, "strip.oc", 0, "HEAD SAVE UNIT 31"}},
     1,
     Where::Listing,
     " OUTPUT CONTROL: HEADS ARE TO BE SAVED ON UNIT 31, WHICH IS NOT A FILE OPENED UNFORMATTED "
     "AND SEQUENTIAL BY THE NAME FILE"},
    {"drawdown_save_unit_direct",
     kWord,
     {{Edit::Set, "word.oc", 4, "DRAWDOWN SAVE UNIT 42"}},
     1,
     Where::Listing,
     "WHICH IS NOT A FILE OPENED FORMATTED AND SEQUENTIAL BY THE NAME FILE"},
    {"budget_unit_not_opened",
     kStrip,
     {{Edit::Set, "strip.wel", 0, "         2        50"}},
     1,
     Where::Listing,
     " WEL5: CELL-BY-CELL UNIT 50 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    {"array_unit_not_opened",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "EXTERNAL 77 1.0 (FREE) 1"}},
     1,
     Where::Listing,
     " ERROR READING DELC: UNIT 77 IS NOT OPEN"},
    {"array_binary_unit_formatted",
     kStrip,
     {{Edit::Set, "strip.bcf", 5, "EXTERNAL 12 1.0 (BINARY) 1"}},
     1,
     Where::Listing,
     ": UNIT 12 IS NOT OPEN AS AN UNFORMATTED FILE"},
    {"array_one_dimensional_binary",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "EXTERNAL 12 1.0 (BINARY) 1"}},
     1,
     Where::Listing,
     " ERROR READING DELC: A ONE-DIMENSIONAL ARRAY CANNOT BE READ WITH FORMAT (BINARY)"},

    // ---- the name file ----
    {"first_entry_not_listing",
     kStrip,
     {{Edit::Set, "strip.nam", 0, "BAS 1 strip.bas"}},
     1,
     Where::Console,
     "FIRST ENTRY IN NAME FILE MUST BE \"LIST\"."},
    {"listing_cannot_open",
     kStrip,
     {{Edit::Set, "strip.nam", 0, "LIST 6 nodir/strip.lst"}},
     3,
     Where::Stderr,
     "CANNOT OPEN FILE nodir/strip.lst ON UNIT 6"},
    {"unit_zero",
     kStrip,
     {{Edit::Set, "strip.nam", 3, "WEL 0 strip.wel"}},
     1,
     Where::Listing,
     " WEL 0 strip.wel"},
    {"unit_used_twice",
     kStrip,
     {{Edit::Set, "strip.nam", 3, "WEL 11 strip.wel"}},
     1,
     Where::Listing,
     " WEL 11 strip.wel"},
    {"file_type_unknown",
     kStrip,
     {{Edit::Set, "strip.nam", 3, "WELL 12 strip.wel"}},
     1,
     Where::Listing,
     " ILLEGAL FILE TYPE IN NAME FILE: WELL"},
    {"unit_not_a_number",
     kStrip,
     {{Edit::Set, "strip.nam", 3, "WEL twelve strip.wel"}},
     1,
     Where::Listing,
     " FILE UNIT  99 : ERROR CONVERTING \"twelve\" TO AN INTEGER IN LINE:"},

    // ---- values that overflow 4 bytes during a step: its output is written,
    // then the run ends ----
    {"budget_volume_overflows",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "    1.0E30         1       1.0"},
      {Edit::Set, "strip.wel", 2, "         1         1         3   -4.0E08"},
      {Edit::Set, "strip.wel", 3, "         1         1         2    4.0E08"}},
     3,
     Where::Stderr,
     "TIME STEP 1 OF STRESS PERIOD 1 ENDED WITH A VALUE THAT IS NOT FINITE: CUMULATIVE VOLUME IN "
     "OF BUDGET TERM \"WELLS\" IS Infinity"},
    {"time_in_seconds_overflows",
     kStrip,
     {{Edit::Set, "strip.bas", 9, "    3.0E38         1       1.0"}},
     3,
     Where::Stderr,
     "TIME STEP 1 OF STRESS PERIOD 1 ENDED WITH A VALUE THAT IS NOT FINITE: TIME STEP LENGTH OF "
     "3.000000E+38 TIME UNITS IS Infinity IN SECONDS"},
    // ---- values that overflow: refused where they are read, a run-time ----
    // ---- error where they are formed ----
    {"array_multiplier_overflows",
     kStrip,
     {{Edit::Set, "strip.bcf", 5, "INTERNAL -1e38 (FREE) -1"},
      {Edit::Insert, "strip.bcf", 6, "1 1 12 1 1"}},
     1,
     Where::Listing,
     " ERROR READING TRANSMIS. ALONG ROWS: 12.0000 (LAYER 1 ROW 1 COLUMN 3) TIMES THE MULTIPLIER "
     "-1.000000E+38 OVERFLOWS A 4-BYTE REAL"},
    {"array_one_dimensional_multiplier_overflows",
     kStrip,
     {{Edit::Set, "strip.bcf", 3, "INTERNAL 1e38 (FREE) 0"},
      {Edit::Insert, "strip.bcf", 4, "1 1 1 4 1"}},
     1,
     Where::Listing,
     " ERROR READING DELR: 4.00000 (ELEMENT 4) TIMES THE MULTIPLIER 1.000000E+38 OVERFLOWS A "
     "4-BYTE REAL"},
    {"cross_section_multiplier_overflows",
     "bas_xsect",
     {{Edit::Set, "xsect.bas", 10, "INTERNAL 1e38 (4F5.1) -1"}},
     1,
     Where::Listing,
     " ERROR READING INITIAL HEAD: 5.00000 (CROSS SECTION LAYER 1 COLUMN 1) TIMES THE MULTIPLIER "
     "1.000000E+38 OVERFLOWS A 4-BYTE REAL"},
    {"bcf_conductance_overflows",
     kStrip,
     {{Edit::Set, "strip.bcf", 4, "CONSTANT 10.0"}, {Edit::Set, "strip.bcf", 5, "CONSTANT 3e38"}},
     3,
     Where::Stderr,
     "BCF: CONDUCTANCE ALONG ROWS (CR) OF LAYER 1 ROW 1 COLUMN 1 IS Infinity: TRANSMISSIVITIES "
     "3.000000E+38 AND 3.000000E+38 OF COLUMNS 1 AND 2"},
    {"bcf_transmissivity_overflows",
     "hfb_watertable",
     {{Edit::Set, "wt1.bcf", 5, "CONSTANT 1e38"}},
     3,
     Where::Stderr,
     "BCF: TRANSMISSIVITY OF LAYER 1 ROW 1 COLUMN 1 IS Infinity IN ITERATION 1 OF TIME STEP 1 OF "
     "STRESS PERIOD 1: SATURATED THICKNESS 10.0000 TIMES HYD. COND. 1.000000E+38",
     "wt1.nam"},
    {"bcf_water_table_conductance_overflows",
     "hfb_watertable",
     {{Edit::Set, "wt1.bcf", 4, "CONSTANT 50.0"}, {Edit::Set, "wt1.bcf", 5, "CONSTANT 3e37"}},
     3,
     Where::Stderr,
     "BCF: CONDUCTANCE ALONG ROWS (CR) OF LAYER 1 ROW 1 COLUMN 1 IS Infinity IN ITERATION 1 OF "
     "TIME STEP 1 OF STRESS PERIOD 1: HYD. CONDUCTIVITIES 3.000000E+37 AND 3.000000E+37, "
     "SATURATED THICKNESSES 10.0000 AND 10.0000 OF COLUMNS 1 AND 2",
     "wt1.nam"},

    // ---- a step that does not converge ----
    {"solver_not_converged",
     kStrip,
     {{Edit::Set, "strip.sip", 0, "         1         5"},
      {Edit::Set, "strip.sip", 1, "       1.0    1.0E-9         1       0.0       999"}},
     2,
     Where::ListingEarlier,
     "****FAILED TO CONVERGE IN TIME STEP  1 OF STRESS PERIOD  1****"},
};

// The fixture has no state of its own; GetParam() hands each test its table entry. These tests are
// registered as OneSpoiledRecord/BadInput, so the plain tests below can use the suite name
// BadInput without this fixture. Turning one of those into a TEST_F would mix two fixture classes
// in one suite, which gtest reports as a failure.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// An overflow case has to get past the earlier limits to reach its own. The largest 4-byte real is
// about 3.4E38: conductivity 1e38 times thickness 10 is 1e39, so the transmissivity fails, while
// 3e37 times 10 is 3e38, which fits, and the failure moves on to the conductance. Time steps work
// likewise. With multiplier 2.0 and 300 steps the power 2^300 overflows and the first length
// becomes 0; with 0.5 and 200 steps the first length is about 50, and halving it 199 times drops
// below the smallest 4-byte real, so the last is 0.
TEST_P(BadInput, EndsWithItsMessageAndCompleteFiles) { checkBadCase(GetParam()); }

// ValuesIn makes one test for each table entry, and badCaseName supplies the last part of its
// name. gtest needs those parts to be unique and made of letters, digits and underscores, which
// limits what a new entry may be called.
INSTANTIATE_TEST_SUITE_P(OneSpoiledRecord, BadInput, ::testing::ValuesIn(kCases),
                         vtest::badCaseName);

// The intact models, so that each failure above is the edit's doing: the
// strip runs to its normal end and saves its heads; the word model has no
// solver and stops after its first step (status 2).
TEST(BadInput, IntactModelsRunAsBefore) {
    struct Intact {
        const char* model;
        const char* nameFile;
        int status;
    };
    // Only the strip and word models are run unspoiled here. A model added to this list needs its
    // own expected status, and one that does not end with 0 falls into the branch below, whose
    // text names word.lst.
    for (const Intact& m : {Intact{kStrip, "strip.nam", 0}, Intact{kWord, "word.nam", 2}}) {
        const ModelRun r = runIn(copyModel(m.model, "bad_input_intact"), m.nameFile, kRunSeconds);
        EXPECT_EQ(r.status, m.status) << m.model << ": " << r.err;
        // A normal end says nothing on the console; the word model's stop
        // says one line.
        if (m.status == 0) {
            EXPECT_EQ(r.err, "") << m.model;
            // The program asks for the name file on the console even when the answer is supplied
            // by the test, so this prompt is all that a normal run prints there.
            EXPECT_EQ(r.out, "  Enter the name of the NAME FILE:\n") << m.model;
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix. The words after the listing name are left open, but a single
            // character ahead of the prefix makes rfind return npos.
            EXPECT_EQ(r.err.rfind(
                          "vorlane: stopped: a time step did not converge (exit 2): word.lst: ", 0),
                      0u)
                << r.err;
        }
    }
}

// A model that saves heads in period 1 and stops in period 2 keeps the
// saved record pair of period 1 intact.
TEST(BadInput, OutputSavedBeforeTheStopIsKept) {
    // The case used here changes the fourth dimension value from 1 to 2 periods and inserts a
    // second period record in strip.bas. It then adds a count of 1 and a well in column -3 to
    // strip.wel. Period 1 keeps its own valid wells, so the run gets through it and saves before
    // the bad entry is read.
    const std::string dir = copyModel(kStrip, "bad_input_saved_before_stop");
    // The edits come from the table, so this test and the table case always spoil the model in the
    // same way. They are applied in their listed order, since an Insert moves the records behind
    // it: the well goes in at 5 only after its count has gone in at 4. If the entry is renamed,
    // the name here must follow; with no match the model stays intact, ends with status 0 and
    // fails the status check below.
    for (const BadCase& c : kCases)
        if (std::string(c.name) == "wel_outside_in_second_period")
            for (const Edit& e : c.edits) applyEdit(dir, e);
    const ModelRun r = runIn(dir, "strip.nam", kRunSeconds);
    EXPECT_EQ(r.status, 1) << r.err;
    const auto saved = readSavedArrays(dir + "/strip.hds");
    // A second entry would mean that the refused period had still saved heads. The check must be
    // an ASSERT, because saved[0] is read right after it.
    ASSERT_EQ(saved.size(), 1u);  // the layer of period 1, header and values
    EXPECT_EQ(saved[0].kper, 1);  // stress period 1
    // One layer of one row and five columns gives five values, so the value record was written to
    // its full length before the stop.
    EXPECT_EQ(saved[0].values.size(), 5u);
}

// A step whose budget overflows 4 bytes is written in full before the run
// ends: its heads saved, its budget and time summary printed (the volume
// that overflowed shown as it is), then the message as the last listing
// record and on standard error, in two lines.
TEST(BadInput, OverflowEndsTheRunAfterTheStepsOutput) {
    // The edits set one step of length 1.0E30 and two wells of -4.0E08 and 4.0E08. Each rate fits
    // a 4-byte real, but the volume is 4.0E08 * 1.0E30 = 4.0E38, above the limit of about 3.4E38.
    // The overflow thus appears only when the rate is multiplied by the time, and the heads and
    // the rates stay finite.
    const std::string dir = copyModel(kStrip, "bad_input_overflow_after_output");
    for (const BadCase& c : kCases)
        if (std::string(c.name) == "budget_volume_overflows")
            for (const Edit& e : c.edits) applyEdit(dir, e);
    const ModelRun r = runIn(dir, "strip.nam", kRunSeconds);
    EXPECT_EQ(r.status, 3) << r.err;
    // This text has to match in three places: after each of the two prefixes on standard error and
    // in the last listing record, where one blank stands in front of it.
    const std::string message =
        "TIME STEP 1 OF STRESS PERIOD 1 ENDED WITH A VALUE THAT IS NOT FINITE: CUMULATIVE VOLUME "
        "IN OF BUDGET TERM \"WELLS\" IS Infinity";
    // The whole of standard error is compared, so an additional warning or a missing final newline
    // fails the test as well.
    EXPECT_EQ(r.err, "RUN-TIME ERROR: " + message +
                         "\nvorlane: stopped by a run-time error (exit 3): strip.lst: " + message +
                         "\n");

    const auto saved = readSavedArrays(dir + "/strip.hds");
    ASSERT_EQ(saved.size(), 1u);
    // The saved heads belong to step 1, the same step that the message names, which shows that the
    // save came before the error ended the run.
    EXPECT_EQ(saved[0].kstp, 1);
    const auto budgets = printedBudgets(r.listing);
    ASSERT_EQ(budgets.size(), 1u);
    // The row is looked up by its full 16-character label, blanks included, although the message
    // gives the term as plain WELLS. The pointer is tested before the two lines that read through
    // it.
    const BudgetRow* wells = budgets[0].row("           WELLS");
    ASSERT_NE(wells, nullptr);
    // The printed text is compared, not a number, because the overflowed volume must appear as a
    // word. It is right-aligned in the same 17 characters as the finite rate next to it.
    EXPECT_EQ(wells->volumeInText, "         Infinity");
    // This is the inflow of the second well alone, 4.0E08 with four decimals. The first well has
    // the opposite sign and counts as outflow, so the two do not cancel in this column.
    EXPECT_EQ(wells->rateInText, "   400000000.0000");
    // Guards back() and the index below: size() is unsigned, so with fewer than three records the
    // subtraction would wrap round to a huge index.
    ASSERT_GE(r.listing.size(), 3u);
    EXPECT_EQ(r.listing.back(), " " + message);
    // The position is counted from the end, so a record added after the time summary moves it. The
    // record between this one and the message is not checked.
    EXPECT_EQ(r.listing[r.listing.size() - 3], "1");  // the page record after the time summary
    EXPECT_TRUE(
        hasRecord(r.listing, "          TIME SUMMARY AT END OF TIME STEP  1 IN STRESS PERIOD  1"));
}

}  // namespace
