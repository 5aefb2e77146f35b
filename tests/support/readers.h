// readers.h: the program's output files read back from their bytes and text
// alone (nothing of the program's own code): the budget tables of a listing,
// head and drawdown save records, and cell-by-cell budget records in the
// full-array and the compact forms. A record without the shape its form gives
// it is reported as a test failure.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

// Unformatted sequential records: 4-byte little-endian length, data, length.
using Record = std::vector<unsigned char>;
std::vector<Record> readBinaryRecords(const std::string& path);
// The same split of bytes in memory; `what` names them in an error.
std::vector<Record> splitBinaryRecords(const std::string& bytes, const std::string& what);
std::int32_t i32At(const Record& rec, std::size_t offset);
float f32At(const Record& rec, std::size_t offset);
std::string textAt(const Record& rec, std::size_t offset, std::size_t n);

// ------------------------------------------------------- printed budgets ----

// One term of a printed budget: its row in the IN part and in the OUT part.
struct BudgetRow {
    std::string label;  // the 16 characters as printed
    double volumeIn = 0, rateIn = 0, volumeOut = 0, rateOut = 0;
    // The 17-character fields as printed.
    std::string volumeInText, rateInText, volumeOutText, rateOutText;
};

// One "VOLUMETRIC BUDGET FOR ENTIRE MODEL" table of a listing.
struct PrintedBudget {
    int kstp = 0, kper = 0;
    std::vector<BudgetRow> rows;  // in the order of the IN part
    // The percent discrepancies of the volumes and of the rates; 1e30 when
    // the table ends before them.
    double volumeDiscrepancy = 1e30, rateDiscrepancy = 1e30;

    // The row labelled `label`; null when the table has none.
    const BudgetRow* row(const std::string& label) const;
    // The labels of the rows, in order.
    std::vector<std::string> labels() const;
};

// Every budget table of a listing, in the order printed. Rows read
// "    <label> =<volume>      <label> =<rate>": the volume in columns 23-39,
// the rate in 64-80; the rows after "IN:" are the IN part, those after "OUT:"
// the OUT part.
std::vector<PrintedBudget> printedBudgets(const std::vector<std::string>& listing);

// Rates {in, out} of the row `label` (the 16 characters as printed) of the
// last printed budget that has it; empty when none has.
std::vector<double> lastBudgetRates(const std::vector<std::string>& listing,
                                    const std::string& label);
// Cumulative volumes {in, out} of that row; empty when none has it.
std::vector<double> lastBudgetVolumes(const std::vector<std::string>& listing,
                                      const std::string& label);
// Both percent discrepancies (cumulative, rate) of every printed budget, in
// the order printed.
std::vector<double> budgetDiscrepancies(const std::vector<std::string>& listing);
// Rate percent discrepancy of the last printed budget (1e30 when none).
double lastRateDiscrepancy(const std::vector<std::string>& listing);

// ---------------------------------------------- head and drawdown saves ----

// One saved layer: the fields of its header and its values, row by row (the
// 4-byte reals of an unformatted save are exact in 8 bytes; the text of a
// formatted one is read as written).
struct SavedArray {
    int kstp = 0, kper = 0;
    double pertim = 0, totim = 0;
    std::string label;  // 16 characters
    int ncol = 0, nrow = 0, layer = 0;
    std::vector<double> values;
};

// An unformatted save: for each layer a 44-byte header record (KSTP, KPER,
// PERTIM, TOTIM, label, NCOL, NROW, layer) and a record of NCOL x NROW
// 4-byte reals.
std::vector<SavedArray> readSavedArrays(const std::string& path);
// A formatted save with label records: the label record gives the step,
// period, times, label, columns, rows and layer in fixed columns; the values
// follow in as many records as the format takes.
std::vector<SavedArray> readFormattedSavedArrays(const std::string& path);
// The values of every layer of an unformatted save, in the order written.
std::vector<std::vector<float>> savedLayers(const std::string& path);

// ------------------------------------------------- cell-by-cell budgets ----

// One term of a cell-by-cell budget file. The full-array form is a 36-byte
// header (KSTP, KPER, label, NCOL, NROW, NLAY) and the array; the compact
// form has -NLAY in the header, then a record of its type code, DELT,
// PERTIM and TOTIM, then by type: 1 the array; 2 a count and a record of cell
// number and value for each entry; 3 a layer indicator for the cells of a
// layer and their values; 4 the values of layer 1.
struct BudgetTerm {
    int kstp = 0, kper = 0;
    std::string label;                 // 16 characters
    int ncol = 0, nrow = 0, nlay = 0;  // the layer count as a positive number
    bool compact = false;
    int type = 0;                           // the compact type code; 0 in the full-array form
    float delt = 0, pertim = 0, totim = 0;  // the compact form's times
    // The flow of every cell of the grid; a cell listed more than once holds
    // the sum of its entries, in 8 bytes.
    std::vector<double> values;
    std::vector<std::pair<int, float>> entries;  // type 2: cell number (from 1) and value
    std::vector<int> indicator;                  // type 3: the layer of each cell of a layer
    double in = 0, out = 0;  // the positive values and the negated negative ones, summed
};

std::vector<BudgetTerm> readBudgetTerms(const std::string& path);
// The same from the bytes of an unformatted file in memory.
std::vector<BudgetTerm> budgetTermsOf(const std::string& bytes);
// The term labelled `label` (of the given period and step, when not 0);
// null when there is none.
const BudgetTerm* findTerm(const std::vector<BudgetTerm>& terms, const std::string& label,
                           int kper = 0, int kstp = 0);

// Every file that the name file `nameFile` in `dir` lists and that exists
// holds only finite numbers: no text file prints "NaN" or "Infinity", every
// value of a head or drawdown save record (a 44-byte header first) and of a
// cell-by-cell record (a 36-byte header first) is finite, and every 4-byte
// word of any other binary file (such as a restart record) is finite as a
// real. The check a run that ends normally must pass.
void expectOnlyFiniteNumbers(const std::string& dir, const std::string& nameFile);

}  // namespace vtest
