// integer_codes_test.cpp: integer input at the end of its range. A
// flow-and-head head cell on a constant-head cell of the most negative
// boundary code runs as it does on code -1; a grid of 2147483647 layers
// given to the slice solver is refused by the flow package's layer limit.
// The sanitizer build runs both, so a signed overflow on the way fails them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/bad_input.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using namespace vtest;

// Column 1, the head cell, made constant-head by the basic package with
// code -2147483648: the package keeps that code, and every saved head is the
// one of the model whose cell the package makes constant-head itself.
TEST(IntegerCodes, HeadCellOnTheMostNegativeBoundaryCodeRunsToItsEnd) {
    const ModelRun intact = runModel("fhb_transient_head", "head.nam", "intact");
    ASSERT_EQ(intact.status, 0) << intact.err;

    const std::string dir = copyModel("fhb_transient_head", "most_negative_code");
    applyEdit(dir, {Edit::Set, "head.bas", 6, "-2147483648 1 1 0"});
    const ModelRun r = runIn(dir, "head.nam", kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string heads = readFile(r.path("head.hds"));
    EXPECT_FALSE(heads.empty());
    EXPECT_TRUE(heads == readFile(intact.path("head.hds")));
    expectOnlyFiniteNumbers(dir, "head.nam");
}

// The slice solver reserves its band before the general finite-difference
// package reads its layer types; the band width NLAYS + 1 of 2147483647
// layers must not overflow on the way to the layer limit.
TEST(IntegerCodes, SliceSolverOnTooManyLayersIsRefusedByTheLayerLimit) {
    checkBadCase(
        {"sor_band_of_too_many_layers",
         "gfd_confined",
         {{Edit::Set, "confined.nam", 4, "SOR 23 confined.sor"},
          {Edit::Set, "confined.bas", 2, "2147483647         2         5         1         4"}},
         1,
         Where::Listing,
         " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAY LAYCON",
         "confined.nam",
         {{"confined.sor", "       100\n       1.0    0.0001         1\n"}}});
}

}  // namespace
