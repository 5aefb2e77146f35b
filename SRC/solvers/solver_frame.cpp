// solver_frame.cpp: the listing pieces and input reading the solvers share.
#include "solvers/solver_frame.h"

#include <string>

// The value list holds untyped pointers, so each entry's kind must match the variable it points
// to: the casts below write through it unchecked. Fixed form takes all values from one record.
void readSolverRecord(Model& m, int unit, bool listForm, std::initializer_list<ListValue> values,
                      int width) {
    if (listForm) {
        listRead(m.units, unit, values);
        return;
    }
    const std::string record = m.units.read(unit);
    // Columns count from 1: with a width of 10 the fields start at columns 1, 11 and 21.
    int col = 1;
    for (const ListValue& v : values) {
        switch (v.kind) {
            case ListValue::Int:
                *static_cast<std::int32_t*>(v.p) = fieldInt(m.units, unit, record, col, width);
                break;
            case ListValue::Real:
                *static_cast<float*>(v.p) = fieldReal(m.units, unit, record, col, width, 0);
                break;
            case ListValue::Double:
                *static_cast<double*>(v.p) = fieldReal(m.units, unit, record, col, width, 0);
                break;
        }
        col += width;
    }
}

// SOR5AL calls this before it sizes the history arrays by MXITER, so a zero or negative count
// never reaches the reservation. A value equal to the minimum passes.
void refuseBelow(Model& m, std::string_view package, std::string_view entry, int value,
                 int minimum) {
    if (value >= minimum) return;
    m.stop({" " + std::string(package) + ": " + std::string(entry) + " = " + std::to_string(value) +
            " IS NOT ALLOWED; IT MUST BE AT LEAST " + std::to_string(minimum)});
}

void printIterationCount(Model& m, int count, std::string_view text, std::string_view separator) {
    if (m.KSTEP == 1) m.lst(separator);
    m.lst(" " + fmtI(count, 5) + std::string(text) + fmtI(m.KSTEP, 4) + " IN STRESS PERIOD" +
          fmtI(m.KPERIOD, 3));
}

void printHeadChangeTable(Model& m, int count) {
    std::string valueHead = " ", locationHead = " ";
    // Each heading is 14 characters wide, like the values and locations printed beneath; five of
    // them span the 70 dashes.
    for (int g = 0; g < 5; ++g) {
        valueHead += "   HEAD CHANGE";
        locationHead += " LAYER,ROW,COL";
    }
    m.lst(" ");
    m.lst(" MAXIMUM HEAD CHANGE FOR EACH ITERATION:");
    m.lst(" ");
    m.lst(valueHead);
    m.lst(locationHead);
    m.lst(" " + std::string(70, '-'));
    const float* DHHIST = m.R(m.LXDHHIST);
    const std::int32_t* LOCHIST = m.I(m.LXLOCHIS);
    // A count of 12 gives groups starting at 0, 5 and 10, the last with two entries; a count of 0
    // leaves only the headings.
    for (int first = 0; first < count; first += 5) {
        const int last = first + 5 < count ? first + 5 : count;
        std::string values = " ", locations = " ";
        for (int e = first; e < last; ++e) {
            // Entry e counts from 0 and owns three integers, matching the layout recordHistory
            // writes.
            const std::int32_t* loc = LOCHIST + 3 * static_cast<int64>(e);
            values += fmtG(DHHIST[e], 14, 4, false);
            locations +=
                " (" + fmtI(loc[0], 3) + "," + fmtI(loc[1], 3) + "," + fmtI(loc[2], 3) + ")";
        }
        m.lst(values);
        m.lst(locations);
    }
    m.lst(" ");
}

void printSolverBanner(Model& m, std::string_view heading, int unit) {
    m.lst(" ");
    m.lst(std::string(heading));
    m.lst(blanks(20) + "VERSION 5, 9/1/93 INPUT READ FROM UNIT" + fmtI(unit, 3));
}

// MXITER, ACCFAC and DHLIM are taken from the model, so the caller must store them first, as
// SOR5RP does.
void printSolverParameters(Model& m, std::string_view title, std::string_view package,
                           int interval) {
    m.lst(" ");
    m.lst("");
    m.lst("");
    m.lst(blanks(10) + std::string(title));
    m.lst(blanks(10) + std::string(43, '-'));
    // The indents put all four equals signs in column 41; the last lines up only for a
    // three-letter package name.
    m.lst(" MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =" + fmtI(m.MXITER, 9));
    m.lst(blanks(17) + "ACCELERATION PARAMETER =" + fmtG(m.ACCFAC, 15, 5, false));
    m.lst(blanks(6) + "HEAD CHANGE CRITERION FOR CLOSURE =" + fmtE(m.DHLIM, 15, 5, false));
    m.lst(blanks(6) + std::string(package) +
          " HEAD CHANGE PRINTOUT INTERVAL =" + fmtI(interval, 9));
}
