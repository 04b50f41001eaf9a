/*
 * Appends each milestone name and the wall-clock time in nanoseconds to the file named by
 * LINKORA_STARTUP_TRACE. The variable is read only once, and the file is reopened for each mark.
 */
#include "platform/starttrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace starttrace {

void Mark(const char* name) {
    static const char* file = std::getenv("LINKORA_STARTUP_TRACE");
    if (!file || !*file) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (std::FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s %lld\n", name, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
    }
}

}  // namespace starttrace
