// platform/platform.h - the operating system as bermwise sees it: small interfaces in our own
// terms (UTF-8 text, lines, whole files), and the one process-wide set of them that main()
// installs. Only platform/posix, platform/qt (later platform/win32) implement them; everything
// above reaches the system through Current().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/picture.h"

namespace bermwise::platform {

/// A text file being written in the host's code page (932) with CR LF line ends. It replaces the
/// file at its path only when Commit() succeeds; destroyed without a successful Commit() it
/// leaves the old file as it was and removes its temporary.
class TextSink {
public:
    virtual ~TextSink() = default;
    /// Appends one line (UTF-8, without line end); the sink adds CR LF. Private-use code points
    /// that stand for undecodable bytes are written back as those bytes; characters the code
    /// page cannot hold (and malformed UTF-8 bytes) are written as "?". Lines written after a
    /// failed write or after Commit() are dropped.
    virtual void WriteLine(std::string_view line) = 0;
    /// Appends whole lines at once: lines holds each line followed by CR LF, and is written as
    /// WriteLine of each line would write it. For writers that form large blocks of lines
    /// (result tables); this default splits the block and calls WriteLine, a backend writes the
    /// block in one piece. A last line without its CR LF is written as a line all the same.
    virtual void WriteLines(std::string_view lines);
    /// Flushes everything to disk and renames the temporary over the target. False when any
    /// write, the flush or the rename failed; the old file is then untouched.
    [[nodiscard]] virtual bool Commit() = 0;
    /// Before Commit(): the replacement need not survive a crash of the system, because the
    /// caller replaces the file again soon (a goal seek's calculations before its last one).
    /// Commit() then renames the temporary over the target as soon as every byte has been
    /// handed to the system, without waiting for the disk (no flush of the file or its
    /// folder); a failed write or close still fails it and leaves the old file. A killed
    /// process still leaves the old file or the new one whole; only a crash of the system
    /// itself may leave less. This default keeps the flush.
    virtual void SkipSync() {}
};

/// A text file's lines decoded to UTF-8 and held in as few blocks as the file allows: the ASCII
/// lines stand in the file's own bytes, the others in one block of decoded text. A line is a view
/// that stays valid as long as its TextLines does, moves included; reading a file of a million
/// lines costs no allocation per line.
class TextLines {
public:
    TextLines() = default;
    /// Lines held as strings of their own (for text made in memory).
    explicit TextLines(std::vector<std::string> lines);
    /// Lines that are views into bytes or decoded, which the TextLines keeps.
    TextLines(std::unique_ptr<char[]> bytes, std::unique_ptr<std::string> decoded,
              std::vector<std::string_view> lines) noexcept
        : bytes_(std::move(bytes)), decoded_(std::move(decoded)), lines_(std::move(lines)) {}

