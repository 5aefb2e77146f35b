// format.cpp: number forms, format texts, numeric input fields, list form.
//
// Number texts are built from the exact decimal value of the binary number.
// std::to_chars gives correctly rounded digits, but it breaks an exact tie
// towards the even digit; ties are therefore detected exactly from the binary
// representation and redone away from zero from the (then exact) longer
// expansion. A negative zero is written as zero without a sign; a non-zero
// negative value that rounds to zero keeps its sign ("-0.00").
#include "framework/format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/stop.h"
#include "framework/units.h"

namespace {

// Widths and decimals beyond this are refused (they only occur in broken
// format texts, and they bound every buffer below).
constexpr int kMaxField = 1000;
constexpr int kMaxScale = 100;
constexpr std::size_t kDigitBuf = 2 * kMaxField + 400;

std::string stars(int w) { return std::string(w > 0 ? static_cast<std::size_t>(w) : 0, '*'); }

std::string rightJustify(std::string_view s, int w) {
    if (w < 0) w = 0;
    if (s.size() > static_cast<std::size_t>(w)) return stars(w);
    std::string out(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
    return out;
}

void checkField(int w, int d) {
    if (w > kMaxField || d > kMaxField)
        runTimeError("NUMBER FIELD OF " + std::to_string(w) + " COLUMNS WITH " + std::to_string(d) +
                     " DIGITS IS TOO WIDE");
}

// NaN and the infinities: their names when they fit, else asterisks.
bool nonFiniteText(double v, int w, std::string& out) {
    if (std::isfinite(v)) return false;
    const char* t = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    out = rightJustify(t, w);
    return true;
}

// True when a * 10^p (a > 0, finite) lies exactly halfway between two
// integers, i.e. 2·a·10^p is an odd integer. With a = M·2^E, M odd:
// p >= 0: 2a·10^p = M·5^p·2^(E+1+p), odd exactly when E+1+p = 0;
// p < 0 (q = -p): M·2^(E+1-q)/5^q, odd exactly when E+1 = q and 5^q divides M.
bool isTie(double a, int p) {
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t M = bits & ((std::uint64_t{1} << 52) - 1);
    int E = -1074;
    if (biased != 0) {
        M |= std::uint64_t{1} << 52;
        E = biased - 1075;
    }
    if (M == 0) return false;
    const int tz = std::countr_zero(M);
    M >>= tz;
    E += tz;
    if (p >= 0) return E == -(p + 1);
    const int q = -p;
    if (E + 1 != q || q > 22) return false;  // 5^23 exceeds every 53-bit M
    std::uint64_t five = 1;
    for (int i = 0; i < q; ++i) five *= 5;
    return M % five == 0;
}

// Add one unit in the last place of a decimal digit string; may grow by one.
void increment(std::string& s) {
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

void trimLeadingZeros(std::string& s) {
    std::size_t k = 0;
    while (k + 1 < s.size() && s[k] == '0') ++k;
    s.erase(0, k);
}

// Digits of a fixed-notation text without its point.
std::string withoutPoint(const char* b, const char* e) {
    std::string s;
    s.reserve(static_cast<std::size_t>(e - b));
    for (const char* c = b; c != e; ++c)
        if (*c != '.') s.push_back(*c);
    return s;
}

// a (finite, > 0) rounded to p decimals (p may be negative), ties away from
// zero: returns the integer N, as digits, with rounded value N·10^-p.
std::string roundAt(double a, int p) {
    char buf[kDigitBuf];
    if (p >= 0) {
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, p);
        std::string s = withoutPoint(buf, r.ptr);
        if (isTie(a, p)) {
            // The tie makes the expansion with one more decimal exact (last digit 5).
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, p + 1);
            s = withoutPoint(buf, r.ptr);
            s.pop_back();
            increment(s);
        }
        trimLeadingZeros(s);
        return s;
    }
    // Rounding to tens or coarser: the integer part is exact, and the
    // discarded part is at least half a unit exactly when its leading
    // digits are 5 followed by anything.
    const double ip = std::floor(a);
    auto r = std::to_chars(buf, buf + sizeof buf, ip, std::chars_format::fixed, 0);
    std::string s(buf, r.ptr);
    const auto q = static_cast<std::size_t>(-p);
    if (s.size() < q) s.insert(0, q - s.size(), '0');
    const bool up = s[s.size() - q] >= '5';
    s.resize(s.size() - q);
    if (s.empty()) s = "0";
    if (up) increment(s);
    trimLeadingZeros(s);
    return s;
}

// Parse "d.ddde±XX" from to_chars into digits and exponent.
void splitScientific(const char* b, const char* e, std::string& digits, int& X) {
    const char* ep = static_cast<const char*>(std::memchr(b, 'e', static_cast<std::size_t>(e - b)));
    if (!ep) ep = e;
    digits.assign(b, 1);
    if (ep - b > 2) digits.append(b + 2, static_cast<std::size_t>(ep - b - 2));
    X = 0;
    if (ep != e) std::from_chars(ep + 1 + (ep[1] == '+'), e, X);
}

// a (finite, > 0) rounded to n >= 1 significant digits, ties away from zero:
// the n digits D and the exponent X of the first, value D1.D2D3... × 10^X.
void sigRound(double a, int n, std::string& D, int& X) {
    char buf[kDigitBuf];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n - 1);
    splitScientific(buf, r.ptr, D, X);
    // A tie sits at decimal position n-1-X, or one further right when the
    // rounding carried into a new leading digit.
    if (isTie(a, n - 1 - X) || isTie(a, n - X)) {
        std::string D2;
        int X2 = 0;
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n);
        splitScientific(buf, r.ptr, D2, X2);
        if (isTie(a, n - 1 - X2)) {  // then D2 is exact and ends in 5
            D2.pop_back();
            increment(D2);
            if (static_cast<int>(D2.size()) > n) {
                D2.pop_back();
                ++X2;
            }
            D = std::move(D2);
            X = X2;
        }
    }
}

