// tests/installer/install_flow_test.cpp - an install through the dialog's Start button on the
// real POSIX backends: the registry file, the program file carried by `install`, uninstall.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "installer/embedded_program.h"
#include "installer/installer.h"
#include "installer/string_table.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/program_files.h"
#include "platform/posix/registry_file.h"
#include "tests/installer/installer_fakes.h"
#include "tests/support/temp_dir.h"

namespace bermwise::installer {
namespace {

using platform::MessageIcon;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The host installed in a scratch folder, its registry a file there; only the dialog, its
// message boxes and the window list are stand-ins.
struct ScratchHost {
    // Declared first because the paths and the registry below are initialized from it; members are
    // built in this order and destroyed in reverse, so the folder outlives them.
    TempDir scratch;
    std::string hostFolder = scratch.File("kolvane");
    std::string target = scratch.File("kolvane/Addin/bermwise.exe");
    // Has to stay above the registry, whose initializer uses it.
    platform::posix::PosixTextFiles text;
    platform::posix::RegistryFile registry{scratch.File("HKCU.reg"), text};
    platform::posix::PosixFileSystem files;
    platform::posix::PosixProgramFiles programs;
    test::FakeProcess process;
    test::FakeDialogs dialogs;
    test::ScriptedInstallDialog installDialog;
    test::FakeWindows windows;

    explicit ScratchHost(bool addinFolder) {
        // The constructor body runs after the registry member is built, so the hive's content
        // reaches the installer only if the store reads the file later than its own construction.
        WriteBytes(scratch.File("HKCU.reg"),
                   "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n"
                   "\"Directory\"=\"" +
                       hostFolder + "\"\r\n\r\n");
        // The Addin folder decides whether the program can be placed; the host folder itself
        // exists either way.
        std::filesystem::create_directories(addinFolder ? hostFolder + "/Addin" : hostFolder);
    }
    // Builds a new installer for each run, so a second run knows of the first only through the
    // files on disk. The messages in the fake dialogs add up over the runs.
    int Run(const std::string& commandLine) {
        process.commandLine = commandLine;
        return Installer({registry, files, programs, process, dialogs, installDialog, windows},
                         EmbeddedProgram())
            .Run();
    }
};

// Searched for as one unbroken piece of the hive, so the order of the values, the CRLF line ends
// and the empty parent key ahead of the record are all checked.
const std::string kRecord =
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
    "\r\n";

TEST(InstallFlow, StartPlacesTheBuiltProgramAndWritesTheRecordInOrder) {
    ScratchHost host(true);
    // The install has to replace a file that is already there.
    WriteBytes(host.target, "an older version");
    EXPECT_EQ(host.Run(""), 0);

    const std::string built = ReadBytes(BERMWISE_ADDIN_PROGRAM);
    // Keeps an empty or stub program from making the comparison below meaningless.
    ASSERT_GT(built.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two whole binaries.
    EXPECT_TRUE(ReadBytes(host.target) == built) << "placed file differs from the built program";
    struct stat info {};
    ASSERT_EQ(::stat(host.target.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits; 0755 lets
    // everyone run the program and only its owner change it.
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    const std::string hive = ReadBytes(host.scratch.File("HKCU.reg"));
    EXPECT_NE(hive.find(kRecord), std::string::npos) << hive;
    EXPECT_EQ(host.dialogs.messages,
              (std::vector<test::FakeDialogs::Message>{
                  {"Install", "正常にインストールされました。", MessageIcon::Information}}));

    // And out again: the record and the file go, a second time there is no record.
    EXPECT_EQ(host.Run("/u"), 0);
    EXPECT_FALSE(std::filesystem::exists(host.target));
    // Looks for the add-in's own key only; the parent Add-in key may stay behind.
    EXPECT_EQ(ReadBytes(host.scratch.File("HKCU.reg")).find("Add-in\\bermwise]"),
              std::string::npos);
    EXPECT_EQ(host.Run("/u"), 2);
}

TEST(InstallFlow, WithoutTheAddinFolderTheRecordIsWrittenButNoFilePlaced) {
    ScratchHost host(false);
    // The exit code is 0 although no file could be placed: it tells how the dialog went, and the
    // failure shows in the message.
    EXPECT_EQ(host.Run(""), 0);
    // The installer doesn't create the missing folder itself.
    EXPECT_FALSE(std::filesystem::exists(host.hostFolder + "/Addin"));
    EXPECT_NE(ReadBytes(host.scratch.File("HKCU.reg")).find(kRecord), std::string::npos);
    EXPECT_EQ(host.dialogs.messages,
              (std::vector<test::FakeDialogs::Message>{
                  {"Install", std::string(kFailureMessage), MessageIcon::Error}}));
}

}  // namespace
}  // namespace bermwise::installer
