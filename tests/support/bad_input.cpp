// bad_input.cpp: running and checking one spoiled-model case.
#include "support/bad_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "support/readers.h"
#include "support/vtest.h"

namespace vtest {

namespace fs = std::filesystem;

// Tries the sources in a fixed order: the case's own nameFile, then the fixed name for wel_strip,
// then a search of the model's source folder rather than of a copy.
std::string nameFileOf(const BadCase& c) {
    if (c.nameFile) return c.nameFile;
    if (std::string(c.model) == "wel_strip") return "strip.nam";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(std::string(VORLANE_TEST_MODELS) + "/" + c.model))
        if (e.path().extension() == ".nam") names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no specified order, so sorting makes the choice the same
    // on every machine. A folder with no .nam file yields an empty string.
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

// Records of a text file as written (split at LF, CR kept off).
static std::vector<std::string> records(const std::string& path) {
    return vtest::readRecords(path);
}

// Rewrites the whole file from its records. A failed ASSERT returns from this function only,
// before the file is written, so the caller has to test HasFatalFailure itself.
void applyEdit(const std::string& dir, const Edit& e) {
    const std::string path = dir + "/" + e.file;
    if (e.op == Edit::Remove) {
        fs::remove(path);
        return;
    }
    std::vector<std::string> recs = records(path);
    // A negative record number converts to a huge unsigned value, so the bounds checks below
    // reject it too.
    const auto at = static_cast<std::size_t>(e.record);
    switch (e.op) {
        case Edit::Set:
            ASSERT_LT(at, recs.size()) << e.file;
            recs[at] = e.text;
            break;
        case Edit::Keep:
            // Equality is allowed here: keeping 5 of 5 records changes nothing, and keeping 0
            // empties the file.
            ASSERT_LE(at, recs.size()) << e.file;
            recs.resize(at);
            break;
        case Edit::Insert:
            // An index equal to the record count appends after the last record.
            ASSERT_LE(at, recs.size()) << e.file;
            recs.insert(recs.begin() + static_cast<long>(at), e.text);
            break;
        case Edit::Remove: break;
    }
    std::string text;
    // Each record, the last included, is ended by LF alone, whatever line ends the file had before
    // the edit.
    for (const auto& r : recs) text += r + "\n";
    vtest::writeFile(path, text);
}

// Puts the byte count on both sides of the data: 12 bytes of data become 20, with 0C 00 00 00 at
// each end.
static std::string framed(const std::string& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    std::string count(4, '\0');
    // Shifting puts the low byte first whatever the byte order of the host: a count of 300 gives
    // 2C 01 00 00.
    for (int b = 0; b < 4; ++b)
        count[static_cast<std::size_t>(b)] = static_cast<char>(n >> (8 * b));
    return count + data + count;
}

// Copies the value's bytes as they lie in memory, so the argument's type alone decides how many
// are written. Callers name std::int32_t or float to get 4-byte fields.
template <class T>
static void appendBytes(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string unformattedRecord(const std::vector<float>& values) {
    std::string data;
    for (float v : values) appendBytes(data, v);
    return framed(data);
}

// The header is 8 + 8 + 16 + 12 = 44 bytes, or 52 framed. A layer of 3 columns and 2 rows adds 24
// bytes of values framed to 32, giving 84 in all. The length of `values` is not compared with ncol
// and nrow.
std::string unformattedLayer(int ncol, int nrow, const std::vector<float>& values) {
    std::string header;
    for (std::int32_t v : {1, 1}) appendBytes(header, v);
    for (float v : {1.0f, 1.0f}) appendBytes(header, v);
    header += "            HEAD";
    for (std::int32_t v : {ncol, nrow, 1}) appendBytes(header, v);
    return framed(header) + unformattedRecord(values);
}

std::string unformattedLayer(int ncol, int nrow, float value) {
    return unformattedLayer(ncol, nrow,
                            std::vector<float>(static_cast<std::size_t>(ncol) * nrow, value));
}

// The files the name file lists, by the form it opens them in.
struct Opened {
    std::vector<std::string> text, binary;
    std::string listing;
};

static Opened openedFiles(const std::string& dir, const std::string& nameFile) {
    Opened o;
    for (const NameFileEntry& e : nameFileEntries(dir + "/" + nameFile)) {
        // The first LIST entry wins; later ones are ignored.
        if (e.type == "LIST" && o.listing.empty()) o.listing = e.file;
        if (e.type == "DATA(BINARY)")
            o.binary.push_back(e.file);
        else if (e.type == "DATA" && e.record.find("irect") == std::string::npos)
            o.text.push_back(e.file);
    }
    return o;
}

static bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first, since the unsigned subtraction would wrap for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Standard error holds one line, after the listing is written: how the run
// ended, the listing file and (withMessage) the message that ended it.
static void expectEndLine(const ModelRun& r, const BadCase& c, const std::string& listing,
                          bool withMessage) {
    // Must be fatal: on an empty string size() - 1 wraps to npos, which is also what find returns,
    // so the next check would pass.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    const std::string head = "vorlane: stopped";
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(exit " + std::to_string(c.status) + "): " + listing + ": "),
              std::string::npos)
        << r.err;
    std::string message = c.message;
    // Strips the blanks and asterisks around the text, so " **** NO DATA ****" is looked for as
    // "NO DATA". If nothing else is in the message, it becomes empty and the second erase starts
    // at 0.
    message.erase(0, message.find_first_not_of(" *"));
    message.erase(message.find_last_not_of(" *") + 1);
    // The work-array stop names the work array whichever package's overflow
    // line (" MUST BE DIMENSIONED LARGER", " MUST BE MADE LARGER") came last.
    if (message.find("X ARRAY MUST BE") != std::string::npos)
        message = "X ARRAY MUST BE DIMENSIONED LARGER: ";
    if (withMessage) {
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

void checkBadCase(const BadCase& c) {
    const std::string dir = copyModel(c.model, std::string("bad_input_") + c.name);
    const std::string nameFile = nameFileOf(c);
    // The files as the intact name file lists them (an edit may spoil it).
    const Opened files = openedFiles(dir, nameFile);
    // Fixtures go in before the edits, so an edit can also spoil a fixture.
    for (const auto& [name, bytes] : c.fixtures) vtest::writeFile(dir + "/" + name, bytes);
    for (const Edit& e : c.edits) {
        applyEdit(dir, e);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // Every file is an input of the run: the model's own, or one it must not
    // write to.
    const auto inputs = fileHashes(dir);
    const ModelRun r = runIn(dir, nameFile, kRunSeconds);
    expectFilesUnchanged(dir, inputs);
    // Checked before the other results, as a run cut off by the time limit says nothing about how
    // the program stops.
    ASSERT_NE(r.status, 124) << "the run did not end within the time limit";
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;

    // The listing's name was read before the edits, so it is known even when the case spoils or
    // removes the name file.
    const std::string listingPath = dir + "/" + files.listing;
    const std::string listing = vtest::readFile(listingPath);
    switch (c.where) {
        case Where::Listing: {
            ASSERT_TRUE(endsWith(listing, "\r\n"))
                << "the listing does not end with a whole record";
            const auto recs = records(listingPath);
            ASSERT_FALSE(recs.empty());
            // The message is the last record, or the one before the record it quotes.
            const bool last = recs.back().find(c.message) != std::string::npos;
            const bool oneBefore =
                recs.size() >= 2 && recs[recs.size() - 2].find(c.message) != std::string::npos;
            EXPECT_TRUE(last || oneBefore)
                << "last records: [" << (recs.size() >= 2 ? recs[recs.size() - 2] : "") << "] ["
                << recs.back() << "]";
            expectEndLine(r, c, files.listing, true);
            break;
        }
        case Where::ListingEarlier:
            EXPECT_TRUE(endsWith(listing, "\r\n"))
                << "the listing does not end with a whole record";
            EXPECT_NE(listing.find(c.message), std::string::npos);
            // The end line must still give the exit status and the listing's name; only its
            // message text is left unchecked.
            expectEndLine(r, c, files.listing, false);
            break;
        case Where::Stderr:
            EXPECT_NE(r.err.find("RUN-TIME ERROR: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // The leading newline requires the closing line to start a line of its own, after
            // earlier error text.
            EXPECT_NE(r.err.find("\nvorlane: stopped by a run-time error (exit 3)"),
                      std::string::npos)
                << r.err;
            // An empty listing is accepted here, as a run-time error may come before anything is
            // written to it.
            if (!listing.empty()) {
                EXPECT_TRUE(endsWith(listing, "\r\n")) << "the listing ends inside a record";
            }
            break;
        case Where::Console:
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
            EXPECT_FALSE(vtest::fileExists(listingPath));
            break;
    }

    // Every output opened before the stop holds whole records only.
    for (const auto& f : files.binary) {
        // A run may stop before it opens this output, so a missing file is no failure.
        if (vtest::fileExists(dir + "/" + f)) {
            EXPECT_NO_THROW(vtest::readBinaryRecords(dir + "/" + f)) << f;
        }
    }
    for (const auto& f : files.text) {
        const std::string s = vtest::readFile(dir + "/" + f);
        if (!s.empty()) {
            EXPECT_TRUE(endsWith(s, "\r\n")) << f << " ends inside a record";
        }
    }
}

}  // namespace vtest