// Unsigned fixed text of a·10^k rounded to d decimals: "12.35", "0.13", "3.".
std::string fixedBody(double a, int d, int k) {
    std::string N = a == 0 ? std::string("0") : roundAt(a, d + k);
    std::string out;
    const auto ud = static_cast<std::size_t>(d);
    if (N.size() <= ud) {
        out.reserve(ud + 2);
        out = "0.";
        out.append(ud - N.size(), '0');
        out += N;
    } else {
        out.reserve(N.size() + 1);
        out.assign(N, 0, N.size() - ud);
        out += '.';
        out.append(N, N.size() - ud, ud);
    }
    return out;
}

// Sign and body right-justified in w columns; the leading zero of a
// magnitude below 1 goes only when the field has no room for it. False when
// the text does not fit.
bool placeNumber(bool neg, std::string& body, int w, std::string& out) {
    std::size_t len = body.size() + (neg ? 1 : 0);
    if (len > static_cast<std::size_t>(w) && body.size() > 2 && body[0] == '0' && body[1] == '.') {
        body.erase(0, 1);
        --len;
    }
    if (w < 0 || len > static_cast<std::size_t>(w)) return false;
    out.assign(static_cast<std::size_t>(w) - len, ' ');
    if (neg) out += '-';
    out += body;
    return true;
}

// Fixed w.d of v with scale factor k (the value written is v·10^k).
std::string fixedForm(double v, int w, int d, int k) {
    std::string out;
    if (nonFiniteText(v, w, out)) return out;
    if (w <= 0) return std::string();
    if (d < 0) d = 0;
    const double a = std::fabs(v);
    std::string body;
    if (k == 0 && !isTie(a, d)) {
        // No tie: the correctly rounded digits are the ones wanted.
        char buf[kDigitBuf];
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, d);
        body.assign(buf, r.ptr);
        if (d == 0) body += '.';
    } else {
        body = fixedBody(a, d, k);
    }
    if (!placeNumber(v < 0, body, w, out)) return stars(w);
    return out;
}

// Exponent w.d with scale factor k: k > 0 puts k digits before the point and
// d-k+1 after it; k <= 0 writes 0. and -k zeros before d+k digits. The
// exponent is E±dd, or ±ddd without the letter when it needs three digits.
std::string expForm(double v, int w, int d, int k) {
    std::string out;
    if (nonFiniteText(v, w, out)) return out;
    if (w <= 0) return std::string();
    if (d < 0) d = 0;
    if ((k > 0 && k > d + 1) || (k <= 0 && k <= -d)) return stars(w);
    const int n = k > 0 ? d + 1 : d + k;
    const double a = std::fabs(v);
    std::string D;
    int e = 0;
    if (a == 0) {
        D.assign(static_cast<std::size_t>(n), '0');
    } else {
        int X = 0;
        sigRound(a, n, D, X);
        e = X + 1 - k;
    }
    std::string body;
    body.reserve(static_cast<std::size_t>(d) + 8);
    if (k > 0) {
        body.assign(D, 0, static_cast<std::size_t>(k));
        body += '.';
        body.append(D, static_cast<std::size_t>(k), std::string::npos);
    } else {
        body = "0.";
        body.append(static_cast<std::size_t>(-k), '0');
        body += D;
    }
    const int ae = e < 0 ? -e : e;
    if (ae > 999) return stars(w);
    if (ae <= 99) body += 'E';
    body += e < 0 ? '-' : '+';
    if (ae > 99) body += static_cast<char>('0' + ae / 100);
    body += static_cast<char>('0' + ae / 10 % 10);
    body += static_cast<char>('0' + ae % 10);
    if (!placeNumber(v < 0, body, w, out)) return stars(w);
    return out;
}

