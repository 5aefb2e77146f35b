// fuzz_word.cpp: the word parser on one record, in every mode. The first
// bytes choose the conversion code, the message unit and the starting
// column; the rest is the record. The parser is called until the record is
// used up, as the readers do, and every call must keep its columns inside the
// record and move the column pointer forward.
#include <cstring>
#include <string>

#include "framework/utl5.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int NCODE = data[0] % 5;  // 0 locate, 1 upper case, 2 integer, 3 real, 4 other
    const int mode = data[1] % 3;   // message unit: listing, console, silent
    const int startCol = static_cast<std::int8_t>(data[2]);  // also below 1 and beyond the record
    std::string LINE(reinterpret_cast<const char*>(data + 3), size - 3);
    if (LINE.size() > 4096) return 0;
    const int L = static_cast<int>(LINE.size());

    Units units;
    units.openMemory(6, "fuzz.lst", "", Form::Formatted);
    units.openMemory(5, "fuzz.in", "", Form::Formatted);
    const int IOUT = mode == 0 ? 6 : mode == 1 ? 0 : -1;
    fuzz::guarded([&] {
        int ICOL = startCol, ISTART = -7, ISTOP = -7, N = 0;
        float R = 0.0f;
        for (int call = 0; call <= L + 1; ++call) {
            const int before = ICOL;
            URWORD(units, LINE, ICOL, ISTART, ISTOP, NCODE, N, R, IOUT, 5);
            if (static_cast<int>(LINE.size()) != L)
                __builtin_trap();  // the record keeps its length
            const bool none = ISTART == L && ISTOP == L;
            const bool word = ISTART >= 1 && ISTART <= ISTOP && ISTOP <= L - 1;
            if (!none && !word) __builtin_trap();
            if (word && ICOL <= before) __builtin_trap();  // a word always moves the pointer on
            if (ICOL < 1 || ICOL >= L) break;              // the rest of the record is used up
            if (ICOL <= before) __builtin_trap();
        }
    });
    return 0;
}
