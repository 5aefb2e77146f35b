// text.cpp: small text helpers for messages and record parsing.
#include "framework/text.h"

#include "framework/format.h"

std::string intText(std::int64_t v) { return std::to_string(v); }

std::string realText(float v) { return trimmed(fmtG(v, 15, 6, true)); }

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    // Without this return, empty or all-blank text would pass npos to substr as the start, which
    // throws.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The result is a view into the characters of `line`, so it must not outlive them.
std::string_view wordAt(std::string_view line, int istart, int istop) {
    if (istart < 1 || istop < istart || static_cast<std::size_t>(istart) > line.size()) return {};
    // For "AB CD" with columns 4 to 9, substr starts at offset 3, asks for 6 characters and gets
    // the 2 left, "CD".
    return line.substr(static_cast<std::size_t>(istart - 1),
                       static_cast<std::size_t>(istop - istart + 1));
}