// General w.d: d significant digits; fixed notation in w-4 columns and four
// blanks when the rounded magnitude is in [0.1, 10^d), else exponent form.
// The scale factor applies to the exponent form only.
std::string generalForm(double v, int w, int d, int k) {
    std::string out;
    if (nonFiniteText(v, w, out)) return out;
    if (w <= 0) return std::string();
    if (d < 1) return stars(w);
    const double a = std::fabs(v);
    std::string body;
    if (a == 0) {
        body = fixedBody(0.0, d - 1, 0);
    } else {
        std::string D;
        int X = 0;
        sigRound(a, d, D, X);
        if (X < -1 || X > d - 1) return expForm(v, w, d, k);
        if (X == -1) {
            body = "0.";
            body += D;
        } else {
            body.assign(D, 0, static_cast<std::size_t>(X + 1));
            body += '.';
            body.append(D, static_cast<std::size_t>(X + 1), std::string::npos);
        }
    }
    if (!placeNumber(v < 0, body, w - 4, out)) return stars(w);
    out.append(4, ' ');
    return out;
}

// ------------------------------------------------------------------ input ----

// A numeric field taken apart: sign, significant digits, decimal exponent.
struct Decimal {
    bool neg = false;
    std::string digits;      // no leading zeros; empty for zero
    std::int64_t exp10 = 0;  // value = digits × 10^exp10
};

// Fixed-column real syntax, blanks ignored: [sign] digits [. digits]
// [exponent], the exponent a letter E or D (either case) with an optional
// sign, or a sign alone, then digits. Without a point the last d digits are
// decimals; without an exponent the scale factor k divides by 10^k.
bool scanReal(std::string_view field, int d, int k, Decimal& out) {
    out = Decimal{};
    std::size_t i = 0;
    const std::size_t n = field.size();
    auto skipBlanks = [&] {
        while (i < n && field[i] == ' ') ++i;
    };
    skipBlanks();
    if (i == n) return true;  // all blank: zero
    if (field[i] == '+' || field[i] == '-') {
        out.neg = field[i] == '-';
        ++i;
    }
    bool point = false, anyDigit = false;
    std::int64_t after = 0;  // digits after the point
    for (; i < n; ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point) ++after;
            if (c != '0' || !out.digits.empty()) out.digits.push_back(c);  // leading zeros dropped
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    bool hasExp = false;
    std::int64_t ex = 0;
    if (i < n) {
        char c = field[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++i;
            skipBlanks();
            if (i == n) return false;
            c = field[i];
        }
        bool eneg = false;
        if (c == '+' || c == '-') {
            eneg = c == '-';
            ++i;
        } else if (!(c >= '0' && c <= '9')) {
            return false;
        }
        bool expDigit = false;
        for (; i < n; ++i) {
            const char e = field[i];
            if (e == ' ') continue;
            if (e < '0' || e > '9') return false;
            expDigit = true;
            if (ex < 100000000) ex = ex * 10 + (e - '0');
        }
        if (!expDigit) return false;
        hasExp = true;
        if (eneg) ex = -ex;
    }
    // Trailing zeros of the digits move into the exponent.
    std::int64_t e10 = -(point ? after : static_cast<std::int64_t>(d));
    while (!out.digits.empty() && out.digits.back() == '0') {
        out.digits.pop_back();
        ++e10;
    }
    e10 += hasExp ? ex : -static_cast<std::int64_t>(k);
    out.exp10 = e10;
    return true;
}

template <class T>
bool toBinary(const Decimal& dec, T& v) {
    if (dec.digits.empty()) {
        v = dec.neg ? -T(0) : T(0);
        return true;
    }
    const std::int64_t mag = static_cast<std::int64_t>(dec.digits.size()) + dec.exp10;
    if (mag > 400) return false;  // overflow
    if (mag < -400) {
        v = dec.neg ? -T(0) : T(0);
        return true;
    }
    std::string s = dec.digits;
    s += 'e';
    s += std::to_string(dec.exp10);
    T r{};
    auto res = std::from_chars(s.data(), s.data() + s.size(), r, std::chars_format::scientific);
    if (res.ec == std::errc::result_out_of_range) {
        if (mag > 0) return false;
        r = T(0);
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return false;
    }
    v = dec.neg ? -r : r;
    return true;
}

