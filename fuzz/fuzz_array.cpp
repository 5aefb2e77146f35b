// fuzz_array.cpp: array control records and the data behind them. The first
// bytes choose the reader (two-dimensional real or integer, one-dimensional
// real), the array's rows, columns and layer code and how many arrays are read
// in a row; the text up to the first zero byte is the input file (unit 5), the
// bytes after it are both an unformatted file (unit 3) and a formatted one
// (unit 4) that EXTERNAL records can name. Two files in the private directory
// serve OPEN/CLOSE records. Units 97 and 98 are held as the batch report and
// list (an array record naming them is refused), and unit 4 may be claimed as
// an output first (an array read from it is then refused). The array has
// exactly its size, so any write past it is a sanitizer finding.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/utl5.h"
#include "harness.h"

namespace {

// OPEN/CLOSE names with a directory part could reach files outside the
// private directory (a device that never ends, a pipe): such inputs are left
// out. The readers themselves only ever open existing files to read.
bool namesOutsideFile(const std::string& text) {
    std::string up = text;
    std::transform(up.begin(), up.end(), up.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    for (std::size_t at = up.find("OPEN/CLOSE"); at != std::string::npos;
         at = up.find("OPEN/CLOSE", at + 1)) {
        const std::size_t eol = up.find('\n', at);
        const std::string rest =
            up.substr(at + 10, eol == std::string::npos ? std::string::npos : eol - at - 10);
        if (rest.find('/') != std::string::npos) return true;
    }
    return false;
}

std::string binaryRecord(const void* p, std::uint32_t n) {
    std::string r(reinterpret_cast<const char*>(&n), 4);
    r.append(static_cast<const char*>(p), n);
    r.append(reinterpret_cast<const char*>(&n), 4);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::privateDir();
    fuzz::writeFile("a.txt", "1 2 3 4 5 6 7 8 9 10\r\n11 12 13 14 15 16 17 18 19 20\r\n");
    unsigned char header[44] = {};
    float values[6] = {1, 2, 3, 4, 5, 6};
    fuzz::writeFile("b.bin", binaryRecord(header, 44) + binaryRecord(values, 24));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int kind = data[0] % 3;
    const int II = data[1] % 9;                           // rows, 0 included
    const int JJ = data[2] % 13;                          // columns, 0 included
    const int K = static_cast<std::int8_t>(data[3]) % 4;  // layer code: layer, none, cross section
    const int arrays = 1 + data[4] % 3;
    const std::string_view rest(reinterpret_cast<const char*>(data + 5), size - 5);
    const std::size_t zero = rest.find('\0');
    const std::string text(rest.substr(0, zero));
    const std::string bytes(zero == std::string_view::npos ? std::string_view()
                                                           : rest.substr(zero + 1));
    if (namesOutsideFile(text)) return 0;

    Units units;
    units.openMemory(6, "fuzz.lst", "", Form::Formatted);
    units.openMemory(5, "fuzz.in", text, Form::Formatted);
    units.openMemory(3, "fuzz.bin", bytes, Form::Unformatted);
    units.openMemory(4, "fuzz.ext", bytes, Form::Formatted);
    units.openMemory(7, "fuzz.dir", bytes, Form::Formatted, Access::Direct, 10);
    units.openMemory(97, "vorbatch.rpt", "", Form::Formatted);
    units.openMemory(98, "vorlane.bf", bytes, Form::Formatted);
    units.hold(97, "THE BATCH REPORT");
    units.hold(98, "THE BATCH LIST");
    if (data[4] & 0x80) units.claim(4, Units::Role::Output, "A SAVE FILE");
    const std::size_t count = kind == 2
                                  ? static_cast<std::size_t>(JJ)
                                  : static_cast<std::size_t>(II) * static_cast<std::size_t>(JJ);
    fuzz::guarded([&] {
        for (int a = 0; a < arrays; ++a) {
            if (kind == 1) {
                std::vector<std::int32_t> ia(count);
                U2DINT(units, ia.data(), "          BOUNDARY ARRAY", II, JJ, K, 5, 6);
            } else {
                std::vector<float> ra(count);
                if (kind == 0)
                    U2DREL(units, ra.data(), "            INITIAL HEAD", II, JJ, K, 5, 6);
                else
                    U1DREL(units, ra.data(), "                    DELR", JJ, 5, 6);
            }
        }
    });
    return 0;
}
