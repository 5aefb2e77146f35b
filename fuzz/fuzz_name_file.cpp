// fuzz_name_file.cpp: the name file: file types, units, file names, options,
// blank and comment records. The input is the name file on unit 99; the
// reader opens (and so creates) every file it lists, here always inside the
// private directory. Inputs that name a file with a directory part are left
// out, and the files of one input are removed before the next.
#include <cstring>
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::privateDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (std::memchr(data, '/', size) != nullptr) return 0;
    {
        Units units;
        Model m(units, 1000);
        units.openMemory(m.NAMUNIT, "fuzz.nam",
                         std::string(reinterpret_cast<const char*>(data), size), Form::Formatted);
        fuzz::guarded([&] { SBAS5O(m); });
    }
    fuzz::clearPrivateDir();
    return 0;
}
