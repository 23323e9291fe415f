// platform/win32/file_handle.cpp - the temporary file beside a target and its replacement.
#include "platform/win32/file_handle.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "platform/win32/leftovers.h"

namespace bermwise::platform::win32 {
namespace {

/// Six letters that differ between calls, processes and moments.
std::wstring RandomSuffix() {
    static std::atomic<unsigned long long> calls{0};
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    unsigned long long mix = static_cast<unsigned long long>(counter.QuadPart) ^
                             (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                             (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ULL;
    mix ^= mix >> 32;
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring suffix;
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) {
        suffix.push_back(kLetters[mix % 36]);
        mix /= 36;
    }
    return suffix;
}

/// True when target is a file with more than one name (hard links): a rename would leave the
/// other names on the old content, so such a file is refused as a read-only one is.
bool HasOtherNames(const std::wstring& target) {
    const FileHandle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0 &&
           info.nNumberOfLinks > 1;
}

}  // namespace

std::optional<Temporary> Temporary::Beside(const std::wstring& target) {
    if (target.empty()) return std::nullopt;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A file that may not be written is not rewritten by a rename either: refused here, before
    // anything is made beside it.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return std::nullopt;
    }
    if (HasOtherNames(target)) return std::nullopt;
    const std::size_t slash = target.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    RemoveLeftovers(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + std::wstring(kTemporaryPrefix) + name + L"." + RandomSuffix();
        FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return Temporary(std::move(file), std::move(path));
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::nullopt;
}

Temporary::Temporary(Temporary&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)) {
    other.path_.clear();
}

Temporary::~Temporary() { Discard(); }

bool Temporary::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (WriteFile(file_.get(), bytes, request, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool Temporary::ReplaceTarget(const std::wstring& target, bool durable) {
    // The flush is where a disk's write error shows, and without it a crash of the system just
    // after the move could leave an empty or partial file in the old one's place.
    const bool flushed = !durable || FlushFileBuffers(file_.get()) != 0;
    if (!file_.Close() || !flushed) {
        Discard();
        return false;
    }
    // One move that replaces the target in a single step and returns only when it is on disk.
    // Not ReplaceFileW: where it fails part way (the target held open by another program) it
    // may leave a backup file of its own naming beside the target, which no later run could
    // recognise and remove.
    const DWORD through = durable ? MOVEFILE_WRITE_THROUGH : 0;
    if (MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | through) == 0) {
        Discard();
        return false;
    }
    path_.clear();
    return true;
}

void Temporary::Discard() noexcept {
    file_.Close();
    if (!path_.empty()) DeleteFileW(path_.c_str());
    path_.clear();
}

bool ReplaceWhole(const std::wstring& target, const void* data, std::size_t size) {
    std::optional<Temporary> temporary = Temporary::Beside(target);
    // Every byte must arrive, or the whole replacement fails and the temporary goes.
    return temporary && temporary->Write(data, size) && temporary->ReplaceTarget(target);
}

}  // namespace bermwise::platform::win32