template <class T>
bool parseReal(std::string_view field, int d, int k, T& v) {
    Decimal dec;
    if (!scanReal(field, d, k, dec)) return false;
    return toBinary(dec, v);
}

std::string quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    std::string t = "\"";
    t.append(s.substr(0, kShown));
    if (s.size() > kShown) t += "...";
    t += '"';
    return t;
}

std::string_view columns(std::string_view record, int col, int width) {
    if (col < 1 || width <= 0) return {};
    const auto start = static_cast<std::size_t>(col - 1);
    if (start >= record.size()) return {};
    return record.substr(start, static_cast<std::size_t>(width));
}

std::string columnText(int col, int width) {
    return "IN COLUMNS " + std::to_string(col) + "-" + std::to_string(col + width - 1);
}

}  // namespace

// ---------------------------------------------------------------- output ----

std::string blanks(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

std::string fixedText(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

std::string fmtI(std::int64_t v, int w) {
    if (w <= 0) return std::string();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return rightJustify(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), w);
}

std::string fmtF(double v, int w, int d) {
    checkField(w, d);
    return fixedForm(v, w, d, 0);
}

std::string fmtE(double v, int w, int d, bool scaled) {
    checkField(w, d);
    return expForm(v, w, d, scaled ? 1 : 0);
}

std::string fmtG(double v, int w, int d, bool scaled) {
    checkField(w, d);
    return generalForm(v, w, d, scaled ? 1 : 0);
}

// ----------------------------------------------------------------- input ----

bool parseIntField(std::string_view field, std::int32_t& v) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && field[i] == ' ') ++i;
    v = 0;
    if (i == n) return true;
    bool neg = false;
    if (field[i] == '+' || field[i] == '-') {
        neg = field[i] == '-';
        ++i;
    }
    std::int64_t acc = 0;
    bool any = false;
    for (; i < n; ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        any = true;
        acc = acc * 10 + (c - '0');
        if (acc > 2147483648LL) return false;
    }
    if (!any) return false;
    if (neg) acc = -acc;
    if (acc > std::numeric_limits<std::int32_t>::max()) return false;
    v = static_cast<std::int32_t>(acc);
    return true;
}

bool parseRealField(std::string_view field, int d, double& v) { return parseReal(field, d, 0, v); }

std::int32_t fieldInt(Units& units, int unit, std::string_view record, int col, int width) {
    return fieldInt(units, unit, record, units.recordNumber(unit), col, width);
}

std::int32_t fieldInt(Units& units, int unit, std::string_view record, std::int64_t recordNumber,
                      int col, int width) {
    std::int32_t v = 0;
    const std::string_view f = columns(record, col, width);
    if (!parseIntField(f, v))
        units.fail(unit, "CANNOT READ " + quoted(f) + " AS AN INTEGER " + columnText(col, width),
                   recordNumber);
    return v;
}

float fieldReal(Units& units, int unit, std::string_view record, int col, int width, int d) {
    float v = 0;
    const std::string_view f = columns(record, col, width);
    if (!parseReal(f, d, 0, v))
        units.fail(unit,
                   "CANNOT READ " + quoted(f) + " AS A REAL NUMBER " + columnText(col, width));
    return v;
}

// ----------------------------------------------------------- format texts ----

namespace {

enum class OpKind : std::uint8_t { Int, Fix, Exp, Gen, Skip, Slash, Scale, Open, Close, End };

struct Op {
    OpKind kind;
    int repeat = 1;  // data descriptors, groups, X (columns), / (records)
    int w = 0;
    int d = 0;     // decimals; the factor k of kP
    int link = 0;  // Open: index of its Close; Close: index of its Open
};

bool isData(OpKind k) {
    return k == OpKind::Int || k == OpKind::Fix || k == OpKind::Exp || k == OpKind::Gen;
}

constexpr int kMaxRepeat = 10000000;
constexpr std::size_t kMaxRecord = 1000000;

}  // namespace

struct FormatProgram {
    std::vector<Op> ops;
    std::size_t revert = 0;  // where the list is taken again when it is used up
    bool hasData = false;
    bool revertHasData = false;
    std::string error;  // non-empty: the text is not a valid format
};

