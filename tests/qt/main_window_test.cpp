// tests/qt/main_window_test.cpp - the add-in window's widgets on the offscreen platform: names,
// captions and places, the focus and the keys, the list and its icons, and the window with its
// presenter and message boxes.
#include "platform/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/chart_files.h"
#include "platform/qt/qt_dialogs.h"
#include "shell/calculation.h"
#include "shell/startup.h"
#include "shell/window_presenter.h"
#include "tests/support/fakes.h"

namespace bermwise {
namespace {

using platform::MainViewRow;
using platform::qt::QtMainWindow;

// The events as the window raised them, in order. Like the presenter, entering a box selects
// its text and the close button closes the window.
class RecordingEvents final : public platform::MainViewEvents {
public:
    // Keeps a reference only, so the view must outlive this object; OpenWindow declares its view
    // before its events for that reason.
    explicit RecordingEvents(QtMainWindow& view) : view_(view) {}
    QStringList log;

    // The entry is logged before SelectAll runs, so anything the selection itself raised would
    // show up after it in the log. The selection the entering tests look for comes from this call.
    void txtLev_GotFocus(int index) override {
        log << QStringLiteral("GotFocus %1").arg(index);
        view_.SelectAll(index);
    }
    void txtLev_LostFocus(int index) override { log << QStringLiteral("LostFocus %1").arg(index); }
    // Only index 1, the close button, has an effect beyond the log. Close() runs inside the
    // handler, and the closing tests expect a single "Click 1", so closing from here must not
    // raise the event a second time.
    void Command1_Click(int index) override {
        log << QStringLiteral("Click %1").arg(index);
        if (index == 1) view_.Close();
    }
    void cmdGraph_Click() override { log << QStringLiteral("Graph"); }
    void cmdReport_Click() override { log << QStringLiteral("Report"); }

private:
    QtMainWindow& view_;
};

// A calculation that always lands on the given surface.
class FixedCalculation final : public shell::Calculation {
public:
    // The surface is fixed at construction; no input of a run can change it.
    explicit FixedCalculation(double surface) : surface_(surface) {}
    int runs = 0;
    // Neither the path nor the project data is read or written, so a run leaves no results of its
    // own. It clears the error, which means a failure set by MarkShellFailure lasts only until the
    // next run.
    void Run(const std::string&, project::ProjectData&) noexcept override {
        ++runs;
        error_ = 0;
    }
    std::int16_t EngineError() const noexcept override { return error_; }
    double SurfaceLevel() const noexcept override { return surface_; }
    void MarkShellFailure() noexcept override { error_ = shell::kShellFailure; }

private:
    double surface_;
    std::int16_t error_ = 0;
};

// The window shown and active, with the focus in the target box as it opens.
struct OpenWindow {
    // The order of these members matters: events takes a reference to view and form is the dialog
    // view owns, so view has to be built first and destroyed after them.
    QtMainWindow view;
    RecordingEvents events{view};
    QDialog& form = view.Widget();

    // The events are connected before the focus is set, so that entering the target box is
    // recorded as "GotFocus 0". Activation is requested last, because QApplication::focusWidget()
    // reports a widget only while its window is active.
    OpenWindow() {
        view.SetEvents(events);
        view.FocusTxtLev(0);
        view.SelectAll(0);
        form.show();
        QApplication::setActiveWindow(&form);
    }
    // Waits until the window is active; the events of its opening move to `opened`.
    bool Active() {
        // Call this before reading the log: until then the log still begins with the events of the
        // opening. If the window does not become active before Qt's timeout the result is false,
        // but the log is moved all the same.
        const bool active = QTest::qWaitForWindowActive(&form);
        opened = events.log;
        events.log.clear();
        return active;
    }
    // Empty until Active() has been called.
    QStringList opened;
    // Looks the box up by object name, so i must be 0, 1 or 2; another number yields null, which
    // the callers do not test for.
    QLineEdit* Box(int i) { return form.findChild<QLineEdit*>(QStringLiteral("txtLev%1").arg(i)); }
    QPushButton* Button(int i) {
        return form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(i));
    }
    QTreeWidget* List() { return form.findChild<QTreeWidget*>(QStringLiteral("ListView1")); }
};

// The project the window runs: one clay layer and one fill stage.
constexpr char kSiteProject[] =
    "KVP12# a test project\n[property]\ngw=9.8\n[layer]\nlower=0\n[model]\n"
    "label=clay\nupper=10\ndiv=10\ngt=16\nmdl=1\nmv=0.001\ncv=100\n[process]\n"
    "[stage]\nlabel=fill\ndays=100\ndivd=10\n[bank]\ngt=18\nh=2.0\n";

// The window with its presenter on /w/site.kvp, started as the host starts it ("-a"), ready
// to be shown; the calculation always lands on 20.04.
struct PresentedWindow {
    // Members are initialised in this order and depend on it: Form_Load takes the calculation,
    // loaded reads started, and the presenter takes the view, the settings and the calculation.
    // The project file has to be in a FakePlatform before this struct is built, since Form_Load
    // runs during its construction.
    FixedCalculation calculation{20.04};
    shell::StartUp started = shell::Form_Load("-a /w/site.kvp", calculation);
    bool loaded = started.outcome == shell::LoadOutcome::WindowReady;
    QtMainWindow view;
    shell::MainPresenter presenter{view, started.settings.entries(1), calculation};

