// utl5.h: the utility library every package reads and writes through:
// the word parser, the array readers with their control records, the array
// printers and their column header, the head/drawdown save records and the
// cell-by-cell budget records. Arguments are explicit; texts are passed as
// views and cut or padded to their fixed lengths (24-character array names,
// 16-character labels, 20-character formats) inside.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/units.h"

// ---- word parser ----
// LINE is the record of L = LINE.size() characters; its last column is
// blanked on every call. Columns (ICOL, ISTART, ISTOP) are 1-based.
// NCODE: 1 upper-case the word, 2 integer, 3 real, other: locate only.
// IOUT: > 0 message unit, 0 console, < 0 silent. IN: input unit for messages.
void URWORD(Units& units, std::string& LINE, int& ICOL, int& ISTART, int& ISTOP, int NCODE, int& N,
            float& R, int IOUT, int IN);

// ---- array readers (control record, values, echo, printout) ----
// II rows, JJ columns; K > 0 layer, 0 none, < 0 cross section.
void U2DREL(Units& units, float* A, std::string_view ANAME, int II, int JJ, int K, int IN,
            int IOUT);
void U2DINT(Units& units, std::int32_t* IA, std::string_view ANAME, int II, int JJ, int K, int IN,
            int IOUT);
void U1DREL(Units& units, float* A, std::string_view ANAME, int JJ, int IN, int IOUT);

// ---- multipliers of values read ----
// v[k] = v[k] x factor in 4 bytes, k = 0 to n - 1 in order. A finite value
// whose product is not finite (it overflows) stops the multiplying: its index
// is returned, for the caller to refuse it; -1 when there is none. Values
// that are not finite already (no-data in a binary array) are multiplied
// like the others.
std::int64_t multiplyValues(float* v, std::int64_t n, float factor);
// The words of that refusal:
//   value + " (" + where + ") TIMES THE MULTIPLIER " + factor + " OVERFLOWS A 4-BYTE REAL"
std::string overflowText(float value, std::string_view where, float factor);

// ---- array printers ----
// ILAY > 0 layer title, 0 no title, < 0 cross-section title.
void ULAPRW(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, int NCOL,
            int NROW, int ILAY, int IPRN, int IOUT);
void ULAPRS(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, int NCOL,
            int NROW, int ILAY, int IPRN, int IOUT);
void UCOLNO(Units& units, int NLBL1, int NLBL2, int NSPACE, int NCPL, int NDIG, int IOUT);
// Print an integer array with the integer print codes (used by U2DINT).
void ULAPRI(Units& units, const std::int32_t* IA, int NCOL, int NROW, int IPRN, int IOUT);

// ---- head and drawdown save records ----
void ULASAV(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, float PERTIM,
            float TOTIM, int NCOL, int NROW, int ILAY, int ICHN);
void ULASV2(Units& units, const float* BUF, std::string_view TEXT, int KSTP, int KPER, float PERTIM,
            float TOTIM, int NCOL, int NROW, int ILAY, int ICHN, std::string_view FMTOUT,
            int LBLSAV, const std::int32_t* IBOUND);

// ---- cell-by-cell budget records ----
void UBUDSV(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            int NCOL, int NROW, int NLAY, int IOUT);
void UBDSV1(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            int NCOL, int NROW, int NLAY, int IOUT, float DELT, float PERTIM, float TOTIM,
            const std::int32_t* IBOUND);
void UBDSV2(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, int NCOL, int NROW,
            int NLAY, int NLIST, int IOUT, float DELT, float PERTIM, float TOTIM,
            const std::int32_t* IBOUND);
void UBDSVA(Units& units, int IBDCHN, int NCOL, int NROW, int J, int I, int K, float Q,
            const std::int32_t* IBOUND, int NLAY);
void UBDSV3(Units& units, int KSTP, int KPER, std::string_view TEXT, int IBDCHN, const float* BUFF,
            const std::int32_t* IBUFF, int NOPT, int NCOL, int NROW, int NLAY, int IOUT, float DELT,
            float PERTIM, float TOTIM, const std::int32_t* IBOUND);
