// tests/platform/registry_file_test.cpp - the hive file: its exact text, its limits, and that
// concurrent and interrupted writers lose nothing.
#include "platform/posix/registry_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::posix {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The path leaves out the root: the file shows it below HKEY_CURRENT_USER. Creating it also makes
// the parents Software and Software\Brannock.
constexpr const char* kHost = "Software\\Brannock\\Kolvane";

// The members depend on their order: path needs scratch, and store needs both path and text. They
// are destroyed in reverse, so the scratch folder outlives the store.
class RegistryFileTest : public ::testing::Test {
protected:
    TempDir scratch;
    PosixTextFiles text;  // the code page counts the bytes of a string
    // The folder kolvane does not exist at the start. The store's first change makes it; a test
    // that plants its own file has to create the folder first.
    std::string path = scratch.File("kolvane/HKCU.reg");
    RegistryFile store{path, text};
};

TEST_F(RegistryFileTest, StringsComeBackAsWritten) {
    const char* const values[] = {
        "",  // an empty string is a value, not a missing one
        "/opt/kolvane",
        "C:\\Kolvane\\",    // backslashes, one at the very end
        "say \"hi\" \\\"",  // quotes next to backslashes
        "計算最終日に確保する盛土標高を計算",
        "ｷｬﾝｾﾙ ; not a comment",
    };
    ASSERT_TRUE(store.CreateKey(kHost));
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store.WriteString(kHost, "Directory", value));
        RegistryFile reader(path, text);  // a second process reads the file anew
        // 260 is the reader's room in code page bytes, with one of them set aside for the
        // terminator.
        EXPECT_EQ(reader.ReadString(kHost, "Directory", 260), value);
    }
}

TEST_F(RegistryFileTest, DwordsKeepTheirEightHexDigitsAcrossRewrites) {
    // The number is padded to eight lower-case hex digits, so 1 becomes 00000001 and 0xABCDEF12
    // becomes abcdef12.
    const struct {
        std::uint32_t value;
        const char* line;
    } cases[] = {
        {0, "\"Icon\"=dword:00000000"},
        {1, "\"Icon\"=dword:00000001"},
        {0xABCDEF12u, "\"Icon\"=dword:abcdef12"},
        {0xFFFFFFFFu, "\"Icon\"=dword:ffffffff"},  // the import flag -1
    };
    ASSERT_TRUE(store.CreateKey(kHost));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(store.WriteDword(kHost, "Icon", c.value));
        // Another change reads the value back from the file and writes it out again.
        ASSERT_TRUE(store.WriteString(kHost, "Other", "x"));
        const std::string file = ReadBytes(path);
        // The CR LF is part of the search, so the line must end right after the eighth digit.
        EXPECT_NE(file.find(std::string(c.line) + "\r\n"), std::string::npos) << file;
        EXPECT_EQ(store.ReadString(kHost, "Icon", 260), std::nullopt);  // not a string
    }
}

TEST_F(RegistryFileTest, RegistrationIsWrittenInTheEditorsExportForm) {
    // Keys come before their values here because WriteString and WriteDword refuse a key that does
    // not exist.
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "Directory", "/opt/kolvane"));
    const std::string addin = std::string(kHost) + "\\Add-in\\bermwise";
    ASSERT_TRUE(store.CreateKey(std::string(kHost) + "\\Add-in"));
    ASSERT_TRUE(store.CreateKey(addin));
    ASSERT_TRUE(store.WriteString(addin, "Caption", "目標標高確保(&G)"));
    ASSERT_TRUE(store.WriteString(addin, "Description", "計算最終日に確保する盛土標高を計算"));
    ASSERT_TRUE(store.WriteString(addin, "Module", "bermwise.exe"));
    ASSERT_TRUE(store.WriteString(addin, "Version", "2.00"));
    ASSERT_TRUE(store.WriteString(addin, "Vendor", "Fernhollow co."));
    ASSERT_TRUE(store.WriteString(addin, "Argument", "-a %1"));
    ASSERT_TRUE(store.WriteDword(addin, "Icon", 0));
    ASSERT_TRUE(store.WriteDword(addin, "Import", 0xFFFFFFFFu));

    // The first CreateKey yields three sections, as each missing parent gets a header of its own
    // even without values. Values stand in the order they were written, and a blank line closes
    // every section, the last one too.
    EXPECT_EQ(ReadBytes(path),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software]\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock]\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
              "\"Directory\"=\"/opt/kolvane\"\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane\\Add-in]\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane\\Add-in\\bermwise]\r\n"
              "\"Caption\"=\"目標標高確保(&G)\"\r\n"
              "\"Description\"=\"計算最終日に確保する盛土標高を計算\"\r\n"
              "\"Module\"=\"bermwise.exe\"\r\n"
              "\"Version\"=\"2.00\"\r\n"
              "\"Vendor\"=\"Fernhollow co.\"\r\n"
              "\"Argument\"=\"-a %1\"\r\n"
              "\"Icon\"=dword:00000000\r\n"
              "\"Import\"=dword:ffffffff\r\n"
              "\r\n");
}

