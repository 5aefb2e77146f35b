// utl5.cpp: the utility library. URWORD takes words out of a text record;
// U2DREL, U2DINT and U1DREL read an array behind its control record (a
// constant, formatted or list-form text, or an unformatted layer record) and
// multiply it by the record's multiplier, refusing a finite value whose
// product overflows; ULAPRW, ULAPRS, ULAPRI and UCOLNO print arrays in the
// fixed print layouts; ULASAV and ULASV2 write head/drawdown layers; the
// UBUDSV family writes the cell-by-cell budget records. Every number text
// goes through format.h.
#include "framework/utl5.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/text.h"

using int64 = std::int64_t;

namespace {

// True when a value read in 8 bytes also has a finite 4-byte value: below
// the midpoint between the largest float and 2^128 (exact in a double).
bool fitsFloat(double v) {
    return std::fabs(v) < static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
}

const std::string kFree = fixedText("(FREE)", 20);
const std::string kBinary = fixedText("(BINARY)", 20);

// Element count of a columns-by-rows array (0 for a degenerate size).
int64 cellCount(int64 ncol, int64 nrow, int64 nlay = 1) {
    if (ncol <= 0 || nrow <= 0 || nlay <= 0) return 0;
    return ncol * nrow * nlay;
}

void putI32(unsigned char* p, std::int32_t v) { std::memcpy(p, &v, 4); }
void putF32(unsigned char* p, float v) { std::memcpy(p, &v, 4); }

}  // namespace

// =============================================================== URWORD ====
void URWORD(Units& units, std::string& LINE, int& ICOL, int& ISTART, int& ISTOP, int NCODE, int& N,
            float& R, int IOUT, int IN) {
    const int L = static_cast<int>(LINE.size());
    ISTART = L;
    ISTOP = L;
    if (L < 1) {  // no column at all: an empty word
        if (NCODE == 2) N = 0;
        if (NCODE == 3) R = 0.0f;
        return;
    }
    LINE[L - 1] = ' ';
    auto at = [&](int col) { return LINE[static_cast<std::size_t>(col - 1)]; };

    if (ICOL >= 1 && ICOL <= L - 1) {
        int I = ICOL;
        while (I <= L - 1 && (at(I) == ' ' || at(I) == ',')) ++I;
        if (I > L - 1) {
            ICOL = L;
        } else {
            int start = 0, stop = 0;
            if (at(I) == '\'') {
                start = I + 1;
                int J = start;
                while (J <= L - 1 && at(J) != '\'') ++J;
                if (J <= L - 1) {
                    stop = J - 1;
                    ICOL = J + 1;
                } else {
                    stop = L - 1;
                    ICOL = L + 1;
                }
            } else {
                start = I;
                int J = I;
                while (J <= L - 1 && at(J) != ' ' && at(J) != ',') ++J;
                if (J <= L - 1) {
                    stop = J - 1;
                    ICOL = J + 1;
                } else {
                    stop = L - 1;
                    ICOL = L + 1;
                }
            }
            // An empty quoted word is no word; the pointer has moved past it.
            if (stop >= start) {
                ISTART = start;
                ISTOP = stop;
                if (NCODE == 1) {
                    for (int k = ISTART; k <= ISTOP; ++k) {
                        char& c = LINE[static_cast<std::size_t>(k - 1)];
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                    }
                    return;
                }
            }
        }
    }
    if (NCODE != 2 && NCODE != 3) return;

    // Right-justify the word in a 20-character field and read it from there.
    const int K = 20 - (ISTOP - ISTART);
    bool ok = K >= 1;
    if (ok) {
        std::string field(20, ' ');
        field.replace(static_cast<std::size_t>(K - 1), static_cast<std::size_t>(ISTOP - ISTART + 1),
                      LINE, static_cast<std::size_t>(ISTART - 1),
                      static_cast<std::size_t>(ISTOP - ISTART + 1));
        if (NCODE == 2) {
            std::int32_t v = 0;
            ok = parseIntField(field, v);
            if (ok) N = v;
        } else {
            double v = 0.0;
            ok = parseRealField(field, 0, v) && fitsFloat(v);
            // The same field read straight to 4 bytes (one rounding only).
            if (ok) R = fieldReal(units, IN, field, 1, 20, 0);
        }
    }
    if (ok) return;

    if (IOUT < 0) {  // silent mode: the caller tests the last column
        N = 0;
        R = 0.0f;
        LINE[L - 1] = 'E';
        return;
    }
    const std::string word = LINE.substr(static_cast<std::size_t>(ISTART - 1),
                                         static_cast<std::size_t>(ISTOP - ISTART + 1));
    const char* kind = NCODE == 2 ? "AN INTEGER" : "A REAL NUMBER";
    const std::string where =
        IN > 0 ? "FILE UNIT" + fmtI(IN, 4) + " : " : std::string("KEYBOARD INPUT : ");
    const std::string what = "ERROR CONVERTING \"" + word + "\" TO " + kind + " IN LINE:";
    units.write(IOUT, " ");
    units.write(IOUT, " " + where + what);
    units.write(IOUT, " " + LINE);
    stopRun(kExitErrorStop, where + what + " " + trimmed(LINE));
}