namespace {

// Blanks and tabs are ignored and letters may be of either case: the text is
// compiled without them, in upper case.
std::string compactUpperCase(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t')
            s.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return s;
}

// One format text being compiled: the text as given (for the message), the
// text without blanks and in upper case, the read position in it, the program
// so far, the Open ops of the enclosing groups, the last group at the top
// level (where the list is taken again), and whether the last item read was a
// comma or an opening parenthesis.
struct FormatParse {
    std::string_view text;
    std::string s;
    std::size_t i = 0;
    std::shared_ptr<FormatProgram> p = std::make_shared<FormatProgram>();
    std::vector<std::size_t> open;
    std::size_t lastTopGroup = std::string::npos;
    bool afterComma = false, afterOpen = true;

    explicit FormatParse(std::string_view formatText)
        : text(formatText), s(compactUpperCase(formatText)) {}
};

// What a step of the compiler leaves: go on with the next item, the final )
// was read, or the text was refused (the program then holds only the reason).
enum class ParseStep { More, End, Refused };

ParseStep refuseFormat(FormatParse& f, const std::string& why) {
    f.p->ops.clear();
    f.p->error = "INVALID FORMAT " + quoted(f.text) + ": " + why;
    return ParseStep::Refused;
}

// The digits at the read position as a number (false when there are none);
// a value past kMaxRepeat stops growing, so that it is refused, not wrapped.
bool readNumber(FormatParse& f, long long& v) {
    const std::string& s = f.s;
    std::size_t& i = f.i;
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v <= kMaxRepeat) v = v * 10 + (s[i] - '0');
        ++i;
    }
    return true;
}

// A comma separates two items; it may be left out, but not doubled or put
// first in a group.
ParseStep readComma(FormatParse& f) {
    if (f.afterComma || f.afterOpen) return refuseFormat(f, "AN ITEM IS MISSING BEFORE A COMMA");
    f.afterComma = true;
    ++f.i;
    return ParseStep::More;
}

// A ) closes the innermost group (linking its Open and Close ops) or, with no
// group open, ends the format.
ParseStep readClose(FormatParse& f) {
    FormatProgram& p = *f.p;
    if (f.afterComma) return refuseFormat(f, "AN ITEM IS MISSING AFTER A COMMA");
    ++f.i;
    if (f.open.empty()) {
        p.ops.push_back({OpKind::End});
        return ParseStep::End;
    }
    if (f.afterOpen) return refuseFormat(f, "EMPTY GROUP");
    const std::size_t o = f.open.back();
    f.open.pop_back();
    p.ops[o].link = static_cast<int>(p.ops.size());
    p.ops.push_back({OpKind::Close, 1, 0, 0, static_cast<int>(o)});
    f.afterComma = f.afterOpen = false;
    return ParseStep::More;
}

// Iw, Fw.d, Ew.d or Gw.d repeated `rep` times, the letter already read.
ParseStep readDataField(FormatParse& f, char letter, int rep) {
    const std::string& s = f.s;
    long long w = 0, d = 0;
    if (!readNumber(f, w) || w < 1 || w > kMaxField) return refuseFormat(f, "INVALID FIELD WIDTH");
    if (letter != 'I') {
        if (f.i >= s.size() || s[f.i] != '.') return refuseFormat(f, "A REAL FIELD NEEDS w.d");
        ++f.i;
        if (!readNumber(f, d) || d > kMaxField) return refuseFormat(f, "INVALID NUMBER OF DIGITS");
    }
    const OpKind k = letter == 'I'   ? OpKind::Int
                     : letter == 'F' ? OpKind::Fix
                     : letter == 'E' ? OpKind::Exp
                                     : OpKind::Gen;
    f.p->ops.push_back({k, rep, static_cast<int>(w), static_cast<int>(d)});
    f.p->hasData = true;
    return ParseStep::More;
}

// The descriptor `letter` after its repeat count `rep`: columns skipped, new
// records, a group opened or a data field.
ParseStep readDescriptor(FormatParse& f, char letter, int rep) {
    FormatProgram& p = *f.p;
    switch (letter) {
        case 'X':
            if (rep > kMaxField) return refuseFormat(f, "TOO MANY COLUMNS SKIPPED");
            p.ops.push_back({OpKind::Skip, rep});
            break;
        case '/': p.ops.push_back({OpKind::Slash, rep}); break;
        case '(':
            if (f.open.empty()) f.lastTopGroup = p.ops.size();
            f.open.push_back(p.ops.size());
            p.ops.push_back({OpKind::Open, rep});
            f.afterOpen = true;
            break;
        case 'I':
        case 'F':
        case 'E':
        case 'G': return readDataField(f, letter, rep);
        default: return refuseFormat(f, std::string("UNKNOWN DESCRIPTOR ") + letter);
    }
    return ParseStep::More;
}

