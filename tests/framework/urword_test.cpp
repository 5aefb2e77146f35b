// urword_test.cpp: the word parser. Locating words (separators, quotes, the
// reserved last column, pointer rules), upper-casing in place, integer and
// real conversion, and the two ways a failed conversion ends (silent "E"
// marker, or the three-record message and a stop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/utl5.h"
#include "support/vtest.h"

namespace {

std::string rec80(const std::string& s) { return fixedText(s, 80); }

struct Word {
    int start, stop, ptr;
};

struct LocateCase {
    const char* name;
    std::string record;
    int pointer;  // starting pointer
    std::vector<Word> words;
};

TEST(Urword, LocatesWordsAndMovesThePointer) {
    const std::vector<LocateCase> cases = {
        // LIST, 7 and file.lst; then only blanks are left: no word, pointer L.
        {"mixed separators",
         rec80("  LIST ,, 7  file.lst"),
         1,
         {{3, 6, 8}, {11, 11, 13}, {14, 21, 23}, {80, 80, 80}}},
        // The last column is reserved: a word in 75-80 loses column 80.
        {"last column", std::string(74, ' ') + "abcdef", 1, {{75, 79, 81}}},
        {"quoted word", rec80("'my file.dat' 5"), 1, {{2, 12, 14}, {15, 15, 17}}},
        // An empty quoted word is no word but the pointer moves past it.
        {"empty quotes", rec80("'' next"), 1, {{80, 80, 3}, {4, 7, 9}}},
        {"unclosed quote", rec80("'runs to the end"), 1, {{2, 79, 81}}},
        // A closing apostrophe needs no separator; an inner one is a character.
        {"quote then word",
         rec80("'x'y a'b,c"),
         1,
         {{2, 2, 4}, {4, 4, 6}, {6, 8, 10}, {10, 10, 12}}},
        {"apostrophe in column 79", std::string(78, ' ') + "' ", 1, {{80, 80, 81}}},
        {"pointer 0", rec80("word"), 0, {{80, 80, 0}}},
        {"pointer L", rec80("word"), 80, {{80, 80, 80}}},
        {"pointer beyond L", rec80("word"), 95, {{80, 80, 95}}},
        {"short record", "ab,cd", 1, {{1, 2, 4}, {4, 4, 6}}},
    };
    Units units;
    for (const auto& c : cases) {
        std::string line = c.record;
        const std::string before = line;
        int ptr = c.pointer;
        for (std::size_t k = 0; k < c.words.size(); ++k) {
            int s = 0, e = 0, n = -1;
            float r = -1.0f;
            URWORD(units, line, ptr, s, e, 0, n, r, -1, 5);
            EXPECT_EQ(s, c.words[k].start) << c.name << " word " << k;
            EXPECT_EQ(e, c.words[k].stop) << c.name << " word " << k;
            EXPECT_EQ(ptr, c.words[k].ptr) << c.name << " word " << k;
        }
        // Locating changes nothing but the blanked last column.
        EXPECT_EQ(line.substr(0, line.size() - 1), before.substr(0, before.size() - 1)) << c.name;
        EXPECT_EQ(line.back(), ' ') << c.name;
    }
}

TEST(Urword, UpperCasesOnlyTheWord) {
    Units units;
    std::string line = rec80("open/close 'My File.dat' ab");
    int ptr = 1, s = 0, e = 0, n = 0;
    float r = 0;
    URWORD(units, line, ptr, s, e, 1, n, r, -1, 5);
    URWORD(units, line, ptr, s, e, 0, n, r, -1, 5);
    EXPECT_EQ(line.substr(0, 27), "OPEN/CLOSE 'My File.dat' ab");
    EXPECT_EQ(line.substr(s - 1, e - s + 1), "My File.dat");
}

struct ConvertCase {
    std::string word;
    int code;
    int n;
    float r;
};

TEST(Urword, ConvertsIntegersAndReals) {
    const std::vector<ConvertCase> cases = {
        {"25", 3, 0, 25.0f},
        {"2.5E-3", 3, 0, 0.0025f},
        {"-17", 2, -17, 0},
        {"'1 2'", 2, 12, 0},
        {"0.1", 3, 0, 0.1f},
        {"", 2, 0, 0},
        {"", 3, 0, 0.0f},
        {"2147483647", 2, 2147483647, 0},
        {"12345678901234567890", 2, 0, 0},  // 20 characters: too large for 4 bytes
    };
    Units units;
    for (const auto& c : cases) {
        std::string line = rec80(c.word);
        int ptr = 1, s = 0, e = 0, n = 99;
        float r = 99.0f;
        URWORD(units, line, ptr, s, e, c.code, n, r, -1, 5);
        if (c.word == "12345678901234567890") {  // out of range: a silent failure
            EXPECT_EQ(n, 0);
            EXPECT_EQ(line.back(), 'E');
            continue;
        }
        EXPECT_EQ(line.back(), ' ') << c.word;
        if (c.code == 2)
            EXPECT_EQ(n, c.n) << c.word;
        else
            EXPECT_EQ(r, c.r) << c.word;
    }
}

TEST(Urword, SilentFailureMarksTheLastColumn) {
    const std::vector<ConvertCase> cases = {
        {"1.0", 2, 0, 0},
        {"abc", 3, 0, 0},
        {"1.00000000000000000000", 3, 0, 0},  // a valid number of 22 characters
        {"1E39", 3, 0, 0},                    // beyond the range of 4 bytes
    };
    Units units;
    for (const auto& c : cases) {
        std::string line = rec80(c.word + " next");
        int ptr = 1, s = 0, e = 0, n = 7;
        float r = 7.0f;
        URWORD(units, line, ptr, s, e, c.code, n, r, -1, 5);
        EXPECT_EQ(n, 0) << c.word;
        EXPECT_EQ(r, 0.0f) << c.word;
        EXPECT_EQ(line.back(), 'E') << c.word;
        EXPECT_EQ(line.substr(s - 1, e - s + 1), c.word);
    }
}

TEST(Urword, FailedConversionWritesMessageAndStops) {
    const std::string dir = vtest::freshDir("urword_msg");
    Units units;
    units.open(6, dir + "/out.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);

    std::string line = rec80("FIRST 1.0 rest");
    int ptr = 1, s = 0, e = 0, n = 0;
    float r = 0;
    URWORD(units, line, ptr, s, e, 1, n, r, 6, 5);
    EXPECT_THROW(URWORD(units, line, ptr, s, e, 2, n, r, 6, 5), OrderlyStop);

    std::string kb = rec80("x1");
    ptr = 1;
    EXPECT_THROW(URWORD(units, kb, ptr, s, e, 3, n, r, 6, 0), OrderlyStop);
    units.close(6);

    const std::vector<std::string> expected = {
        " ",
        " FILE UNIT   5 : ERROR CONVERTING \"1.0\" TO AN INTEGER IN LINE:",
        " " + rec80("FIRST 1.0 rest"),
        " ",
        " KEYBOARD INPUT : ERROR CONVERTING \"x1\" TO A REAL NUMBER IN LINE:",
        " " + rec80("x1"),
    };
    EXPECT_EQ(vtest::readFile(dir + "/out.lst"), vtest::crlf(expected));
}

TEST(Urword, MessageUnitZeroIsTheConsole) {
    Units units;
    std::string line = rec80("'4 x'");
    int ptr = 1, s = 0, e = 0, n = 0;
    float r = 0;
    testing::internal::CaptureStdout();
    EXPECT_THROW(URWORD(units, line, ptr, s, e, 2, n, r, 0, 12), OrderlyStop);
    units.flushAll();
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        " \n FILE UNIT  12 : ERROR CONVERTING \"4 x\" TO AN INTEGER IN LINE:\n " + line + "\n");
}

}  // namespace