// ========================================================= array readers ====
namespace {

enum class ArrayKind { Real2D, Int2D, Real1D };

// The fields of one array control record.
struct ArrayControl {
    int64 LOCAT = 0;
    float CNSTNT = 0.0f;      // real readers
    std::int32_t ICONST = 0;  // integer reader
    std::string FMTIN = std::string(20, ' ');
    int IPRN = -1;
    bool openClose = false;  // unit 99 was opened for this array
};

// A refusal: the message records on the listing, then the error stop.
[[noreturn]] void refuse(Units& units, int IOUT, const std::string& text) {
    units.write(IOUT, " ");
    units.write(IOUT, text);
    stopRun();
}

// Open the file named on an OPEN/CLOSE record on unit 99. The file must
// exist (a read never creates one), and unit 99 must not hold another file of
// the model, which opening it again would silently close.
void openOnUnit99(Units& units, const std::string& fname, std::string_view ANAME, bool binary,
                  int IOUT) {
    const std::string name = trimmed(ANAME);
    if (units.isOpen(99))
        refuse(units, IOUT,
               " ERROR READING " + name + ": UNIT 99 FOR FILE " + fname +
                   " IS ALREADY IN USE BY FILE " + units.fileName(99));
    std::error_code ec;
    if (fname.empty() || !std::filesystem::exists(fname, ec))
        refuse(units, IOUT, " ERROR READING " + name + ": FILE " + fname + " DOES NOT EXIST");
    units.open(99, fname, binary ? Form::Unformatted : Form::Formatted, Access::Sequential, 0,
               Status::Old);
}

// The unit an array is read from must be open in the form the read needs.
void checkArrayUnit(Units& units, int64 unit, bool binary, std::string_view ANAME, int IOUT) {
    const std::string name = trimmed(ANAME);
    const bool fits = unit > 0 && unit <= 0x7fffffff;
    const int u = fits ? static_cast<int>(unit) : 0;
    if (!fits || !units.isOpen(u))
        refuse(units, IOUT, " ERROR READING " + name + ": UNIT " + intText(unit) + " IS NOT OPEN");
    // Only the model's own files are read: not the batch list or report, not
    // the name file, and not a file the model writes.
    const std::string held = units.heldAs(u);
    if (!held.empty())
        refuse(units, IOUT,
               " ERROR READING " + name + ": UNIT " + intText(unit) + " (FILE " +
                   units.fileName(u) + ") IS " + held + ", NOT A FILE OF THE MODEL");
    const std::string output = units.claim(u, Units::Role::Input, "ARRAY INPUT (" + name + ")");
    if (!output.empty())
        refuse(units, IOUT,
               " ERROR READING " + name + ": UNIT " + intText(unit) + " (FILE " +
                   units.fileName(u) + ") IS " + output +
                   ": AN OUTPUT OF THE MODEL CANNOT BE READ AS ARRAY INPUT");
    if (binary && !units.isUnformatted(u))
        refuse(units, IOUT,
               " ERROR READING " + name + ": UNIT " + intText(unit) +
                   " IS NOT OPEN AS AN UNFORMATTED FILE");
    if (!binary && (!units.isFormatted(u) || units.isDirect(u)))
        refuse(units, IOUT,
               " ERROR READING " + name + ": UNIT " + intText(unit) +
                   " IS NOT OPEN AS A FORMATTED SEQUENTIAL FILE");
}

// Read and decode the control record (both forms).
ArrayControl readControl(Units& units, ArrayKind kind, std::string_view ANAME, int K, int IN,
                         int IOUT) {
    ArrayControl c;
    std::string CNTRL = units.read(IN, 80);
    int ICOL = 1, ISTART = 0, ISTOP = 0, N = 0;
    float R = 0.0f;
    URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 1, N, R, IOUT, IN);
    const std::string first = CNTRL.substr(static_cast<std::size_t>(ISTART - 1),
                                           static_cast<std::size_t>(ISTOP - ISTART + 1));
    const std::string name24 = fixedText(ANAME, 24);
    const bool oneD = kind == ArrayKind::Real1D;