// One item: [sign] [count] and a descriptor letter. A signed count must be the
// factor of kP, which may be followed directly by a descriptor; any other
// count repeats the descriptor.
ParseStep readItem(FormatParse& f) {
    const std::string& s = f.s;
    const char c = s[f.i];
    f.afterComma = f.afterOpen = false;
    bool sign = false, neg = false;
    if (c == '+' || c == '-') {
        sign = true;
        neg = c == '-';
        ++f.i;
    }
    long long count = 0;
    const bool hasCount = readNumber(f, count);
    if (sign && !hasCount) return refuseFormat(f, "A SIGN MUST BE FOLLOWED BY A SCALE FACTOR");
    if (f.i >= s.size()) return refuseFormat(f, "A CLOSING ) IS MISSING");
    const char letter = s[f.i++];
    if (letter == 'P') {
        if (!hasCount) return refuseFormat(f, "P NEEDS A SCALE FACTOR");
        if (count > kMaxScale) return refuseFormat(f, "SCALE FACTOR TOO LARGE");
        f.p->ops.push_back({OpKind::Scale, 1, 0, static_cast<int>(neg ? -count : count)});
        return ParseStep::More;
    }
    if (sign) return refuseFormat(f, "A SIGN MUST BE FOLLOWED BY A SCALE FACTOR");
    if (hasCount && (count < 1 || count > kMaxRepeat))
        return refuseFormat(f, "INVALID REPEAT COUNT");
    const int rep = hasCount ? static_cast<int>(count) : 1;
    return readDescriptor(f, letter, rep);
}

// When the list outlasts the format, it is taken again from the last group at
// the top level (or from the start); that part must hold a data descriptor.
void setReversion(FormatProgram& p, std::size_t lastTopGroup) {
    p.revert = lastTopGroup == std::string::npos ? 0 : lastTopGroup;
    for (std::size_t k = p.revert; k < p.ops.size(); ++k)
        if (isData(p.ops[k].kind)) p.revertHasData = true;
}

// Parse a format text into a flat program, item by item up to the ) that
// closes the outermost parenthesis. Commas between items may be left out.
std::shared_ptr<FormatProgram> compileFormat(std::string_view text) {
    FormatParse f(text);
    if (f.i >= f.s.size() || f.s[f.i] != '(') {
        refuseFormat(f, "IT MUST BEGIN WITH (");
        return f.p;
    }
    ++f.i;
    for (;;) {
        if (f.i >= f.s.size()) {
            refuseFormat(f, "A CLOSING ) IS MISSING");
            return f.p;
        }
        const char c = f.s[f.i];
        const ParseStep step = c == ',' ? readComma(f) : c == ')' ? readClose(f) : readItem(f);
        if (step == ParseStep::Refused) return f.p;
        if (step == ParseStep::End) break;
    }
    setReversion(*f.p, f.lastTopGroup);
    return f.p;
}

// Run the program over n values. Io supplies value(op, scale, index),
// skip(columns), newRecord() and fail(message). Every loop is bounded: the
// list ends at the first data descriptor once the values are used up, a
// format without data descriptors in its repeated part is refused, and the
// number of steps is limited.
template <class Io>
void execute(const FormatProgram& p, const std::string& text, std::int64_t n, Io& io) {
    if (!p.error.empty()) io.fail(p.error);
    if (p.ops.empty()) io.fail("NO FORMAT GIVEN");
    struct Frame {
        std::size_t open;
        int left;
    };
    std::vector<Frame> stack;
    std::int64_t done = 0;
    const std::int64_t maxSteps = 1000000 + 100 * n;
    std::int64_t steps = 0;
    int scale = 0;
    std::size_t pc = 0;
    for (;;) {
        const Op& op = p.ops[pc];
        steps += op.kind == OpKind::Slash || isData(op.kind) ? op.repeat : 1;
        if (steps > maxSteps) io.fail("FORMAT " + quoted(text) + " DOES NOT PROGRESS");
        switch (op.kind) {
            case OpKind::Int:
            case OpKind::Fix:
            case OpKind::Exp:
            case OpKind::Gen:
                for (int r = 0; r < op.repeat; ++r) {
                    if (done == n) return;
                    io.value(op, scale, done++);
                }
                ++pc;
                break;
            case OpKind::Skip:
                io.skip(op.repeat);
                ++pc;
                break;
            case OpKind::Slash:
                for (int r = 0; r < op.repeat; ++r) io.newRecord();
                ++pc;
                break;
            case OpKind::Scale:
                scale = op.d;
                ++pc;
                break;
            case OpKind::Open:
                stack.push_back({pc, op.repeat});
                ++pc;
                break;
            case OpKind::Close:
                if (--stack.back().left > 0) {
                    pc = stack.back().open + 1;
                } else {
                    stack.pop_back();
                    ++pc;
                }
                break;
            case OpKind::End:
                if (done == n) return;
                if (!p.revertHasData)
                    io.fail("FORMAT " + quoted(text) + " HAS NO FIELD FOR THE REMAINING VALUES");
                io.newRecord();
                stack.clear();
                pc = p.revert;
                break;
        }
    }
}

