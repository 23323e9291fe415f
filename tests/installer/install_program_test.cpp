// tests/installer/install_program_test.cpp - the built `install` run as the host's user would
// run it, with a scratch home and registry and no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/string_table.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace bermwise::installer {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using Outcome = test::ChildOutcome;

// A scratch home with the host "installed" under it; runs the program there.
class InstallProgram : public ::testing::Test {
protected:
    TempDir scratch;
    std::string registry = scratch.File("HKCU.reg");
    std::string hostFolder = scratch.File("kolvane");
    std::string addin = scratch.File("kolvane/Addin/bermwise.exe");

    // Writes the hive as the host leaves it: its Directory, and optionally our record.
    void HostRegistry(const std::string& directory, bool registered) {
        std::string text =
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
            "\"Directory\"=\"" +
            directory + "\"\r\n\r\n";
        if (registered) {
            text +=
                "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane\\Add-in\\bermwise]\r\n"
                "\"Module\"=\"bermwise.exe\"\r\n\r\n";
        }
        WriteBytes(registry, text);
    }

    Outcome Run(const std::vector<std::string>& arguments) {
        test::ChildOptions options;
        options.environment = {"HOME=" + scratch.path(), "BERMWISE_REGISTRY=" + registry,
                               "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};  // no DISPLAY, no Qt platform
        return test::RunChild(BERMWISE_INSTALL_PROGRAM, arguments, options);
    }

    [[nodiscard]] bool Registered() const {
        return ReadBytes(registry).find("Add-in\\bermwise]") != std::string::npos;
    }
};

TEST_F(InstallProgram, WithoutTheHostsDirectoryItFailsWhateverTheCommandLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"/u"}, {"nonsense"}}) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 255);  // -1 as a POSIX shell sees it
        EXPECT_EQ(outcome.errors, "Install: " + std::string(kFailureMessage) + "\n");
    }
    // Looking for a host that is not there leaves no key of it behind.
    EXPECT_FALSE(std::filesystem::exists(registry) &&
                 ReadBytes(registry).find("Brannock") != std::string::npos);
}

TEST_F(InstallProgram, AnythingButTheSwitchIsAnInvalidParameter) {
    HostRegistry(hostFolder, true);
    std::filesystem::create_directories(hostFolder + "/Addin");
    WriteBytes(addin, "placed");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/u "}, {"/u", ""}, {"-x"}, {"/u", "/u"}, {"u"}}) {
        SCOPED_TRACE(args[0] + "|" + std::to_string(args.size()));
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 255);
        EXPECT_EQ(outcome.errors, "Install: 無効なパラメータです。\n");
        EXPECT_TRUE(Registered());
        EXPECT_EQ(ReadBytes(addin), "placed");
    }
}

TEST_F(InstallProgram, UninstallReportsEachOutcomeByItsExitCode) {
    HostRegistry(hostFolder, true);
    std::filesystem::create_directories(hostFolder + "/Addin");
    WriteBytes(addin, "placed");

    Outcome outcome = Run({"/U"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(Registered());
    EXPECT_FALSE(std::filesystem::exists(addin));
    EXPECT_EQ(outcome.errors, "");  // uninstall never shows a message

    WriteBytes(addin, "placed by hand");
    outcome = Run({"/u"});
    EXPECT_EQ(outcome.exitCode, 2);  // no record: nothing else is touched
    EXPECT_EQ(ReadBytes(addin), "placed by hand");

    std::filesystem::remove(addin);
    HostRegistry(hostFolder, true);
    outcome = Run({"-u"});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_FALSE(Registered());

    HostRegistry("", true);
    outcome = Run({"-U"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_FALSE(Registered());
    EXPECT_EQ(outcome.errors, "");
}

TEST_F(InstallProgram, WithoutADisplayTheDialogPathInstallsNothing) {
    HostRegistry(hostFolder, false);
    std::filesystem::create_directories(hostFolder + "/Addin");
    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "Install: " + std::string(kNoDisplayMessage) + "\n");
    EXPECT_FALSE(Registered());
    EXPECT_FALSE(std::filesystem::exists(addin));
}

}  // namespace
}  // namespace bermwise::installer
