// vtest.h: helpers for the tests. Model tests run the vorlane program in a
// fresh directory and read back what it wrote; the binary-record reader here
// is independent of the program's own unit table.
#pragma once
#include <cstdint>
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

// Text records of a file: split at LF, one CR before it dropped.
std::vector<std::string> readRecords(const std::string& path);
// The same split of text in memory.
std::vector<std::string> splitRecords(const std::string& text);
// Join records with CR LF after each (how the program writes text files).
std::string crlf(const std::vector<std::string>& records);

struct RunResult {
    int status = -1;  // exit status of the program
    std::string out;  // standard output
    std::string err;  // standard error
};
// Run the program in `dir`, feeding `input` on standard input.
RunResult runVorlane(const std::string& dir, const std::string& input = "");

// Unformatted sequential records: 4-byte little-endian length, data, length.
std::vector<std::vector<unsigned char>> readBinaryRecords(const std::string& path);
std::int32_t i32At(const std::vector<unsigned char>& rec, std::size_t offset);
float f32At(const std::vector<unsigned char>& rec, std::size_t offset);

// The layer values of every head (or drawdown) save record pair in a binary
// save file, in the order written.
std::vector<std::vector<float>> savedLayers(const std::string& path);

// Rates {in, out} of the last printed budget row labelled `label` (the 16
// characters as printed); empty when the listing has no such row.
std::vector<double> lastBudgetRates(const std::vector<std::string>& listing,
                                    const std::string& label);
// Both percent discrepancies (cumulative, rate) of every printed budget, in
// the order printed.
std::vector<double> budgetDiscrepancies(const std::vector<std::string>& listing);
// Rate percent discrepancy of the last printed budget (1e30 when none).
double lastRateDiscrepancy(const std::vector<std::string>& listing);

// One row of cells with conductance 1 between neighbours: for every
// variable-head cell n, sum over neighbours (h(m) - h(n)) + hcof(n) h(n) =
// rhs(n); constant-head cells (ibound < 0) keep h0. Solved by Gaussian
// elimination, for checking a strip model's heads.
std::vector<double> solveUnitRow(const std::vector<int>& ibound, const std::vector<double>& h0,
                                 const std::vector<double>& hcof, const std::vector<double>& rhs);

}  // namespace vtest
