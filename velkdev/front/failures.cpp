/*
 * Keeps one queue of result codes per Velk_ call name under one mutex: failNext appends,
 * injectedFailure hands out the oldest and erases a queue once it empties, and clearFailures drops
 * every queue.
 */
#include "velkdev/front/failures.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace velk {
namespace {

std::mutex g_m;
// The transparent comparator lets find take a string_view, so a lookup builds no std::string.
std::map<std::string, std::deque<VELK_RESULT>, std::less<>> g_failures;

}  // namespace

VELK_RESULT injectedFailure(const char* call) {
    std::lock_guard<std::mutex> g(g_m);
    if (g_failures.empty() || !call) return VELK_OK;
    auto it = g_failures.find(std::string_view(call));
    if (it == g_failures.end() || it->second.empty()) return VELK_OK;
    const VELK_RESULT code = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) g_failures.erase(it);
    return code;
}

void failNext(const char* call, VELK_RESULT code) {
    std::lock_guard<std::mutex> g(g_m);
    if (call) g_failures[call].push_back(code);
}

void clearFailures() {
    std::lock_guard<std::mutex> g(g_m);
    g_failures.clear();
}

}  // namespace velk