TEST_F(RegistryFileTest, ValuesKeepTheOrderOfTheirFirstWriting) {
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "B", "1"));
    ASSERT_TRUE(store.WriteString(kHost, "A", "1"));
    ASSERT_TRUE(store.WriteDword(kHost, "b", 2));  // same value: names ignore letter case
    const std::string file = ReadBytes(path);
    // Writing "b" lands in the entry of "B": its place and its first spelling stay, while the
    // string "1" gives way to a dword. A second entry, or one moved behind "A", would not match
    // this text.
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
                        "\"B\"=dword:00000002\r\n"
                        "\"A\"=\"1\"\r\n"),
              std::string::npos)
        << file;
}

TEST_F(RegistryFileTest, KeysMatchWithoutRegardToLetterCase) {
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "Directory", "/opt/kolvane"));
    // The bytes before the second CreateKey serve as the measure: a second section in other letter
    // case, or a header respelled, would change them.
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(store.CreateKey("SOFTWARE\\brannock\\KOLVANE"));
    EXPECT_EQ(ReadBytes(path), before);  // found, not created a second time
    // Software\Brannock was made as a parent on the way to kHost, and it counts as a key like any
    // other.
    EXPECT_TRUE(store.KeyExists("software\\Brannock"));
    EXPECT_EQ(store.ReadString("software\\brannock\\kolvane", "DIRECTORY", 260), "/opt/kolvane");
}

TEST_F(RegistryFileTest, ReadStringNeedsRoomForTheTerminatorInCodePageBytes) {
    // With room for 260 bytes and one taken by the terminator, 259 are left for text. 129
    // full-width characters at two bytes each plus "a" make 259 and fit; 130 of them make 260 and
    // do not. Counting UTF-8 bytes would give 388 for the first and refuse it wrongly.
    const struct {
        const char* what;
        std::string value;
        bool fits;
    } cases[] = {
        {"259 ASCII bytes", std::string(259, 'a'), true},
        {"260 ASCII bytes", std::string(260, 'a'), false},
        // 129 full-width characters are 258 code-page bytes (387 in UTF-8): they fit.
        {"258 + 1 code-page bytes",
         [] {
             std::string s;
             for (int i = 0; i < 129; ++i) s += "盛";
             return s + "a";
         }(),
         true},
        {"half-width katakana count one byte",
         [] {
             std::string s;
             for (int i = 0; i < 259; ++i) s += "ｷ";
             return s;
         }(),
         true},
        {"260 code-page bytes",
         [] {
             std::string s;
             for (int i = 0; i < 130; ++i) s += "盛";
             return s;
         }(),
         false},
    };
    ASSERT_TRUE(store.CreateKey(kHost));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The write succeeds for the long values too: the limit belongs to the read.
        ASSERT_TRUE(store.WriteString(kHost, "Directory", c.value));
        const std::optional<std::string> read = store.ReadString(kHost, "Directory", 260);
        if (c.fits) {
            EXPECT_EQ(read, c.value);
        } else {
            // A value that is too long reads as nothing at all, not as a shortened text that a
            // caller could take for the real path.
            EXPECT_EQ(read, std::nullopt);
        }
    }
}

