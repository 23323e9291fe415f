// tests/qt/installer_dialog_test.cpp - the installer's dialog and message boxes as Qt Widgets
// build them, driven by the installer itself on the offscreen platform.
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "installer/installer.h"
#include "platform/qt/install_dialog.h"
#include "platform/qt/qt_dialogs.h"
#include "tests/installer/installer_fakes.h"

namespace bermwise {
namespace {

using platform::MessageIcon;

// Passed to the Installer as the program to write. The install test compares the file at kTarget
// with these bytes, so any short sequence does, as long as both sides use this one constant.
const std::vector<unsigned char> kProgram = {0x7F, 'E', 'L', 'F', 9};
const std::string kHost = "Software\\Brannock\\Kolvane";
// The directory that Host registers, its Addin folder and the file name in one path. It must agree
// with the strings in Host's constructor, or the lookups in `written` miss.
const std::string kTarget = "/opt/kolvane/Addin/bermwise.exe";

// Calls `answer` with the modal window once one is open. The installer's dialog and its message
// box block in their own event loops; a test must look at them from inside.
void WhenModal(std::function<void(QWidget*)> answer) {
    // Parented to the application because it has to outlive this call. Arm it before the call that
    // blocks: the timer can fire only once an event loop runs, which is the modal window's own.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before `answer` runs, because an answer may click a button that opens
            // another modal loop, where a live timer would fire again. deleteLater() keeps this
            // lambda and its captures alive until control is back in the loop that called it; a
            // plain delete would destroy them while they are in use.
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start(5);
}

// Finds the button by object name, not by caption. click() is synchronous, so if the handler opens
// a message box, this returns only after the box has been answered.
void Press(QWidget* window, const char* button) {
    auto* found = window->findChild<QPushButton*>(button);
    if (found != nullptr) {
        found->click();
    } else {
        window->close();  // never leave a test hanging in a modal loop
    }
}

// What the dialog showed, read while it was open.
struct DialogSnapshot {
    QString title;
    QString instruction;
    // Text and read-only state are both keyed by object name, for example "field1002" gives
    // "bermwise".
    QMap<QString, QString> fields;
    QMap<QString, bool> readOnly;
    // Texts of the labels that have a buddy, which leaves out labels such as one that only carries
    // a picture.
    QStringList captions;
    QString start;
    QString cancel;
    bool startIsDefault = false;
    QFont font;
    QSize size;
    // Starts true and is only ever cleared, by the first child found outside. The flags around it
    // start false and need a widget or icon that is really there.
    bool childrenInside = true;
    bool hasIcon = false;
    bool hasWindowIcon = false;
};

// Copies everything by value, so the result stays usable after the dialog has closed. A widget
// that is not found leaves its default behind, and the comparison in the test then fails instead
// of crashing.
DialogSnapshot Snapshot(QWidget* dialog) {
    DialogSnapshot s;
    s.title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("instruction")) s.instruction = label->text();
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
        s.fields[field->objectName()] = field->text();
        s.readOnly[field->objectName()] = field->isReadOnly();
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) s.captions << label->text();
        if (!dialog->rect().contains(label->geometry())) s.childrenInside = false;
    }
    // geometry() is relative to the parent, so it can be compared with the dialog's rect() for
    // direct children. A control nested deeper would have coordinates of another origin.
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dialog->rect().contains(child->geometry())) s.childrenInside = false;
    }
    if (auto* start = dialog->findChild<QPushButton*>("button1")) {
        s.start = start->text();
        s.startIsDefault = start->isDefault();
    }
    if (auto* cancel = dialog->findChild<QPushButton*>("button2")) s.cancel = cancel->text();
    if (auto* icon = dialog->findChild<QLabel*>("icon")) s.hasIcon = !icon->pixmap().isNull();
    s.hasWindowIcon = !dialog->windowIcon().isNull();
    s.font = dialog->font();
    s.size = dialog->size();
    return s;
}