    bool wordForm = true;
    std::string fname;
    if (first == "CONSTANT") {
        c.LOCAT = 0;
    } else if (first == "INTERNAL") {
        c.LOCAT = IN;
    } else if (first == "EXTERNAL") {
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 2, N, R, IOUT, IN);
        c.LOCAT = N;
    } else if (first == "OPEN/CLOSE") {
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 0, N, R, IOUT, IN);
        fname = CNTRL.substr(static_cast<std::size_t>(ISTART - 1),
                             static_cast<std::size_t>(ISTOP - ISTART + 1));
        c.LOCAT = 99;
        units.write(IOUT, " ");
        units.write(IOUT, " OPENING FILE ON UNIT" + fmtI(99, 4) + ":");
        units.write(IOUT, " " + fixedText(fname, 80));
        if (oneD) {
            openOnUnit99(units, trimRight(fname), ANAME, false, IOUT);
            c.openClose = true;
        }
    } else {
        wordForm = false;
    }

    if (!wordForm) {
        std::int32_t loc = 0, iprn = 0, imult = 0;
        double mult = 0.0;
        bool ok = parseIntField(std::string_view(CNTRL).substr(0, 10), loc);
        if (kind == ArrayKind::Int2D)
            ok = ok && parseIntField(std::string_view(CNTRL).substr(10, 10), imult);
        else
            ok = ok && parseRealField(std::string_view(CNTRL).substr(10, 10), 0, mult) &&
                 fitsFloat(mult);
        ok = ok && parseIntField(std::string_view(CNTRL).substr(40, 10), iprn);
        if (!ok) {
            units.write(IOUT, " ");
            if (K > 0 && !oneD)
                units.write(IOUT, " ERROR READING ARRAY CONTROL RECORD FOR " + name24 +
                                      " FOR LAYER" + fmtI(K, 4) + ":");
            else
                units.write(IOUT, " ERROR READING ARRAY CONTROL RECORD FOR " + name24 + ":");
            units.write(IOUT, " " + CNTRL);
            units.fail(IN, "ERROR READING ARRAY CONTROL RECORD FOR " + trimmed(ANAME));
        }
        c.LOCAT = loc;
        c.ICONST = imult;
        // The multiplier read straight to 4 bytes (one rounding only).
        if (kind != ArrayKind::Int2D) c.CNSTNT = fieldReal(units, IN, CNTRL, 11, 10, 0);
        c.FMTIN = CNTRL.substr(20, 20);
        c.IPRN = iprn;
        return c;
    }

    // Word form: multiplier, then format and print code for a read.
    if (kind == ArrayKind::Int2D) {
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 2, N, R, IOUT, IN);
        c.ICONST = N;
    } else {
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 3, N, R, IOUT, IN);
        c.CNSTNT = R;
    }
    if (oneD ? c.LOCAT > 0 : c.LOCAT != 0) {
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 1, N, R, IOUT, IN);
        c.FMTIN =
            fixedText(std::string_view(CNTRL).substr(static_cast<std::size_t>(ISTART - 1),
                                                     static_cast<std::size_t>(ISTOP - ISTART + 1)),
                      20);
        if (!oneD && first == "OPEN/CLOSE") {
            openOnUnit99(units, trimRight(fname), ANAME, c.FMTIN == kBinary, IOUT);
            c.openClose = true;
        }
        if (!oneD && c.FMTIN == kBinary && c.LOCAT > 0) c.LOCAT = -c.LOCAT;
        URWORD(units, CNTRL, ICOL, ISTART, ISTOP, 2, N, R, IOUT, IN);
        c.IPRN = N;
    }
    return c;
}

// The heading of an array read: a blank record, two empty ones, the name
// (indented by `indent` blanks) with its layer or cross section, then the
// record that says how the array is read.
void heading(Units& units, std::string_view ANAME, int K, int indent, const std::string& how,
             int IOUT) {
    std::string line = blanks(indent) + fixedText(ANAME, 24);
    if (K > 0)
        line += " FOR LAYER" + fmtI(K, 4);
    else if (K < 0)
        line += " FOR CROSS SECTION";
    units.write(IOUT, " ");
    units.write(IOUT, "");
    units.write(IOUT, "");
    units.write(IOUT, line);
    units.write(IOUT, how);
}

// The heading of a formatted or list-form read.
void headingFormatted(Units& units, std::string_view ANAME, int K, int64 unit,
                      const std::string& fmt, int IOUT) {
    heading(units, ANAME, K, 11, " READING ON UNIT" + fmtI(unit, 4) + " WITH FORMAT: " + fmt, IOUT);
}