    [[nodiscard]] std::size_t size() const noexcept { return lines_.size(); }
    [[nodiscard]] bool empty() const noexcept { return lines_.empty(); }
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept { return lines_[i]; }
    [[nodiscard]] std::span<const std::string_view> Lines() const noexcept { return lines_; }
    /// Copies of the lines, for readers that keep them.
    [[nodiscard]] std::vector<std::string> Strings() const;

private:
    std::unique_ptr<char[]> bytes_;         // the file as read
    std::unique_ptr<std::string> decoded_;  // on the heap: a move must not move its characters
    std::vector<std::string> owned_;
    std::vector<std::string_view> lines_;
};

/// The host's text files (code page 932, CR LF), seen by us as UTF-8 lines.
struct TextFiles {
    virtual ~TextFiles() = default;
    /// The file's lines decoded to UTF-8, split at CR LF, lone CR or lone LF; a line end at the
    /// very end adds no empty line. Bytes that are not code page 932 come back as private-use
    /// code points that every writer here turns back into the same bytes. nullopt when the file
    /// cannot be read.
    virtual std::optional<std::vector<std::string>> ReadLines(const std::string& path) = 0;
    /// The lines of ReadLines, by the same rules, as views (for files of a million lines).
    virtual std::optional<TextLines> ReadTextLines(const std::string& path) {
        std::optional<std::vector<std::string>> lines = ReadLines(path);
        if (!lines) return std::nullopt;
        return TextLines(std::move(*lines));
    }
    /// Up to maxBytes raw bytes from the start of the file; nullopt when it cannot be opened.
    virtual std::optional<std::string> ReadPrefix(const std::string& path, std::size_t maxBytes) = 0;
    /// Decodes raw code-page bytes to UTF-8 by the same rules as ReadLines (no line splitting).
    virtual std::string DecodeAnsi(std::string_view bytes) = 0;
    /// Starts the replacement of the file at path: a temporary file in the same folder. nullptr
    /// when the temporary cannot be created (missing folder, no write access), and when the file
    /// exists and is read-only (POSIX: the owner's write bit is clear or the user has no write
    /// access; Windows: the read-only attribute or no write access): a rename would replace it
    /// all the same, so it is refused before any temporary is made. A file of several names
    /// (hard links) is refused the same way: a rename would leave its other names on the old
    /// content. Temporaries carry a name a later run recognises (a fixed prefix and the
    /// target's name); those a killed run left of the same target are removed here, never one
    /// that a live run still writes (the writer holds it: a lock on POSIX, a handle shared
    /// with no one on Windows).
    virtual std::unique_ptr<TextSink> CreateReplacement(const std::string& path) = 0;
    /// Replaces the file whole with these lines (CreateReplacement, WriteLine each, Commit).
    /// False leaves the old file untouched.
    [[nodiscard]] virtual bool ReplaceLines(const std::string& path,
                                            std::span<const std::string> lines) = 0;
    /// Replaces the file whole with this UTF-8 text exactly as given: no code-page conversion,
    /// no line ends added or changed (for files whose format is UTF-8 itself, such as an SVG
    /// picture). Same safety as CreateReplacement: a temporary beside the target, renamed over
    /// it only when every byte reached the disk; false (missing folder, no write access, disk
    /// full) leaves an existing file untouched and no temporary behind. A backend that does not
    /// write such files keeps this default, which writes nothing and gives false.
    [[nodiscard]] virtual bool ReplaceUtf8(const std::string& path, std::string_view text) {
        static_cast<void>(path);
        static_cast<void>(text);
        return false;
    }
    /// Length of the UTF-8 text in code-page bytes: 2 for a full-width character, 1 for ASCII and
    /// half-width katakana (and for a private-use code point that stands for one raw byte, and
    /// for the "?" that a character the code page cannot hold is written as).
    virtual int AnsiByteLength(std::string_view text) = 0;
};

/// Files and folders by name.
struct FileSystem {
    virtual ~FileSystem() = default;
    /// True when path names an existing plain file. Empty paths, folders and names that the
    /// host's system cannot hold (a double quote, wildcard characters) give false; any error
    /// gives false. Never fails.
    virtual bool FileExists(const std::string& path) = 0;
    /// Deletes a plain file; false when it is missing or cannot be deleted. (Not DeleteFile:
    /// windows.h makes that name a macro.)
    [[nodiscard]] virtual bool RemoveFile(const std::string& path) = 0;
    /// True when another program holds the file at path so that it can be neither replaced nor
    /// deleted now: Windows keeps a running program's file open, a spreadsheet the CSV it shows,
    /// an editor may open a project without sharing. False when it is free or missing. POSIX
    /// has no such holds (its locks are advisory), so there it is always false.
    [[nodiscard]] virtual bool InUse(const std::string& path) = 0;
    /// The path as the system resolves it, so that two paths naming one file (also one that
    /// does not exist yet) compare equal: absolute, with "." and ".." and symbolic links
    /// resolved as far as the folders exist, in the system's own spelling. Never fails; this
    /// default, for stores that resolve nothing (in-memory files), gives path as it is.
    [[nodiscard]] virtual std::string ResolvedPath(const std::string& path) { return path; }
    /// Flushes the plain file at path, and its entry in the folder, to disk: a replacement made
    /// without its flush (TextSink::SkipSync) then survives a crash of the system as one made
    /// with it. For the one file of a series of replacements that stays (a goal seek's last
    /// result CSV). False when it is no plain file or the flush fails.
    [[nodiscard]] virtual bool SyncFile(const std::string& path) = 0;
};

/// The running program.
struct Process {
    virtual ~Process() = default;
    /// The command-line text that follows the program path: the arguments joined by one blank.
    virtual std::string CommandLine() = 0;
    /// Folder of the program file itself, without a trailing separator.
    virtual std::string ProgramFolder() = 0;
    /// The character this system puts between folder names in a path it builds (a file beside
    /// the program): '/' on POSIX, '\' on Windows.
    virtual char FolderSeparator() = 0;
};

/// The wall clock.
struct Clock {
    virtual ~Clock() = default;
    /// Current local date and time in the system's general date form, "YYYY/MM/DD HH:MM:SS".
    virtual std::string NowGeneralDate() = 0;
};

enum class MessageIcon { Error, Information };

/// Message boxes.
struct Dialogs {
    virtual ~Dialogs() = default;
    /// A modal message box with the icon, the text and one OK button; returns when it has been
    /// answered. With no display it writes "title: text" to standard error and returns at once.
    virtual void ShowMessage(const std::string& title, const std::string& text,
                             MessageIcon icon) = 0;
};

/// One value of a registry record: a string, or a 32-bit DWORD.
struct RegistryValue {
    std::string name;
    std::variant<std::string, std::uint32_t> data;
};

/// The current user's registry hive. Keys are paths below HKEY_CURRENT_USER with "\" between
/// the parts ("Software\Brannock\Kolvane"); names and texts are UTF-8. A store that may not be
/// written (a read-only hive file) makes every change fail, CreateKey of an existing key too,
/// and is left as it was.
struct Registry {
    virtual ~Registry() = default;
    /// Creates the key (and its missing parents) or finds it; false when the store cannot be
    /// read or written.
    [[nodiscard]] virtual bool CreateKey(const std::string& key) = 0;
    /// True when the key exists.
    virtual bool KeyExists(const std::string& key) = 0;
    /// The string value `name` of key, when the key and the value exist, the value is a string,
    /// and its code-page bytes plus a terminator fit in capacity bytes.
    virtual std::optional<std::string> ReadString(const std::string& key, const std::string& name,
                                                  std::size_t capacity) = 0;
    /// Sets a string value of an existing key; false when the key is missing or the store
    /// cannot be written.
    [[nodiscard]] virtual bool WriteString(const std::string& key, const std::string& name,
                                           const std::string& value) = 0;
    /// Sets a 32-bit DWORD value of an existing key; false as for WriteString.
    [[nodiscard]] virtual bool WriteDword(const std::string& key, const std::string& name,
                                          std::uint32_t value) = 0;
    /// Deletes a key that has no sub-keys, with its values; false when it is missing, has
    /// sub-keys, or the store cannot be written.
    [[nodiscard]] virtual bool DeleteKey(const std::string& key) = 0;
    /// Deletes the key only when it holds neither sub-keys nor values; false when it is
    /// missing, holds something, or the store cannot be written.
    [[nodiscard]] virtual bool DeleteEmptyKey(const std::string& key) = 0;
    /// Creates the key (and its missing parents) when needed and sets every value, in order, as
    /// one change: a reader sees none of them or all, and an interruption leaves no partial
    /// record. False when the store cannot be written or a name or text cannot be stored; the
    /// store is then as it was. (A store that cannot change several values at once, such as the
    /// Windows registry, writes them in order and deletes a key it created for them again when
    /// one fails.)
    [[nodiscard]] virtual bool WriteValues(const std::string& key,
                                           std::span<const RegistryValue> values) = 0;
};

/// The desktop's top-level windows.
struct WindowList {
    virtual ~WindowList() = default;
    /// Titles (UTF-8) of the top-level windows; empty when there is no display.
    virtual std::vector<std::string> TopLevelTitles() = 0;
};

struct FileLocks;  // below, with the update locks

/// The process-wide set. Every member is non-null once main() (or a test) installed a set.
struct Services {
    TextFiles* text = nullptr;
    FileSystem* files = nullptr;
    Process* process = nullptr;
    Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
    Registry* registry = nullptr;
    WindowList* windows = nullptr;
    FileLocks* locks = nullptr;
};

/// The installed set (all members null before anything was installed).
[[nodiscard]] const Services& Current() noexcept;

/// Installs a set for the process (main) or for a scope (a test) and puts the previous set back
/// when it is destroyed. Members left null in the new set are taken from the previous one.
class ScopedServices {
public:
    explicit ScopedServices(const Services& services) noexcept;
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

// Shorthands for the members of the installed set; each asserts that one was installed.
[[nodiscard]] TextFiles& Text();
[[nodiscard]] FileSystem& Files();
[[nodiscard]] Process& ThisProcess();
[[nodiscard]] Clock& WallClock();
[[nodiscard]] Dialogs& Ui();
[[nodiscard]] Registry& CurrentUserRegistry();
[[nodiscard]] WindowList& Windows();
[[nodiscard]] FileLocks& Locks();

}  // namespace bermwise::platform

namespace bermwise::platform {

/// Program files placed by the installer.
struct ProgramFiles {
    virtual ~ProgramFiles() = default;
    /// The character this system puts between folder names in a path it builds: '/' on POSIX,
    /// '\' on Windows.
    virtual char FolderSeparator() = 0;
    /// Creates or replaces the file at path with exactly these bytes and makes it runnable (mode
    /// 0755 on POSIX). The folder is not created. The bytes are written in one request to a
    /// temporary file beside the target, which replaces the target only when every byte reached
    /// the disk; false (missing folder, no write access, disk full, no bytes at all) leaves an
    /// existing file at path as it was. A read-only file at path is refused before anything is
    /// written, as TextFiles::CreateReplacement refuses one.
    [[nodiscard]] virtual bool WriteProgram(const std::string& path,
                                            std::span<const unsigned char> bytes) = 0;
};

/// One caption of the installer's dialog with the read-only field beside it.
struct InstallDialogField {
    std::string label;
    std::string value;
};

/// Everything the installer's dialog shows, in UTF-8.
struct InstallDialogContent {
    std::string caption;      // window title
    std::string instruction;  // text above the fields
    std::vector<InstallDialogField> fields;  // top to bottom
    std::string startLabel;   // the default button
    std::string cancelLabel;
};

/// The installer's confirmation dialog.
struct InstallDialogs {
    virtual ~InstallDialogs() = default;
    /// Shows the modal dialog and returns when it has closed. The start button calls onStart once
    /// (which runs the install and shows its message box, owned by the dialog) and then closes the
    /// dialog; the cancel button and the close box close it without calling onStart. Returns
    /// false at once, having shown nothing, when no display is available; true otherwise.
    [[nodiscard]] virtual bool RunInstallDialog(const InstallDialogContent& content,
                                                const std::function<void()>& onStart) = 0;
};

}  // namespace bermwise::platform

namespace bermwise::platform {

// ---------------------------------------------------------------------------------------------
// The add-in's window. Its controls keep the window's own names and numbers: txtLev 0 (target
// elevation), 1 (allowed error), 2 (maximum number of calculations); Command1 0 (start), 1
// (close). The view shows and reads; what happens on an event is decided by MainViewEvents.

/// One row of the result list ListView1: the caption in the first column, the value in the
/// second, and the key of the row's icon ("error", "standard", "file" or "success").
struct MainViewRow {
    std::string caption;
    std::string value;
    std::string icon;
    friend bool operator==(const MainViewRow&, const MainViewRow&) = default;
};

/// The events of the window, as it names them. The view calls them on its own thread, one at a
/// time, and only while the window is open.
struct MainViewEvents {
    virtual ~MainViewEvents() = default;
    /// The keyboard focus moved into box index (by Tab, by a click, by the program, and as the
    /// window is shown for the box that has the focus then); not called when the whole window
    /// merely becomes active again.
    virtual void txtLev_GotFocus(int index) = 0;
    /// The keyboard focus left box index for another control of the window; not called when the
    /// whole window merely becomes inactive.
    virtual void txtLev_LostFocus(int index) = 0;
    /// Button index was pressed: clicked, Enter for the default button 0 from any box, Esc for
    /// the cancel button 1, or the window's close box for button 1. Never called for a disabled
    /// button.
    virtual void Command1_Click(int index) = 0;
    /// The button グラフ (cmdGraph) was pressed (clicked, or Space while it has the focus).
    /// Never called while it is disabled. A window without that button never calls it; the
    /// default does nothing.
    virtual void cmdGraph_Click() {}
};

/// The window's controls as its presenter sees them. Indexes outside the ranges above are our
/// own bug (asserted), never input.
struct MainView {
    virtual ~MainView() = default;
    /// The text of box index, UTF-8.
    virtual std::string txtLev(int index) = 0;
    /// Replaces the text of box index; the selection is dropped, the caret goes to the end.
    virtual void SetTxtLev(int index, const std::string& text) = 0;
    /// Selects the whole text of box index, from its first character.
    virtual void SelectAll(int index) = 0;
    /// Moves the keyboard focus into box index without raising txtLev_GotFocus (the presenter
    /// does what entering the box does itself); before the window is shown it names the box
    /// that has the focus when the window opens.
    virtual void FocusTxtLev(int index) = 0;
    /// The tool tip of button index.
    virtual void SetToolTip(int index, const std::string& text) = 0;
    /// Sets up ListView1 as a report of two columns with these headings, the first left-aligned,
    /// the second centred, each half as wide as the list, rows with small icons.
    virtual void SetListColumns(const std::string& item, const std::string& value) = 0;
    /// Replaces every row of ListView1 by these, in order.
    virtual void SetListRows(std::span<const MainViewRow> rows) = 0;
    /// The range of ProgressBar1; minimum < maximum. The value is kept within it.
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    /// The value of ProgressBar1, minimum <= value <= maximum.
    virtual void SetProgressValue(int value) = 0;
    /// Enables or disables both buttons.
    virtual void SetButtonsEnabled(bool enabled) = 0;
    /// The hourglass (busy) mouse pointer over the whole program, or the normal one.
    virtual void SetWaitCursor(bool waiting) = 0;
    /// Paints every change made so far now, while the program is busy; takes no user input (no
    /// key, click or close request is handled before the busy work returns to the window).
    virtual void Repaint() = 0;
    /// Closes the window; the program's event loop ends once the current event returns.
    virtual void Close() = 0;