    // The presenter is connected first, so events raised while the window is being prepared reach
    // it.
    PresentedWindow() {
        view.SetEvents(presenter);
        presenter.PrepareWindow();
    }
};

// QImage's comparison treats images of different formats as different, so both sides are converted
// to this one format before they are compared.
constexpr QImage::Format kPremultiplied = QImage::Format_ARGB32_Premultiplied;

// A twip is 1/1440 inch. At 96 dpi a width of 1215 becomes 1215 * 96 / 1440 = 81 pixels; at 120
// dpi a height of 255 gives 21.25 and rounds to 21. Dividing by 1440.0 keeps the fraction that
// qRound needs.
int Px(int twips, int dpi) { return qRound(twips * dpi / 1440.0); }

// Calls `answer` with the modal window once one other than `except` is open.
void WhenModal(QWidget* except, std::function<void(QWidget*)> answer) {
    // Polling is needed because a modal window runs its own event loop inside the call that opens
    // it, so the caller can't act until it has closed; the timer keeps firing in that loop. Call
    // WhenModal before the action that opens the window, and keep whatever `answer` captures by
    // reference alive until it has run.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, except, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer is stopped before answering, because the modal window may still be open at the
        // next tick, 5 ms later, and would be answered twice. It is deleted later, not at once,
        // since this code runs inside its own timeout signal.
        if (modal != nullptr && modal != except) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start(5);
}

}  // namespace