// The heading of an unformatted read; the integer reader indents the name by
// 11 blanks for every layer code, the real reader only for a layer.
void headingBinary(Units& units, std::string_view ANAME, int K, int64 unit, bool wideIndent,
                   int IOUT) {
    heading(units, ANAME, K, K > 0 || wideIndent ? 11 : 1,
            " READING BINARY ON UNIT" + fmtI(unit, 4), IOUT);
}

// Read II rows of JJ values each, every row starting a new record.
template <typename T>
void readRows(Units& units, T* A, int II, int JJ, int unit, const std::string& FMTIN) {
    if (II <= 0 || JJ <= 0) return;
    if (FMTIN == kFree) {
        for (int64 i = 0; i < II; ++i) listRead(units, unit, A + i * JJ, JJ);
        return;
    }
    const FormatText fmt(trimRight(FMTIN));
    for (int64 i = 0; i < II; ++i) fmt.read(units, unit, A + i * JJ, JJ);
}

// The values of a 2-D array from the unit its control record names: formatted
// or list form from LOCAT > 0, unformatted from -LOCAT (a header record, then
// the values); unit 99 is closed after an OPEN/CLOSE file. The real reader
// takes a header of 44 bytes and indents the name by 11 only for a layer; the
// integer reader skips a header of any length.
template <typename T>
void readArrayValues(Units& units, T* A, const ArrayControl& c, std::string_view ANAME, int II,
                     int JJ, int K, int IOUT) {
    constexpr bool integer = std::is_same_v<T, std::int32_t>;
    if (c.LOCAT > 0) {
        checkArrayUnit(units, c.LOCAT, false, ANAME, IOUT);
        headingFormatted(units, ANAME, K, c.LOCAT, c.FMTIN, IOUT);
        readRows(units, A, II, JJ, static_cast<int>(c.LOCAT), c.FMTIN);
    } else {
        const int64 unit = -c.LOCAT;
        checkArrayUnit(units, unit, true, ANAME, IOUT);
        headingBinary(units, ANAME, K, unit, integer, IOUT);
        if constexpr (integer) {
            std::vector<unsigned char> header;  // skipped whatever its length
            if (!units.readRecord(static_cast<int>(unit), header))
                units.fail(static_cast<int>(unit), "END OF FILE: AN UNFORMATTED RECORD IS MISSING");
        } else {
            unsigned char header[44];
            units.readRecordInto(static_cast<int>(unit), header, sizeof header);
        }
        units.readRecordInto(static_cast<int>(unit), A,
                             static_cast<std::size_t>(cellCount(JJ, II)) * 4);
    }
    if (c.openClose) units.close(99);
}

// A value read whose product with the array's multiplier overflows.
[[noreturn]] void refuseOverflow(Units& units, std::string_view ANAME, float value,
                                 const std::string& where, float factor, int IOUT) {
    refuse(units, IOUT,
           " ERROR READING " + trimmed(ANAME) + ": " + overflowText(value, where, factor));
}

// The constant echo of a real array.
void echoConstant(Units& units, std::string_view ANAME, const std::string& value, int K, int IOUT) {
    std::string line = " " + fixedText(ANAME, 24) + " =" + value;
    if (K > 0) line += " FOR LAYER" + fmtI(K, 4);
    units.write(IOUT, " ");
    units.write(IOUT, line);
}

}  // namespace

void U2DREL(Units& units, float* A, std::string_view ANAME, int II, int JJ, int K, int IN,
            int IOUT) {
    ArrayControl c = readControl(units, ArrayKind::Real2D, ANAME, K, IN, IOUT);
    const int64 n = cellCount(JJ, II);

    if (c.LOCAT == 0) {
        for (int64 k = 0; k < n; ++k) A[k] = c.CNSTNT;
        echoConstant(units, ANAME, fmtG(c.CNSTNT, 15, 7, false), K, IOUT);
        return;
    }
    readArrayValues(units, A, c, ANAME, II, JJ, K, IOUT);

    // Rows outer, columns inner: the order of the elements in A.
    if (c.CNSTNT != 0.0f) {
        if (const int64 k = multiplyValues(A, n, c.CNSTNT); k >= 0) {
            const std::string row = intText(k / JJ + 1), col = intText(k % JJ + 1);
            const std::string where = K > 0   ? "LAYER " + intText(K) + " ROW " + row
                                      : K < 0 ? "CROSS SECTION LAYER " + row
                                              : "ROW " + row;
            refuseOverflow(units, ANAME, A[k], where + " COLUMN " + col, c.CNSTNT, IOUT);
        }
    }
    if (c.IPRN >= 0) ULAPRW(units, A, ANAME, 0, 0, JJ, II, 0, c.IPRN, IOUT);
}

