// platform/win32/win32_leftovers.cpp - the removal of temporaries that a killed run left beside
// a file.
#include <windows.h>

#include <vector>

#include "platform/win32/leftovers.h"

namespace bermwise::platform::win32 {
namespace {

/// When this process was created: a temporary last written before that belongs to a run that
/// was killed or lost power, never to one that is still writing.
FILETIME ProcessStart() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) {
        return FILETIME{};  // nothing is older than that: nothing is removed
    }
    return created;
}

}  // namespace

void RemoveLeftovers(const std::wstring& target) {
    static const FILETIME start = ProcessStart();
    const std::size_t slash = target.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    if (name.empty()) return;
    const std::wstring stem = std::wstring(kTemporaryPrefix) + name + L".";
    WIN32_FIND_DATAW found{};
    // "*" rather than six "?": the pattern only narrows the listing, the names are checked here.
    HANDLE search = FindFirstFileExW((folder + stem + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> stale;
    do {
        const std::wstring_view leftover(found.cFileName);
        if (leftover.size() != stem.size() + kTemporarySuffixLength ||
            CompareStringOrdinal(leftover.data(), static_cast<int>(stem.size()), stem.data(),
                                 static_cast<int>(stem.size()), TRUE) != CSTR_EQUAL ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0) {
            continue;
        }
        if (CompareFileTime(&found.ftLastWriteTime, &start) < 0) {
            stale.push_back(folder + std::wstring(leftover));
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    for (const std::wstring& path : stale) DeleteFileW(path.c_str());
}

}  // namespace bermwise::platform::win32
