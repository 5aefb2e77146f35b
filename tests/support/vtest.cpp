// vtest.cpp: test helpers (files, running the program, binary records).
#include "vtest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vtest {

std::string freshDir(const std::string& name) {
    fs::path p =
        fs::temp_directory_path() / ("vorlane_test_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

void copyDir(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (auto& e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), fs::path(to) / e.path().filename(),
                          fs::copy_options::overwrite_existing);
}

std::vector<std::string> readRecords(const std::string& path) {
    return splitRecords(readFile(path));
}

std::vector<std::string> splitRecords(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lf = s.find('\n', start);
        std::size_t end = lf == std::string::npos ? s.size() : lf;
        std::string rec = s.substr(start, end - start);
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        out.push_back(rec);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return out;
}

std::string crlf(const std::vector<std::string>& records) {
    std::string s;
    for (auto& r : records) s += r + "\r\n";
    return s;
}

RunResult runVorlane(const std::string& dir, const std::string& input) {
    RunResult r;
    const std::string in = dir + "/.stdin", out = dir + "/.stdout", err = dir + "/.stderr";
    writeFile(in, input);
    std::string cmd = "cd '" + dir + "' && '" VORLANE_EXE "' < .stdin > .stdout 2> .stderr";
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return r;
}

std::vector<std::vector<unsigned char>> readBinaryRecords(const std::string& path) {
    std::string s = readFile(path);
    std::vector<std::vector<unsigned char>> recs;
    std::size_t p = 0;
    auto len = [&](std::size_t at) {
        if (at + 4 > s.size()) throw std::runtime_error("truncated record frame in " + path);
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
    };
    while (p < s.size()) {
        std::uint32_t n = len(p);
        if (p + 8 + n > s.size()) throw std::runtime_error("truncated record in " + path);
        if (len(p + 4 + n) != n) throw std::runtime_error("record frames differ in " + path);
        recs.emplace_back(s.begin() + static_cast<long>(p + 4),
                          s.begin() + static_cast<long>(p + 4 + n));
        p += 8 + n;
    }
    return recs;
}

std::int32_t i32At(const std::vector<unsigned char>& rec, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, rec.data() + offset, 4);
    return v;
}

float f32At(const std::vector<unsigned char>& rec, std::size_t offset) {
    float v;
    std::memcpy(&v, rec.data() + offset, 4);
    return v;
}

std::vector<std::vector<float>> savedLayers(const std::string& path) {
    const auto recs = readBinaryRecords(path);
    std::vector<std::vector<float>> layers;
    for (std::size_t r = 1; r < recs.size(); r += 2) {
        std::vector<float> layer;
        for (std::size_t b = 0; b + 4 <= recs[r].size(); b += 4) layer.push_back(f32At(recs[r], b));
        layers.push_back(std::move(layer));
    }
    return layers;
}

// Budget rows read "    <label> =<volume>      <label> =<rate>": the rate
// stands from column 64. The first row of a label is in the IN part, the
// second in the OUT part.
std::vector<double> lastBudgetRates(const std::vector<std::string>& listing,
                                    const std::string& label) {
    std::vector<double> rates;
    const std::string key = "    " + label + " =";
    for (const auto& r : listing)
        if (r.rfind(key, 0) == 0 && r.size() >= 80) rates.push_back(std::stod(r.substr(63)));
    if (rates.size() < 2) return {};
    return {rates[rates.size() - 2], rates[rates.size() - 1]};
}

double lastRateDiscrepancy(const std::vector<std::string>& listing) {
    double d = 1e30;
    for (const auto& r : listing)
        if (r.rfind(" PERCENT DISCREPANCY =", 0) == 0) d = std::stod(r.substr(r.size() - 15));
    return d;
}

std::vector<double> solveUnitRow(const std::vector<int>& ibound, const std::vector<double>& h0,
                                 const std::vector<double>& hcof, const std::vector<double>& rhs) {
    const std::size_t n = ibound.size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t c = 0; c < n; ++c) {
        if (ibound[c] < 0) {
            a[c][c] = 1.0;
            a[c][n] = h0[c];
            continue;
        }
        a[c][c] = hcof[c];
        a[c][n] = rhs[c];
        for (std::size_t m : {c - 1, c + 1}) {
            if (m >= n) continue;
            a[c][m] += 1.0;
            a[c][c] -= 1.0;
        }
    }
    for (std::size_t p = 0; p < n; ++p)
        for (std::size_t r = p + 1; r < n; ++r) {
            const double f = a[r][p] / a[p][p];
            for (std::size_t k = p; k <= n; ++k) a[r][k] -= f * a[p][k];
        }
    std::vector<double> h(n);
    for (std::size_t p = n; p-- > 0;) {
        double s = a[p][n];
        for (std::size_t k = p + 1; k < n; ++k) s -= a[p][k] * h[k];
        h[p] = s / a[p][p];
    }
    return h;
}

std::vector<double> budgetDiscrepancies(const std::vector<std::string>& listing) {
    std::vector<double> d;
    for (const auto& r : listing)
        if (r.rfind(" PERCENT DISCREPANCY =", 0) == 0) {
            d.push_back(std::stod(r.substr(22, 15)));
            d.push_back(std::stod(r.substr(r.size() - 15)));
        }
    return d;
}

}  // namespace vtest
