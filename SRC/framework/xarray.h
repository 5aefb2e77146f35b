// xarray.h: reserving arrays in the work array X and the usage report every
// allocation routine prints.
#pragma once
#include <string_view>

#include "framework/model.h"

// Reserve n elements of X at XNEXT: lx is set to XNEXT and XNEXT advances by
// n. A count of 0 or less reserves nothing (XNEXT never moves backwards). A
// count that would carry XNEXT past what a 64-bit index can hold saturates
// XNEXT far above XSIZE, so the run takes the work-array overflow path; like
// every reservation it does not stop the run itself.
void reserveX(Model& m, int64& lx, int64 n);
// n1 x n2 (x n3) in 64 bits, saturating instead of overflowing, for sizes
// handed to reserveX.
int64 sizeProduct(int64 n1, int64 n2, int64 n3 = 1);

// The texts and widths of an allocation routine's usage report:
//   " " + used (usedWidth) + usedText
//   " " + XNEXT-1 (totalWidth) + totalText + XSIZE (sizeWidth)
//   overflowLine, when XNEXT-1 exceeds XSIZE.
struct XUsageForm {
    std::string_view usedText;
    int usedWidth = 10;
    std::string_view totalText = " ELEMENTS OF X ARRAY USED OUT OF ";
    int totalWidth = 10;
    int sizeWidth = 10;
    std::string_view overflowLine = "    ***X ARRAY MUST BE DIMENSIONED LARGER***";
};
void reportXUsage(Model& m, int64 used, const XUsageForm& form);
// The common form: "<used> ELEMENTS IN X ARRAY ARE USED BY <name>", the
// running total, widths 10, used = XNEXT - xnextOnEntry.
void reportXUsage(Model& m, int64 xnextOnEntry, std::string_view packageName);