// Qt Test runs each private slot as a test, and each builds the objects it needs, so no state
// passes from one to the next through this class. A slot ending in _data fills a table, and the
// test of the same name without that ending runs once for each row.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The places are relative to the container, not to the form. txtLev0 at 1740, 360 inside
    // Frame1 at 240, 480 therefore lies at 1980, 840 on the form.
    void controlsHaveTheirNamesCaptionsAndPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        const QString form = QStringLiteral("frmmain");
        const QString frame = QStringLiteral("Frame1");
        QTest::newRow("Label1_4") << "Label1_4" << form << "進捗状況" << QRect(240, 120, 855, 255);
        QTest::newRow("ProgressBar1")
            << "ProgressBar1" << form << "" << QRect(1020, 120, 5415, 195);
        QTest::newRow("Frame1") << "Frame1" << form << "標高" << QRect(240, 480, 3075, 1875);
        QTest::newRow("Label1_2") << "Label1_2" << frame << "目標標高"
                                  << QRect(120, 420, 1575, 255);
        QTest::newRow("txtLev0") << "txtLev0" << frame << "20.000" << QRect(1740, 360, 1155, 315);
        QTest::newRow("Label1_0") << "Label1_0" << frame << "標高最大許容誤差"
                                  << QRect(120, 900, 1575, 255);
        QTest::newRow("txtLev1") << "txtLev1" << frame << "0.100" << QRect(1740, 840, 1155, 315);
        QTest::newRow("Label1_1") << "Label1_1" << frame << "最大繰り返し計算数"
                                  << QRect(120, 1380, 1575, 255);
        QTest::newRow("txtLev2") << "txtLev2" << frame << "10" << QRect(1740, 1320, 1155, 315);
        QTest::newRow("ListView1") << "ListView1" << form << "" << QRect(3480, 540, 2955, 1875);
        QTest::newRow("Command1_0")
            << "Command1_0" << form << "計算開始" << QRect(3840, 2640, 1215, 375);
        QTest::newRow("Command1_1")
            << "Command1_1" << form << "閉じる" << QRect(5220, 2640, 1215, 375);
        // Left of the start button, with the gap the two buttons keep between them.
        QTest::newRow("cmdGraph") << "cmdGraph" << form << "グラフ" << QRect(2460, 2640, 1215, 375);
    }
    void controlsHaveTheirNamesCaptionsAndPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        QtMainWindow view;
        QWidget* control = view.Widget().findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->parentWidget()->objectName(), container);
        // At most one of the casts below succeeds. For the progress bar and the list none does, so
        // the text stays empty and matches the empty caption in their rows.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
        if (auto* box = qobject_cast<QLineEdit*>(control)) shown = box->text();
        if (auto* button = qobject_cast<QPushButton*>(control)) shown = button->text();
        if (auto* frame = qobject_cast<QGroupBox*>(control)) shown = frame->title();
        QCOMPARE(shown, caption);
        // The two directions are converted with their own resolution, so the comparison also holds
        // on a screen where they differ.
        const int dx = control->logicalDpiX();
        const int dy = control->logicalDpiY();
        QCOMPARE(control->geometry(), QRect(Px(twips.x(), dx), Px(twips.y(), dy),
                                            Px(twips.width(), dx), Px(twips.height(), dy)));
    }

    void windowHasItsCaptionSizeAndButtons() {
        QtMainWindow view;
        QDialog& form = view.Widget();
        QCOMPARE(form.windowTitle(), QStringLiteral("目標標高確保"));
        // At 96 dpi this is 442 x 210 pixels. It is the size inside the window's border and title
        // bar, which QWidget::size() leaves out.
        const QSize inner(Px(6630, form.logicalDpiX()), Px(3150, form.logicalDpiY()));
        QCOMPARE(form.size(), inner);
        QCOMPARE(form.minimumSize(), inner);  // fixed, as the form is
        QCOMPARE(form.maximumSize(), inner);
        auto* start = form.findChild<QPushButton*>(QStringLiteral("Command1_0"));
        auto* close = form.findChild<QPushButton*>(QStringLiteral("Command1_1"));
        // In a QDialog, Return pressed in a line edit goes to the default button, so this property
        // is what ties Enter to the start button.
        QVERIFY(start->isDefault());
        QVERIFY(!close->isDefault());
        QVERIFY(!form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->isTextVisible());
        view.SetToolTip(0, "計算開始");
        view.SetToolTip(1, "bermwiseの終了");
        QCOMPARE(start->toolTip(), QStringLiteral("計算開始"));
        QCOMPARE(close->toolTip(), QStringLiteral("bermwiseの終了"));
    }

    void opensWithTheTargetBoxFocusedAndSelected() {
        OpenWindow window;
        QVERIFY(window.Active());
        QCOMPARE(QApplication::focusWidget(), window.Box(0));
        QCOMPARE(window.Box(0)->selectedText(), QStringLiteral("20.000"));
        QCOMPARE(window.Box(0)->selectionStart(), 0);
        // Opening is entering the box that has the focus; becoming active raises nothing.
        QCOMPARE(window.opened, QStringList{"GotFocus 0"});
    }

    // Five Tabs make a full round and one Backtab steps back from the target box to the close
    // button. The buttons raise no focus events, so the step from start to close logs nothing and
    // entering the target box again logs only "GotFocus 0". Six key presses thus give seven
    // entries.
    void tabGoesThroughBoxesThenButtons() {
        OpenWindow window;
        QVERIFY(window.Active());
        const QList<QWidget*> order = {window.Box(1), window.Box(2), window.Button(0),
                                       window.Button(1), window.Box(0)};
        for (QWidget* next : order) {
            // The key goes to whichever widget has the focus, so each step starts where the
            // previous one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window.Button(1));
        const QStringList expected = {"LostFocus 0", "GotFocus 1", "LostFocus 1", "GotFocus 2",
                                      "LostFocus 2", "GotFocus 0", "LostFocus 0"};
        QCOMPARE(window.events.log, expected);
    }

    void enteringABoxSelectsItsText_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("by Tab") << false;
        QTest::newRow("by a click") << true;
    }
    void enteringABoxSelectsItsText() {
        QFETCH(bool, byClick);
        OpenWindow window;
        QVERIFY(window.Active());
        // The text is changed while the box lacks the focus, so the selection checked below has to
        // cover the new text, not the one the window opened with.
        window.view.SetTxtLev(1, "0.25");
        if (byClick) {
            // A plain click would leave a caret and no selection. The text selected on entry
            // therefore has to survive the press and the release of the click that brought the
            // focus.
            QTest::mouseClick(window.Box(1), Qt::LeftButton, {}, QPoint(4, 4));
        } else {
            QTest::keyClick(window.Box(0), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), window.Box(1));
        QCOMPARE(window.Box(1)->selectedText(), QStringLiteral("0.25"));
        QCOMPARE(window.Box(1)->selectionStart(), 0);
        QCOMPARE(window.events.log, (QStringList{"LostFocus 0", "GotFocus 1"}));
        // A click into the box that has the focus places the caret as usual.
        QTest::mouseClick(window.Box(1), Qt::LeftButton, {}, QPoint(4, 4));
        // The second click drops the selection and the log stays at two entries, so selecting
        // everything is tied to entering the box and not to clicking it.
        QVERIFY(!window.Box(1)->hasSelectedText());
        QCOMPARE(window.events.log.size(), 2);
    }

    // Return and the keypad's Enter are separate key codes in Qt, so three boxes with two keys
    // make six rows. The key travels through the table as an int and is cast back for keyClick.
    void enterStartsFromEachBox_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("key");
        for (int box = 0; box < 3; ++box) {
            QTest::addRow("box %d, Return", box) << box << int(Qt::Key_Return);
            QTest::addRow("box %d, keypad Enter", box) << box << int(Qt::Key_Enter);
        }
    }
    void enterStartsFromEachBox() {
        QFETCH(int, box);
        QFETCH(int, key);
        OpenWindow window;
        QVERIFY(window.Active());
        // For boxes 1 and 2 this logs a LostFocus and a GotFocus, for box 0 nothing, as it already
        // has the focus. Clearing the log afterwards lets all rows expect the same single entry.
        window.Box(box)->setFocus(Qt::OtherFocusReason);
        window.events.log.clear();
        QTest::keyClick(window.Box(box), Qt::Key(key));
        // The box keeps the focus: no LostFocus, the start reads the text as it stands.
        QCOMPARE(window.events.log, QStringList{"Click 0"});
        QCOMPARE(QApplication::focusWidget(), window.Box(box));
    }

    void escClosesFromEachBox_data() {
        QTest::addColumn<int>("box");
        QTest::newRow("target") << 0;
        QTest::newRow("allowed error") << 1;
        QTest::newRow("maximum") << 2;
    }
    // Esc is reported as a click on the close button, and it is the handler in RecordingEvents
    // that then closes the window. Both halves are checked: the one event, and the window gone.
    void escClosesFromEachBox() {
        QFETCH(int, box);
        OpenWindow window;
        QVERIFY(window.Active());
        window.Box(box)->setFocus(Qt::OtherFocusReason);
        window.events.log.clear();
        QTest::keyClick(window.Box(box), Qt::Key_Escape);
        QCOMPARE(window.events.log, QStringList{"Click 1"});
        QVERIFY(!window.form.isVisible());
    }

    void theCloseBoxIsTheCloseButton() {
        OpenWindow window;
        QVERIFY(window.Active());
        // close() is what the window system's close box leads to. The request has to come back as
        // "Click 1" exactly once, although the handler calls Close() while this close is still
        // under way.
        window.form.close();
        QCOMPARE(window.events.log, QStringList{"Click 1"});
        QVERIFY(!window.form.isVisible());
    }

    // With the buttons disabled, Enter, Esc and the close box must raise no event and leave the
    // window open. The single "Click 0" at the end also shows that the earlier keys were dropped
    // and not kept until the buttons came back.
    void disabledButtonsTakeNoKeysAndNoClose() {
        OpenWindow window;
        QVERIFY(window.Active());
        window.view.SetButtonsEnabled(false);
        QVERIFY(!window.Button(0)->isEnabled());
        QVERIFY(!window.Button(1)->isEnabled());
        QTest::keyClick(window.Box(0), Qt::Key_Return);
        QTest::keyClick(window.Box(0), Qt::Key_Escape);
        window.form.close();
        QVERIFY(window.events.log.isEmpty());
        QVERIFY(window.form.isVisible());
        window.view.SetButtonsEnabled(true);
        QTest::keyClick(window.Box(0), Qt::Key_Return);
        QCOMPARE(window.events.log, QStringList{"Click 0"});
    }

    void listHasTwoColumnsAndIconRows() {
        QtMainWindow view;
        view.SetListColumns("項目", "値");
        QTreeWidget* list = view.Widget().findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("項目"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("値"));
        QCOMPARE(list->headerItem()->textAlignment(1), int(Qt::AlignCenter));
        QVERIFY(!list->rootIsDecorated());
        QCOMPARE(list->focusPolicy(), Qt::NoFocus);
        // The frame takes its width on both sides, and the first column gets half of what remains,
        // rounded down. A list 197 pixels wide with a frame of 1 has 195 inside, so the column is
        // 97 wide.
        const int inside = list->width() - 2 * list->frameWidth();
        QCOMPARE(list->columnWidth(0), inside / 2);

        const std::vector<MainViewRow> rows = {{"入力層厚", "1.500", "file"},
                                               {"誤差", "0.200", "error"},
                                               {"目標標高", "12.200", "standard"},
                                               {"計算回数", "2", "success"}};
        // The first call puts in a row that the second must replace: the count below has to be 4,
        // not 5.
        view.SetListRows(std::vector<MainViewRow>{{"old", "row", "file"}});
        view.SetListRows(rows);
        QCOMPARE(list->topLevelItemCount(), int(rows.size()));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            const MainViewRow& row = rows[static_cast<std::size_t>(i)];
            QCOMPARE(item->text(0), QString::fromStdString(row.caption));
            QCOMPARE(item->text(1), QString::fromStdString(row.value));
            QCOMPARE(item->textAlignment(1), int(Qt::AlignCenter));
            // The icon's key is kept as data of the first column, because a picture can't be
            // turned back into its name. The presenter's test reads the keys from the same place.
            QCOMPARE(item->data(0, Qt::UserRole).toString(), QString::fromStdString(row.icon));
            // The image list's own 16 x 16 picture of that key.
            const QImage expected(QStringLiteral(":/bermwise/ImageList1/%1.png")
                                      .arg(QString::fromStdString(row.icon)));
            // A picture missing from the resources loads as a null image of size 0 x 0. Without
            // this check, a null icon in the row would equal it and the comparison below would
            // pass.
            QCOMPARE(expected.size(), QSize(16, 16));
            QCOMPARE(item->icon(0).pixmap(16, 16).toImage().convertToFormat(kPremultiplied),
                     expected.convertToFormat(kPremultiplied));
        }
    }

    void theSixRowsOfARunFitWithoutScrolling() {
        OpenWindow window;
        QVERIFY(window.Active());
        window.view.SetListColumns("項目", "値");
        // Six equal rows, as many as the presenter's test expects after a run.
        const std::vector<MainViewRow> rows(6, MainViewRow{"最大繰り返し", "-0.98244", "standard"});
        window.view.SetListRows(rows);
        QTreeWidget* list = window.List();
        QTRY_VERIFY(list->viewport()->isVisible());
        // Lets pending layout work finish, since whether the scroll bars show is settled only once
        // the list has its final size.
        QCoreApplication::processEvents();
        QVERIFY(!list->verticalScrollBar()->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // Row 6 has index 5. QRect::bottom() is the last pixel line inside the rectangle, so in a
        // viewport 100 high a row that just fits ends at 99, and the comparison has to be strict.
        const QRect last = list->visualItemRect(list->topLevelItem(5));
        QVERIFY2(last.bottom() < list->viewport()->height(),
                 qPrintable(QStringLiteral("row 6 ends at %1 of %2")
                                .arg(last.bottom())
                                .arg(list->viewport()->height())));
    }

    // Each picture is compared with the ones before it, all in the same format, so a key whose
    // picture repeats an earlier one is the name printed on failure.
    void theFourIconsDiffer() {
        QList<QImage> seen;
        for (const char* key : {"error", "standard", "file", "success"}) {
            const QImage image =
                QImage(QStringLiteral(":/bermwise/ImageList1/%1.png").arg(QLatin1String(key)))
                    .convertToFormat(kPremultiplied);
            QCOMPARE(image.size(), QSize(16, 16));
            QVERIFY2(!seen.contains(image), key);
            seen << image;
        }
    }

    void progressAndPointerFollowTheRun() {
        OpenWindow window;
        QVERIFY(window.Active());
        auto* bar = window.form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        window.view.SetProgressRange(0, 7);
        window.view.SetProgressValue(3);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 7);
        QCOMPARE(bar->value(), 3);

        // Qt keeps override cursors on a stack. If the second call pushed another one, the single
        // restore below would leave a wait cursor behind and the check for null would fail.
        window.view.SetWaitCursor(true);
        window.view.SetWaitCursor(true);  // set once
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        window.view.SetWaitCursor(false);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        window.view.SetWaitCursor(false);  // and restored once
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Enter, Esc and the close box pressed while a run works are dropped when it ends, not
    // replayed as a second run or a closing.
    void inputWhileBusyIsDiscarded() {
        OpenWindow window;
        QVERIFY(window.Active());
        // Disabling the buttons stands for the start of a run and enabling them for its end. The
        // keys are posted in between, so they wait in the queue as real input would while the run
        // keeps the thread busy.
        window.view.SetButtonsEnabled(false);
        QWidget* box = window.Box(0);
        for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
            // postEvent takes ownership of the event, so it has to come from new and must not be
            // deleted here.
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(box,
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        window.view.Repaint();  // the run's progress takes no input
        window.view.SetButtonsEnabled(true);
        // Delivers whatever is still queued. The buttons are enabled by now, so a key that had
        // survived would raise a click here and show up in the log.
        QCoreApplication::processEvents();
        QVERIFY2(window.events.log.isEmpty(), qPrintable(window.events.log.join(", ")));
        QVERIFY(window.form.isVisible());
        // Afterwards the keys work again.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(window.events.log, QStringList{QStringLiteral("Click 1")});
    }

    void repaintPaintsWhileBusy() {
        OpenWindow window;
        QVERIFY(window.Active());
        auto* bar = window.form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        struct PaintCounter : QObject {
            int paints = 0;
            // Returning false passes each event on, so the bar still paints while its paints are
            // counted.
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        // Installed only after the window is active, so the paints of its opening, which Active()
        // waits through, are not counted. Those counted come from the calls below, with no event
        // loop run by the test in between.
        bar->installEventFilter(&counter);
        window.view.SetProgressRange(0, 4);
        window.view.SetProgressValue(2);
        window.view.Repaint();  // without returning to the event loop
        QVERIFY(counter.paints > 0);
        bar->removeEventFilter(&counter);
    }

    // グラフ is disabled until a run of the presenter has results, and then opens the chart
    // window with the two charts of that run beside the add-in window, which goes on taking
    // input.
    void graphOpensTheChartsOfTheRun() {
        // Created before the window because Form_Load needs the project file. FixedCalculation
        // writes no results, so the two steps, at 50 and 100 days, are already in the project's
        // text.
        test::FakePlatform os;
        os.text.Put("/w/site.kvp",
                    std::string(kSiteProject) +
                        "[result]\ndivlay={10,1,5,1,0,1}\nitem={a,0,b,1,c,1,d,1,e,1,f,1,g,1,h,1}\n"
                        "[step]\ntime=50\ndisp=-0.1\nbk=11.9\nbkh=2\n"
                        "[step]\ntime=100\ndisp=-0.2\nbk=11.8\nbkh=2\n");
        PresentedWindow window;
        QVERIFY(window.loaded);
        QtMainWindow& view = window.view;
        auto* graph = view.Widget().findChild<QPushButton*>(QStringLiteral("cmdGraph"));
        QVERIFY(graph != nullptr);

        // These start out opposite to what is expected, so if the callback below did not run, the
        // checks after Run would fail instead of passing on untouched values.
        bool enabledBefore = true;
        bool enabledAfter = false;
        QWidget* chartWindow = nullptr;
        bool exposed = false;
        QList<QSvgWidget*> pictures;
        QImage copied;
        QStringList captions;
        // 報告書を保存 asks where, over the chart window, and the report goes there.
        const QString reportPath = QDir::tempPath() + QStringLiteral("/site-report.html");
        // The file name the dialog proposes, read before the test selects its own.
        QString offered;
        // Run() blocks until the window closes, so the user's part is queued here and starts once
        // its event loop turns. It only records what it sees: a failing QVERIFY would merely
        // return from the lambda, skip the Esc at its end and leave Run() waiting.
        QTimer::singleShot(0, &view.Widget(), [&] {
            enabledBefore = graph->isEnabled();
            QTest::keyClick(view.Widget().findChild<QLineEdit*>(QStringLiteral("txtLev0")),
                            Qt::Key_Return);
            enabledAfter = graph->isEnabled();
            QTest::mouseClick(graph, Qt::LeftButton);
            chartWindow = view.Widget().findChild<QDialog*>(QStringLiteral("ChartWindow"));
            if (chartWindow != nullptr) {
                pictures = chartWindow->findChildren<QSvgWidget*>();
                exposed = QTest::qWaitForWindowExposed(chartWindow);
                // The first chart's menu: コピー puts the chart on the clipboard as an image.
                QApplication::clipboard()->clear();
                // The clipboard was emptied just before, so an image found on it can only come
                // from this copy. If a lookup fails, `copied` stays null and the size check after
                // Run reports it.
                if (!pictures.isEmpty()) {
                    if (auto* copy =
                            pictures[0]->findChild<QAction*>(QStringLiteral("CopyChart"))) {
                        copy->trigger();
                        copied = QApplication::clipboard()->image();
                    }
                }
            }
            if (chartWindow != nullptr) {
                if (auto* figures =
                        chartWindow->findChild<QTreeWidget*>(QStringLiteral("DesignFigures"))) {
                    for (int r = 0; r < figures->topLevelItemCount(); ++r)
                        captions << figures->topLevelItem(r)->text(0);
                }
                if (auto* save =
                        chartWindow->findChild<QPushButton*>(QStringLiteral("cmdReport"))) {
                    // Armed before the click, because the click does not return while the file
                    // dialog is open. The chart window is passed as the one to ignore, so only a
                    // further modal window is answered.
                    WhenModal(chartWindow, [&](QWidget* modal) {
                        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                            offered = dialog->selectedFiles().value(0);
                            dialog->selectFile(reportPath);
                            // Queued, so the dialog is accepted from its own event loop after this
                            // callback has returned, and not from inside the timer that found it.
                            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                        }
                    });
                    QTest::mouseClick(save, Qt::LeftButton);
                }
            }
            // The add-in window still takes keys: Esc closes it (and the charts with it).
            QTest::keyClick(view.Widget().findChild<QLineEdit*>(QStringLiteral("txtLev0")),
                            Qt::Key_Escape);
        });
        // Returns once the Esc at the end of the callback has closed the window, so all the values
        // recorded there are final below.
        view.Run();

        QVERIFY(!enabledBefore);
        QVERIFY(enabledAfter);
        // The chart window and its pictures are still used here, after both windows have closed.
        // That works because they are descendants of the view's dialog, which lives to the end of
        // the test; closing must hide them, not delete them.
        QVERIFY(chartWindow != nullptr);
        QCOMPARE(chartWindow->windowTitle(), QStringLiteral("グラフ"));
        QVERIFY(exposed);
        QVERIFY(!chartWindow->isModal());
        QCOMPARE(pictures.size(), 2);
        for (QSvgWidget* picture : pictures) {
            QVERIFY(picture->renderer()->isValid());
            QCOMPARE(picture->renderer()->defaultSize(), QSize(800, 512));  // with its title block
            QCOMPARE(picture->contextMenuPolicy(), Qt::ActionsContextMenu);
            QCOMPARE(picture->actions().size(), 2);
            QVERIFY(picture->findChild<QAction*>(QStringLiteral("SaveChart")) != nullptr);
        }
        // Twice the chart's size over white, with the chart drawn on it (its dark frame and
        // lines, not only the white sheet).
        QCOMPARE(copied.size(), QSize(1600, 1024));
        // The mask drops the alpha byte and leaves red, green and blue. A pixel this close to the
        // corner lies outside the chart's frame and has to be plain white.
        QCOMPARE(copied.pixel(1, 1) & 0xFFFFFFu, 0xFFFFFFu);
        // Every fourth pixel in both directions gives 400 x 256 = 102400 samples. More than 200 of
        // them must have a grey value below 96, about 0.2 percent: enough to tell a drawn chart
        // from an empty sheet without fixing its exact look.
        int dark = 0;
        for (int y = 0; y < copied.height(); y += 4) {
            for (int x = 0; x < copied.width(); x += 4) {
                if (qGray(copied.pixel(x, y)) < 96) ++dark;
            }
        }
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        QVERIFY(!view.Widget().isVisible());
        // Beside the charts the design figures, the final settlement first.
        QVERIFY2(captions.size() >= 8, qPrintable(captions.join(QStringLiteral(", "))));
        // The size check before this also guards the index: an empty list ends the test there with
        // a message.
        QCOMPARE(captions[0], QStringLiteral("最終沈下量"));
        QVERIFY(captions.contains(QStringLiteral("残留沈下量 10年 (指定)")));
        QVERIFY2(offered.endsWith(QStringLiteral("site-report.html")), qPrintable(offered));
        // The dialog works with the real temporary directory, but the report is written through
        // the platform's text files, so it is read back from the fake and not from disk.
        const std::string report = os.text.Utf8(reportPath.toStdString());
        QVERIFY2(report.starts_with("<!DOCTYPE html>"), qPrintable(reportPath));
    }

    // The chart window's files: SVG as the document's own text, PNG by the name's ending (any
    // case) at the scale asked; a refused replacement leaves the old file.
    void chartsAreSavedAsSvgOrPng() {
        // SaveChart is told no file system; what it writes arrives in this fake, which therefore
        // has to exist before the first call.
        test::FakePlatform os;
        platform::ChartSheet chart;
        chart.name = "settlement";
        chart.svg =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "version=\"1.1\" width=\"40\" height=\"20\"><rect x=\"0\" y=\"0\" width=\"40\" "
            "height=\"20\" fill=\"#1f4e9c\"/></svg>\n";
        // The scale of 2 must have no effect on an SVG: the file has to equal the document byte
        // for byte.
        QVERIFY(platform::qt::SaveChart("/w/a.svg", chart, 2));
        QCOMPARE(os.text.Utf8("/w/a.svg"), chart.svg);
        QVERIFY(platform::qt::SaveChart("/w/b.PNG", chart, 2));
        const std::string png = os.text.Utf8("/w/b.PNG");
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // file begins with the eight bytes of the PNG signature.
        QVERIFY(png.rfind(std::string("\x89PNG\r\n\x1a\n", 8), 0) == 0);
        const QImage read = QImage::fromData(QByteArray::fromStdString(png), "PNG");
        // 40 x 20 at a scale of 2 gives 80 x 40, and the pixel at 40, 20 is its middle, well
        // inside the filled rectangle.
        QCOMPARE(read.size(), QSize(80, 40));
        QCOMPARE(read.pixel(40, 20) & 0xFFFFFFu, 0x1f4e9cu);
        // The fault is set for a file that already exists, and the chart's text is changed before
        // the second save. Old and new content can then be told apart, and the save has to return
        // false.
        os.text.Fail(test::WriteFault::RenameRefused, "/w/a.svg");
        chart.svg = "<svg/>\n";
        QVERIFY(!platform::qt::SaveChart("/w/a.svg", chart, 2));
        QVERIFY(os.text.Utf8("/w/a.svg") != chart.svg);
    }

    // The window with its presenter: Enter runs the project, the list fills; a failure is a
    // message box that belongs to the window.
    void presenterRunsTheProjectAndReportsInTheWindow() {
        test::FakePlatform os;
        // The fake's own dialogs serve as the fallback, so a message that did not become a box
        // would be recorded there; the last check of this test relies on it.
        platform::qt::QtDialogs dialogs(os.dialogs);
        platform::Services services;
        services.dialogs = &dialogs;
        // Declared after os, dialogs and services, so it is destroyed before any of them, while
        // what it refers to still exists.
        const platform::ScopedServices withQtBoxes(services);
        os.text.Put("/w/site.kvp", kSiteProject);

        PresentedWindow window;
        QVERIFY(window.loaded);
        QtMainWindow& view = window.view;
        FixedCalculation& calculation = window.calculation;

        QStringList icons;
        QString messageTitle;
        QString messageText;
        QMessageBox::Icon messageIcon = QMessageBox::NoIcon;
        QWidget* messageOwner = nullptr;
        // Two runs are played: the first succeeds and fills the list, the second fails because the
        // file is gone. The list is read straight after the first Enter, which works because
        // keyClick returns only when the key has been handled, run included.
        QTimer::singleShot(0, &view.Widget(), [&] {
            auto* target = view.Widget().findChild<QLineEdit*>(QStringLiteral("txtLev0"));
            QTest::keyClick(target, Qt::Key_Return);
            auto* list = view.Widget().findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                icons << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
            }
            os.text.Remove("/w/site.kvp");
            // Has to be set up before the second Enter, which does not return until the message
            // box has been answered.
            WhenModal(&view.Widget(), [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box != nullptr) {
                    messageTitle = box->windowTitle();
                    messageText = box->text();
                    messageIcon = box->icon();
                    messageOwner = box->parentWidget();
                    box->button(QMessageBox::Ok)->click();
                } else {
                    // An unexpected modal window is closed too, so it can't hold up the test; the
                    // recorded title then stays empty and the check on it fails.
                    modal->close();
                }
                // Esc waits for a later turn of the event loop. Sent at once, it would reach the
                // window while the message box is still being dismissed and the second Enter is
                // still being handled.
                QTimer::singleShot(0, &view.Widget(), [&] {
                    QTest::keyClick(view.Widget().findChild<QLineEdit*>(QStringLiteral("txtLev0")),
                                    Qt::Key_Escape);
                });
            });
            QTest::keyClick(target, Qt::Key_Return);  // the message box's own loop runs here
        });
        view.Run();

        // The surface 20.04 misses the target 20.000 by 0.04, within the allowed 0.100, so the
        // first Enter needs a single calculation. The second finds no project file and stops
        // before calculating, which keeps the count at 1.
        QCOMPARE(calculation.runs, 1);
        QCOMPARE(icons,
                 (QStringList{"file", "file", "success", "standard", "standard", "standard"}));
        QCOMPARE(messageTitle, QStringLiteral("BermWise"));
        QCOMPARE(messageText, QStringLiteral("ﾌｧｲﾙが見つかりません。"));
        QCOMPARE(messageIcon, QMessageBox::Critical);
        QCOMPARE(messageOwner, &view.Widget());
        QVERIFY(os.dialogs.messages.empty());  // shown as a box, not on standard error
    }
};

}  // namespace bermwise

// Supplies main() with a QApplication, which must exist before any widget is built, and runs the
// slots of the class. The generated moc file is included after it because a class with Q_OBJECT
// defined in a source file needs its meta-object code compiled in that same file.
QTEST_MAIN(bermwise::MainWindowTest)
#include "main_window_test.moc"
