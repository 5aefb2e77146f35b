// format.h: the number forms of every printed value, the format-text engine
// (Iw, Fw.d, Ew.d, Gw.d, nX, /, nested groups with repeat counts, kP) used
// by array control records and save formats, and the input rules of numeric
// fields (blanks ignored, an all-blank field reads as zero, implied decimals).
//
// Rounding is to nearest with ties away from zero, applied to the exact
// decimal value of the stored binary number. A value too wide for its field
// is written as w asterisks. The leading zero of a magnitude below 1 is left
// out only when the field has no room for it. A negative zero is written as
// zero; a negative value that rounds to zero keeps its sign ("-0.00"). NaN
// and infinities are written "NaN", "Infinity", "-Infinity" when they fit.
// In a format text, nX on output writes its blanks only when a field follows
// in the same record, and the scale factor kP stays in force (also after
// reversion) until the next kP.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Units;

// ---------------------------------------------------------------- output ----
std::string fmtI(std::int64_t v, int w);   // integer in w columns
std::string fmtF(double v, int w, int d);  // fixed w.d
std::string fmtE(double v, int w, int d,
                 bool scaled);  // exponent w.d (scaled: 1 digit before point)
std::string fmtG(double v, int w, int d, bool scaled);  // general w.d
std::string blanks(int n);
// Text cut or blank-padded on the right to exactly n characters.
std::string fixedText(std::string_view s, std::size_t n);

// ----------------------------------------------------------------- input ----
// Field parsers following the fixed-column input rules. They return false when
// the field is not a valid number of the kind (a decimal point in an integer
// field, letters). d: implied decimals for a real field without a point.
bool parseIntField(std::string_view field, std::int32_t& v);
bool parseRealField(std::string_view field, int d, double& v);
// Field of `width` columns starting at column `col` (1-based) of a record read
// from `unit`; a column beyond the record reads as blank. A bad value is the
// run-time error path naming the unit, file and record.
std::int32_t fieldInt(Units& units, int unit, std::string_view record, int col, int width);
// The same for a record that is not the last one read from `unit`.
std::int32_t fieldInt(Units& units, int unit, std::string_view record, std::int64_t recordNumber,
                      int col, int width);
float fieldReal(Units& units, int unit, std::string_view record, int col, int width, int d = 0);

// ----------------------------------------------------------- format texts ----
// A parsed format text such as "(10F8.2)" or "(1X,5(1PE12.4))". An invalid
// text is the run-time error path.
class FormatText {
public:
    FormatText() = default;
    explicit FormatText(std::string_view text);

    // Write values under the format, returning the records produced. A real
    // value under an I descriptor, or an integer under F/E/G, is an error.
    std::vector<std::string> write(const float* values, std::int64_t n) const;
    std::vector<std::string> write(const std::int32_t* values, std::int64_t n) const;
    // Read values under the format from `unit`, starting a new record; a
    // format may take several records. Missing records and bad values are the
    // run-time error path.
    void read(Units& units, int unit, float* values, std::int64_t n) const;
    void read(Units& units, int unit, std::int32_t* values, std::int64_t n) const;
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::shared_ptr<const struct FormatProgram> prog_;  // parsed descriptors
};

// ------------------------------------------------------------- list form ----
// One free-format (list-directed) read: values separated by blanks, commas or
// both, continuing over as many records as needed; r*v repeats; a slash ends
// the read leaving the rest unchanged; an empty field between commas leaves
// its value unchanged; the rest of the last record used is skipped. The end of
// the file before all values are read is a run-time error.
struct ListValue {
    enum Kind { Int, Real, Double } kind;
    void* p;
    ListValue(std::int32_t& v) : kind(Int), p(&v) {}
    ListValue(float& v) : kind(Real), p(&v) {}
    ListValue(double& v) : kind(Double), p(&v) {}
};
void listRead(Units& units, int unit, std::initializer_list<ListValue> values);
// The same for a list whose length is known only at run time (integers and
// reals mixed in one read).
void listRead(Units& units, int unit, const ListValue* values, std::int64_t n);
void listRead(Units& units, int unit, float* values, std::int64_t n);
void listRead(Units& units, int unit, std::int32_t* values, std::int64_t n);
