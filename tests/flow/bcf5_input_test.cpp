// Block-centred flow input: the options and layer-type records read by
// BCF5AL with their listing echo and X reservations, the refusals, and the
// order in which BCF5RP reads the layer arrays.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/stop.h"
#include "support/basic_arrays.h"
#include "support/hand_model.h"

using bcftest::Grid;
using bcftest::GridSpec;

namespace {

// A model context with only the basic words BCF5AL reads; no arrays.
struct AlModel : vtest::HandModel {
    AlModel(int ncols, int nrows, int nlays, const std::string& input, int ifree = 0,
            int iapart = 1)
        : HandModel(SizesOnly{}, nlays, nrows, ncols, 100000) {
        inputText(SLOT_BCF, input);
        m.IFREE = ifree;
        m.IAPART = iapart;
        m.XNEXT = 101;  // as if the basic package had taken 100 elements
    }
    std::vector<std::string> listing() { return records(); }
    // The basic arrays after the package's, enough for BCF5RP; HNEW at an
    // odd index, every cell variable-head.
    void reserveBasicArrays() {
        if (m.XNEXT % 2 == 0) ++m.XNEXT;
        vtest::reserveBasicArrays(m, m.NLAYS, m.NROWS, m.NCOLS, m.IAPART);
    }
};

}  // namespace

TEST(BcfInput, FixedFormOptionsAndLayerTable) {
    // Transient, cell-by-cell unit 50, HDRY -999, wetting on with interval 0
    // (becomes 1); layers 33 (type 3, *UNCONFINED*), 32 (read as 22), 10.
    AlModel a(2, 2, 3,
              "         0        50    -999.0         1       0.5         0         1\r\n"
              "333210\r\n");
    a.units.openMemory(50, "cbc", "", Form::Unformatted);
    BCF5AL(a.m);
    const std::vector<std::string> want = {
        " ",
        " BCF5 -- BLOCK-CENTERED FLOW PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT 11",
        " TRANSIENT SIMULATION",
        " CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT 50",
        " HEAD AT CELLS THAT CONVERT TO DRY=  -999.00    ",
        " WETTING CAPABILITY IS ACTIVE",
        " WETTING FACTOR=   0.50000     WETTING ITERATION INTERVAL=   1",
        " FLAG THAT SPECIFIES THE EQUATION TO USE FOR HEAD AT WETTED CELLS=   1",
        "      LAYER  LAYER-TYPE CODE     INTERBLOCK T",
        "      --------------------------------------------",
        "        1            3         30 -- *UNCONFINED*",
        "        2            2         20 -- LOGARITHMIC ",
        "        3            0         10 -- ARITHMETIC  ",
        // STOR1 12 + STOR2 8 + ANISO 3 + BOTTOM 4 + HYDK 4 + TOP 8 + WETDRY 4 + CVWET 8
        "         51 ELEMENTS IN X ARRAY ARE USED BY BCF",
        "        151 ELEMENTS OF X ARRAY USED OUT OF     100000",
    };
    EXPECT_EQ(a.listing(), want);
    const Model& m = a.m;
    const Bcf5State& s = *m.bcf5;
    EXPECT_EQ(m.ISTEADY, 0);
    EXPECT_EQ(s.ICBBCF, 50);
    EXPECT_EQ(s.IWETINT, 1);
    EXPECT_EQ(s.IWETEQ, 1);
    EXPECT_EQ(s.WETFAC, 0.5f);
    EXPECT_EQ((std::vector<int>{m.LAYCON[1], m.LAYCON[2], m.LAYCON[3]}),
              (std::vector<int>{3, 2, 0}));
    EXPECT_EQ((std::vector<int>{m.LAYAVG[1], m.LAYAVG[2], m.LAYAVG[3]}),
              (std::vector<int>{30, 20, 10}));
    EXPECT_EQ((std::vector<int64>{m.LXSTOR1, m.LXSTOR2, s.LXANISO, m.LXBOTTOM, s.LXHYDK, m.LXTOP,
                                  s.LXWETDRY, s.LXCVWET, m.XNEXT}),
              (std::vector<int64>{101, 113, 121, 124, 128, 132, 140, 144, 152}));
}