template <class T>
struct WriteIo {
    const T* values;
    const std::string& text;
    std::vector<std::string> records;
    std::string rec;
    std::size_t pending = 0;  // blanks of nX, written only when a field follows

    [[noreturn]] void fail(const std::string& msg) { runTimeError(msg); }
    void value(const Op& op, int scale, std::int64_t i) {
        if (pending) {
            rec.append(pending, ' ');
            pending = 0;
        }
        const T v = values[i];
        if constexpr (std::is_same_v<T, std::int32_t>) {
            if (op.kind != OpKind::Int)
                fail("FORMAT " + quoted(text) + ": AN INTEGER CANNOT BE WRITTEN WITH A REAL FIELD");
            rec += fmtI(v, op.w);
        } else {
            switch (op.kind) {
                case OpKind::Fix: rec += fixedForm(v, op.w, op.d, scale); break;
                case OpKind::Exp: rec += expForm(v, op.w, op.d, scale); break;
                case OpKind::Gen: rec += generalForm(v, op.w, op.d, scale); break;
                default:
                    fail("FORMAT " + quoted(text) +
                         ": A REAL NUMBER CANNOT BE WRITTEN WITH AN I FIELD");
            }
        }
        if (rec.size() > kMaxRecord) fail("FORMAT " + quoted(text) + " MAKES A RECORD TOO LONG");
    }
    void skip(int cols) {
        pending += static_cast<std::size_t>(cols);
        if (pending > kMaxRecord) fail("FORMAT " + quoted(text) + " MAKES A RECORD TOO LONG");
    }
    void newRecord() {
        records.push_back(std::move(rec));
        rec.clear();
        pending = 0;
    }
};

template <class T>
struct ReadIo {
    Units& units;
    int unit;
    T* values;
    const std::string& text;
    std::string rec;
    std::int64_t pos = 0;  // 0-based column of the next field

    [[noreturn]] void fail(const std::string& msg) { units.fail(unit, msg); }
    void newRecord() {
        rec = units.read(unit);
        pos = 0;
    }
    std::string_view take(int w) {
        std::string_view f;
        if (pos < static_cast<std::int64_t>(rec.size()))
            f = std::string_view(rec).substr(static_cast<std::size_t>(pos),
                                             static_cast<std::size_t>(w));
        pos += w;
        return f;
    }
    void value(const Op& op, int scale, std::int64_t i) {
        const std::int64_t col = pos + 1;
        const std::string_view f = take(op.w);
        auto where = [&] {
            return " IN COLUMNS " + std::to_string(col) + "-" + std::to_string(col + op.w - 1);
        };
        if constexpr (std::is_same_v<T, std::int32_t>) {
            if (op.kind != OpKind::Int)
                fail("FORMAT " + quoted(text) + ": AN INTEGER CANNOT BE READ WITH A REAL FIELD");
            if (!parseIntField(f, values[i]))
                fail("CANNOT READ " + quoted(f) + " AS AN INTEGER" + where());
        } else {
            if (op.kind == OpKind::Int)
                fail("FORMAT " + quoted(text) + ": A REAL NUMBER CANNOT BE READ WITH AN I FIELD");
            if (!parseReal(f, op.d, scale, values[i]))
                fail("CANNOT READ " + quoted(f) + " AS A REAL NUMBER" + where());
        }
    }
    void skip(int cols) { pos += cols; }
};

template <class T>
std::vector<std::string> writeAll(const FormatProgram* p, const std::string& text, const T* v,
                                  std::int64_t n) {
    if (!p) runTimeError("NO FORMAT GIVEN");
    WriteIo<T> io{v, text, {}, {}};
    execute(*p, text, n, io);
    io.records.push_back(std::move(io.rec));
    return std::move(io.records);
}

template <class T>
void readAll(const FormatProgram* p, const std::string& text, Units& units, int unit, T* v,
             std::int64_t n) {
    if (!p) units.fail(unit, "NO FORMAT GIVEN");
    ReadIo<T> io{units, unit, v, text, {}, 0};
    if (!p->error.empty()) io.fail(p->error);
    io.newRecord();
    execute(*p, text, n, io);
}

}  // namespace

FormatText::FormatText(std::string_view text) : text_(text), prog_(compileFormat(text)) {}