    // The button グラフ (cmdGraph) below the list, left of the start button, and the chart
    // window it opens. Added later than the controls above: a view that does not have them yet
    // keeps these defaults, which do nothing, and the window works as before without charts.

    /// Enables or disables cmdGraph (disabled when the window opens). SetButtonsEnabled does not
    /// touch it.
    virtual void SetGraphEnabled(bool enabled) { static_cast<void>(enabled); }
    /// Opens the chart window beside the add-in window (not modal: both take input) showing
    /// these charts one below the other, each scaled to its share of it; a chart window already
    /// open shows the new ones instead and comes to the front. Each chart can be copied to the
    /// clipboard as a picture and saved as SVG or PNG. It closes with its own close box, or
    /// with the add-in window.
    virtual void ShowCharts(std::span<const ChartSheet> charts) { static_cast<void>(charts); }
};

}  // namespace bermwise::platform

namespace bermwise::platform {

// ---------------------------------------------------------------------------------------------
// Runs that read a file, work on it and write it back (the goal seeking of a project) take the
// file's lock for the whole of that, and compare its stamp before they write it back, so that
// two runs on one project never lose one's result and a project changed meanwhile by someone
// else is not overwritten.

/// What the system records of a file's content: its size, last modification time and the file
/// itself. Two stamps of one path that differ mean that the file was changed (or replaced by a
/// rename, which a modification time as coarse as the system's clock may not show) between them.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;   ///< [ns] since the system's own epoch; compared only
    std::uint64_t identity = 0;  ///< POSIX: inode (with the device mixed in); Windows: the file
                                 ///< index with the volume serial; compared only
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// A file's update lock, held until this object is destroyed (also when the process ends, in
/// any way: a killed run never leaves a project locked).
class FileLock {
public:
    virtual ~FileLock() = default;
};

/// Update locks and stamps of files by name.
struct FileLocks {
    virtual ~FileLocks() = default;
    /// Takes the exclusive update lock of the file at path, waiting up to `wait` while another
    /// run (of this or another process) holds it; nullptr when it could not be had by then. The
    /// lock is the file's, not its name's: it is advisory, taken on a lock file beside the file
    /// (a symbolic link's target) that is named by the file's identity (POSIX: device and inode;
    /// Windows: volume serial and file index), so two names of one file in a folder (hard
    /// links) are one lock. The lock file is opened for reading only, so one of any owner or
    /// mode serves; it is made when missing and removed by its holder as it lets go (a run that
    /// waited on it then starts again on the file). A run never goes on unlocked: a lock file
    /// that cannot be opened or locked (a folder in its place, a symbolic link, no access to the
    /// folder, a name that cannot be examined) gives nullptr after the wait as a held one
    /// does. A file still to be made (a new output) is locked by its name until it exists; its
    /// lock file too is removed as the lock is let go, so no lock file stays for a file that
    /// does not exist. A file to be made in a folder that does not exist gets a lock that holds
    /// nothing: no run can write it there. The file itself is opened only to be examined.
    [[nodiscard]] virtual std::unique_ptr<FileLock> LockForUpdate(
        const std::string& path, std::chrono::milliseconds wait) = 0;
    /// The stamp of the file at path (a symbolic link's target); nullopt when it is missing or
    /// cannot be examined.
    virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
};

}  // namespace bermwise::platform
