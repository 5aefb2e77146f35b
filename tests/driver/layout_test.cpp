// The source layout: SRC/framework holds what every package uses and knows no
// package; only the driver, above the packages, includes their headers. The
// recipe for a package (README, "Adding a package"): one row of the package
// table, a header that opens with its contract, a unit test file, a guide
// page, and its fuzz target and bad-input table where it has them; layer
// slots counted by the layer rule alone, and each shared helper written once,
// in its home.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/packages.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(VORLANE_TEST_MODELS) / ".." / "..";
const fs::path kSource = kRoot / "SRC";

// The project headers a source file includes ("folder/name.h").
std::vector<std::string> includes(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        const std::string key = "#include \"";
        if (line.rfind(key, 0) != 0) continue;
        const auto end = line.find('"', key.size());
        if (end != std::string::npos) out.push_back(line.substr(key.size(), end - key.size()));
    }
    return out;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Every source file under SRC, as "folder/name" relative to SRC.
std::vector<std::string> sourceFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(kSource))
        if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
            out.push_back(fs::relative(e.path(), kSource).generic_string());
    return out;
}

TEST(SourceLayout, TheFrameworkIncludesNoPackageOrDriverHeader) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(kSource / "framework")) {
        ++files;
        for (const auto& h : includes(e.path()))
            EXPECT_EQ(h.rfind("framework/", 0), 0u) << e.path().filename() << " includes " << h;
    }
    EXPECT_GT(files, 0) << kSource;
}

TEST(SourceLayout, NoPackageIncludesTheDriver) {
    for (const char* folder : {"flow", "solvers", "boundaries"})
        for (const auto& e : fs::directory_iterator(kSource / folder))
            for (const auto& h : includes(e.path()))
                EXPECT_NE(h.rfind("driver/", 0), 0u)
                    << folder << "/" << e.path().filename() << " includes " << h;
}

// ---------------------------------------------------------- the recipe ----

constexpr std::string_view kNone = "none";

// What a package consists of besides its row in the package table: its
// header (under SRC/), its unit test file (under tests/), its page of the
// user's guide (under docs/), its fuzz target (under fuzz/) and the bad-input
// table that spoils its input (under tests/robustness/), or "none".
struct Recipe {
    std::string_view package;  // the letters of SLOT_<package>
    std::string_view header, test, guide, fuzz, badInput;
};

constexpr Recipe kRecipes[] = {
    {"BCF", "flow/bcf5.h", "flow/bcf5_test.cpp", "packages/bcf.md", kNone, "bad_input_test.cpp"},
    {"WEL", "boundaries/wel5.h", "boundaries/listpkg_test.cpp", "packages/list-packages.md",
     "fuzz_list.cpp", "bad_input_test.cpp"},
    {"DRN", "boundaries/drn5.h", "boundaries/listpkg_test.cpp", "packages/list-packages.md",
     "fuzz_list.cpp", kNone},
    {"RIV", "boundaries/riv5.h", "boundaries/listpkg_test.cpp", "packages/list-packages.md",
     "fuzz_list.cpp", kNone},
    {"EVT", "boundaries/evt5.h", "boundaries/column_packages_test.cpp", "packages/evt.md", kNone,
     kNone},
    {"TLK", "flow/tlk1.h", "flow/tlk1_test.cpp", "packages/tlk.md", "fuzz_tlk.cpp",
     "tlk1_bad_input_test.cpp"},
    {"GHB", "boundaries/ghb5.h", "boundaries/listpkg_test.cpp", "packages/list-packages.md",
     "fuzz_list.cpp", kNone},
    {"RCH", "boundaries/rch5.h", "boundaries/column_packages_test.cpp", "packages/rch.md", kNone,
     kNone},
    {"SIP", "solvers/sip5.h", "solvers/sip5_test.cpp", "packages/solvers.md", kNone,
     "bad_input_test.cpp"},
    {"DE4", "solvers/de45.h", "solvers/de45_test.cpp", "packages/solvers.md", kNone, kNone},
    {"SOR", "solvers/sor5.h", "solvers/sor5_test.cpp", "packages/solvers.md", kNone,
     "bad_input_test.cpp"},
    {"OC", "framework/bas5.h", "framework/bas5_test.cpp", "output-control.md", "fuzz_oc.cpp",
     "bad_input_test.cpp"},
    {"PCG", "solvers/pcg2.h", "solvers/pcg2_test.cpp", "packages/solvers.md", kNone,
     "bad_input_test.cpp"},
    {"GFD", "flow/gfd1.h", "flow/gfd1_test.cpp", "packages/gfd.md", "fuzz_gfd.cpp",
     "gfd1_bad_input_test.cpp"},
    {"HFB", "flow/hfb1.h", "flow/hfb1_test.cpp", "packages/hfb.md", "fuzz_hfb.cpp",
     "hfb1_bad_input_test.cpp"},
    {"RES", "boundaries/res1.h", "boundaries/res1_test.cpp", "packages/res.md", "fuzz_res.cpp",
     "res1_bad_input_test.cpp"},
    {"STR", "boundaries/str1.h", "boundaries/str1_test.cpp", "packages/str.md", "fuzz_str.cpp",
     "str1_bad_input_test.cpp"},
    {"IBS", "flow/ibs1.h", "flow/ibs1_test.cpp", "packages/ibs.md", "fuzz_ibs.cpp",
     "ibs1_bad_input_test.cpp"},
    {"CHD", "boundaries/chd1.h", "boundaries/column_packages_test.cpp", "packages/chd.md",
     "fuzz_list.cpp", kNone},
    {"FHB", "boundaries/fhb1.h", "boundaries/fhb1_test.cpp", "packages/fhb.md", "fuzz_fhb.cpp",
     "fhb1_bad_input_test.cpp"},
};

