// platform/win32/win32_text_files.cpp - the host's text files: whole-file reads split into
// lines, and replacements through a temporary file beside the target.
#include <windows.h>

#include <algorithm>

#include "platform/cp932/cp932.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;

class Win32TextSink final : public TextSink {
public:
    Win32TextSink(Temporary temporary, std::wstring target)
        : temporary_(std::move(temporary)), target_(std::move(target)) {
        buffer_.reserve(kFlushSize + kFlushSize / 4);
    }

    void WriteLine(std::string_view line) override {
        if (failed_ || finished_) return;  // nothing written after a failure can make it good
        Cp932::Instance().Encode(line, buffer_);
        buffer_.append("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }

    void WriteLines(std::string_view lines) override {
        if (failed_ || finished_) return;
        // CR LF pass the encoder as they are and it takes every other byte on its own merits,
        // so a block encodes exactly as its lines one by one would.
        Cp932::Instance().Encode(lines, buffer_);
        if (!lines.empty() && !lines.ends_with("\r\n")) buffer_.append("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }

    void SkipSync() override { durable_ = false; }

    bool Commit() override {
        if (finished_) return false;
        finished_ = true;
        Flush();
        if (failed_) return false;  // the temporary goes with temporary_
        return temporary_.ReplaceTarget(target_, durable_);
    }

private:
    void Flush() {
        // Disk full, quota, I/O error: the old file must stay.
        if (!failed_ && !temporary_.Write(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }

    Temporary temporary_;
    std::wstring target_;
    std::string buffer_;
    bool failed_ = false;
    bool finished_ = false;
    bool durable_ = true;
};

/// A handle opened for overlapped reads, each read with an offset and an event of its own.
class Win32FileReading final : public FileReading {
public:
    Win32FileReading(FileHandle file, std::size_t size)
        : FileReading(size), file_(std::move(file)) {}

    long long ReadAt(char* buffer, std::size_t room, std::size_t offset) override {
        // A read at an offset of its own with an event of its own, so that the parts of a
        // large file are read on several threads at once through the one handle.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
        at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (at.hEvent == nullptr) return -1;
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
        DWORD got = 0;
        BOOL done = ReadFile(file_.get(), buffer, request, &got, &at);
        if (done == 0 && GetLastError() == ERROR_IO_PENDING) {
            done = GetOverlappedResult(file_.get(), &at, &got, TRUE);
        }
        const DWORD error = done == 0 ? GetLastError() : ERROR_SUCCESS;
        CloseHandle(at.hEvent);
        if (done == 0) return error == ERROR_HANDLE_EOF ? 0 : -1;
        return got;
    }

private:
    FileHandle file_;
};

}  // namespace

std::unique_ptr<FileReading> Win32TextFiles::OpenForReading(const std::string& path) {
    if (path.empty()) return nullptr;
    // Others may go on reading, writing or replacing the file while we read it, as they may on
    // POSIX: the host keeps its project open. A folder cannot be opened as a file. The handle is
    // opened for overlapped reads: on a synchronous handle the system takes the reads of a
    // file's parts one after the other, whatever threads ask for them.
    FileHandle file(CreateFileW(
        WidePath(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED, nullptr));
    if (!file.valid()) return nullptr;
    LARGE_INTEGER size{};
    std::size_t expected = 0;
    if (GetFileSizeEx(file.get(), &size) != 0 && size.QuadPart > 0) {
        expected = static_cast<std::size_t>(size.QuadPart);
    }
    return std::make_unique<Win32FileReading>(std::move(file), expected);
}

std::unique_ptr<TextSink> Win32TextFiles::CreateReplacement(const std::string& path) {
    if (path.empty()) return nullptr;
    std::wstring target = WidePath(path);
    std::optional<Temporary> temporary = Temporary::Beside(target);
    if (!temporary) return nullptr;
    return std::make_unique<Win32TextSink>(std::move(*temporary), std::move(target));
}

bool Win32TextFiles::ReplaceUtf8(const std::string& path, std::string_view text) {
    if (path.empty()) return false;
    return ReplaceWhole(WidePath(path), text.data(), text.size());
}

}  // namespace bermwise::platform::win32
