// model.cpp: the orderly stop of the model context and the check of its
// views of X. The context is built and destroyed in driver/model_context.cpp, which
// knows every package's state.
#include "framework/model.h"

#include <cstdio>
#include <cstdlib>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/text.h"

void Model::stop(std::initializer_list<std::string_view> records) {
    std::string message;
    for (auto r : records) {
        units.write(LSTUNIT, r);
        const std::string text = trimmed(r);
        if (!text.empty()) message += (message.empty() ? "" : " ") + text;
    }
    stopRun(kExitErrorStop, message);
}

#ifdef VORLANE_CHECK_VIEWS
void Model::viewOutsideX(int64 lx) const {
    std::fprintf(stderr, "view of X at LX %lld outside 1..%lld\n", static_cast<long long>(lx),
                 static_cast<long long>(xStorage() + 1));
    std::abort();
}
#endif
