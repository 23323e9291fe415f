// tests/windows/hold_file.cpp - another program that holds a file while one of ours runs, as a
// running bermwise holds its program file or a spreadsheet the result file it shows: opens PATH
// for reading without write or delete sharing, runs PROGRAM ARGS... to its end and exits with
// its exit code (125 when PATH cannot be opened, 126 when PROGRAM cannot be started).
//   hold_file PATH PROGRAM [ARGS...]
#include <windows.h>

#include <string>

namespace {

// One argument as CreateProcessW's command line wants it: as it is when it needs no quotes
// (the installer takes its command line as written), else quoted with inner quotes escaped.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 125;
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) line.push_back(L' ');
        line += Quoted(argv[i]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        CloseHandle(held);
        return 126;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(held);
    return static_cast<int>(code);
}
