// text.h: small text helpers for messages and record parsing, shared by every
// package (the number forms of printed values are in format.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// An integer without padding, for messages.
std::string intText(std::int64_t v);
// A real without padding, for messages (G15.6, scaled, blanks removed).
std::string realText(float v);
// Text without leading or trailing blanks.
std::string trimmed(std::string_view s);
// Text without trailing blanks.
std::string trimRight(std::string_view s);
// True when the text holds only blanks (or nothing).
bool isBlank(std::string_view s);
// Columns istart..istop (1-based) of `line`, as URWORD locates a word, cut at
// the end of the line; empty when istart is not inside the line.
std::string_view wordAt(std::string_view line, int istart, int istop);
