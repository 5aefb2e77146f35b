// vtest.cpp: test helpers (files, copying and running test models).
#include "vtest.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace vtest {

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path, so a second call deletes what the first one's user left there.
std::string freshDir(const std::string& name) {
    fs::path p =
        fs::temp_directory_path() / ("vorlane_test_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing file and an empty one both read as "", so a caller that must tell them apart asks
    // fileExists first.
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

// Subfolders are skipped. Overwriting lets several models be copied into one folder, where a later
// file replaces an earlier one of the same name.
void copyDir(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (auto& e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), fs::path(to) / e.path().filename(),
                          fs::copy_options::overwrite_existing);
}

// std::hash promises equal values only within one execution of a program, so take and compare the
// hashes in the same process.
std::map<std::string, std::size_t> fileHashes(const std::string& dir) {
    std::map<std::string, std::size_t> hashes;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            hashes[e.path().filename().string()] =
                std::hash<std::string>{}(readFile(e.path().string()));
    return hashes;
}

void expectFilesUnchanged(const std::string& dir,
                          const std::map<std::string, std::size_t>& before) {
    // Only names in `before` are checked; files the run added do not count as changes.
    for (const auto& [name, hash] : before) {
        const std::string path = dir + "/" + name;
        // Without this test a removed file that had been empty would pass, since readFile gives ""
        // for it too.
        if (!fileExists(path)) {
            ADD_FAILURE() << name << " was removed by the run";
            continue;
        }
        EXPECT_EQ(std::hash<std::string>{}(readFile(path)), hash)
            << name << " was changed by the run";
    }
}

std::vector<std::string> readRecords(const std::string& path) {
    return splitRecords(readFile(path));
}

// An LF ends a record rather than starting one: "a\r\n\r\nb" gives "a", "", "b", and "a\n" gives
// just "a". Empty text gives no records.
std::vector<std::string> splitRecords(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lf = s.find('\n', start);
        std::size_t end = lf == std::string::npos ? s.size() : lf;
        std::string rec = s.substr(start, end - start);
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        out.push_back(rec);
        // npos + 1 wraps to 0, so going on without this break would split the text again from its
        // start, endlessly.
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return out;
}

std::string crlf(const std::vector<std::string>& records) {
    std::string s;
    for (auto& r : records) s += r + "\r\n";
    return s;
}

bool hasRecord(const std::vector<std::string>& records, const std::string& record) {
    return std::find(records.begin(), records.end(), record) != records.end();
}

RunResult runVorlane(const std::string& dir, const std::string& input, int timeoutSeconds) {
    RunResult r;
    const std::string in = dir + "/.stdin", out = dir + "/.stdout", err = dir + "/.stderr";
    writeFile(in, input);
    const std::string limit =
        timeoutSeconds > 0 ? "timeout " + std::to_string(timeoutSeconds) + " " : "";
    const std::string cmd =
        "cd '" + dir + "' && " + limit + "'" VORLANE_EXE "' < .stdin > .stdout 2> .stderr";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself; -1 stands for a shell that did
    // not exit normally.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    // The console files go once they are read, so that the folder keeps only the model's files and
    // what the program wrote.
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return r;
}

std::vector<NameFileEntry> nameFileEntries(const std::string& path) {
    std::vector<NameFileEntry> entries;
    for (const std::string& rec : readRecords(path)) {
        std::istringstream words(rec);
        NameFileEntry e;
        // Records with fewer than three words are skipped. Words after the third stay only in
        // `record`.
        if (!(words >> e.type >> e.unit >> e.file)) continue;
        // std::toupper is undefined for negative values, which a plain char can hold, hence the
        // cast through unsigned char.
        for (char& c : e.type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        e.record = rec;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string copyModel(const std::string& model, const std::string& tag) {
    const std::string dir = freshDir(model + (tag.empty() ? "" : "_" + tag));
    copyDir(std::string(VORLANE_TEST_MODELS) + "/" + model, dir);
    return dir;
}

ModelRun runIn(const std::string& dir, const std::string& nameFile, int timeoutSeconds) {
    // The program reads a batch list when there is one, whatever the console says.
    if (!nameFile.empty() && fileExists(dir + "/vorlane.bf"))
        ADD_FAILURE() << dir << " holds vorlane.bf: the run would not read " << nameFile;
    const RunResult r = runVorlane(dir, nameFile.empty() ? "" : nameFile + "\n", timeoutSeconds);
    ModelRun run{r.status, r.out, r.err, dir, {}};
    if (nameFile.empty()) return run;
    // The first LIST entry decides; without one the listing stays empty.
    for (const NameFileEntry& e : nameFileEntries(dir + "/" + nameFile))
        if (e.type == "LIST") {
            // Only a file in the run's folder: a device named as the listing
            // (a full disk, say) is not read back.
            const std::string listing = dir + "/" + e.file;
            if (fs::is_regular_file(listing)) run.listing = readRecords(listing);
            break;
        }
    return run;
}

// With the name file as default tag, runs of one model under different name files get separate
// folders.
ModelRun runModel(const std::string& model, const std::string& nameFile, const std::string& tag) {
    return runIn(copyModel(model, tag.empty() ? nameFile : tag), nameFile);
}

// Each row of `a` holds one cell's equation, with the right-hand side in column n. For ibound {-1,
// 1, -1}, end heads 10 and 4 and zero hcof and rhs, the middle row is 1, -2, 1 | 0; elimination
// makes it 0, -2, 1 | -10, and back substitution gives (-10 - 4) / -2 = 7.
std::vector<double> solveUnitRow(const std::vector<int>& ibound, const std::vector<double>& h0,
                                 const std::vector<double>& hcof, const std::vector<double>& rhs) {
    const std::size_t n = ibound.size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t c = 0; c < n; ++c) {
        if (ibound[c] < 0) {
            a[c][c] = 1.0;
            a[c][n] = h0[c];
            continue;
        }
        a[c][c] = hcof[c];
        a[c][n] = rhs[c];
        for (std::size_t m : {c - 1, c + 1}) {
            // For c = 0, c - 1 wraps to the largest size_t, so this one test drops the missing
            // neighbour at both ends.
            if (m >= n) continue;
            a[c][m] += 1.0;
            a[c][c] -= 1.0;
        }
    }
    // Rows are not exchanged, so every pivot must be nonzero. A row with no constant head and zero
    // hcof has no unique solution.
    for (std::size_t p = 0; p < n; ++p)
        for (std::size_t r = p + 1; r < n; ++r) {
            const double f = a[r][p] / a[p][p];
            for (std::size_t k = p; k <= n; ++k) a[r][k] -= f * a[p][k];
        }
    std::vector<double> h(n);
    // The test comes before the decrement, so p runs from n - 1 down to 0 without wrapping.
    for (std::size_t p = n; p-- > 0;) {
        double s = a[p][n];
        for (std::size_t k = p + 1; k < n; ++k) s -= a[p][k] * h[k];
        h[p] = s / a[p][p];
    }
    return h;
}

std::string pythonWithNumpy() {
    for (const char* py : {"python3", "/usr/bin/python3"}) {
        const std::string cmd = std::string(py) + " -c \"import numpy\" >/dev/null 2>&1";
        // A missing interpreter and a missing numpy both give a nonzero status, and the next
        // candidate is tried.
        if (std::system(cmd.c_str()) == 0) return py;
    }
    return "";
}

}  // namespace vtest