// Headers of the machines several packages are built on, which read and
// write the shared words on their behalf.
constexpr std::string_view kSharedMachineHeaders[] = {"boundaries/listpkg.h"};

TEST(PackageRecipe, EveryPackageOfTheTableHasOneRowAndEveryRowAPackage) {
    for (const auto& p : kPackages) {
        int rows = 0;
        for (const auto& r : kRecipes) rows += r.package == p.name ? 1 : 0;
        EXPECT_EQ(rows, 1) << p.name;
    }
    for (const auto& r : kRecipes) {
        bool known = false;
        for (const auto& p : kPackages) known = known || p.name == r.package;
        EXPECT_TRUE(known) << r.package << " is not in the package table";
    }
}

// The files a row names exist; the guide page's title names the package's
// file type, so a row cannot point at another package's page.
TEST(PackageRecipe, TheFilesOfEveryRowExist) {
    for (const auto& r : kRecipes) {
        const std::string pkg(r.package);
        EXPECT_TRUE(fs::is_regular_file(kSource / r.header)) << pkg << ": SRC/" << r.header;
        EXPECT_TRUE(fs::is_regular_file(kRoot / "tests" / r.test)) << pkg << ": tests/" << r.test;
        const fs::path guide = kRoot / "docs" / r.guide;
        ASSERT_TRUE(fs::is_regular_file(guide)) << pkg << ": docs/" << r.guide;
        const std::string title = firstLine(guide);
        bool named = false;
        for (std::size_t at = title.find(pkg); at != std::string::npos && !named;
             at = title.find(pkg, at + 1)) {
            const auto word = [&](std::size_t k) {
                return k < title.size() && std::isalnum(static_cast<unsigned char>(title[k]));
            };
            named = (at == 0 || !word(at - 1)) && !word(at + pkg.size());
        }
        EXPECT_TRUE(named) << pkg << ": docs/" << r.guide << " opens with \"" << title << "\"";
        if (r.fuzz != kNone) {
            EXPECT_TRUE(fs::is_regular_file(kRoot / "fuzz" / r.fuzz)) << pkg << ": fuzz/" << r.fuzz;
        }
        if (r.badInput != kNone) {
            EXPECT_TRUE(fs::is_regular_file(kRoot / "tests" / "robustness" / r.badInput))
                << pkg << ": tests/robustness/" << r.badInput;
        }
    }
}

