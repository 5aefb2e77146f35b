// guide_test.cpp: the user's guide (docs/) against the program. Every example
// model under docs/examples/ is run as docs/examples/runs.txt says it ends
// (exit status, the lines on standard error, lines of its output files);
// every example folder and name file must be run there; every
// standard-error line listed must be quoted in the guide; every code block
// of the guide marked with the file it comes from must be found in that file
// as written; every code block marked as a reader's output must be printed
// by that reader (docs/readers/) on the file the program writes; and the
// numpy cell-by-cell reader reads files the program wrote, in the full and
// the compact form, with sums that match the printed budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(VORLANE_EXAMPLES).parent_path();
const fs::path kDocs = kRoot / "docs";
const fs::path kExamples = kDocs / "examples";

// One run of docs/examples/runs.txt.
struct ExampleRun {
    std::string folder;
    std::string nameFile;  // empty for a batch run (the folder's vorlane.bf)
    int status = -1;
    std::vector<std::string> stderrLines;                  // none when standard error stays empty
    std::vector<std::pair<std::string, std::string>> has;  // (output file, a record it holds)
    int line = 0;                                          // of runs.txt, for messages
};

// Shown in test names and failure messages instead of the object's bytes.
void PrintTo(const ExampleRun& r, std::ostream* os) {
    *os << r.folder << " " << (r.nameFile.empty() ? "(batch)" : r.nameFile) << " (runs.txt line "
        << r.line << ")";
}

std::vector<ExampleRun> readRuns() {
    std::vector<ExampleRun> runs;
    const auto records = vtest::readRecords((kExamples / "runs.txt").string());
    for (std::size_t n = 0; n < records.size(); ++n) {
        const std::string& rec = records[n];
        if (rec.empty() || rec[0] == '#') continue;
        const auto space = rec.find(' ');
        const std::string key = rec.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : rec.substr(space + 1);
        if (key == "run" || key == "batch") {
            ExampleRun r;
            r.line = static_cast<int>(n + 1);
            std::istringstream in(rest);
            in >> r.folder;
            if (key == "run") in >> r.nameFile;
            runs.push_back(r);
            continue;
        }
        if (runs.empty())
            throw std::runtime_error("runs.txt: a " + key + " line before the first run");
        ExampleRun& r = runs.back();
        if (key == "status") {
            r.status = std::stoi(rest);
        } else if (key == "stderr") {
            r.stderrLines.push_back(rest);
        } else if (key == "in") {
            const auto colon = rest.find(':');
            r.has.emplace_back(rest.substr(0, colon), rest.substr(colon + 1));
        } else {
            throw std::runtime_error("runs.txt line " + std::to_string(n + 1) + ": unknown key " +
                                     key);
        }
    }
    return runs;
}

// The guide's Markdown files.
std::vector<fs::path> guidePages() {
    std::vector<fs::path> pages;
    for (const auto& e : fs::recursive_directory_iterator(kDocs))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    return pages;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

// The working directory in a refusal message is the run's own folder.
const std::string kWorkDir = "<working directory>";

class GuideExample : public ::testing::TestWithParam<ExampleRun> {};

TEST_P(GuideExample, EndsAsTheGuideSays) {
    const ExampleRun& r = GetParam();
    const std::string dir = vtest::freshDir("guide_" + r.folder + "_" + std::to_string(r.line));
    vtest::copyDir((kExamples / r.folder).string(), dir);
    const bool batch = r.nameFile.empty();
    ASSERT_EQ(fs::exists(fs::path(dir) / "vorlane.bf"), batch)
        << "a batch run needs vorlane.bf, a prompted run none";
    const vtest::ModelRun res = vtest::runIn(dir, r.nameFile);

    EXPECT_EQ(res.status, r.status) << res.err;
    std::string expectedErr;
    for (const auto& line : r.stderrLines)
        expectedErr += replaceAll(line, kWorkDir, fs::canonical(dir).string()) + "\n";
    EXPECT_EQ(res.err, expectedErr);
    // The console holds the prompt alone (nothing at all in batch mode).
    EXPECT_EQ(res.out, batch ? "" : "  Enter the name of the NAME FILE:\n");
    for (const auto& [file, record] : r.has) {
        const auto records = vtest::readRecords(dir + "/" + file);
        EXPECT_NE(std::find(records.begin(), records.end(), record), records.end())
            << file << " lacks the record \"" << record << "\"";
    }
}

std::string runName(const ::testing::TestParamInfo<ExampleRun>& info) {
    std::string s = fs::path(info.param.folder).filename().string() + "_" +
                    (info.param.nameFile.empty() ? "batch" : info.param.nameFile);
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Docs, GuideExample, ::testing::ValuesIn(readRuns()), runName);

// No example escapes the runs: every folder is run, and every name file is run
// at the prompt or listed in the folder's batch list.
TEST(Guide, EveryExampleIsRun) {
    std::set<std::string> ran;
    for (const ExampleRun& r : readRuns()) {
        if (!r.nameFile.empty()) {
            ran.insert(r.folder + "/" + r.nameFile);
            continue;
        }
        for (const auto& name : vtest::readRecords((kExamples / r.folder / "vorlane.bf").string()))
            if (!name.empty()) ran.insert(r.folder + "/" + name);
    }
    for (const auto& e : fs::directory_iterator(kExamples)) {
        if (!e.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(e.path()))
            if (f.path().extension() == ".nam") {
                const std::string key =
                    e.path().filename().string() + "/" + f.path().filename().string();
                EXPECT_TRUE(ran.count(key)) << key << " is not run by runs.txt";
            }
    }
}

// The standard-error lines the test checks are the ones the guide shows.
TEST(Guide, QuotesEveryStandardErrorLine) {
    std::string guide;
    for (const auto& page : guidePages()) guide += vtest::readFile(page.string());
    for (const ExampleRun& r : readRuns())
        for (const auto& line : r.stderrLines)
            EXPECT_NE(guide.find(line), std::string::npos) << "the guide does not quote: " << line;
}

// A code block of the guide introduced by a marker line "<!-- KIND: ARGS -->".
struct MarkedBlock {
    std::string args;  // the words after "KIND: "
    std::vector<std::string> lines;
    std::string where;  // page and line of the marker, for messages
};

// Every block of the guide marked with `kind`. A marker must be followed by
// a complete code block.
std::vector<MarkedBlock> markedBlocks(const std::string& kind) {
    std::vector<MarkedBlock> found;
    const std::string open = "<!-- " + kind + ": ";
    for (const auto& page : guidePages()) {
        const auto lines = vtest::readRecords(page.string());
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& l = lines[n];
            if (l.rfind(open, 0) != 0) continue;
            MarkedBlock b;
            b.args = l.substr(open.size(), l.find(" -->") - open.size());
            b.where = page.filename().string() + " line " + std::to_string(n + 1);
            std::size_t k = n + 2;
            if (n + 1 >= lines.size() || lines[n + 1].rfind("```", 0) != 0)
                throw std::runtime_error(b.where + ": no code block after the marker");
            for (; k < lines.size() && lines[k].rfind("```", 0) != 0; ++k)
                b.lines.push_back(lines[k]);
            if (k == lines.size())
                throw std::runtime_error(b.where + ": the code block does not end");
            found.push_back(b);
        }
    }
    return found;
}

