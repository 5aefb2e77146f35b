// The pieces of the model context every package uses: reservations in X and
// their report, the outside-the-grid refusal in its several wordings, the
// layer-slot table, and (in the checking build) the views of X.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "flow/layers.h"
#include "framework/grid.h"
#include "framework/model.h"
#include "framework/xarray.h"
#include "support/hand_model.h"
#include "support/stops.h"

namespace {

TEST(ReserveX, AdvancesByTheCountAndNeverBackwards) {
    vtest::HandModel h(1, 1, 1, 100);
    Model& m = h.m;
    m.XNEXT = 11;
    int64 a = 0, b = 0, c = 0, d = 0;
    reserveX(m, a, 5);
    reserveX(m, b, 0);   // an empty array still gets its index
    reserveX(m, c, -7);  // a negative count reserves nothing
    reserveX(m, d, 2);
    EXPECT_EQ(std::vector<int64>({a, b, c, d, m.XNEXT}), std::vector<int64>({11, 16, 16, 16, 18}));
}

TEST(ReserveX, CountsTooLargeForAnIndexTakeTheOverflowPath) {
    vtest::HandModel h(1, 1, 1, 100);
    Model& m = h.m;
    h.clearListing();
    const int64 entry = m.XNEXT;
    int64 a = 0, b = 0;
    reserveX(m, a, sizeProduct(int64{1} << 40, int64{1} << 40));  // 2^80 elements
    reserveX(m, b, std::numeric_limits<int64>::max());
    EXPECT_EQ(a, entry);
    EXPECT_GT(b, m.XSIZE);
    EXPECT_GT(m.XNEXT, m.XSIZE);
    EXPECT_GT(m.XNEXT, b - 1);  // saturated, not wrapped to a small or negative index
    reportXUsage(m, entry, "TEST");
    const std::vector<std::string> rec = h.records();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[2], "    ***X ARRAY MUST BE DIMENSIONED LARGER***");
}

TEST(SizeProduct, SaturatesAndKeepsTheSignOfBadSizes) {
    EXPECT_EQ(sizeProduct(3, 4, 5), 60);
    EXPECT_EQ(sizeProduct(3, 0, 5), 0);
    EXPECT_EQ(sizeProduct(3, -4), -1);
    EXPECT_GT(sizeProduct(int64{1} << 31, int64{1} << 31, int64{1} << 31), int64{1} << 59);
}

TEST(ReportXUsage, TextsAndWidthsAreTheCallersOwn) {
    vtest::HandModel h(1, 1, 1, 100);
    Model& m = h.m;
    h.clearListing();
    m.XNEXT = 43;
    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED FOR CONSTANT-HEAD CELLS";
    form.usedWidth = 6;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 6;
    form.sizeWidth = 7;
    reportXUsage(m, 15, form);
    EXPECT_EQ(h.records(), std::vector<std::string>({
                               "     15 ELEMENTS IN X ARRAY ARE USED FOR CONSTANT-HEAD CELLS",
                               "     42 ELEMENTS OF X ARRAY USED OUT OF    100",
                           }));
}

// Every element of X may be used: the overflow line comes only with the
// first element past XSIZE.
TEST(ReportXUsage, OverflowLineOnlyPastTheLastElement) {
    struct Case {
        int64 xnext;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {101,
         {"         90 ELEMENTS IN X ARRAY ARE USED BY TEST",
          "        100 ELEMENTS OF X ARRAY USED OUT OF        100"}},
        {102,
         {"         91 ELEMENTS IN X ARRAY ARE USED BY TEST",
          "        101 ELEMENTS OF X ARRAY USED OUT OF        100",
          "    ***X ARRAY MUST BE DIMENSIONED LARGER***"}},
    };
    for (const Case& c : cases) {
        vtest::HandModel h(1, 1, 1, 100);
        h.clearListing();
        h.m.XNEXT = c.xnext;
        reportXUsage(h.m, 11, "TEST");
        EXPECT_EQ(h.records(), c.want) << c.xnext;
    }
}

TEST(CheckGridIndex, EachWordingAndBothEndsOfTheRange) {
    struct Case {
        int64 value;
        bool withRange, blankFirst;
        std::vector<std::string> want;  // empty: accepted
    };
    const Case cases[] = {
        {1, true, false, {}},
        {4, true, false, {}},
        {0, true, false, {" WEL5: WELL 3: LAYER 0 IS OUTSIDE THE GRID (1 TO 4)"}},
        {5, false, false, {" WEL5: WELL 3: LAYER 5 IS OUTSIDE THE GRID"}},
        {-2, true, true, {"", " WEL5: WELL 3: LAYER -2 IS OUTSIDE THE GRID (1 TO 4)"}},
    };
    for (const Case& c : cases) {
        vtest::HandModel h(1, 1, 1, 100);
        h.clearListing();
        const auto check = [&] {
            checkGridIndex(h.m, "WEL5: WELL 3", "LAYER", c.value, 4, c.withRange, c.blankFirst);
        };
        if (c.want.empty()) {
            EXPECT_NO_THROW(check()) << c.value;
        } else {
            EXPECT_EQ(vtest::stopStatus(check), kExitErrorStop) << c.value;
            EXPECT_EQ(h.records(), c.want) << c.value;
        }
    }
    vtest::HandModel h(1, 1, 1, 100);
    h.clearListing();
    const GridIndexText layers{", OUTSIDE LAYERS", " 1 TO ", "", true, false};
    vtest::stopStatus(
        [&] { checkGridIndex(h.m, "RCH5", "IRCH AT ROW 1, COLUMN 2 IS LAYER", 3, 2, layers); });
    EXPECT_EQ(h.records(),
              std::vector<std::string>(
                  {" RCH5: IRCH AT ROW 1, COLUMN 2 IS LAYER 3, OUTSIDE LAYERS 1 TO 2"}));
}

TEST(LayerSlotTable, EachLayerHasTheRankOfItsSlotInBothGroups) {
    vtest::HandModel h(5, 1, 1, 100);
    Model& m = h.m;
    const int types[] = {1, 0, 3, 2, 0};
    for (int k = 1; k <= 5; ++k) m.LAYCON[k] = types[k - 1];
    fillLayerSlots(m);
    // k13 counts types 1 and 3, k23 types 2 and 3, from layer 1 down.
    const int want13[] = {1, 1, 2, 2, 2}, want23[] = {0, 0, 1, 2, 2};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(m.LAYSLOT[k].k13, want13[k - 1]) << k;
        EXPECT_EQ(m.LAYSLOT[k].k23, want23[k - 1]) << k;
    }
}

#ifdef VORLANE_CHECK_VIEWS
TEST(ViewsOfX, AnIndexOutsideXAbortsInTheCheckingBuild) {
    vtest::HandModel h(1, 1, 1, 100);
    Model& m = h.m;
    EXPECT_NE(m.R(m.xStorage() + 1), nullptr);  // an empty array reserved last
    EXPECT_DEATH(m.R(0), "outside");
    EXPECT_DEATH(m.I(m.xStorage() + 2), "outside");
    EXPECT_DEATH(m.D(-1), "outside");
}
#endif

}  // namespace
