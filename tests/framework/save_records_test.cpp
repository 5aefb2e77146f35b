// save_records_test.cpp: head/drawdown save records and cell-by-cell budget
// records, written through the unit table and read back with the test's own
// framed-record reader; the formatted save and the listing messages are
// compared byte for byte; a small numpy script reads a binary head file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/utl5.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using vtest::Record;
using vtest::textAt;
// The expected budget messages below spell out unit 40, so a new value for kSave has to be carried
// into those strings too.
constexpr int kLst = 6, kSave = 40;

// Each test starts with the listing open on unit 6, opens the save file itself, writes, and then
// calls saved() or listing(). Those two close their unit before they read the file back, so call
// them after the last write; writing to the save file again needs another openSave().
class SaveRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory takes the running test's name, so the tests do not share save.dat or
        // out.lst. A test name must therefore be unique in this suite.
        dir = vtest::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        units.open(kLst, path("out.lst"), Form::Formatted, Access::Sequential, 0, Status::Replace);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void openSave(Form form) {
        units.open(kSave, path("save.dat"), form, Access::Sequential, 0, Status::Replace);
    }
    // Gives the bytes inside each frame without the two 4-byte length fields, so a head header
    // counts as 44 bytes here though it takes 52 on disk.
    std::vector<Record> saved() {
        units.close(kSave);
        return vtest::readBinaryRecords(path("save.dat"));
    }
    std::vector<std::string> listing() {
        units.close(kLst);
        return vtest::readRecords(path("out.lst"));
    }
    std::string dir;
    Units units;
};

// The integer division ignores a tail shorter than four bytes, so an exact length has to be
// asserted on the record itself. The copy avoids reading floats through a byte buffer directly.
std::vector<float> floats(const Record& r) {
    std::vector<float> v(r.size() / 4);
    std::memcpy(v.data(), r.data(), v.size() * 4);
    return v;
}

std::vector<std::int32_t> ints(const Record& r) {
    std::vector<std::int32_t> v(r.size() / 4);
    std::memcpy(v.data(), r.data(), v.size() * 4);
    return v;
}

TEST_F(SaveRecords, BinaryLayerIsAHeaderAndAValueRecord) {
    const float layer[6] = {1.5f, 2.5f, 3.5f, -4.0f, 5.0f, 6.25f};
    openSave(Form::Unformatted);
    ULASAV(units, layer, "            HEAD", 7, 3, 0.5f, 10.5f, 3, 2, 1, kSave);
    // Columns and rows become 2 and 3 here, which still makes six values and 24 bytes; only the
    // header tells the two shapes apart.
    ULASAV(units, layer, "DRAWDOWN IN THE AQUIFER", 7, 3, 0.5f, 10.5f, 2, 3, -1, kSave);
    const auto recs = saved();
    ASSERT_EQ(recs.size(), 4u);
    // Four 4-byte values, the 16-character label and three more 4-byte values make 44 bytes, and
    // the offsets below follow from that order.
    ASSERT_EQ(recs[0].size(), 44u);
    EXPECT_EQ(vtest::i32At(recs[0], 0), 7);
    EXPECT_EQ(vtest::i32At(recs[0], 4), 3);
    EXPECT_EQ(vtest::f32At(recs[0], 8), 0.5f);
    EXPECT_EQ(vtest::f32At(recs[0], 12), 10.5f);
    EXPECT_EQ(textAt(recs[0], 16, 16), "            HEAD");
    EXPECT_EQ(vtest::i32At(recs[0], 32), 3);
    EXPECT_EQ(vtest::i32At(recs[0], 36), 2);
    EXPECT_EQ(vtest::i32At(recs[0], 40), 1);
    EXPECT_EQ(floats(recs[1]), std::vector<float>(layer, layer + 6));  // row 1, then row 2
    EXPECT_EQ(textAt(recs[2], 16, 16), "DRAWDOWN IN THE ");            // cut to 16
    EXPECT_EQ(vtest::i32At(recs[2], 40), -1);
    EXPECT_EQ(recs[3].size(), 24u);
    EXPECT_TRUE(listing().empty());  // nothing on the listing
}