TEST_F(RegistryFileTest, MissingKeysAndValuesReadAsNothing) {
    EXPECT_FALSE(store.KeyExists(kHost));  // no file yet: an empty hive
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), std::nullopt);
    // The two reads above must not have made the file or its folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(store.CreateKey(kHost));  // the first change makes the folder and the file
    EXPECT_TRUE(store.KeyExists(kHost));
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), std::nullopt);
    EXPECT_EQ(store.ReadString(kHost + std::string("\\Add-in"), "Directory", 260), std::nullopt);
}

TEST_F(RegistryFileTest, ValuesOfAMissingKeyAreRefused) {
    ASSERT_TRUE(store.CreateKey(kHost));
    const std::string before = ReadBytes(path);
    // The single-value writes do not create a key, unlike WriteValues, which makes the missing
    // ones on its way.
    EXPECT_FALSE(store.WriteString("Software\\Elsewhere", "A", "1"));
    EXPECT_FALSE(store.WriteDword("Software\\Elsewhere", "A", 1));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(RegistryFileTest, DeleteKeyFailsForAMissingKeyOrOneWithSubKeys) {
    const std::string addin = std::string(kHost) + "\\Add-in\\bermwise";
    EXPECT_FALSE(store.DeleteKey(addin));  // no file at all
    // One call for the deepest path creates Add-in as well, which the checks below rely on.
    ASSERT_TRUE(store.CreateKey(addin));
    ASSERT_TRUE(store.WriteString(addin, "Module", "bermwise.exe"));
    // Removing Add-in here would leave the bermwise section without its parent, so the sub-key has
    // to go first.
    EXPECT_FALSE(store.DeleteKey(std::string(kHost) + "\\Add-in"));  // has a sub-key
    EXPECT_FALSE(store.DeleteKey(std::string(kHost) + "\\Add-in\\other"));

    EXPECT_TRUE(store.DeleteKey(addin));
    EXPECT_FALSE(store.KeyExists(addin));
    EXPECT_TRUE(store.KeyExists(std::string(kHost) + "\\Add-in"));       // its parent stays
    EXPECT_EQ(ReadBytes(path).find("bermwise.exe"), std::string::npos);  // values went with it
    EXPECT_FALSE(store.DeleteKey(addin));                                // a second time: missing
}

TEST_F(RegistryFileTest, BadNamesAndLineBreaksAreRefused) {
    ASSERT_TRUE(store.CreateKey(kHost));
    const std::string before = ReadBytes(path);
    // The first four break the path into parts of which at least one is empty: the whole key, the
    // first, the last or a middle one. The fifth would split its section header over two lines of
    // the file.
    for (const char* key : {"", "\\Software", "Software\\", "Software\\\\Brannock", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.CreateKey(key));
        EXPECT_FALSE(store.KeyExists(key));
    }
    EXPECT_FALSE(store.WriteString(kHost, "Directory", "two\r\nlines"));
    EXPECT_FALSE(store.WriteString(kHost, "Direc\ntory", "x"));
    // The length of 10 counts the NUL in the middle; without it the string would be plain "nul", a
    // valid value, and the refusal would go untested.
    EXPECT_FALSE(store.WriteString(kHost, "Directory", std::string("nul\0inside", 10)));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(RegistryFileTest, ContentItDoesNotEditSurvivesARewrite) {
    std::filesystem::create_directories(scratch.File("kolvane"));
    // A file as another hand might leave it: the sections stand out of tree order, the parents of
    // Kolvane have no sections of their own, and the Blob value runs on over two lines.
    const std::string foreign =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"  // byte order mark, LF line ends
        "\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
        "\"Kept\"=\"yes\"\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\n"
        "; written by hand\n"
        "@=\"default\"\n"
        "\"Blob\"=hex:01,02,03,\\\n"
        "  04,05\n"
        "\"Directory\"=\"C:\\Kolvane\"\n";  // an unescaped backslash as typed by hand
    WriteBytes(path, foreign);

    // A backslash before a letter such as K escapes nothing and is read as itself.
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), "C:\\Kolvane");
    // The empty name asks for the key's default value, which the file writes as @ without quotes.
    EXPECT_EQ(store.ReadString(kHost, "", 260), "default");
    ASSERT_TRUE(store.WriteString(kHost, "Version", "2.00"));
    // The rewrite keeps content but settles form: the byte order mark goes, LF becomes CR LF,
    // missing parents appear, and HKEY_CURRENT_USER moves ahead of HKEY_LOCAL_MACHINE. The
    // hand-typed backslash comes out doubled. The comment and both Blob lines stay where they were
    // among the values, and the new one goes to the end.
    EXPECT_EQ(ReadBytes(path),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software]\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock]\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
              "; written by hand\r\n"
              "@=\"default\"\r\n"
              "\"Blob\"=hex:01,02,03,\\\r\n"
              "  04,05\r\n"
              "\"Directory\"=\"C:\\\\Kolvane\"\r\n"
              "\"Version\"=\"2.00\"\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
              "\"Kept\"=\"yes\"\r\n"
              "\r\n");
}