TEST(BcfInput, FreeFormSteadyStateWithoutWettingReservesNoStorage) {
    // Wetting off: the interval keeps the value read, even below 1.
    AlModel a(3, 1, 2, "1 -1 1e30 0 0.0 -3 0\n0,2\n", 1);
    BCF5AL(a.m);
    const auto lst = a.listing();
    EXPECT_EQ(lst[2], " STEADY-STATE SIMULATION");
    EXPECT_EQ(lst[3], " CONSTANT-HEAD CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL IS NOT 0");
    EXPECT_EQ(lst[5], " WETTING CAPABILITY IS NOT ACTIVE");
    const Model& m = a.m;
    EXPECT_EQ(m.bcf5->IWETINT, -3);
    EXPECT_EQ(m.LXSTOR1, 101);
    EXPECT_EQ(m.LXSTOR2, 101);
    EXPECT_EQ(m.bcf5->LXANISO, 101);
    EXPECT_EQ(m.LXTOP, 103);  // no type 1 or 3 layer: BOTTOM and HYDK empty
    EXPECT_EQ(m.bcf5->LXWETDRY, 106);
    EXPECT_EQ(m.bcf5->LXCVWET, 106);
    EXPECT_EQ(m.XNEXT, 106);
}

TEST(BcfInput, FortyCodesARecord) {
    // 41 layers: codes of layers 1-40 on the first record (all blank: type 0,
    // harmonic), layer 41 on the second.
    AlModel a(1, 1, 41, "         1\r\n" + std::string(80, ' ') + "\r\n 2\r\n");
    BCF5AL(a.m);
    EXPECT_EQ(a.m.LAYCON[40], 0);
    EXPECT_EQ(a.m.LAYCON[41], 2);
}

TEST(BcfInput, RefusedLayerCodesAndOptions) {
    struct Case {
        const char* name;
        int nlays, iapart;
        std::string input;
        std::vector<std::string> tail;  // last listing records
    };
    const std::string rec1 = "         1\r\n";
    const Case cases[] = {
        {"more than 200 layers",
         201,
         1,
         rec1,
         {" WETTING CAPABILITY IS NOT ACTIVE", " ",
          " YOU HAVE SPECIFIED MORE THAN 200 MODEL LAYERS",
          " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAYS LAYCON AND LAYAVG"}},
        {"averaging code 40",
         1,
         1,
         rec1 + "45\r\n",
         {"      --------------------------------------------", " INVALID INTERBLOCK T CODE:  40",
          " BCF: LAYER 1 HAS THE LAYER-TYPE CODE 45, WHICH IS NOT ALLOWED"}},
        {"layer type 4",
         1,
         1,
         rec1 + "34\r\n",
         {"        1            4         30 -- *UNCONFINED*", " INVALID LAYER TYPE:   4",
          " BCF: LAYER 1 HAS THE LAYER-TYPE CODE 34, WHICH IS NOT ALLOWED"}},
        {"layer type -1",
         1,
         1,
         rec1 + "-1\r\n",
         {"        1           -1          0 -- HARMONIC    ", " INVALID LAYER TYPE:  -1",
          " BCF: LAYER 1 HAS THE LAYER-TYPE CODE -1, WHICH IS NOT ALLOWED"}},
        {"type 1 below layer 1",
         2,
         1,
         rec1 + " 0 1\r\n",
         {"        2            1          0 -- HARMONIC    ", " ",
          " LAYER TYPE 1 IS ONLY ALLOWED IN TOP LAYER",
          " BCF: LAYER 2 HAS THE LAYER-TYPE CODE 1, WHICH IS NOT ALLOWED"}},
        {"*UNCONFINED* without IAPART",
         1,
         0,
         rec1 + "31\r\n",
         {"        1            1         30 -- *UNCONFINED*",
          " IAPART IN BAS PACKAGE MUST BE NONZERO WHEN INTERBLOCK T IS *UNCONFINED*"}},
        {"cell-by-cell unit not open",
         1,
         1,
         "         1        51\r\n 0\r\n",
         {" CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT 51",
          " BCF: CELL-BY-CELL UNIT 51 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"}},
    };
    for (const auto& c : cases) {
        AlModel a(1, 1, c.nlays, c.input, 0, c.iapart);
        EXPECT_THROW(BCF5AL(a.m), OrderlyStop) << c.name;
        const auto lst = a.listing();
        ASSERT_GE(lst.size(), c.tail.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(lst.end() - static_cast<long>(c.tail.size()), lst.end()),
                  c.tail)
            << c.name;
    }
}