TEST_F(SaveRecords, FormattedLayerWithAndWithoutLabel) {
    std::vector<float> layer;
    // Halves are exact in binary and print exactly with one decimal, so snprintf and the tested
    // writer cannot differ by rounding.
    for (int k = 0; k < 50; ++k) layer.push_back(static_cast<float>(k) + 0.5f);
    openSave(Form::Formatted);
    ULASV2(units, layer.data(), "            HEAD", 1, 2, 0.5f, 10.5f, 25, 2, 3, kSave, "(10F6.1)",
           1, nullptr);
    // One row uses only the first 25 values, and the 0 in place of 1 leaves out the label record,
    // so the file holds 1 + 6 + 3 = 10 records.
    ULASV2(units, layer.data(), "            HEAD", 1, 2, 0.5f, 10.5f, 25, 1, 3, kSave, "(10F6.1)",
           0, nullptr);
    units.close(kSave);
    std::vector<std::string> expected = {
        "     1    2   5.000000E-01   1.050000E+01             HEAD    25     2     3 (10F6.1)     "
        "       "};
    auto rows = [&](int nrow) {
        for (int i = 0; i < nrow; ++i)
            for (int j0 = 0; j0 < 25; j0 += 10) {  // a row of 25 takes three records
                std::string rec;
                // With j0 at 0, 10 and 20 the records hold 10, 10 and 5 fields. The last one is 30
                // characters long and is not padded.
                for (int j = j0; j < std::min(25, j0 + 10); ++j) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%6.1f", static_cast<double>(layer[i * 25 + j]));
                    rec += buf;
                }
                expected.push_back(rec);
            }
    };
    rows(2);
    rows(1);
    EXPECT_EQ(vtest::readFile(path("save.dat")), vtest::crlf(expected));

    openSave(Form::Formatted);  // a save format that is no format
    EXPECT_THROW(ULASV2(units, layer.data(), "            HEAD", 1, 2, 0.5f, 10.5f, 25, 2, 3, kSave,
                        "(10Q6.1)", 0, nullptr),
                 RunTimeError);
}

TEST_F(SaveRecords, FullArrayAndCompactBudgetRecords) {
    // 3 columns, 2 rows, 2 layers.
    std::vector<float> flow(12);
    // Each cell gets a value of its own, 0.25 to 3.0, so a value taken from the wrong row or layer
    // shows in the comparisons.
    for (int n = 0; n < 12; ++n) flow[n] = 0.25f * static_cast<float>(n + 1);
    const std::int32_t layerOf[6] = {1, 2, 2, 1, 3, 0};  // 3 and 0 name no layer
    openSave(Form::Unformatted);
    UBUDSV(units, 1, 2, "         STORAGE", kSave, flow.data(), 3, 2, 2, kLst);
    UBDSV1(units, 1, 2, "         STORAGE", kSave, flow.data(), 3, 2, 2, kLst, 2.0f, 4.0f, 14.0f,
           nullptr);
    // The entry count goes into the file ahead of the entries, so exactly two UBDSVA calls must
    // follow before another term is written to this unit.
    UBDSV2(units, 1, 2, "           WELLS", kSave, 3, 2, 2, 2, kLst, 2.0f, 4.0f, 14.0f, nullptr);
    // Column, row and layer follow the grid size in that order. The cell number runs along
    // columns, then rows, then layers: (2-1)*6 + (1-1)*3 + 3 = 9, and the next call gives 0 + 3 +
    // 1 = 4.
    UBDSVA(units, kSave, 3, 2, 3, 1, 2, -1.5f, nullptr, 2);
    UBDSVA(units, kSave, 3, 2, 1, 2, 1, 2.5f, nullptr, 2);
    UBDSV2(units, 1, 2, "          RIVERS", kSave, 3, 2, 2, 0, 0, 2.0f, 4.0f, 14.0f, nullptr);
    UBDSV3(units, 1, 2, "        RECHARGE", kSave, flow.data(), layerOf, 2, 3, 2, 2, kLst, 2.0f,
           4.0f, 14.0f, nullptr);
    UBDSV3(units, 1, 2, "        RECHARGE", kSave, flow.data(), layerOf, 1, 3, 2, 2, kLst, 2.0f,
           4.0f, 14.0f, nullptr);
    const auto recs = saved();
    ASSERT_EQ(recs.size(), 2u + 3u + 5u + 3u + 4u + 3u);

    // A failed ASSERT leaves only the lambda, not the test, and needs a void return type. The 36
    // bytes are two step numbers, the 16-character label and three grid sizes.
    auto firstHeader = [&](const Record& r, const char* label, int nlay) {
        ASSERT_EQ(r.size(), 36u);
        EXPECT_EQ(vtest::i32At(r, 0), 1);
        EXPECT_EQ(vtest::i32At(r, 4), 2);
        EXPECT_EQ(textAt(r, 8, 16), label);
        EXPECT_EQ(vtest::i32At(r, 24), 3);
        EXPECT_EQ(vtest::i32At(r, 28), 2);
        EXPECT_EQ(vtest::i32At(r, 32), nlay);
    };
    auto secondHeader = [&](const Record& r, int type) {
        ASSERT_EQ(r.size(), 16u);
        EXPECT_EQ(vtest::i32At(r, 0), type);
        EXPECT_EQ(vtest::f32At(r, 4), 2.0f);
        EXPECT_EQ(vtest::f32At(r, 8), 4.0f);
        EXPECT_EQ(vtest::f32At(r, 12), 14.0f);
    };
    // k walks through the records in the order of the calls above. Where a record is looked at
    // twice, only the second look moves k on.
    std::size_t k = 0;
    firstHeader(recs[k++], "         STORAGE", 2);  // full array: positive layer count
    EXPECT_EQ(floats(recs[k++]), flow);
    firstHeader(recs[k++], "         STORAGE", -2);  // type 1
    secondHeader(recs[k++], 1);
    EXPECT_EQ(floats(recs[k++]), flow);
    firstHeader(recs[k++], "           WELLS", -2);  // type 2: count, then entries
    secondHeader(recs[k++], 2);
    EXPECT_EQ(ints(recs[k++]), std::vector<std::int32_t>{2});
    ASSERT_EQ(recs[k].size(), 8u);
    EXPECT_EQ(vtest::i32At(recs[k], 0), 9);  // layer 2, row 1, column 3
    EXPECT_EQ(vtest::f32At(recs[k++], 4), -1.5f);
    EXPECT_EQ(vtest::i32At(recs[k], 0), 4);  // layer 1, row 2, column 1
    EXPECT_EQ(vtest::f32At(recs[k++], 4), 2.5f);
    firstHeader(recs[k++], "          RIVERS", -2);  // type 2 with no entries
    secondHeader(recs[k++], 2);
    EXPECT_EQ(ints(recs[k++]), std::vector<std::int32_t>{0});
    firstHeader(recs[k++], "        RECHARGE", -2);  // type 3: indicator, then values
    secondHeader(recs[k++], 3);
    EXPECT_EQ(ints(recs[k++]), std::vector<std::int32_t>(layerOf, layerOf + 6));
    // Position 1 names layer 2, so its value is flow[6 + 1] = 2.0, while position 3 names layer 1
    // and takes flow[3] = 1.0. Positions 4 and 5 name no layer and get 0.
    EXPECT_EQ(floats(recs[k++]),
              (std::vector<float>{flow[0], flow[7], flow[8], flow[3], 0.0f, 0.0f}));
    firstHeader(recs[k++], "        RECHARGE", -2);  // type 4: layer 1 only
    secondHeader(recs[k++], 4);
    EXPECT_EQ(floats(recs[k++]), std::vector<float>(flow.begin(), flow.begin() + 6));

    // The compact writers skip the message for listing unit 0.
    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            " UBUDSV SAVING \"         STORAGE\" ON UNIT 40 AT TIME STEP  1, STRESS PERIOD  2",
            " UBDSV1 SAVING \"         STORAGE\" ON UNIT  40 AT TIME STEP  1, STRESS PERIOD  2",
            " UBDSV2 SAVING \"           WELLS\" ON UNIT  40 AT TIME STEP  1, STRESS PERIOD  2",
            " UBDSV3 SAVING \"        RECHARGE\" ON UNIT  40 AT TIME STEP  1, STRESS PERIOD  2",
            " UBDSV3 SAVING \"        RECHARGE\" ON UNIT  40 AT TIME STEP  1, STRESS PERIOD  2"}));
}