TEST_F(RegistryFileTest, AFileThatIsNoHiveIsNeitherReadNorRewritten) {
    std::filesystem::create_directories(scratch.File("kolvane"));
    const std::string cases[] = {
        "just some notes\r\n",
        std::string("\xFF\xFEW\0i\0n\0", 8),  // a UTF-16 export: not ours to rewrite
    };
    // A missing file counts as an empty hive, but one with unknown content must not: treating it
    // as empty would let the first CreateKey overwrite it. So reads find nothing, changes fail and
    // the bytes stay.
    for (const std::string& bytes : cases) {
        WriteBytes(path, bytes);
        EXPECT_FALSE(store.CreateKey(kHost));
        EXPECT_FALSE(store.KeyExists(kHost));
        EXPECT_EQ(store.ReadString(kHost, "Directory", 260), std::nullopt);
        EXPECT_FALSE(store.DeleteKey(kHost));
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST(DefaultRegistryPath, FollowsTheEnvironment) {
    // The rows go down the order of precedence. BERMWISE_REGISTRY names the file itself, while
    // XDG_CONFIG_HOME and HOME name folders to which the rest of the path is added, with .config
    // in between for HOME.
    const struct {
        const char* registry;
        const char* config;
        const char* home;
        const char* path;
    } cases[] = {
        {"/tmp/own.reg", "/cfg", "/home/u", "/tmp/own.reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/kolvane/HKCU.reg"},
        {"", "/cfg", "/home/u", "/cfg/kolvane/HKCU.reg"},  // empty means unset
        {nullptr, nullptr, "/home/u", "/home/u/.config/kolvane/HKCU.reg"},
        {nullptr, "", "/home/u", "/home/u/.config/kolvane/HKCU.reg"},
    };
    // The test changes the process's environment; it is put back for the tests that follow.
    struct Saved {
        const char* name;
        // No value means the variable was not set, which differs from set but empty; the restore
        // at the end keeps the two apart.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"BERMWISE_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        // The text is copied because the pointer from getenv may go stale once setenv or unsetenv
        // changes that variable.
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // A null pointer stands for unset, both in the table above and when the saved values are put
    // back; setenv itself takes no null value.
    auto set = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        set("BERMWISE_REGISTRY", c.registry);
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        // EXPECT_EQ lets the loop go on after a mismatch, so the restore below is still reached.
        EXPECT_EQ(DefaultRegistryPath(), c.path);
    }
    for (const Saved& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);
}

// Child processes report through their exit status only; gtest assertions stay in the parent.
int WaitFor(pid_t child) {
    int status = 0;
    // A failed wait or a death by signal gives -1, which no exit status can equal, since those lie
    // between 0 and 255.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// "w<writer>v<value>", built by appending (GCC 12 misreports "w" + std::to_string at -O3).
std::string ValueName(int writer, int value) {
    std::string name = "w";
    name += std::to_string(writer);
    // The letter between the numbers keeps names apart: writer 1 with value 12 gives w1v12, writer
    // 11 with value 2 gives w11v2.
    name += 'v';
    name += std::to_string(value);
    return name;
}

TEST_F(RegistryFileTest, WritersInSeveralProcessesLoseNoValue) {
    // The key must be there before the fork, since the children write single values and those are
    // refused for a missing key.
    ASSERT_TRUE(store.CreateKey(kHost));
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit with its count of failures, at most 25 and so within an
        // exit status. That skips the destructors it inherited, among them that of the scratch
        // folder the parent still uses.
        if (child == 0) {
            // Each child opens a store of its own, so the writers share nothing but the files on
            // disk.
            RegistryFile mine(path, text);
            int failures = 0;
            for (int v = 0; v < kValues; ++v) {
                const std::string name = ValueName(w, v);
                if (!mine.WriteString(kHost, name, name)) ++failures;
            }
            ::_exit(failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) EXPECT_EQ(WaitFor(child), 0);
    // A change reads the file and writes it out again whole. Two writers overlapping without a
    // lock would each drop what the other had just added, so all 4 x 25 = 100 values are looked
    // up.
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValues; ++v) {
            EXPECT_EQ(store.ReadString(kHost, ValueName(w, v), 260), ValueName(w, v));
        }
    }
}

TEST_F(RegistryFileTest, ACrashBeforeTheRenameLeavesTheOldFile) {
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "Directory", "/opt/kolvane"));
    const std::string before = ReadBytes(path);

    // The number tells the two ways out of the child apart: 42 comes from the callback, 0 from a
    // write that returned. Being constexpr, it can be used in the lambda without a capture.
    constexpr int kCrashed = 42;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies with the new text on disk beside the file and the lock held.
        RegistryFile dying(path, text, [] { ::_exit(kCrashed); });
        (void)dying.WriteString(kHost, "Directory", "/elsewhere");
        ::_exit(0);
    }
    ASSERT_EQ(WaitFor(child), kCrashed);
    EXPECT_EQ(ReadBytes(path), before);
    // The new text in the temporary shows that the callback runs after the writing and before the
    // rename.
    EXPECT_NE(ReadBytes(path + ".tmp").find("/elsewhere"), std::string::npos);
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), "/opt/kolvane");

    // The dead writer's lock went with it, and its temporary is overwritten by the next one.
    ASSERT_TRUE(store.WriteString(kHost, "Version", "2.00"));
    // The abandoned /elsewhere must not come back: the next write starts from the hive itself, not
    // from the temporary left beside it.
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), "/opt/kolvane");
    EXPECT_EQ(store.ReadString(kHost, "Version", 260), "2.00");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(RegistryFileTest, AnotherProgramsKeysAndValuesComeBackByteForByte) {
    // Each file is already in the writer's form (CR LF, sections in tree order), so a rewrite
    // that changes one of our values must give every other byte back.
    std::filesystem::create_directories(scratch.File("kolvane"));
    // A backslash at the end of a hex line carries the value on to the next line, even a blank
    // one, so that blank line does not end the section. In the third case the extra carriage
    // returns belong to their lines: a lone CR is no line end here, unlike in
    // PosixTextFiles::ReadLines.
    const struct {
        const char* what;
        std::string ours;  // the section our change goes into, as it is before
        std::string theirs;
    } cases[] = {
        {"a continued value ended by a blank line, then another value",
         "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n\"Version\"=\"1.00\"\r\n\r\n",
         "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
         "\"Blob\"=hex:01,02,\\\r\n"
         "\r\n"
         "\"Keep\"=\"me\"\r\n"
         "\r\n"},
        {"a continued value at the end of its section",
         "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n\"Version\"=\"1.00\"\r\n\r\n",
         "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
         "\"Keep\"=\"me\"\r\n"
         "\"Blob\"=hex:01,02,\\\r\n"
         "\r\n"
         "[HKEY_CURRENT_USER\\Software\\Other\\Inner]\r\n"
         "\"Also\"=\"kept\"\r\n"
         "\r\n"},
        {"lines that end in carriage returns of their own",
         "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n\"Version\"=\"1.00\"\r\n\r\n",
         "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
         "\"Odd\"=\"x\"\r\r\n"
         "; note\r\r\r\n"
         "\"Multi\"=hex(7):41,00,\\\r\r\n"
         "  00,00\r\n"
         "\r\n"},
    };
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    // Both parents already have their sections, so the rewrite has none to add and the expected
    // text can be put together from the same pieces.
    const std::string parents =
        "[HKEY_CURRENT_USER\\Software]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brannock]\r\n\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, header + parents + c.ours + c.theirs);
        for (int rewrite = 1; rewrite <= 3; ++rewrite) {  // a loss would grow with each one
            ASSERT_TRUE(store.WriteString(kHost, "Version", "2.00"));
            // From the second round on the value is already 2.00, yet the result must stay the
            // same. A blank line added or a carriage return dropped per rewrite would show here.
            EXPECT_EQ(ReadBytes(path), header + parents +
                                           "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
                                           "\"Version\"=\"2.00\"\r\n\r\n" +
                                           c.theirs);
        }
        EXPECT_EQ(store.KeyExists("Software\\Other"), true);
    }
    // This store is set up before the file is replaced underneath it, so the read has to see the
    // file as it is now. "Keep" stands after the blank line that ends Blob and must still be found
    // under Software\Other.
    RegistryFile reader(path, text);
    WriteBytes(path, header + parents + cases[0].theirs);
    EXPECT_EQ(reader.ReadString("Software\\Other", "Keep", 260), "me");
}