// A host installed at /opt/kolvane with its Addin folder, driven through the Qt dialog.
struct Host : test::InstallerFakes {
    platform::qt::QtInstallDialogs qtDialog;
    // The least the installer needs to succeed: the host's directory in the registry and an
    // existing Addin folder below it. Tests of failure take one of them away again.
    Host() {
        registry.SetString(kHost, "Directory", "/opt/kolvane");
        programs.folders.insert("/opt/kolvane/Addin");
    }
    // Blocks until the dialog is closed and returns the installer's exit code. `messages` decides
    // where message boxes go: the recording fake, or QtDialogs for real boxes.
    int Run(platform::Dialogs& messages) {
        installer::InstallerPlatform os = Platform();
        // Keeps the fakes and swaps two members, the message boxes and the install dialog. The
        // initialisation is positional, so the order here must follow the members of
        // InstallerPlatform.
        installer::InstallerPlatform withQt{os.registry, os.files, os.programs, os.process,
                                            messages,    qtDialog, os.windows};
        return installer::Installer(withQt, kProgram).Run();
    }
    // Runs the installer with an empty command line and cancels its dialog after reading it.
    DialogSnapshot SnapshotAndCancel(int& exitCode) {
        DialogSnapshot shown;
        // Capturing locals by reference is sound here because the answer runs inside Run() below,
        // while this frame still exists.
        WhenModal([&](QWidget* dialog) {
            shown = Snapshot(dialog);
            Press(dialog, "button2");
        });
        exitCode = Run(dialogs);
        return shown;
    }
};

}  // namespace

