// The source layout: SRC/framework holds what every package uses and knows no
// package; only the driver, above the packages, includes their headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(VORLANE_TEST_MODELS) / ".." / ".." / "SRC";

// The project headers a source file includes ("folder/name.h").
std::vector<std::string> includes(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        const std::string key = "#include \"";
        if (line.rfind(key, 0) != 0) continue;
        const auto end = line.find('"', key.size());
        if (end != std::string::npos) out.push_back(line.substr(key.size(), end - key.size()));
    }
    return out;
}

TEST(SourceLayout, TheFrameworkIncludesNoPackageOrDriverHeader) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(kSource / "framework")) {
        ++files;
        for (const auto& h : includes(e.path()))
            EXPECT_EQ(h.rfind("framework/", 0), 0u) << e.path().filename() << " includes " << h;
    }
    EXPECT_GT(files, 0) << kSource;
}

TEST(SourceLayout, NoPackageIncludesTheDriver) {
    for (const char* folder : {"flow", "solvers", "boundaries"})
        for (const auto& e : fs::directory_iterator(kSource / folder))
            for (const auto& h : includes(e.path()))
                EXPECT_NE(h.rfind("driver/", 0), 0u)
                    << folder << "/" << e.path().filename() << " includes " << h;
}

}  // namespace