TEST_F(SaveRecords, BudgetMessageUnitWidths) {
    const float flow[1] = {1.0f};
    // The unit field is three characters wide in UBUDSV, where 1000 turns into asterisks, and four
    // wide in UBDSV1, where it fits. The file is not read back, but the unit must be open for the
    // writes.
    units.open(1000, path("cbc.dat"), Form::Unformatted, Access::Sequential, 0, Status::Replace);
    UBUDSV(units, 12, 345, "           WELLS", 1000, flow, 1, 1, 1, kLst);
    UBDSV1(units, 12, 345, "           WELLS", 1000, flow, 1, 1, 1, kLst, 1, 1, 1, nullptr);
    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            " UBUDSV SAVING \"           WELLS\" ON UNIT*** AT TIME STEP 12, STRESS PERIOD345",
            " UBDSV1 SAVING \"           WELLS\" ON UNIT1000 AT TIME STEP 12, STRESS PERIOD345"}));
}

TEST_F(SaveRecords, NumpySnippetReadsABinaryHeadFile) {
    const std::string py = vtest::pythonWithNumpy();
    if (py.empty()) GTEST_SKIP() << "python3 with numpy is not available";
    const float layer1[6] = {1.5f, 2.5f, 3.5f, -4.0f, 5.0f, 6.25f};
    const float layer2[6] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f};
    openSave(Form::Unformatted);
    ULASAV(units, layer1, "            HEAD", 7, 3, 0.5f, 10.5f, 3, 2, 1, kSave);
    ULASAV(units, layer2, "            HEAD", 7, 3, 0.5f, 10.5f, 3, 2, 2, kSave);
    units.close(kSave);

    const std::string script = std::string(VORLANE_EXAMPLES) + "/../docs/readers/read_heads.py";
    // Standard error goes into the same file, so a Python traceback ends up in the message of the
    // assertion below.
    const std::string cmd =
        py + " '" + script + "' '" + path("save.dat") + "' > '" + path("py.out") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vtest::readFile(path("py.out"));
    EXPECT_EQ(vtest::readFile(path("py.out")),
              "7 3 0.5 10.5             HEAD 3 2 1\n"
              "[[ 1.5   2.5   3.5 ]\n"
              " [-4.    5.    6.25]]\n"
              "7 3 0.5 10.5             HEAD 3 2 2\n"
              "[[10. 20. 30.]\n"
              " [40. 50. 60.]]\n");
}

}  // namespace