TEST_F(RegistryFileTest, AHiveThatIsALinkStaysALink) {
    // A shared hive reached through a link: the file it points to is replaced, and the lock
    // and the temporary lie beside that file.
    const std::string shared = scratch.File("shared/HKCU.reg");
    // Both folders are made by hand: one for the real file, one for the link to it at the path the
    // store was given.
    std::filesystem::create_directories(scratch.File("shared"));
    std::filesystem::create_directories(scratch.File("kolvane"));
    WriteBytes(shared, "Windows Registry Editor Version 5.00\r\n\r\n");
    std::filesystem::create_symlink(shared, path);
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "Directory", "/opt/kolvane"));
    // A rename onto the link's own path would put a plain file in its place and leave the shared
    // hive as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(ReadBytes(shared).find("\"Directory\"=\"/opt/kolvane\""), std::string::npos);
    // With the lock beside the real file, a process that comes through the link and one that opens
    // the shared path directly meet at the same lock.
    EXPECT_TRUE(std::filesystem::exists(shared + ".lock"));
    EXPECT_EQ(RegistryFile(shared, text).ReadString(kHost, "Directory", 260), "/opt/kolvane");
}

TEST_F(RegistryFileTest, AReadOnlyHiveRefusesEveryChangeAndStaysAsItWas) {
    ASSERT_TRUE(store.CreateKey(kHost));
    ASSERT_TRUE(store.WriteString(kHost, "Directory", "/opt/kolvane"));
    const std::string addin = std::string(kHost) + "\\Add-in";
    ASSERT_TRUE(store.CreateKey(addin));
    const std::string before = ReadBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // the owner's bit: refused for root as well
    const std::vector<RegistryValue> record = {{"Caption", std::string("x")}};
    EXPECT_FALSE(store.CreateKey(kHost));  // exists, but the store takes no change
    EXPECT_FALSE(store.CreateKey(kHost + std::string("\\New")));
    EXPECT_FALSE(store.WriteString(kHost, "Directory", "/elsewhere"));
    EXPECT_FALSE(store.WriteDword(kHost, "Icon", 1));
    // WriteValues would create the bermwise key on a writable hive, so this covers the change that
    // makes keys and values together.
    EXPECT_FALSE(store.WriteValues(addin + "\\bermwise", record));
    // Add-in has no sub-keys here, so the file's mode is the one thing that stands against the
    // delete.
    EXPECT_FALSE(store.DeleteKey(addin));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Reading goes on.
    EXPECT_EQ(store.ReadString(kHost, "Directory", 260), "/opt/kolvane");
    EXPECT_TRUE(store.KeyExists(addin));
}