void U2DINT(Units& units, std::int32_t* IA, std::string_view ANAME, int II, int JJ, int K, int IN,
            int IOUT) {
    ArrayControl c = readControl(units, ArrayKind::Int2D, ANAME, K, IN, IOUT);
    const int64 n = cellCount(JJ, II);

    if (c.LOCAT == 0) {
        for (int64 k = 0; k < n; ++k) IA[k] = c.ICONST;
        echoConstant(units, ANAME, fmtI(c.ICONST, 15), K, IOUT);
        return;
    }
    readArrayValues(units, IA, c, ANAME, II, JJ, K, IOUT);

    // Integer products wrap modulo 2^32 rather than overflow.
    if (c.ICONST != 0)
        for (int64 i = 0; i < II; ++i)
            for (int64 j = 0; j < JJ; ++j)
                IA[i * JJ + j] =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(IA[i * JJ + j]) *
                                              static_cast<std::uint32_t>(c.ICONST));
    if (c.IPRN >= 0) ULAPRI(units, IA, JJ, II, c.IPRN, IOUT);
}

void U1DREL(Units& units, float* A, std::string_view ANAME, int JJ, int IN, int IOUT) {
    ArrayControl c = readControl(units, ArrayKind::Real1D, ANAME, 0, IN, IOUT);
    const int64 n = JJ > 0 ? JJ : 0;

    if (c.LOCAT <= 0) {
        if (c.openClose) units.close(99);
        for (int64 k = 0; k < n; ++k) A[k] = c.CNSTNT;
        echoConstant(units, ANAME, fmtG(c.CNSTNT, 15, 7, false), 0, IOUT);
        return;
    }
    // A one-dimensional array has no header record in the save form, so it
    // has no unformatted form either.
    if (c.FMTIN == kBinary) {
        if (c.openClose) units.close(99);
        refuse(units, IOUT,
               " ERROR READING " + trimmed(ANAME) +
                   ": A ONE-DIMENSIONAL ARRAY CANNOT BE READ WITH FORMAT (BINARY)");
    }
    checkArrayUnit(units, c.LOCAT, false, ANAME, IOUT);
    headingFormatted(units, ANAME, 0, c.LOCAT, c.FMTIN, IOUT);
    if (n > 0) {
        if (c.FMTIN == kFree)
            listRead(units, static_cast<int>(c.LOCAT), A, n);
        else
            FormatText(trimRight(c.FMTIN)).read(units, static_cast<int>(c.LOCAT), A, n);
    }
    if (c.openClose) units.close(99);

    if (c.CNSTNT != 0.0f) {
        if (const int64 k = multiplyValues(A, n, c.CNSTNT); k >= 0)
            refuseOverflow(units, ANAME, A[k], "ELEMENT " + intText(k + 1), c.CNSTNT, IOUT);
    }
    if (c.IPRN >= 0) {
        const int64 perLine = c.IPRN == 0 ? 10 : 5;
        for (int64 k = 0; k < n; k += perLine) {
            std::string line;
            for (int64 j = k; j < std::min(n, k + perLine); ++j)
                line += " " + fmtG(A[j], 12, 5, true);
            units.write(IOUT, line);
        }
    }
}

int64 multiplyValues(float* v, int64 n, float factor) {
    for (int64 k = 0; k < n; ++k) {
        const float product = v[k] * factor;
        if (!std::isfinite(product) && std::isfinite(v[k])) return k;
        v[k] = product;
    }
    return -1;
}

std::string overflowText(float value, std::string_view where, float factor) {
    return realText(value) + " (" + std::string(where) + ") TIMES THE MULTIPLIER " +
           realText(factor) + " OVERFLOWS A 4-BYTE REAL";
}