// Line 1 of a package header says what the package reads and writes of the
// shared words and arrays, so that a reader knows who may change IBOUND,
// HNEW or CV without opening the code.
TEST(PackageRecipe, EveryPackageHeaderOpensWithItsContract) {
    std::set<std::string_view> headers(std::begin(kSharedMachineHeaders),
                                       std::end(kSharedMachineHeaders));
    for (const auto& r : kRecipes) headers.insert(r.header);
    for (const auto header : headers) {
        const std::string line = firstLine(kSource / header);
        EXPECT_EQ(line.rfind("// Contract: reads ", 0), 0u) << header << ": " << line;
        EXPECT_NE(line.find("writes"), std::string::npos) << header << ": " << line;
    }
}

// Layer slots come from the table m.LAYSLOT that the flow package fills once;
// a package that counts them itself can disagree with the arrays it reads.
TEST(SourceLayout, LayerSlotsAreCountedOnlyInTheLayerRule) {
    for (const auto& file : sourceFiles()) {
        if (file == "flow/layers.h") continue;
        EXPECT_EQ(fileText(kSource / file).find("layerSlots("), std::string::npos)
            << file << " counts layer slots itself";
    }
}

// ------------------------------------------------------ shared helpers ----

// Source text with comments and the contents of string and character
// literals blanked (line breaks kept), so that a name there is not taken for
// code.
std::string codeOnly(const std::string& s) {
    std::string out = s;
    enum class In { Code, LineComment, BlockComment, String, Char } in = In::Code;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i], next = i + 1 < s.size() ? s[i + 1] : '\0';
        switch (in) {
            case In::Code:
                if (c == '/' && (next == '/' || next == '*')) {
                    in = next == '/' ? In::LineComment : In::BlockComment;
                    out[i] = ' ';
                } else if (c == '"') {
                    in = In::String;
                } else if (c == '\'') {
                    in = In::Char;
                }
                break;
            case In::LineComment:
                if (c == '\n')
                    in = In::Code;
                else
                    out[i] = ' ';
                break;
            case In::BlockComment:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    in = In::Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case In::String:
            case In::Char:
                if (c == '\\' && next != '\0') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                } else if (c == (in == In::String ? '"' : '\'')) {
                    in = In::Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
        }
    }
    return out;
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word of code that ends just before `end` (skipping blanks), and the
// position where it starts.
std::string_view wordBefore(std::string_view code, std::size_t end, std::size_t& start) {
    std::size_t k = end;
    while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1]))) --k;
    start = k;
    while (start > 0 && identifierChar(code[start - 1])) --start;
    return code.substr(start, k - start);
}

// Whether code (comments and literals blanked) defines a function, lambda or
// function-like macro `name`: "#define name(", "auto name = [", or the name
// after a type, then its parameters and a body.
bool definesFunction(std::string_view code, std::string_view name) {
    for (std::size_t at = code.find(name); at != std::string_view::npos;
         at = code.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at > 0 && identifierChar(code[at - 1])) ||
            (end < code.size() && identifierChar(code[end])))
            continue;
        std::size_t k = end;
        while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
        std::size_t start = 0;
        const std::string_view before = wordBefore(code, at, start);
        if (before == "define" && start > 0 && code[start - 1] == '#' && code[end] == '(')
            return true;
        if (before == "auto" && k < code.size() && code[k] == '=') {
            ++k;
            while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
            if (k < code.size() && code[k] == '[') return true;
            continue;
        }
        if (k >= code.size() || code[k] != '(') continue;
        // A type ends in a word (not a keyword that starts an expression), or
        // in > * & of a template, pointer or reference type; a member call
        // (. ->) or a qualified name (::) is not a definition here.
        static const std::set<std::string_view> kExpressionWords = {
            "return", "else", "case", "throw", "new", "delete", "do", "co_return", "co_yield"};
        const char last = start > 0 ? code[start - 1] : '\0';
        const bool typed = !before.empty()
                               ? !kExpressionWords.count(before)
                               : ((last == '>' && (start < 2 || code[start - 2] != '-')) ||
                                  last == '*' || last == '&');
        if (!typed) continue;
        int depth = 0;
        for (; k < code.size(); ++k) {
            if (code[k] == '(') ++depth;
            if (code[k] == ')' && --depth == 0) break;
        }
        for (++k; k < code.size();) {
            if (std::isspace(static_cast<unsigned char>(code[k]))) {
                ++k;
                continue;
            }
            std::size_t w = k;
            while (w < code.size() && identifierChar(code[w])) ++w;
            const std::string_view word = code.substr(k, w - k);
            if (word != "const" && word != "noexcept" && word != "override") break;
            k = w;
        }
        if (code.substr(k, 2) == "->") k = code.find_first_of("{;", k);  // trailing return type
        if (k < code.size() && code[k] == '{') return true;
    }
    return false;
}