TEST_F(RegistryFileTest, ARecordIsOneChangeOfTheFile) {
    int rewrites = 0;
    // The callback runs once for each rewrite, just before the rename, so the counter gives the
    // number of times the file is replaced.
    RegistryFile counted(path, text, [&] { ++rewrites; });
    const std::string key = std::string(kHost) + "\\Add-in\\bermwise";
    // The types are spelled out because they decide the form in the file: a std::string becomes a
    // quoted string, a std::uint32_t a dword.
    const std::vector<RegistryValue> record = {
        {"Caption", std::string("目標標高確保(&G)")},
        {"Module", std::string("bermwise.exe")},
        {"Icon", std::uint32_t{0}},
        {"Import", std::uint32_t{0xFFFFFFFFu}},
    };
    ASSERT_TRUE(counted.WriteValues(key, record));  // creates the keys on the way
    EXPECT_EQ(rewrites, 1);
    EXPECT_EQ(counted.ReadString(key, "Caption", 260), "目標標高確保(&G)");
    EXPECT_NE(ReadBytes(path).find("\"Import\"=dword:ffffffff\r\n"), std::string::npos);
    EXPECT_TRUE(counted.KeyExists(std::string(kHost) + "\\Add-in"));

    // One bad value refuses the whole record; nothing of it is written.
    const std::string before = ReadBytes(path);
    // The good value stands first on purpose: a writer that stored them one after the other would
    // have Version in the file before it met the line break in Vendor.
    const std::vector<RegistryValue> bad = {{"Version", std::string("2.00")},
                                            {"Vendor", std::string("two\nlines")}};
    EXPECT_FALSE(counted.WriteValues(key, bad));
    EXPECT_EQ(ReadBytes(path), before);
    // The count stays at 1, so the refusal comes before any new text reaches the point of the
    // rename.
    EXPECT_EQ(rewrites, 1);
}