// ======================================================== array printers ====
namespace {

// One print layout: values a line, the number field, and the column-number
// header (leading blanks, columns a label).
struct RealLayout {
    int perLine;
    bool general;  // general w.d scaled, else fixed w.d
    int w, d;
    int lead, colsPerLabel;
};

constexpr RealLayout kRealLayouts[19] = {
    {},                        // (unused)
    {11, true, 10, 3, 0, 11},  // 1
    {9, true, 13, 6, 0, 14},   // 2
    {15, false, 7, 1, 3, 8},   // 3
    {15, false, 7, 2, 3, 8},   // 4
    {15, false, 7, 3, 3, 8},   // 5
    {15, false, 7, 4, 3, 8},   // 6
    {20, false, 5, 0, 3, 6},   // 7
    {20, false, 5, 1, 3, 6},   // 8
    {20, false, 5, 2, 3, 6},   // 9
    {20, false, 5, 3, 3, 6},   // 10
    {20, false, 5, 4, 3, 6},   // 11
    {10, true, 11, 4, 0, 12},  // 12
    {10, false, 6, 0, 3, 7},   // 13
    {10, false, 6, 1, 3, 7},   // 14
    {10, false, 6, 2, 3, 7},   // 15
    {10, false, 6, 3, 3, 7},   // 16
    {10, false, 6, 4, 3, 7},   // 17
    {10, false, 6, 5, 3, 7},   // 18
};

struct IntLayout {
    int perLine, w, colsPerLabel;
};

constexpr IntLayout kIntLayouts[10] = {
    {},            // (unused)
    {60, 1, 2},    // 1
    {40, 2, 3},    // 2
    {30, 3, 4},    // 3
    {25, 4, 5},    // 4
    {20, 5, 6},    // 5
    {10, 11, 12},  // 6
    {25, 2, 3},    // 7
    {15, 4, 5},    // 8
    {10, 6, 7},    // 9
};

const RealLayout& realLayout(int IPRN) { return kRealLayouts[(IPRN < 1 || IPRN > 18) ? 12 : IPRN]; }

std::string realField(const RealLayout& p, float v) {
    return p.general ? fmtG(v, p.w, p.d, true) : fmtF(v, p.w, p.d);
}

// The start of a row's first line. The general layouts put 2 blanks before
// the first value, the fixed layouts 1 blank and then 1 blank before every
// value: the same text in both, with " " + value to follow.
std::string rowStart(int64 row) { return " " + fmtI(row, 3) + " "; }

void pageTitle(Units& units, std::string_view TEXT, int KSTP, int KPER, int ILAY, int IOUT) {
    const std::string text = fixedText(TEXT, 16);
    units.write(IOUT, "1");
    if (ILAY > 0) {
        units.write(IOUT, "  " + text + " IN LAYER" + fmtI(ILAY, 3) + " AT END OF TIME STEP" +
                              fmtI(KSTP, 3) + " IN STRESS PERIOD" + fmtI(KPER, 3));
        units.write(IOUT, "  " + std::string(71, '-'));
    } else {
        units.write(IOUT, "  " + text + " FOR CROSS SECTION AT END OF TIME STEP" + fmtI(KSTP, 3) +
                              " IN STRESS PERIOD" + fmtI(KPER, 3));
        units.write(IOUT, "  " + std::string(77, '-'));
    }
}

}  // namespace

void UCOLNO(Units& units, int NLBL1, int NLBL2, int NSPACE, int NCPL, int NDIG, int IOUT) {
    units.write(IOUT, " ");
    const int64 count = static_cast<int64>(NLBL2) - NLBL1 + 1;
    const int64 width = static_cast<int64>(NSPACE) + std::min<int64>(count, NCPL) * NDIG;
    if (width <= 130 && NCPL >= 1) {
        const int64 groups = (count - 1) / NCPL + 1;
        int64 label = NLBL1;
        for (int64 g = 0; g < groups; ++g) {
            std::string buf(130, ' ');
            int64 pos = NSPACE;
            auto put = [&](int64 at, int64 digit) {
                if (at >= 1 && at <= 130)
                    buf[static_cast<std::size_t>(at - 1)] = static_cast<char>('0' + digit);
            };
            for (int64 k = 0; k < NCPL && label <= NLBL2; ++k, ++label) {
                pos += NDIG;
                // Labels of 1000 and more show their last three digits.
                const int64 J = label < 0 ? -label : label;
                put(pos, J % 10);
                if (J >= 10) put(pos - 1, J / 10 % 10);
                if (J >= 100) put(pos - 2, J / 100 % 10);
            }
            units.write(
                IOUT,
                " " + buf.substr(0, static_cast<std::size_t>(std::clamp<int64>(pos, 0, 130))));
        }
    }
    units.write(IOUT,
                " " + std::string(static_cast<std::size_t>(std::clamp<int64>(width, 0, 130)), '.'));
}