TEST(BcfInput, ArraysAreReadLayerByLayerInTheirOrder) {
    // 2 x 1 x 2, transient, wetting on: layer 1 type 3, layer 2 type 2
    // (logarithmic). Every array is a constant, so where each value lands
    // shows the reading order. Cell area 10 x 4 = 40.
    AlModel a(2, 1, 2,
              "         0         0       -1.         1       1.0         1         0\r\n"
              " 322\r\n"
              "CONSTANT 1.5\r\n"    // ANISO
              "CONSTANT 10\r\n"     // DELR
              "CONSTANT 4\r\n"      // DELC
              "CONSTANT 0.001\r\n"  // layer 1: STOR1
              "CONSTANT 2\r\n"      //          HYDK
              "CONSTANT -5\r\n"     //          BOTTOM
              "CONSTANT 0.01\r\n"   //          leakance to layer 2
              "CONSTANT 0.2\r\n"    //          STOR2
              "CONSTANT 20\r\n"     //          TOP
              "CONSTANT 1\r\n"      //          WETDRY
              "CONSTANT 0.003\r\n"  // layer 2: STOR1
              "CONSTANT 50\r\n"     //          transmissivity
              "CONSTANT 0.3\r\n"    //          STOR2
              "CONSTANT 3\r\n");    //          TOP
    Model& m = a.m;
    BCF5AL(m);
    a.reserveBasicArrays();
    BCF5RP(m);
    std::string rest;
    EXPECT_FALSE(a.units.readLine(vtest::kHandIn, rest)) << "every record read";

    const Bcf5State& s = *m.bcf5;
    EXPECT_EQ(m.R(s.LXANISO)[1], 1.5f);
    EXPECT_EQ(m.R(m.LXDELR)[1], 10.0f);
    EXPECT_EQ(m.R(m.LXDELC)[0], 4.0f);
    EXPECT_FLOAT_EQ(m.R(m.LXSTOR1)[0], 0.001f * 40);
    EXPECT_FLOAT_EQ(m.R(m.LXSTOR1)[2], 0.003f * 40);
    EXPECT_EQ(m.R(s.LXHYDK)[1], 2.0f);
    EXPECT_EQ(m.R(m.LXBOTTOM)[1], -5.0f);
    EXPECT_FLOAT_EQ(m.R(m.LXCV)[1], 0.4f);
    EXPECT_FLOAT_EQ(m.R(s.LXCVWET)[1], 0.4f);
    EXPECT_FLOAT_EQ(m.R(m.LXSTOR2)[0], 8.0f);
    EXPECT_FLOAT_EQ(m.R(m.LXSTOR2)[2], 12.0f);
    EXPECT_EQ(m.R(m.LXTOP)[0], 20.0f);
    EXPECT_EQ(m.R(m.LXTOP)[3], 3.0f);
    EXPECT_EQ(m.R(s.LXWETDRY)[0], 1.0f);
    // Layer 2 conductance from equal transmissivities: 2*50*4/(10+10) = 20.
    EXPECT_FLOAT_EQ(m.R(m.LXCR)[2], 20.0f);
}

