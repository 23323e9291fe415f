// tests/installer/installer_test.cpp - the installer's decisions over in-memory fakes: the
// command line, the record it writes, where the program goes, uninstall's results, the host test.
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "installer/string_table.h"
#include "tests/installer/installer_fakes.h"

namespace bermwise::installer {
namespace {

using platform::MessageIcon;
using test::FakeDialogs;
using test::FakeRegistry;
using test::InstallerFakes;
using Answer = test::ScriptedInstallDialog::Answer;

// The three paths nest, but FakeRegistry matches a path exactly and setting one key does not make
// its parents. Only WriteValues fills in the keys above. A test that sets kSubKey alone therefore
// runs without an Add-in key.
const std::string kHost = "Software\\Brannock\\Kolvane";
const std::string kAddin = "Software\\Brannock\\Kolvane\\Add-in";
const std::string kSubKey = "Software\\Brannock\\Kolvane\\Add-in\\bermwise";
// Must equal what TargetPath gives for InstalledHost's default directory with the fake's '/'
// separator, because tests place, hold and look up the program under this path.
const std::string kTarget = "/opt/kolvane/Addin/bermwise.exe";
// The bytes are only compared with what was written. They must not be empty, since
// FakeProgramFiles refuses an empty program.
const std::vector<unsigned char> kProgram = {0x7F, 'E', 'L', 'F', 1, 2, 3};

FakeDialogs::Message Failure() {
    return {"Install", std::string(kFailureMessage), MessageIcon::Error};
}

// A host that is installed at /opt/kolvane with its Addin folder.
struct InstalledHost : InstallerFakes {
    // Also used with an empty directory: the value is then present but empty, and the listed
    // folder becomes "/Addin". A write there would succeed in the fake, so a test that sees no
    // write shows the installer itself held back.
    explicit InstalledHost(std::string directory = "/opt/kolvane") {
        registry.keys[kHost];
        registry.SetString(kHost, "Directory", directory);
        programs.folders.insert(directory + "/Addin");
    }
    // Each call builds a new Installer over the same fakes, so whatever a test arranged beforehand
    // is met by the run, and what the run leaves behind can be checked afterwards.
    int Run(const std::string& commandLine, std::span<const unsigned char> program = kProgram) {
        process.commandLine = commandLine;
        return Installer(Platform(), program).Run();
    }
};

// Three hosts without a usable directory are crossed with an install line, an uninstall line and a
// meaningless one. All nine runs must end alike, in -1 and the failure message, which shows that
// the directory is settled before the line is looked at.
TEST(InstallerRun, WithoutTheHostsDirectoryItStopsBeforeLookingAtTheCommandLine) {
    const struct {
        const char* what;
        std::function<void(InstallerFakes&)> arrange;
    } hosts[] = {
        {"no Directory value", [](InstallerFakes&) {}},
        {"host key cannot be created",
         [](InstallerFakes& f) { f.registry.refuseCreate = {kHost}; }},
        {"Directory too long",
         [](InstallerFakes& f) {
             // One character too many: 260 characters and the terminator need 261 bytes, and
             // ReadString gives nothing when that exceeds the capacity of 260.
             f.registry.SetString(kHost, "Directory", std::string(260, 'a'));
         }},
    };
    for (const auto& host : hosts) {
        for (const char* line : {"", "/u", "nonsense"}) {
            SCOPED_TRACE(std::string(host.what) + " / " + line);
            InstallerFakes f;
            host.arrange(f);
            f.process.commandLine = line;
            EXPECT_EQ(Installer(f.Platform(), kProgram).Run(), -1);
            EXPECT_EQ(f.dialogs.messages, std::vector{Failure()});
            EXPECT_TRUE(f.installDialog.shown.empty());
            EXPECT_EQ(f.registry.keys.count(kAddin), 0u);
        }
    }
}

TEST(InstallerRun, TheHostKeyIsNeverCreatedAndDirectoryReadInto260Bytes) {
    InstallerFakes f;
    Installer installer(f.Platform(), kProgram);
    EXPECT_FALSE(installer.LoadSettings());
    EXPECT_TRUE(f.registry.keys.empty());  // no host: no key of it is made
    // The first failure must leave nothing behind that lets a second call on the same object
    // succeed.
    EXPECT_FALSE(installer.LoadSettings());

    f.registry.keys[kHost];
    EXPECT_FALSE(installer.LoadSettings());
    // LoadSettings has run three times by now, yet there is one entry: without the host key the
    // first two calls gave up before reading anything.
    EXPECT_EQ(f.registry.capacities, std::vector<std::size_t>{260});
    // The longest directory that fits: 259 characters and the terminator fill the 260 bytes
    // exactly.
    f.registry.SetString(kHost, "Directory", std::string(259, 'a'));
    EXPECT_TRUE(installer.LoadSettings());
    EXPECT_EQ(installer.HostDirectory(), std::string(259, 'a'));
}

// Every case starts with a registered and placed add-in and a dialog that is cancelled. Only an
// uninstall can then remove the key and the file, so their state afterwards tells which way the
// line was taken.
TEST(InstallerRun, TheCommandLineChoosesDialogUninstallOrRefusal) {
    const struct {
        const char* line;
        int exitCode;
        bool dialog;
        bool uninstalled;
    } cases[] = {
        {"", 0, true, false},
        {"/u", 0, false, true},
        {"/U", 0, false, true},
        {"-u", 0, false, true},
        {"-U", 0, false, true},
        {"/u ", -1, false, false},  // the whole text is compared, blanks and all
        {" /u", -1, false, false},
        {"/u /u", -1, false, false},
        {"u", -1, false, false},
        {"/uninstall", -1, false, false},
        {"/x", -1, false, false},
        {"／ｕ", -1, false, false},  // full-width look-alikes are no switch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.line + "]");
        InstalledHost f;
        f.installDialog.answer = Answer::Cancel;
        // The Add-in key above it is not set, and the uninstall lines must still return 0: having
        // no parent key to tidy up is not a failure.
        f.registry.keys[kSubKey];
        f.files.Add(kTarget);
        EXPECT_EQ(f.Run(c.line), c.exitCode);
        EXPECT_EQ(f.installDialog.shown.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(f.registry.keys.count(kSubKey), c.uninstalled ? 0u : 1u);
        EXPECT_EQ(f.files.FileExists(kTarget), !c.uninstalled);
        if (c.exitCode == -1) {
            // A refused line has its own text, so it can be told from the failure message shown
            // when the host's directory is missing, although both runs return -1.
            const FakeDialogs::Message invalid{"Install", "無効なパラメータです。",
                                               MessageIcon::Error};
            EXPECT_EQ(f.dialogs.messages, std::vector{invalid});
        } else {
            EXPECT_TRUE(f.dialogs.messages.empty());  // uninstall and cancel say nothing
        }
    }
}

TEST(InstallerRun, TheDialogShowsTheAddinAndItsButtons) {
    InstalledHost f;
    f.installDialog.answer = Answer::Cancel;
    ASSERT_EQ(f.Run(""), 0);
    // Must stop the test on a mismatch, because shown[0] on an empty vector is undefined. The same
    // holds for the count of fields ahead of the loop.
    ASSERT_EQ(f.installDialog.shown.size(), 1u);
    const platform::InstallDialogContent& shown = f.installDialog.shown[0];
    EXPECT_EQ(shown.caption, "Install");
    EXPECT_EQ(shown.instruction, "以下のKolvane用アドインモジュールをインストールします。");
    ASSERT_EQ(shown.fields.size(), 4u);
    const std::pair<const char*, const char*> fields[] = {
        {"名称:", "bermwise"},
        {"バージョン:", "2.00"},
        {"提供元:", "Fernhollow co."},
        {"説明:", "計算最終日に確保する盛土標高を計算"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown.fields[i].label, fields[i].first);
        EXPECT_EQ(shown.fields[i].value, fields[i].second);
    }
    EXPECT_EQ(shown.startLabel, "開始");
    EXPECT_EQ(shown.cancelLabel, "ｷｬﾝｾﾙ");
}

TEST(InstallerRun, CancelDoesNothing) {
    InstalledHost f;
    f.installDialog.answer = Answer::Cancel;
    // A copy, not a reference, so it keeps the state before the run. Comparing the maps covers
    // each key with its values and their order.
    const auto before = f.registry.keys;
    EXPECT_EQ(f.Run(""), 0);
    EXPECT_EQ(f.registry.keys, before);
    EXPECT_TRUE(f.programs.written.empty());
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(InstallerRun, WithoutADisplayNothingIsInstalledAndTheReasonIsShown) {
    InstalledHost f;
    f.installDialog.answer = Answer::NoDisplay;
    // With NoDisplay the fake returns false without calling onStart, so no install step can run.
    // The exit code 1 sets this apart from a cancelled dialog (0) and a refused line (-1).
    EXPECT_EQ(f.Run(""), 1);
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<FakeDialogs::Message>{
                  {"Install", std::string(kNoDisplayMessage), MessageIcon::Error}}));
    EXPECT_EQ(f.registry.keys.count(kAddin), 0u);
    EXPECT_TRUE(f.programs.written.empty());
}

// The dialog's default answer is Start, so onStart does the whole install inside RunInstallDialog,
// before Run returns.
TEST(InstallerStart, RegistersTheEightValuesInOrderAndPlacesTheProgram) {
    InstalledHost f;
    EXPECT_EQ(f.Run(""), 0);
    using V = FakeRegistry::Value;
    // FakeRegistry keeps values in the order of first writing and vectors compare in order, so a
    // swapped pair fails. Empty braces mean that the value has no data of that type: Icon is a
    // DWORD that is present and 0, which is not equal to a missing one.
    EXPECT_EQ(f.registry.keys[kSubKey],
              (std::vector<V>{{"Caption", "目標標高確保(&G)", {}},
                              {"Description", "計算最終日に確保する盛土標高を計算", {}},
                              {"Module", "bermwise.exe", {}},
                              {"Version", "2.00", {}},
                              {"Vendor", "Fernhollow co.", {}},
                              {"Argument", "-a %1", {}},
                              {"Icon", {}, 0u},
                              {"Import", {}, 0xFFFFFFFFu}}));
    EXPECT_EQ(f.registry.keys.count(kAddin), 1u);
    // Indexing adds an empty entry if nothing was written to kTarget. The check still fails then,
    // as kProgram is not empty.
    EXPECT_EQ(f.programs.written[kTarget], kProgram);
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<FakeDialogs::Message>{
                  {"Install", "正常にインストールされました。", MessageIcon::Information}}));
}