void ULAPRW(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, int NCOL,
            int NROW, int ILAY, int IPRN, int IOUT) {
    if (ILAY != 0) pageTitle(units, TEXT, KSTP, KPER, ILAY, IOUT);
    const RealLayout& p = realLayout(IPRN);
    UCOLNO(units, 1, NCOL, p.lead, p.perLine, p.colsPerLabel, IOUT);
    const int64 ncol = NCOL > 0 ? NCOL : 0;
    for (int64 i = 0; i < NROW; ++i) {
        const float* row = BUF + i * ncol;
        std::string line = rowStart(i + 1);
        int64 j = 0;
        do {
            for (int64 k = 0; k < p.perLine && j < ncol; ++k, ++j)
                line += " " + realField(p, row[j]);
            units.write(IOUT, line);
            line = blanks(5);
        } while (j < ncol);
    }
}

void ULAPRS(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, int NCOL,
            int NROW, int ILAY, int IPRN, int IOUT) {
    const RealLayout& p = realLayout(IPRN);
    for (int64 j1 = 1; j1 <= NCOL; j1 += p.perLine) {
        const int64 j2 = std::min<int64>(j1 + p.perLine - 1, NCOL);
        if (ILAY != 0) pageTitle(units, TEXT, KSTP, KPER, ILAY, IOUT);
        UCOLNO(units, static_cast<int>(j1), static_cast<int>(j2), p.lead, p.perLine, p.colsPerLabel,
               IOUT);
        for (int64 i = 0; i < NROW; ++i) {
            const float* row = BUF + i * NCOL;
            std::string line = rowStart(i + 1);
            for (int64 j = j1; j <= j2; ++j) line += " " + realField(p, row[j - 1]);
            units.write(IOUT, line);
        }
    }
}

void ULAPRI(Units& units, const std::int32_t* IA, int NCOL, int NROW, int IPRN, int IOUT) {
    if (IPRN < 0) return;
    const IntLayout& p = kIntLayouts[(IPRN == 0 || IPRN > 9) ? 6 : IPRN];
    UCOLNO(units, 1, NCOL, 4, p.perLine, p.colsPerLabel, IOUT);
    const int64 ncol = NCOL > 0 ? NCOL : 0;
    for (int64 i = 0; i < NROW; ++i) {
        const std::int32_t* row = IA + i * ncol;
        std::string line = " " + fmtI(i + 1, 3) + " ";
        int64 j = 0;
        do {
            for (int64 k = 0; k < p.perLine && j < ncol; ++k, ++j) line += " " + fmtI(row[j], p.w);
            units.write(IOUT, line);
            line = blanks(5);
        } while (j < ncol);
    }
}

// ==================================================== save records ====
void ULASAV(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, float PERTIM,
            float TOTIM, int NCOL, int NROW, int ILAY, int ICHN) {
    unsigned char header[44];
    putI32(header + 0, KSTP);
    putI32(header + 4, KPER);
    putF32(header + 8, PERTIM);
    putF32(header + 12, TOTIM);
    std::memcpy(header + 16, fixedText(TEXT, 16).data(), 16);
    putI32(header + 32, NCOL);
    putI32(header + 36, NROW);
    putI32(header + 40, ILAY);
    units.writeRecord(ICHN, header, sizeof header);
    units.writeRecord(ICHN, BUF, static_cast<std::size_t>(cellCount(NCOL, NROW)) * 4);
}

void ULASV2(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, float PERTIM,
            float TOTIM, int NCOL, int NROW, int ILAY, int ICHN, std::string_view FMTOUT,
            int LBLSAV, const std::int32_t*) {
    const std::string fmt20 = fixedText(FMTOUT, 20);
    if (LBLSAV != 0)
        units.write(ICHN, " " + fmtI(KSTP, 5) + fmtI(KPER, 5) + fmtE(PERTIM, 15, 6, true) +
                              fmtE(TOTIM, 15, 6, true) + " " + fixedText(TEXT, 16) + fmtI(NCOL, 6) +
                              fmtI(NROW, 6) + fmtI(ILAY, 6) + " " + fmt20);
    if (NROW <= 0) return;
    const FormatText fmt(trimRight(fmt20));
    const int64 ncol = NCOL > 0 ? NCOL : 0;
    for (int64 i = 0; i < NROW; ++i)
        for (const std::string& rec : fmt.write(BUF + i * ncol, ncol)) units.write(ICHN, rec);
}

