/*
 * Holds every registered window entry in one function-local static list, built on first use and
 * keyed by menu code: registering a code again replaces that entry in place, and lookups scan in
 * order.
 */
#include "WindowRegistry.h"

#include <vector>

namespace {
std::vector<WindowEntry>& Entries() {
    static std::vector<WindowEntry> entries;
    return entries;
}
}  // namespace

void RegisterWindow(WindowEntry entry) {
    for (auto& existing : Entries()) {
        if (existing.menuCode == entry.menuCode) {
            existing = std::move(entry);
            return;
        }
    }
    Entries().push_back(std::move(entry));
}

const WindowEntry* FindWindowEntry(std::string_view menuCode) {
    for (const auto& entry : Entries()) {
        if (entry.menuCode == menuCode) return &entry;
    }
    return nullptr;
}

const std::vector<WindowEntry>& AllWindows() { return Entries(); }