// Qt Test calls each private slot as a test, once for each row of the slot of the same name ending
// in _data. Each call builds its own Host, so no row sees what another one installed.
class InstallerDialogTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsShowTheAddin_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "field1002"
                              << "名称:"
                              << "bermwise";
        QTest::newRow("version") << "field1003"
                                 << "バージョン:"
                                 << "2.00";
        QTest::newRow("vendor") << "field1004"
                                << "提供元:"
                                << "Fernhollow co.";
        QTest::newRow("description") << "field1005"
                                     << "説明:"
                                     << "計算最終日に確保する盛土標高を計算";
    }
    void fieldsShowTheAddin() {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Host host;
        int exitCode = -1;
        const DialogSnapshot shown = host.SnapshotAndCancel(exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(shown.fields.value(field), text);
        QVERIFY(shown.readOnly.value(field));
        // Only shows that the caption is somewhere in the dialog; it does not tie the caption to
        // this field.
        QVERIFY(shown.captions.contains(caption));
        // A fifth line edit, or a missing one, fails every row.
        QCOMPARE(shown.fields.size(), 4);
    }

    void dialogHasItsCaptionButtonsFontAndIcon() {
        Host host;
        int exitCode = -1;
        const DialogSnapshot shown = host.SnapshotAndCancel(exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(shown.title, QString("Install"));
        QCOMPARE(shown.instruction,
                 QString("以下のKolvane用アドインモジュールをインストールします。"));
        QCOMPARE(shown.start, QString("開始"));
        QCOMPARE(shown.cancel, QString("ｷｬﾝｾﾙ"));
        QVERIFY(shown.startIsDefault);
        QCOMPARE(shown.font.pointSize(), 9);
        // QFontInfo reports the font really used after substitution, whereas font() gives the one
        // asked for. The list therefore names the fonts accepted on machines with different fonts
        // installed.
        QVERIFY2(QStringList({"ＭＳ Ｐゴシック", "IPAPGothic", "IPAGothic"})
                     .contains(QFontInfo(shown.font).family()),
                 qPrintable(QFontInfo(shown.font).family()));
        QVERIFY(shown.hasIcon);
        QVERIFY(shown.hasWindowIcon);
        QVERIFY(shown.childrenInside);  // 215 x 109 units hold every control
        QVERIFY(shown.size.width() > 2 * shown.size.height());  // wider than high, as laid out
    }

    void startInstallsAndTheMessageBoxBelongsToTheDialog() {
        Host host;
        platform::qt::QtDialogs messages(host.dialogs);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool ownedByDialog = false;
        WhenModal([&](QWidget* dialog) {
            // Armed before the click, since click() does not return until the message box is
            // answered. No event loop runs in between, so this poll cannot take the install dialog
            // for the box.
            WhenModal([&, dialog](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box != nullptr) {
                    title = box->windowTitle();
                    text = box->text();
                    icon = box->icon();
                    buttons = box->standardButtons();
                    ownedByDialog = box->parentWidget() == dialog;
                    box->button(QMessageBox::Ok)->click();
                } else {
                    // Any other modal window is closed, so the loop ends and the empty title fails
                    // the test.
                    modal->close();
                }
            });
            Press(dialog, "button1");
        });
        QCOMPARE(host.Run(messages), 0);
        QCOMPARE(title, QString("Install"));
        QCOMPARE(text, QString("正常にインストールされました。"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(ownedByDialog);
        QCOMPARE(host.programs.written[kTarget], kProgram);
        QCOMPARE(host.registry.keys[kHost + "\\Add-in\\bermwise"].size(), std::size_t{8});
        QVERIFY(host.dialogs.messages.empty());  // the Qt box, not the fallback, showed it
    }

    void startShowsTheMessageOfTheOutcome_data() {
        QTest::addColumn<bool>("addinFolder");
        QTest::addColumn<bool>("hostRunning");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("installed") << true << false << "正常にインストールされました。" << false;
        QTest::newRow("installed, host running")
            << true << true
            << "正常にインストールされました。\r\nこのモジュールを有効にするには、ツールメニューか"
               "らオプ"
               "ションを選択し、追加機能の最新の情報に更新\r\nを実行するか、Kolvane.exeを再起動し"
               "てください。"
            << false;
        // hostRunning is true here too, which pins the precedence: without the folder the error
        // appears even though a host window is open.
        QTest::newRow("no Addin folder") << false << true
                                         << "このアプリケーションでは正常にインストール作業を行うこ"
                                            "とができません。\r\n詳しくは提"
                                            "供元へご連絡ください。"
                                         << true;
    }
    void startShowsTheMessageOfTheOutcome() {
        QFETCH(bool, addinFolder);
        QFETCH(bool, hostRunning);
        QFETCH(QString, text);
        QFETCH(bool, error);
        Host host;
        if (!addinFolder) host.programs.folders.clear();
        if (hostRunning) host.windows.titles = {"site.kvp - Kolvane"};
        bool closed = false;
        WhenModal([&](QWidget* dialog) {
            // Records that the dialog really finished, which the exit code alone would not show.
            QObject::connect(qobject_cast<QDialog*>(dialog), &QDialog::finished,
                             [&] { closed = true; });
            Press(dialog, "button1");
        });
        // The exit code is 0 for the error row as well; the outcome is told only by the message
        // and by the file that was or was not written.
        QCOMPARE(host.Run(host.dialogs), 0);
        QVERIFY(closed);
        QCOMPARE(host.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(host.dialogs.messages[0].text), text);
        QCOMPARE(host.dialogs.messages[0].icon,
                 error ? MessageIcon::Error : MessageIcon::Information);
        QCOMPARE(host.programs.written.count(kTarget), addinFolder ? std::size_t{1} : 0);
    }

    void cancelDoesNothing() {
        Host host;
        // A copy taken after Host's constructor, so it holds the registered directory. Comparing
        // the whole store catches a changed or added value anywhere.
        const auto before = host.registry.keys;
        WhenModal([](QWidget* dialog) { Press(dialog, "button2"); });
        QCOMPARE(host.Run(host.dialogs), 0);
        QVERIFY(host.registry.keys == before);
        QVERIFY(host.programs.written.empty());
        QVERIFY(host.dialogs.messages.empty());
    }

    void messageBoxShowsLineBreaksAndItsIcon_data() {
        // Both enums travel as int, which Qt Test can store without a metatype declaration for
        // them.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shownIcon");
        QTest::newRow("error") << int(MessageIcon::Error) << int(QMessageBox::Critical);
        QTest::newRow("information")
            << int(MessageIcon::Information) << int(QMessageBox::Information);
    }
    void messageBoxShowsLineBreaksAndItsIcon() {
        QFETCH(int, icon);
        QFETCH(int, shownIcon);
        test::FakeDialogs fallback;
        platform::qt::QtDialogs messages(fallback);
        QString text;
        QString title;
        // No message box icon has the value -1, so a box that never appeared cannot pass for one
        // without an icon.
        int seen = -1;
        WhenModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                title = box->windowTitle();
                seen = box->icon();
            }
            modal->close();
        });
        // CR LF must become one line break, not two, and a lone CR must become one as well. The
        // angle brackets have to reach the box unchanged.
        messages.ShowMessage("BermWise", "一行目\r\n<二行目>\r三行目",
                             static_cast<MessageIcon>(icon));
        QCOMPARE(title, QString("BermWise"));
        QCOMPARE(text, QString("一行目\n<二行目>\n三行目"));
        QCOMPARE(seen, shownIcon);
        QVERIFY(fallback.messages.empty());
    }
};

}  // namespace bermwise

int main(int argc, char** argv) {
    // The dialogs are driven, never shown: the same on a desktop, in CI and over ssh.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable above has to be set
    // first.
    QApplication app(argc, argv);
    bermwise::InstallerDialogTest test;
    // qExec returns the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "installer_dialog_test.moc"