// ==================================================== budget records ====
namespace {

void budgetMessage(Units& units, const char* who, std::string_view TEXT, int IBDCHN, int unitWidth,
                   int KSTP, int KPER, int IOUT) {
    units.write(IOUT, std::string(" ") + who + " SAVING \"" + fixedText(TEXT, 16) + "\" ON UNIT" +
                          fmtI(IBDCHN, unitWidth) + " AT TIME STEP" + fmtI(KSTP, 3) +
                          ", STRESS PERIOD" + fmtI(KPER, 3));
}

void firstHeader(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, int NCOL,
                 int NROW, int NLAY) {
    unsigned char h[36];
    putI32(h + 0, KSTP);
    putI32(h + 4, KPER);
    std::memcpy(h + 8, fixedText(TEXT, 16).data(), 16);
    putI32(h + 24, NCOL);
    putI32(h + 28, NROW);
    putI32(h + 32, NLAY);
    units.writeRecord(IBDCHN, h, sizeof h);
}

void secondHeader(Units& units, int IBDCHN, int type, float DELT, float PERTIM, float TOTIM) {
    unsigned char h[16];
    putI32(h + 0, type);
    putF32(h + 4, DELT);
    putF32(h + 8, PERTIM);
    putF32(h + 12, TOTIM);
    units.writeRecord(IBDCHN, h, sizeof h);
}

}  // namespace

void UBUDSV(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            int NCOL, int NROW, int NLAY, int IOUT) {
    budgetMessage(units, "UBUDSV", TEXT, IBDCHN, 3, KSTP, KPER, IOUT);
    firstHeader(units, KSTP, KPER, TEXT, IBDCHN, NCOL, NROW, NLAY);
    units.writeRecord(IBDCHN, BUFF, static_cast<std::size_t>(cellCount(NCOL, NROW, NLAY)) * 4);
}

void UBDSV1(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            int NCOL, int NROW, int NLAY, int IOUT, float DELT, float PERTIM, float TOTIM,
            const std::int32_t*) {
    if (IOUT > 0) budgetMessage(units, "UBDSV1", TEXT, IBDCHN, 4, KSTP, KPER, IOUT);
    firstHeader(units, KSTP, KPER, TEXT, IBDCHN, NCOL, NROW, -NLAY);
    secondHeader(units, IBDCHN, 1, DELT, PERTIM, TOTIM);
    units.writeRecord(IBDCHN, BUFF, static_cast<std::size_t>(cellCount(NCOL, NROW, NLAY)) * 4);
}

void UBDSV2(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, int NCOL, int NROW,
            int NLAY, int NLIST, int IOUT, float DELT, float PERTIM, float TOTIM,
            const std::int32_t*) {
    if (IOUT > 0) budgetMessage(units, "UBDSV2", TEXT, IBDCHN, 4, KSTP, KPER, IOUT);
    firstHeader(units, KSTP, KPER, TEXT, IBDCHN, NCOL, NROW, -NLAY);
    secondHeader(units, IBDCHN, 2, DELT, PERTIM, TOTIM);
    unsigned char n[4];
    putI32(n, NLIST);
    units.writeRecord(IBDCHN, n, sizeof n);
}

void UBDSVA(Units& units, int IBDCHN, int NCOL, int NROW, int J, int I, int K, float Q,
            const std::int32_t*, int) {
    const int64 cell =
        (static_cast<int64>(K) - 1) * NCOL * NROW + (static_cast<int64>(I) - 1) * NCOL + J;
    unsigned char rec[8];
    putI32(rec, static_cast<std::int32_t>(cell));
    putF32(rec + 4, Q);
    units.writeRecord(IBDCHN, rec, sizeof rec);
}

void UBDSV3(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            const std::int32_t* IBUFF, int NOPT, int NCOL, int NROW, int NLAY, int IOUT, float DELT,
            float PERTIM, float TOTIM, const std::int32_t*) {
    if (IOUT > 0) budgetMessage(units, "UBDSV3", TEXT, IBDCHN, 4, KSTP, KPER, IOUT);
    firstHeader(units, KSTP, KPER, TEXT, IBDCHN, NCOL, NROW, -NLAY);
    secondHeader(units, IBDCHN, NOPT == 1 ? 4 : 3, DELT, PERTIM, TOTIM);
    const int64 ncr = cellCount(NCOL, NROW);
    if (NOPT == 1) {
        units.writeRecord(IBDCHN, BUFF, static_cast<std::size_t>(ncr) * 4);
        return;
    }
    units.writeRecord(IBDCHN, IBUFF, static_cast<std::size_t>(ncr) * 4);
    // A column whose indicator names no layer of the grid gets 0.
    std::vector<float> values(static_cast<std::size_t>(ncr));
    for (int64 n = 0; n < ncr; ++n) {
        const std::int32_t k = IBUFF[n];
        values[static_cast<std::size_t>(n)] =
            (k >= 1 && k <= NLAY) ? BUFF[(k - 1) * ncr + n] : 0.0f;
    }
    units.writeRecord(IBDCHN, values.data(), values.size() * 4);
}