// A code block right after a line "<!-- file: PATH -->" shows lines of the
// file PATH (relative to the repository) exactly as they stand there, in
// order and together.
TEST(Guide, CodeBlocksMatchTheirFiles) {
    const auto blocks = markedBlocks("file");
    for (const MarkedBlock& b : blocks) {
        ASSERT_TRUE(fs::exists(kRoot / b.args)) << b.where << ": no file " << b.args;
        const auto file = vtest::readRecords((kRoot / b.args).string());
        bool found = false;
        for (std::size_t s = 0; !found && s + b.lines.size() <= file.size(); ++s)
            found = std::equal(b.lines.begin(), b.lines.end(), file.begin() + static_cast<long>(s));
        EXPECT_TRUE(found) << b.where << ": the block is not in " << b.args;
    }
    EXPECT_GT(blocks.size(), 0u);
}

// Every example file or folder the guide names in backquotes exists.
TEST(Guide, NamedExampleFilesExist) {
    for (const auto& page : guidePages()) {
        const std::string text = vtest::readFile(page.string());
        for (const std::string prefix :
             {"`docs/examples/", "`examples/", "`docs/readers/", "`tests/framework/"})
            for (std::size_t p = text.find(prefix); p != std::string::npos;
                 p = text.find(prefix, p + 1)) {
                const std::size_t end = text.find_first_of("` ", p + 1);
                const std::string path = text.substr(p + 1, end - p - 1);
                EXPECT_TRUE(fs::exists(kRoot / path))
                    << page.filename().string() << " names " << path;
            }
    }
}

// A code block right after "<!-- reader output: READER FILE [NAMEFILE] -->"
// holds lines that the numpy reader READER prints for FILE (both relative to
// the repository), FILE written by the model of its folder: run at the
// prompt with NAMEFILE, or as the folder's batch without one.
TEST(Guide, QuotedReaderOutputIsWhatTheReadersPrint) {
    const auto blocks = markedBlocks("reader output");
    std::set<std::string> readers;
    for (const MarkedBlock& b : blocks) readers.insert(b.args.substr(0, b.args.find(' ')));
    EXPECT_TRUE(readers.count("docs/readers/read_heads.py")) << "no output of the head reader";
    EXPECT_TRUE(readers.count("docs/readers/read_budget.py")) << "no output of the budget reader";

    const std::string py = vtest::pythonWithNumpy();
    if (py.empty()) GTEST_SKIP() << "python3 with numpy is not available";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const MarkedBlock& b = blocks[i];
        std::istringstream in(b.args);
        std::string reader, file, nameFile;
        in >> reader >> file >> nameFile;
        ASSERT_TRUE(fs::exists(kRoot / reader)) << b.where << ": no reader " << reader;
        const std::string dir = vtest::freshDir("guide_reader_" + std::to_string(i));
        vtest::copyDir((kRoot / file).parent_path().string(), dir);
        const auto res = vtest::runVorlane(dir, nameFile.empty() ? "" : nameFile + "\n");
        ASSERT_EQ(res.status, 0) << b.where << ": " << res.err;
        const std::string out = dir + "/reader.out";
        const std::string cmd = py + " '" + (kRoot / reader).string() + "' '" + dir + "/" +
                                fs::path(file).filename().string() + "' > '" + out + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << b.where << ": " << vtest::readFile(out);
        const auto printed = vtest::splitRecords(vtest::readFile(out));
        for (const auto& line : b.lines)
            EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
                << b.where << ": " << reader << " does not print \"" << line << "\"";
    }
}