TEST(InstallerStart, ARunningHostGetsTheHintToRefreshItsAddins) {
    InstalledHost f;
    // Only the second title holds " - Kolvane". The first shows that the search goes on past a
    // window that does not match.
    f.windows.titles = {"端末", "site.kvp - Kolvane"};
    EXPECT_EQ(f.Run(""), 0);
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<FakeDialogs::Message>{
                  {"Install",
                   "正常にインストールされました。\r\n"
                   "このモジュールを有効にするには、ツールメニューからオプションを選択し、"
                   "追加機能の最新の情報に更新\r\n"
                   "を実行するか、Kolvane.exeを再起動してください。",
                   MessageIcon::Information}}));
}

TEST(InstallerStart, EachFailureEndsInTheOneFailureMessage) {
    const struct {
        const char* what;
        std::function<void(InstalledHost&)> arrange;
        bool registered;  // the record stays when only the extraction failed
    } cases[] = {
        {"no Addin folder", [](InstalledHost& f) { f.programs.folders.clear(); }, true},
        {"Add-in key refused", [](InstalledHost& f) { f.registry.refuseCreate = {kAddin}; }, false},
        {"sub-key refused", [](InstalledHost& f) { f.registry.refuseCreate = {kSubKey}; }, false},
        // A record without its Argument cannot start the add-in: no use placing the program,
        // and the record is one change, so none of it is written.
        {"one value refused", [](InstalledHost& f) { f.registry.refuseWrite = {"Argument"}; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledHost f;
        f.windows.titles = {"site.kvp - Kolvane"};  // the host test runs after success only
        // The refusals act before any change. With kAddin refused, WriteValues walks up from
        // kSubKey, meets kAddin as the second path and returns false while no key has been made
        // yet.
        c.arrange(f);
        EXPECT_EQ(f.Run(""), 0);  // the dialog's result, whatever the install did
        EXPECT_EQ(f.dialogs.messages, std::vector{Failure()});
        EXPECT_TRUE(f.programs.written.empty());
        // The count comes first so that indexing cannot create the key being asked about. A key
        // without values counts as not registered.
        EXPECT_EQ(f.registry.keys.count(kSubKey) == 1 && !f.registry.keys[kSubKey].empty(),
                  c.registered);
    }
}

TEST(InstallerStart, AnEmptyDirectoryOrMissingProgramFailsAfterRegistering) {
    {
        // An empty Directory is not a missing one: it is read successfully (0 + 1 bytes fit), so
        // the run reaches the dialog and writes the record, and fails only when the program is to
        // be placed.
        InstalledHost f("");
        EXPECT_EQ(f.Run(""), 0);
        EXPECT_EQ(f.dialogs.messages, std::vector{Failure()});
        EXPECT_EQ(f.registry.keys[kSubKey].size(), 8u);
        EXPECT_TRUE(f.programs.written.empty());
    }
    {
        InstalledHost f;
        // The Addin folder exists here, so the empty program is the only thing that can stop the
        // placing.
        EXPECT_EQ(f.Run("", {}), 0);
        EXPECT_EQ(f.dialogs.messages, std::vector{Failure()});
        EXPECT_EQ(f.registry.keys[kSubKey].size(), 8u);
        EXPECT_TRUE(f.programs.written.empty());
    }
}

// A separator is added before Addin only when the directory does not end in one already, and a
// closing backslash counts even where the platform uses '/'. So "C:\Kolvane\" gets no second
// separator before Addin, while the platform's own '/' still goes before the file name.
TEST(InstallerTarget, OneSeparatorBeforeAddin) {
    const struct {
        char separator;
        const char* directory;
        const char* target;
    } cases[] = {
        {'/', "/opt/kolvane", "/opt/kolvane/Addin/bermwise.exe"},
        {'/', "/opt/kolvane/", "/opt/kolvane/Addin/bermwise.exe"},
        {'/', "C:\\Kolvane\\", "C:\\Kolvane\\Addin/bermwise.exe"},  // the host's own form
        {'\\', "C:\\Kolvane", "C:\\Kolvane\\Addin\\bermwise.exe"},
        {'\\', "C:\\Kolvane\\", "C:\\Kolvane\\Addin\\bermwise.exe"},
        {'/', "/", "/Addin/bermwise.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        InstallerFakes f;
        f.programs.separator = c.separator;
        f.registry.SetString(kHost, "Directory", c.directory);
        Installer installer(f.Platform(), kProgram);
        // TargetPath builds on the directory that LoadSettings has read, so loading has to come
        // first and succeed.
        ASSERT_TRUE(installer.LoadSettings());
        EXPECT_EQ(installer.TargetPath(), c.target);
    }
}

// The result names the step that failed: 2 for the record, 3 for an empty host directory, 4 for
// the program file. With 3 the record is still removed, since without a directory no later run
// could find the file either.
TEST(InstallerUninstall, ResultsTellWhatCouldNotBeRemoved) {
    const struct {
        const char* what;
        const char* directory;
        bool registered;
        bool placed;
        bool running;  // a running bermwise holds the program file
        int result;
        bool recordLeft;
    } cases[] = {
        {"both removed", "/opt/kolvane", true, true, false, 0, false},
        {"never installed", "/opt/kolvane", false, true, false, 2, false},  // file left alone
        {"no host directory", "", true, true, false, 3, false},
        {"program file missing", "/opt/kolvane", true, false, false, 4, false},
        // The record stays for the program file that is still there: the next /u removes both.
        {"program running", "/opt/kolvane", true, true, true, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledHost f(c.directory);
        // For the empty directory this gives "/Addin/bermwise.exe". A file is put there to show
        // that uninstall does not guess at a path and delete it.
        const std::string target = std::string(c.directory) + "/Addin/bermwise.exe";
        if (c.registered) f.registry.keys[kSubKey];
        if (c.placed) f.files.Add(target);
        if (c.running) f.files.MakeUndeletable(target);
        EXPECT_EQ(f.Run("/u"), c.result);
        EXPECT_EQ(f.registry.keys.count(kSubKey), c.recordLeft ? 1u : 0u);
        // The file is expected to stay whenever one was placed and the result is not 0. In the
        // case "program file missing" none was placed, so none is expected even though the result
        // is 4.
        const bool left = c.placed && (c.result != 0);
        EXPECT_EQ(f.files.FileExists(target), left);
        EXPECT_TRUE(f.dialogs.messages.empty());
    }
}

TEST(InstallerUninstall, TheAddinKeyGoesWhenNoAddinIsLeftInIt) {
    {
        InstalledHost f;
        f.registry.keys[kAddin];
        f.registry.keys[kSubKey];
        // A missing program file gives 4 but does not stop the clean-up: the record and then the
        // emptied Add-in key are still removed. The sub-key has to go first, as the fake refuses
        // to delete a key that has keys below it.
        EXPECT_EQ(f.Run("/u"), 4);  // no program file placed
        EXPECT_EQ(f.registry.keys.count(kAddin), 0u);
        EXPECT_EQ(f.registry.keys.count(kHost), 1u);  // the host's own key stays
    }
    {
        InstalledHost f;
        f.registry.keys[kAddin];
        f.registry.keys[kSubKey];
        f.registry.keys[kAddin + "\\other"];  // another add-in
        // The sibling key makes HasSubKeys true for kAddin, so DeleteEmptyKey would refuse it;
        // removing it would take the other add-in's registration along.
        EXPECT_EQ(f.Run("/u"), 4);
        EXPECT_EQ(f.registry.keys.count(kAddin), 1u);
        EXPECT_EQ(f.registry.keys.count(kAddin + "\\other"), 1u);
    }
}

TEST(InstallerStart, ARunningAddinIsReportedAndNothingChanges) {
    InstalledHost f;
    f.files.Hold(kTarget);
    EXPECT_EQ(f.Run(""), 0);
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<FakeDialogs::Message>{
                  {"Install", std::string(kAddinRunningMessage), MessageIcon::Error}}));
    // WriteValues counts refused calls too, so 0 means that no record write was even tried: the
    // held file is noticed before the registry is touched.
    EXPECT_EQ(f.registry.recordWrites, 0);
    EXPECT_TRUE(f.programs.written.empty());
}

TEST(InstallerStart, TheRecordIsOneChangeOfTheStore) {
    // One write for the eight values: a kill can leave no record or the whole one, never a
    // part that the host would show as a menu entry it cannot start.
    InstalledHost f;
    EXPECT_EQ(f.Run(""), 0);
    // The counter goes up once per WriteValues call, whatever number of values the call carries.
    EXPECT_EQ(f.registry.recordWrites, 1);
    EXPECT_EQ(f.registry.keys[kSubKey].size(), 8u);
}

TEST(InstallerUninstall, TheRecordGoesLastSoThatNoProgramFileIsLeftUnregistered) {
    // Whatever moment an uninstall is cut at, the program file is not left without a record:
    // the file is gone by the time the record is removed.
    InstalledHost f;
    f.registry.keys[kSubKey];
    f.files.Add(kTarget);
    bool fileGoneFirst = false;
    // The hook runs before the key is erased, so it sees the file as it is at that moment. The
    // flag starts false, so the test also fails if no key is ever deleted.
    f.registry.beforeDelete = [&](const std::string&) {
        fileGoneFirst = !f.files.FileExists(kTarget);
    };
    EXPECT_EQ(f.Run("/u"), 0);
    EXPECT_TRUE(fileGoneFirst);
    EXPECT_EQ(f.registry.keys.count(kSubKey), 0u);
}

TEST(InstallerUninstall, AStoreThatTakesNoChangeLeavesRecordAndFile) {
    // A read-only registry: nothing is removed, neither the record nor the program file.
    InstalledHost f;
    f.registry.keys[kSubKey];
    f.files.Add(kTarget);
    Installer installer(f.Platform(), kProgram);
    ASSERT_TRUE(installer.LoadSettings());
    // Set after LoadSettings, so that only Uninstall meets the store that refuses changes. As the
    // file normally goes before the record, uninstall must find out about the refusal before it
    // deletes anything.
    f.registry.readOnly = true;
    EXPECT_EQ(installer.Uninstall(), 2);
    EXPECT_EQ(f.registry.keys.count(kSubKey), 1u);
    EXPECT_TRUE(f.files.FileExists(kTarget));
    EXPECT_TRUE(f.files.deleted.empty());
}

// The match may stand anywhere in the first 254 characters of a title, not only at its end. " -
// Kolvane" has 10 characters, so 244 before it still fit (244 + 10 = 254), and with 245 the last
// letter is cut off.
TEST(InstallerHost, ATitleWithBlankHyphenBlankAndTheHostsNameMeansItRuns) {
    const struct {
        std::vector<std::string> titles;
        bool running;
    } cases[] = {
        {{}, false},
        {{"site.kvp - Kolvane"}, true},
        {{"site.kvp - Kolvane [読み取り専用]"}, true},
        {{" - Kolvane"}, true},
        {{"site.kvp -Kolvane"}, false},
        {{"site.kvp - kolvane"}, false},    // the bytes are compared, letter case too
        {{"site.kvp　-　Kolvane"}, false},  // full-width blanks are other bytes
        {{"", "editor", "x - Kolvane"}, true},
        {{std::string(244, 'x') + " - Kolvane"}, true},   // ends at the 254th character
        {{std::string(245, 'x') + " - Kolvane"}, false},  // past what is read of a title
        {{[] {
             // In UTF-8 this character takes three bytes, so the title has 742 bytes but only 254
             // characters. A limit counted in bytes would miss the host here.
             std::string s;
             for (int i = 0; i < 244; ++i) s += "盛";  // characters, not bytes, are counted
             return s + " - Kolvane";
         }()},
         true},
    };
    for (const auto& c : cases) {
        // back() on an empty list is undefined, hence the test for it first. The cut only keeps
        // the long titles short in the trace.
        SCOPED_TRACE(c.titles.empty() ? "(none)" : c.titles.back().substr(0, 40));
        InstallerFakes f;
        f.windows.titles = c.titles;
        // Needs no LoadSettings before it: the answer comes from the window titles alone.
        EXPECT_EQ(Installer(f.Platform(), kProgram).HostRunning(), c.running);
    }
}

// Reading takes one optional sign and then digits up to the first other character; without digits
// the value is 0. A leading blank ends it at once, unlike atoi, which skips blanks. Values past
// the 32-bit range stop at its ends, so 2147483648 gives 2147483647.
TEST(DecimalPrefix, SignDigitsAndNothingElse) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"-1", -1},
        {"+7", 7},
        {"12ab", 12},
        {"ab", 0},
        {"", 0},
        {"-", 0},
        {" 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"0012", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalPrefix(c.text), c.value);
    }
}

// Counting goes by code point, so a cut never falls inside a character: two characters of the
// Japanese text are six bytes in UTF-8. A count beyond the length gives the whole text.
TEST(FirstCharacters, CountsCodePoints) {
    EXPECT_EQ(FirstCharacters("abc", 2), "ab");
    EXPECT_EQ(FirstCharacters("abc", 3), "abc");
    EXPECT_EQ(FirstCharacters("abc", 9), "abc");
    EXPECT_EQ(FirstCharacters("盛土です", 2), "盛土");
    EXPECT_EQ(FirstCharacters("a盛", 1), "a");
    EXPECT_EQ(FirstCharacters("", 0), "");
}

}  // namespace
}  // namespace bermwise::installer