TEST_F(RegistryFileTest, AKillDuringARecordLeavesTheOldFileOrTheWholeRecord) {
    // SIGKILL at a random moment of many registrations, each time into a hive of other
    // programs' keys: the file is the old one or the one with all eight values, never a part.
    std::filesystem::create_directories(scratch.File("kolvane"));
    std::string big = "Windows Registry Editor Version 5.00\r\n\r\n";
    // 3000 foreign sections come to about 287 KB, so that a rewrite takes long enough for a kill
    // to fall in the middle of it.
    for (int k = 0; k < 3000; ++k) {
        big += "[HKEY_CURRENT_USER\\Software\\Other\\K" + std::to_string(k) + "]\r\n\"Value\"=\"" +
               std::string(40, 'v') + "\"\r\n\r\n";
    }
    WriteBytes(path, big);
    const std::string key = std::string(kHost) + "\\Add-in\\bermwise";
    std::vector<RegistryValue> record;
    for (const char* name :
         {"Caption", "Description", "Module", "Version", "Vendor", "Argument", "Icon", "Import"}) {
        // All eight are strings here, Icon and Import too, because ReadString gives nothing for a
        // dword and the count below would then stop at six.
        record.push_back({name, std::string(name) + " value"});
    }
    // The fixed seed repeats the delays from run to run; where each kill lands still depends on
    // the machine.
    std::mt19937 random(13);
    int whole = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // The state found decides the trial: an installed record is deleted, a missing one is
        // written. Deletes and writes are thus both interrupted, and a change that was killed
        // early is tried again in the next trial.
        const bool installedBefore = store.KeyExists(key);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RegistryFile mine(path, text);
            const bool ok = installedBefore ? mine.DeleteKey(key) : mine.WriteValues(key, record);
            ::_exit(ok ? 0 : 1);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
        ::kill(child, SIGKILL);
        // The status is not looked at, as the child may have been killed or may have finished
        // first. Until it is waited for, its pid stays taken, so the late signal cannot reach
        // another process.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        RegistryFile reader(path, text);
        int present = 0;
        for (const RegistryValue& value : record) {
            present += reader.ReadString(key, value.name, 260).has_value() ? 1 : 0;
        }
        // Anything between, such as 3 of 8, would mean that part of a record had reached the file.
        ASSERT_TRUE(present == 0 || present == 8) << present << " of 8 after trial " << trial;
        // K2999 is the last foreign section put into the starting file and stands for the other
        // programs' keys, which neither a write nor a delete may cost.
        EXPECT_EQ(reader.ReadString("Software\\Other\\K2999", "Value", 260), std::string(40, 'v'));
        // A trial counts when the state flipped: 8 present where there was no record, or 0 present
        // where there was one. A change killed before its rename leaves the state alone and adds
        // 0.
        whole += (present == 8) != installedBefore ? 1 : 0;
    }
    // The count is recorded and not asserted, since it depends on timing: on a slow machine few of
    // the 40 changes may get through within their 0 to 6 ms.
    RecordProperty("completed_changes", whole);
}

}  // namespace
}  // namespace bermwise::platform::posix