std::vector<std::string> FormatText::write(const float* values, std::int64_t n) const {
    return writeAll(prog_.get(), text_, values, n);
}
std::vector<std::string> FormatText::write(const std::int32_t* values, std::int64_t n) const {
    return writeAll(prog_.get(), text_, values, n);
}
void FormatText::read(Units& units, int unit, float* values, std::int64_t n) const {
    readAll(prog_.get(), text_, units, unit, values, n);
}
void FormatText::read(Units& units, int unit, std::int32_t* values, std::int64_t n) const {
    readAll(prog_.get(), text_, units, unit, values, n);
}

// ------------------------------------------------------------- list form ----

namespace {

// One list-form read of n values. store(i, token) converts and stores value
// i (false when the token is not a value of its kind); a null value stores
// nothing. Repeat counts are applied only up to the values still to be read,
// so no count can make the read loop or allocate beyond n.
template <class Store, class Kind>
void listCore(Units& units, int unit, std::int64_t n, Store store, Kind kindName) {
    if (n <= 0) return;
    std::string rec = units.read(unit);
    std::size_t i = 0;
    std::int64_t k = 0;  // values taken so far
    bool comma = true;   // a comma now would mark a null value (start, or after a comma)
    for (;;) {
        if (i >= rec.size()) {
            rec = units.read(unit);
            i = 0;
            continue;
        }
        const char c = rec[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == ',') {
            ++i;
            if (comma) {
                if (++k == n) return;  // null value: left unchanged
            }
            comma = true;
            continue;
        }
        if (c == '/') return;
        std::size_t j = i;
        while (j < rec.size() && rec[j] != ' ' && rec[j] != '\t' && rec[j] != ',' && rec[j] != '/')
            ++j;
        std::string_view tok(rec.data() + i, j - i);
        i = j;
        comma = false;
        std::int64_t repeat = 1;
        const std::size_t star = tok.find('*');
        if (star != std::string_view::npos) {
            const std::string_view count = tok.substr(0, star);
            if (count.empty())
                units.fail(unit, "CANNOT READ " + quoted(tok) + ": A REPEAT COUNT IS MISSING");
            repeat = 0;
            for (char d : count) {
                if (d < '0' || d > '9')
                    units.fail(unit, "CANNOT READ " + quoted(tok) + ": INVALID REPEAT COUNT");
                if (repeat <= n) repeat = repeat * 10 + (d - '0');
            }
            if (repeat == 0)
                units.fail(unit,
                           "CANNOT READ " + quoted(tok) + ": THE REPEAT COUNT MUST BE POSITIVE");
            tok = tok.substr(star + 1);
        }
        const std::int64_t last = std::min(n, k + repeat);
        if (tok.empty()) {  // r* alone: r null values
            k = last;
        } else {
            for (; k < last; ++k)
                if (!store(k, tok))
                    units.fail(unit, "CANNOT READ " + quoted(tok) + " AS " + kindName(k));
        }
        if (k == n) return;
    }
}

bool storeInt(std::string_view tok, std::int32_t& v) {
    if (tok.find(' ') != std::string_view::npos) return false;
    return parseIntField(tok, v);
}

const char* kindText(ListValue::Kind k) {
    return k == ListValue::Int ? "AN INTEGER" : "A REAL NUMBER";
}

}  // namespace

void listRead(Units& units, int unit, std::initializer_list<ListValue> values) {
    listRead(units, unit, values.begin(), static_cast<std::int64_t>(values.size()));
}

void listRead(Units& units, int unit, const ListValue* v, std::int64_t n) {
    listCore(
        units, unit, n,
        [v](std::int64_t i, std::string_view tok) {
            const ListValue& lv = v[i];
            switch (lv.kind) {
                case ListValue::Int: return storeInt(tok, *static_cast<std::int32_t*>(lv.p));
                case ListValue::Real: return parseReal(tok, 0, 0, *static_cast<float*>(lv.p));
                case ListValue::Double: return parseReal(tok, 0, 0, *static_cast<double*>(lv.p));
            }
            return false;
        },
        [v](std::int64_t i) { return kindText(v[i].kind); });
}

void listRead(Units& units, int unit, float* values, std::int64_t n) {
    listCore(
        units, unit, n,
        [values](std::int64_t i, std::string_view tok) { return parseReal(tok, 0, 0, values[i]); },
        [](std::int64_t) { return "A REAL NUMBER"; });
}

void listRead(Units& units, int unit, std::int32_t* values, std::int64_t n) {
    listCore(
        units, unit, n,
        [values](std::int64_t i, std::string_view tok) { return storeInt(tok, values[i]); },
        [](std::int64_t) { return "AN INTEGER"; });
}
