// tests/windows/program_resources_test.cpp - what Explorer and the file's properties show of our
// Windows programs: the version resource (product name, the version `--version` prints) and the
// program's own icon as its first icon group. The programs' paths come on the command line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bermwise_version.h"
#include "platform/win32/resource_ids.h"

namespace {

std::vector<std::wstring> gPrograms;  // bermwise.exe, bermwise-cli.exe, install.exe

std::wstring Wide(const char* text) {
    std::wstring out;
    for (; *text != 0; ++text) out.push_back(static_cast<wchar_t>(*text));
    return out;
}

// The value of a string of the version resource's Japanese Unicode block; "" when missing.
std::wstring VersionString(const std::wstring& program, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return {};
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    *reinterpret_cast<LPWSTR*>(first) = name;
    return FALSE;  // the first group is the one the system shows
}

TEST(ProgramResources, EveryProgramCarriesTheProductNameAndTheVersionItPrints) {
    ASSERT_EQ(gPrograms.size(), 3u);
    for (const std::wstring& program : gPrograms) {
        SCOPED_TRACE(std::string(program.begin(), program.end()));
        EXPECT_EQ(VersionString(program, L"ProductName"), L"bermwise");
        EXPECT_EQ(VersionString(program, L"ProductVersion"), Wide(BERMWISE_VERSION_TEXT));
        EXPECT_EQ(VersionString(program, L"FileVersion"), Wide(BERMWISE_VERSION_TEXT));
        EXPECT_FALSE(VersionString(program, L"FileDescription").empty());
    }
}

TEST(ProgramResources, TheAddInAndTheConsoleProgramShowTheirOwnIconFirst) {
    for (std::size_t k = 0; k < 2 && k < gPrograms.size(); ++k) {
        SCOPED_TRACE(std::string(gPrograms[k].begin(), gPrograms[k].end()));
        HMODULE module = LoadLibraryExW(gPrograms[k].c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        LPWSTR first = nullptr;
        EnumResourceNamesW(module, RT_GROUP_ICON, TakeFirst, reinterpret_cast<LONG_PTR>(&first));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(IS_INTRESOURCE(first));
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), ULONG_PTR{BERMWISE_IDI_PROGRAM});
        FreeLibrary(module);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<char*> narrow;
    std::vector<std::string> store;
    for (int i = 0; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (i > 0 && arg.rfind(L"--", 0) != 0) {
            gPrograms.push_back(arg);
            continue;
        }
        store.emplace_back(arg.begin(), arg.end());
    }
    for (std::string& s : store) narrow.push_back(s.data());
    int count = static_cast<int>(narrow.size());
    ::testing::InitGoogleTest(&count, narrow.data());
    return RUN_ALL_TESTS();
}
