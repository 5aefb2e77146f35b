// fuzz_name_file.cpp: the name file: file types, units, file names, options,
// blank and comment records. The input is the name file on unit 99; the
// reader opens (and so creates) every file it lists, here always inside the
// private directory. Inputs that name a file with a directory part are left
// out, and the files of one input are removed before the next. A few input
// files exist (an input that does not exist is refused), so records can also
// name one file twice or name a file under two roles.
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
        for (const char* f : {"a.bas", "a.bcf", "a.wel", "a.oc", "a.sip", "fuzz.nam"})
            fuzz::writeFile(f, "");
        units.openMemory(m.NAMUNIT, "fuzz.nam",
                         std::string(reinterpret_cast<const char*>(data), size), Form::Formatted);
        fuzz::guarded([&] { SBAS5O(m); });
    }
    fuzz::clearPrivateDir();
    return 0;
}
