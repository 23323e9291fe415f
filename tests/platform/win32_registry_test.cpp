// HKEY_CURRENT_USER of the Wine prefix the tests run in, through the Win32 backend: keys,
// string and DWORD values, the host's 260-byte buffer counted in code page 932 bytes, and the
// deletion of a key without sub-keys only.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

// Each test works below its own key, removed again at the end.
class Win32RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = "Software\\bermwise-test\\" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(root_.begin(), root_.end()).c_str());
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(root_.begin(), root_.end()).c_str());
    }
    std::string root_;
    Win32Registry registry_;
};

TEST_F(Win32RegistryTest, CreatesKeysWithTheirParentsAndWritesValues) {
    const std::string key = root_ + "\\Brannock\\Kolvane\\Add-in\\bermwise";
    EXPECT_FALSE(registry_.KeyExists(key));
    EXPECT_FALSE(registry_.WriteString(key, "Caption", "目標標高確保"));  // no key yet
    ASSERT_TRUE(registry_.CreateKey(key));
    EXPECT_TRUE(registry_.KeyExists(root_ + "\\Brannock"));
    EXPECT_TRUE(registry_.CreateKey(key));  // an existing key is found
    EXPECT_TRUE(registry_.WriteString(key, "Caption", "目標標高確保"));
    EXPECT_TRUE(registry_.WriteString(key, "Argument", "-a \"%1\""));
    EXPECT_TRUE(registry_.WriteDword(key, "Icon", 3));
    EXPECT_EQ(registry_.ReadString(key, "Caption", 260), "目標標高確保");
    EXPECT_EQ(registry_.ReadString(key, "argument", 260), "-a \"%1\"");  // names ignore case
    EXPECT_EQ(registry_.ReadString(key, "Icon", 260), std::nullopt);     // not a string
    EXPECT_EQ(registry_.ReadString(key, "Missing", 260), std::nullopt);
    DWORD icon = 0;
    DWORD size = sizeof icon;
    const std::wstring wideKey(key.begin(), key.end());
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), L"Icon", RRF_RT_REG_DWORD, nullptr,
                           &icon, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(icon, 3u);
}

TEST_F(Win32RegistryTest, TheBufferIsCountedInCodePageBytes) {
    ASSERT_TRUE(registry_.CreateKey(root_));
    // "C:", 128 full-width characters and "x" are 259 bytes in code page 932 (but 131 UTF-16
    // units): with the terminator they fill the host's 260 bytes; one more byte does not fit.
    std::string fits = "C:";
    for (int i = 0; i < 128; ++i) fits += "表";
    fits += "x";
    const std::string tooLong = fits + "y";
    ASSERT_TRUE(registry_.WriteString(root_, "Directory", fits));
    EXPECT_EQ(registry_.ReadString(root_, "Directory", 260), fits);
    EXPECT_EQ(registry_.ReadString(root_, "Directory", 259), std::nullopt);
    ASSERT_TRUE(registry_.WriteString(root_, "Directory", tooLong));
    EXPECT_EQ(registry_.ReadString(root_, "Directory", 260), std::nullopt);
    ASSERT_TRUE(registry_.WriteString(root_, "Directory", ""));
    EXPECT_EQ(registry_.ReadString(root_, "Directory", 1), "");
}

TEST_F(Win32RegistryTest, DeletesOnlyAKeyWithoutSubKeys) {
    const std::string parent = root_ + "\\Add-in";
    const std::string child = parent + "\\bermwise";
    ASSERT_TRUE(registry_.CreateKey(child));
    ASSERT_TRUE(registry_.WriteString(child, "Module", "bermwise.exe"));
    EXPECT_FALSE(registry_.DeleteKey(parent));
    EXPECT_TRUE(registry_.KeyExists(child));
    EXPECT_TRUE(registry_.DeleteKey(child));
    EXPECT_FALSE(registry_.KeyExists(child));
    EXPECT_FALSE(registry_.DeleteKey(child));
    EXPECT_TRUE(registry_.KeyExists(parent));
}

TEST_F(Win32RegistryTest, KeyPathsWithAnEmptyPartAreRefused) {
    for (const std::string& key :
         {std::string(), root_ + "\\", "\\" + root_, root_ + "\\\\x", root_ + "\nx"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(registry_.CreateKey(key));
        EXPECT_FALSE(registry_.KeyExists(key));
        EXPECT_FALSE(registry_.DeleteKey(key));
    }
    EXPECT_FALSE(registry_.KeyExists(root_));
}

}  // namespace
}  // namespace bermwise::platform::win32