TEST(SourceLayout, TheDefinitionFinderTellsDefinitionsFromUses) {
    struct Case {
        std::string_view source;
        bool defines;
    };
    const Case kCases[] = {
        {"inline float f4(double v) { return static_cast<float>(v); }", true},
        {"static float f4(\n    double v)\n{\n", true},
        {"    float f4(double v) const noexcept { return 0; }", true},
        {"std::vector<int> f4(int n) {", true},
        {"const char* f4() {", true},
        {"auto f4(double v) -> float {", true},
        {"auto f4 = [](double v) { return static_cast<float>(v); };", true},
        {"const auto f4 = [&](double v) {", true},
        {"#define f4(v) static_cast<float>(v)", true},
        {"float f4(double v);", false},
        {"x = f4(a) + f4(b);", false},
        {"if (f4(a) > 0) {", false},
        {"return f4(a);", false},
        {"m.f4(a) {", false},
        {"p->f4(a) {", false},
        {"numeric::f4(a) {", false},
        {"float f40(double v) {", false},
        {"// float f4(double v) {", false},
        {"m.lst(\"float f4(double v) {\");", false},
        {"/* float f4(double v) { */", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(definesFunction(codeOnly(std::string(c.source)), "f4"), c.defines) << c.source;
}

// Each helper every package shares and the files where it is written (its
// header and the header's .cpp).
struct Helper {
    std::string_view name;
    std::string_view home;  // "folder/stem": stem.h and stem.cpp
};

constexpr Helper kHelpers[] = {
    {"f4", "framework/numeric"},
    {"powInt", "framework/numeric"},
    {"checkGridIndex", "framework/grid"},
    {"checkNonNegative", "framework/grid"},
    {"checkWidths", "framework/grid"},
    {"multiplyByCellArea", "framework/grid"},
    {"nonFiniteValueError", "framework/grid"},
    {"allFinite", "framework/grid"},
    {"faceConductancesFinite", "framework/grid"},
    {"multiplyValues", "framework/utl5"},
    {"overflowText", "framework/utl5"},
    {"reserveX", "framework/xarray"},
    {"sizeProduct", "framework/xarray"},
    {"reportXUsage", "framework/xarray"},
    {"budgetRow", "framework/budget"},
    {"budgetRowFromVolumes", "framework/budget"},
    {"clearBuff", "framework/budget"},
    {"checkBudgetUnit", "framework/budget"},
    {"budgetSaveForm", "framework/budget"},
    {"intText", "framework/text"},
    {"realText", "framework/text"},
    {"trimmed", "framework/text"},
    {"trimRight", "framework/text"},
    {"isBlank", "framework/text"},
    {"wordAt", "framework/text"},
};

TEST(SourceLayout, SharedHelpersAreDefinedOnlyInTheirHome) {
    std::vector<std::pair<std::string, std::string>> code;  // file, code without comments
    for (const auto& file : sourceFiles())
        code.emplace_back(file, codeOnly(fileText(kSource / file)));
    for (const auto& h : kHelpers) {
        const std::string home(h.home);
        int atHome = 0;
        for (const auto& [file, text] : code) {
            if (!definesFunction(text, h.name)) continue;
            const bool isHome = file == home + ".h" || file == home + ".cpp";
            atHome += isHome ? 1 : 0;
            EXPECT_TRUE(isHome) << h.name << " is defined in " << file << ", not only in " << home;
        }
        EXPECT_GT(atHome, 0) << h.name << " is not defined in " << home << ".h or .cpp";
    }
}

}  // namespace
