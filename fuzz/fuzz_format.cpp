// fuzz_format.cpp: format texts and the numbers read and written with them.
// The first record of the input is the format text; the first byte chooses how
// many values to write and read; the rest of the input is the file the values
// are read from, and its bytes are also the values written (as raw 4-byte
// reals and integers, so infinities and NaNs are among them). The number forms
// and the field parsers are driven with widths and digits from the input too.
#include <cstring>
#include <string>
#include <vector>

#include "framework/format.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int n = data[0] % 64;
    const int w = static_cast<std::int8_t>(data[1]) % 48;  // also zero and negative widths
    const int d = static_cast<std::int8_t>(data[2]) % 24;
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t eol = rest.find('\n');
    const std::string text(rest.substr(0, std::min<std::size_t>(eol, 64)));
    const std::string file(eol == std::string_view::npos ? std::string_view()
                                                         : rest.substr(eol + 1));

    std::vector<float> reals(static_cast<std::size_t>(n), 0.0f);
    std::vector<std::int32_t> ints(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n && static_cast<std::size_t>(4 * k + 4) <= file.size(); ++k) {
        std::memcpy(&reals[static_cast<std::size_t>(k)], file.data() + 4 * k, 4);
        std::memcpy(&ints[static_cast<std::size_t>(k)], file.data() + 4 * k, 4);
    }

    // The number forms on every value, and the field parsers on every record.
    for (int k = 0; k < n; ++k) {
        const float v = reals[static_cast<std::size_t>(k)];
        (void)fmtI(ints[static_cast<std::size_t>(k)], w);
        (void)fmtF(v, w, d);
        (void)fmtE(v, w, d, k % 2 == 0);
        (void)fmtG(v, w, d, k % 2 != 0);
    }
    {
        std::int32_t iv = 0;
        double rv = 0.0;
        (void)parseIntField(text, iv);
        (void)parseRealField(text, d, rv);
    }

    Units units;
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        std::string rec;
        if (units.readLine(5, rec)) {
            (void)fieldInt(units, 5, rec, 1 + (n % 12), w > 0 ? w : 1);
        }
    });
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        std::string rec;
        if (units.readLine(5, rec))
            (void)fieldReal(units, 5, rec, 1 + (n % 12), w > 0 ? w : 1, d < 0 ? 0 : d);
    });

    // The format text: writing both kinds, then reading both kinds.
    FormatText fmt;
    bool parsed = false;
    fuzz::guarded([&] {
        fmt = FormatText(text);
        parsed = true;
    });
    if (!parsed) return 0;
    fuzz::guarded([&] { (void)fmt.write(reals.data(), n); });
    fuzz::guarded([&] { (void)fmt.write(ints.data(), n); });
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        fmt.read(units, 5, reals.data(), n);
    });
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        fmt.read(units, 5, ints.data(), n);
    });
    // The list form on the same file.
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        listRead(units, 5, reals.data(), n);
    });
    fuzz::guarded([&] {
        units.openMemory(5, "fuzz.in", file, Form::Formatted);
        std::int32_t a = 0;
        float b = 0.0f;
        double c = 0.0;
        listRead(units, 5, {a, b, c});
        listRead(units, 5, ints.data(), n);
    });
    return 0;
}
