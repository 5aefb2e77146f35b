// vtest.h: helpers for the tests. Model tests copy a test model to a fresh
// directory, run the vorlane program there and read back what it wrote (the
// readers of its output files are in readers.h).
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vtest {

// A fresh, empty directory for one test (under the system temp directory).
std::string freshDir(const std::string& name);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "" when missing
bool fileExists(const std::string& path);
// Copy every file of `from` into `to`.
void copyDir(const std::string& from, const std::string& to);
// A hash of the bytes of every file of `dir` (not of its subfolders), by
// file name: taken before a run, it shows afterwards which inputs the run
// changed or removed (expectFilesUnchanged).
std::map<std::string, std::size_t> fileHashes(const std::string& dir);
// Every file of `before` is still in `dir` with the same bytes.
void expectFilesUnchanged(const std::string& dir, const std::map<std::string, std::size_t>& before);

// Text records of a file: split at LF, one CR before it dropped.
std::vector<std::string> readRecords(const std::string& path);
// The same split of text in memory.
std::vector<std::string> splitRecords(const std::string& text);
// Join records with CR LF after each (how the program writes text files).
std::string crlf(const std::vector<std::string>& records);
// Whether `records` holds `record`, whole.
bool hasRecord(const std::vector<std::string>& records, const std::string& record);

struct RunResult {
    int status = -1;  // exit status of the program; 124 when stopped by the time limit
    std::string out;  // standard output
    std::string err;  // standard error
};
// Run the program in `dir`, feeding `input` on standard input; when
// `timeoutSeconds` is not 0 the run is stopped after that many seconds.
RunResult runVorlane(const std::string& dir, const std::string& input = "", int timeoutSeconds = 0);

// One record of a name file: its file type (upper case), unit and file name.
struct NameFileEntry {
    std::string type, unit, file;
    std::string record;  // the whole record
};
std::vector<NameFileEntry> nameFileEntries(const std::string& path);

// A copy of the test model tests/models/<model> in a fresh directory named
// after the model and `tag`.
std::string copyModel(const std::string& model, const std::string& tag);

// A run of the program on a model's files.
struct ModelRun {
    int status = -1;
    std::string out, err;              // the console
    std::string dir;                   // where the program ran
    std::vector<std::string> listing;  // the records of the name file's LIST file

    std::string path(const std::string& file) const { return dir + "/" + file; }
};
// Runs the program in `dir` with the name of `nameFile` on the console (a
// vorlane.bf there would be read instead: that is a test failure), or, when
// `nameFile` is empty, on the batch list vorlane.bf (the listing is then not
// read). A time limit as in runVorlane.
ModelRun runIn(const std::string& dir, const std::string& nameFile, int timeoutSeconds = 0);
// Copies tests/models/<model> to a fresh directory (named after the model
// and `tag`, by default the name file) and runs the program there on
// `nameFile`.
ModelRun runModel(const std::string& model, const std::string& nameFile,
                  const std::string& tag = "");

// One row of cells with conductance 1 between neighbours: for every
// variable-head cell n, sum over neighbours (h(m) - h(n)) + hcof(n) h(n) =
// rhs(n); constant-head cells (ibound < 0) keep h0. Solved by Gaussian
// elimination, for checking a strip model's heads.
std::vector<double> solveUnitRow(const std::vector<int>& ibound, const std::vector<double>& h0,
                                 const std::vector<double>& hcof, const std::vector<double>& rhs);

// A Python interpreter with numpy (the first python3 on PATH, else
// /usr/bin/python3), or "" when there is none: the readers in docs/readers
// need numpy.
std::string pythonWithNumpy();

}  // namespace vtest