TEST(BcfInput, RefusedWidthsAndNegativeProperties) {
    // The message names the array, the column, row or layer, and the value.
    struct Case {
        const char* name;
        std::string arrays;
        std::string head, tail;
    };
    const std::string allowed = "; ONLY VALUES OF 0 OR MORE ARE ALLOWED";
    const Case cases[] = {
        {"zero column width", "CONSTANT 1\r\nCONSTANT 0\r\n", " BCF: DELR OF COLUMN 1 IS ",
         "; A WIDTH MUST BE GREATER THAN 0"},
        {"negative row width", "CONSTANT 1\r\nCONSTANT 1\r\nCONSTANT -2\r\n",
         " BCF: DELC OF ROW 1 IS -2.00000", "; A WIDTH MUST BE GREATER THAN 0"},
        {"negative anisotropy", "CONSTANT -1\r\n",
         " BCF: COLUMN TO ROW ANISOTROPY OF LAYER 1 IS -1.00000", allowed},
        {"negative transmissivity", "CONSTANT 1\r\nCONSTANT 1\r\nCONSTANT 1\r\nCONSTANT -3\r\n",
         " BCF: TRANSMIS. ALONG ROWS OF LAYER 1 ROW 1 COLUMN 1 IS -3.00000", allowed},
    };
    for (const auto& c : cases) {
        AlModel a(1, 1, 1, "         1\r\n 0\r\n" + c.arrays);
        Model& m = a.m;
        BCF5AL(m);
        a.reserveBasicArrays();
        EXPECT_THROW(BCF5RP(m), OrderlyStop) << c.name;
        const std::string last = a.listing().back();
        EXPECT_EQ(last.rfind(c.head, 0), 0u) << c.name << ": " << last;
        EXPECT_TRUE(last.size() >= c.tail.size() &&
                    last.compare(last.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
            << c.name << ": " << last;
    }
}

TEST(BcfInput, NegativeValuesAreRefusedOnlyWhereTheCellCanTakePart) {
    // 2 x 1 x 2, transient; layer 1 column 2 is no-flow, layer 2 type 0 and
    // active. One array of layer 1 holds -999 in one column. A no-flow cell
    // that cannot be wetted never takes part, so its value is accepted; with
    // wetting on, a no-flow cell of a type-3 layer may become active.
    struct Case {
        const char* name;
        const char* codes;
        bool wetting;
        std::string label;  // array holding the negative value
        int col;            // its column
        bool refused;
    };
    const Case cases[] = {
        {"transmissivity of a no-flow cell", " 0 0", false, "    TRANSMIS. ALONG ROWS", 2, false},
        {"storage of a no-flow cell", " 0 0", false, "    PRIMARY STORAGE COEF", 2, false},
        {"leakance to a no-flow cell", " 0 0", false, "VERT HYD COND /THICKNESS", 2, false},
        {"leakance between active cells", " 0 0", false, "VERT HYD COND /THICKNESS", 1, true},
        {"transmissivity of an active cell", " 0 0", false, "    TRANSMIS. ALONG ROWS", 1, true},
        {"conductivity, no wetting", " 3 0", false, "   HYD. COND. ALONG ROWS", 2, false},
        {"secondary storage, no wetting", " 3 0", false, "  SECONDARY STORAGE COEF", 2, false},
        {"conductivity of a wettable cell", " 3 0", true, "   HYD. COND. ALONG ROWS", 2, true},
        {"storage of a wettable cell", " 3 0", true, "  SECONDARY STORAGE COEF", 2, true},
        {"leakance of a wettable cell", " 3 0", true, "VERT HYD COND /THICKNESS", 2, true},
    };
    for (const auto& c : cases) {
        const std::string negative = c.col == 1 ? "-999 1" : "1 -999";
        const auto arr = [&](const std::string& label, const char* constant = "1") {
            if (label == c.label) return "INTERNAL 1 (FREE) -1\r\n" + negative + "\r\n";
            return "CONSTANT " + std::string(constant) + "\r\n";
        };
        const bool type3 = c.codes[1] == '3';
        std::string input = std::string("         0         0     -999.") +
                            (c.wetting ? "         1" : "         0") +
                            "       1.0         1         0\r\n" + c.codes + "\r\n" +
                            "CONSTANT 1\r\nCONSTANT 1\r\nCONSTANT 1\r\n";  // ANISO, DELR, DELC
        input += arr("    PRIMARY STORAGE COEF");
        if (type3)
            input += arr("   HYD. COND. ALONG ROWS") + "CONSTANT 0\r\n";  // BOTTOM
        else
            input += arr("    TRANSMIS. ALONG ROWS");
        input += arr("VERT HYD COND /THICKNESS");
        if (type3) input += arr("  SECONDARY STORAGE COEF") + "CONSTANT 10\r\n";  // TOP
        if (type3 && c.wetting) input += "CONSTANT 1\r\n";                        // WETDRY
        input += "CONSTANT 1\r\nCONSTANT 1\r\n";  // layer 2: STOR1, transmissivity

        AlModel a(2, 1, 2, input);
        Model& m = a.m;
        BCF5AL(m);
        a.reserveBasicArrays();
        const int ibound[] = {1, 0, 1, 1};
        for (int64 n = 0; n < m.NCELLS; ++n) m.I(m.LXIBOUND)[n] = ibound[n];
        if (!c.refused) {
            EXPECT_NO_THROW(BCF5RP(m)) << c.name;
            EXPECT_EQ(m.R(m.LXCV)[1], 0.0f) << c.name << ": the no-flow cell has no vertical link";
            EXPECT_EQ(m.R(m.LXCC)[1], 0.0f) << c.name;
            continue;
        }
        EXPECT_THROW(BCF5RP(m), OrderlyStop) << c.name;
        std::string label = c.label.substr(c.label.find_first_not_of(' '));
        const std::string head =
            " BCF: " + label + " OF LAYER 1 ROW 1 COLUMN " + std::to_string(c.col) + " IS -999.";
        const std::string last = a.listing().back();
        EXPECT_EQ(last.rfind(head, 0), 0u) << c.name << ": " << last;
    }
}
