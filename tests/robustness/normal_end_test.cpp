// normal_end_test.cpp: runs that end normally (exit 0) close to where the
// program refuses a model, with every number of every file they write
// finite: a budget whose cumulative volumes come within a factor of 1.4 of
// the largest 4-byte real, and a reservoir table of 100,000 stages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bad_input.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;
using namespace vtest;

// Wells of 2E8 in and out over a period of 1E30 days: cumulative volumes of
// 2E38 (wells) and 2.5E38 (the totals), below the largest 4-byte real
// (3.4E38), end normally.
TEST(NormalEnd, VolumesNearTheLargestRealEndNormally) {
    const std::string dir = copyModel("wel_strip", "normal_end_volumes");
    for (const Edit& e :
         {Edit{Edit::Set, "strip.bas", 9, "    1.0E30         1       1.0"},
          Edit{Edit::Set, "strip.wel", 2, "         1         1         3   -2.0E08"},
          Edit{Edit::Set, "strip.wel", 3, "         1         1         2    2.0E08"}})
        applyEdit(dir, e);
    const ModelRun r = runIn(dir, "strip.nam", kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto volumes = lastBudgetVolumes(r.listing, "           WELLS");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0], 2.0e38);
    expectOnlyFiniteNumbers(dir, "strip.nam");
}

// The table of 100,000 stages is printed whole: the row of the lowest land
// surface (1), then 100,000 rows up to about the highest (5; the stage is a
// running 4-byte sum of 100,000 steps), the last with the area and volume of
// the columns below its printed stage h: land surfaces 1, 3 and 5 with cell
// areas 1, 2 and 3.
TEST(NormalEnd, ReservoirTableOf100000StagesIsPrintedWhole) {
    const std::string dir = copyModel("res_flood", "normal_end_table");
    applyEdit(dir,
              {Edit::Set, "flood.res", 0, "         1        40         1         1    100000"});
    const ModelRun r = runIn(dir, "flood.nam", kRunSeconds);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectOnlyFiniteNumbers(dir, "flood.nam");
    const auto& lst = r.listing;
    std::size_t at = 0;
    while (at < lst.size() && lst[at] != " STAGE-VOLUME TABLE FOR RESERVOIR 1") ++at;
    ASSERT_LT(at + 3, lst.size());
    std::size_t rows = 0;
    for (std::size_t n = at + 3; n < lst.size() && lst[n] != "  "; ++n) ++rows;
    EXPECT_EQ(rows, 100001u);
    EXPECT_EQ(std::stod(lst[at + 3].substr(0, 11)), 1.0);
    const std::string& last = lst[at + 3 + 100000];
    ASSERT_EQ(last.size(), 39u) << last;
    const double h = std::stod(last.substr(0, 11));
    ASSERT_NEAR(h, 5.0, 0.05);
    ASSERT_NE(h, 5.0);  // the column of land surface 5 is flooded or not
    const double volume = (h - 1.0) * 1.0 + (h - 3.0) * 2.0 + (h > 5.0 ? (h - 5.0) * 3.0 : 0.0);
    EXPECT_NEAR(std::stod(last.substr(11, 14)), volume, 1e-3);
    EXPECT_EQ(std::stod(last.substr(25, 14)), h > 5.0 ? 6.0 : 3.0);
}

}  // namespace
