// format.cpp: number forms, format texts, numeric input fields, list form.
// (Placeholder: to be built.)
#include "framework/format.h"

#include "framework/stop.h"
#include "framework/units.h"

std::string blanks(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }
std::string fixedText(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}
std::string fmtI(std::int64_t v, int w) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return blanks(w - static_cast<int>(s.size())) + s;
}
std::string fmtF(double, int w, int) { return blanks(w); }
std::string fmtE(double, int w, int, bool) { return blanks(w); }
std::string fmtG(double, int w, int, bool) { return blanks(w); }
bool parseIntField(std::string_view, std::int32_t& v) { v = 0; return true; }
bool parseRealField(std::string_view, int, double& v) { v = 0; return true; }
std::int32_t fieldInt(Units&, int, std::string_view, int, int) { return 0; }
float fieldReal(Units&, int, std::string_view, int, int, int) { return 0; }
FormatText::FormatText(std::string_view text) : text_(text) {}
std::vector<std::string> FormatText::write(const float*, std::int64_t) const { return {}; }
std::vector<std::string> FormatText::write(const std::int32_t*, std::int64_t) const { return {}; }
void FormatText::read(Units&, int, float*, std::int64_t) const {}
void FormatText::read(Units&, int, std::int32_t*, std::int64_t) const {}
void listRead(Units&, int, std::initializer_list<ListValue>) {}
void listRead(Units&, int, float*, std::int64_t) {}
void listRead(Units&, int, std::int32_t*, std::int64_t) {}
