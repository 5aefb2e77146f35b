// bas5_internal.h: what the source files of the basic package share (the
// model definition in bas5.cpp, the name file, output control and output in
// bas5_namefile.cpp, bas5_oc.cpp and bas5_output.cpp): the record length of
// its input, the test for a word URWORD did not find, the package's state and
// the output flags of IOFLG. Not for other packages.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/bas5.h"
#include "framework/model.h"

namespace bas5_internal {

inline constexpr int kRecord = 80;  // name-file, basic-input and output-control records

// URWORD found no word: both columns point at the blanked last column.
inline bool noWord(int istart, int lineLength) { return istart >= lineLength; }

inline BasState& bas(Model& m) {
    if (!m.bas) m.bas = std::make_unique<BasState>();
    return *m.bas;
}

// Flag `flag` (1 print head, 2 print drawdown, 3 save head, 4 save drawdown)
// of layer k in IOFLG.
inline std::int32_t& ioflg(Model& m, int k, int flag) {
    return m.I(m.LXIOFLG)[static_cast<int64>(flag - 1) * m.NLAYS + (k - 1)];
}

}  // namespace bas5_internal