struct Term {
    std::string form;
    double in = 0, out = 0;
};

// The reader's lines "kstp kper label form in out" of one time step, by label.
std::map<std::string, Term> readerTerms(const std::string& output, int kstp, int kper) {
    std::map<std::string, Term> terms;
    for (const auto& line : vtest::splitRecords(output)) {
        if (line.size() < 5) continue;
        std::istringstream head(line);
        int s = 0, p = 0;
        head >> s >> p;
        const auto labelAt = line.find(' ', line.find(' ') + 1) + 1;  // after "kstp kper "
        const std::string label = line.substr(labelAt, 16);
        std::istringstream tail(line.substr(labelAt + 16));
        Term t;
        std::string word;
        std::vector<std::string> words;
        while (tail >> word) words.push_back(word);
        if (words.size() < 3) continue;
        t.in = std::stod(words[words.size() - 2]);
        t.out = std::stod(words.back());
        for (std::size_t w = 0; w + 2 < words.size(); ++w) t.form += (w ? " " : "") + words[w];
        if (s == kstp && p == kper) terms[label] = t;
    }
    return terms;
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); }

TEST(Guide, BudgetReaderSumsMatchThePrintedBudget) {
    const std::string py = vtest::pythonWithNumpy();
    if (py.empty()) GTEST_SKIP() << "python3 with numpy is not available";
    const std::string dir = vtest::freshDir("guide_budget_reader");
    vtest::copyDir((kExamples / "boundaries").string(), dir);
    const std::string reader = (kDocs / "readers" / "read_budget.py").string();

    std::map<std::string, std::map<std::string, Term>> byForm;
    for (const std::string form : {"compact", "full"}) {
        const vtest::ModelRun run = vtest::runIn(dir, form + ".nam");
        ASSERT_EQ(run.status, 0);
        const std::string cmd = py + " '" + reader + "' '" + dir + "/" + form + ".cbc' > '" + dir +
                                "/" + form + ".py' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << vtest::readFile(dir + "/" + form + ".py");
        const auto terms = readerTerms(vtest::readFile(dir + "/" + form + ".py"), 3, 2);
        const auto& listing = run.listing;

        // Every budget row of the last step has its saved term, with the same
        // rates. A constant-head cell's value is its net flow, so only the
        // net of that term can be compared; the others are split cell by cell.
        for (const std::string label :
             {"         STORAGE", "   CONSTANT HEAD", "           WELLS", "          DRAINS",
              "   RIVER LEAKAGE", "              ET", " HEAD DEP BOUNDS", "        RECHARGE"}) {
            const auto printed = vtest::lastBudgetRates(listing, label);
            ASSERT_EQ(printed.size(), 2u) << label;
            ASSERT_TRUE(terms.count(label)) << form << ": no saved term " << label;
            const Term& t = terms.at(label);
            if (label == "   CONSTANT HEAD") {
                EXPECT_TRUE(near(t.in - t.out, printed[0] - printed[1])) << form << label;
            } else {
                EXPECT_TRUE(near(t.in, printed[0]))
                    << form << label << ": " << t.in << " vs " << printed[0];
                EXPECT_TRUE(near(t.out, printed[1]))
                    << form << label << ": " << t.out << " vs " << printed[1];
            }
        }
        for (const std::string face : {"FLOW RIGHT FACE ", "FLOW FRONT FACE ", "FLOW LOWER FACE "})
            EXPECT_TRUE(terms.count(face)) << form << ": no saved term " << face;
        byForm[form] = terms;
    }

    // The compact file uses every layout the guide describes, and decoded it
    // holds the same flows as the full-array file.
    const auto& compact = byForm["compact"];
    EXPECT_EQ(compact.at("         STORAGE").form, "compact 1");
    EXPECT_EQ(compact.at("           WELLS").form, "compact 2");
    EXPECT_EQ(compact.at("        RECHARGE").form, "compact 3");
    EXPECT_EQ(compact.at("              ET").form, "compact 4");
    for (const auto& [label, t] : byForm["full"]) {
        EXPECT_EQ(t.form, "full") << label;
        ASSERT_TRUE(compact.count(label)) << label;
        EXPECT_TRUE(near(compact.at(label).in, t.in)) << label;
        EXPECT_TRUE(near(compact.at(label).out, t.out)) << label;
    }
}

}  // namespace
