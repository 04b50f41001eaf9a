// The computer store's limits (everything, five numbers, large capacities),
// the caches its stores keep and the ids they give out.
#include <sqlite3.h>

#include <mutex>
#include <vector>

#include "velkdev/front/field_sizes.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"

namespace velk::pc {
namespace {

// Keeps the computer store's field sizes behind g_m, starting from and resettable to defaults(),
// and a list of each store's forget callbacks that forgetCaches() runs under pcdb::lock(). Caches
// adds its callbacks to that list and also registers forget with pcdb as a restore listener.
_VELK_FIELD_SIZES defaults() {
    return MakeFieldSizes(2, {320, 420, 800, 420, 420, 800, 1120, 1 | 4, 2, 1 | 4, 2, 100, 10000, 5, 10000, 1120});
}

std::mutex g_m;

// A function-local static, so the list exists on first use, whatever order other files'
// namespace-scope Caches are built in.
std::vector<std::pair<void (*)(), void (*)()>>& owners() {
    static std::vector<std::pair<void (*)(), void (*)()>> o;
    return o;
}
_VELK_FIELD_SIZES g_sizes = defaults();

}  // namespace

Caches::Caches(void (*forget)(), void (*forgetIds)()) {
    owners().emplace_back(forget, forgetIds);
    pcdb::RestoreListener{forget};
}

void forgetCaches() {
    std::lock_guard<std::recursive_mutex> g(pcdb::lock());
    for (auto [forget, forgetIds] : owners()) {
        forget();
        // forgetIds defaults to null, so it is skipped for stores that gave none.
        if (forgetIds) forgetIds();
    }
}

bool BindNewId(sqlite3_stmt* st, int parameter, std::int64_t highest) {
    // highest 0 binds NULL; highest 41 binds 42.
    return (highest > 0 ? sqlite3_bind_int64(st, parameter, highest + 1) : sqlite3_bind_null(st, parameter)) ==
           SQLITE_OK;
}

_VELK_FIELD_SIZES fieldSizes() {
    std::lock_guard<std::mutex> g(g_m);
    return g_sizes;
}

void setFieldSizes(const _VELK_FIELD_SIZES& sizes) {
    std::lock_guard<std::mutex> g(g_m);
    g_sizes = sizes;
    // cbSize and storage are set here, whatever the caller's copy held.
    g_sizes.cbSize = sizeof sizes;
    g_sizes.storage = 2;
}

void resetFieldSizes() {
    std::lock_guard<std::mutex> g(g_m);
    g_sizes = defaults();
}

}  // namespace velk::pc
