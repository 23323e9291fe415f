// platform/qt/main_window.cpp - the window's controls as Qt Widgets, laid out in twips.
#include "platform/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSvgWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <cassert>
#include <functional>
#include <optional>
#include <string>

#include "platform/main_form.h"
#include "platform/qt/chart_files.h"
#include "platform/qt/install_dialog.h"

namespace bermwise::platform::qt {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kBoxes = static_cast<int>(form::kBoxes.size());
constexpr int kButtons = static_cast<int>(form::kButtons.size());

// A twip is 1/1440 inch; the form's numbers become pixels at the screen's logical dpi (15
// twips to the pixel at 96 dpi).
class Twips {
public:
    explicit Twips(const QWidget& widget)
        : perTwipX_(widget.logicalDpiX() / 1440.0), perTwipY_(widget.logicalDpiY() / 1440.0) {}
    [[nodiscard]] int X(int twips) const { return qRound(twips * perTwipX_); }
    [[nodiscard]] int Y(int twips) const { return qRound(twips * perTwipY_); }
    [[nodiscard]] QRect Rect(const form::TwipsRect& r) const {
        return {X(r.left), Y(r.top), X(r.width), Y(r.height)};
    }

private:
    double perTwipX_;
    double perTwipY_;
};

// A text box that tells when the focus enters or leaves it for another control of the window.
// A click that brings the focus in is told after the click has placed the caret, so that what
// entering the box does (selecting its text) is not undone by the click.
class TextBox final : public QLineEdit {
public:
    TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

    std::function<void()> gotFocus;
    std::function<void()> lostFocus;
    bool quietFocusIn = false;  // the program moves the focus and does the rest itself

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (quietFocusIn || !WithinWindow(event->reason())) return;
        if (event->reason() == Qt::MouseFocusReason) {
            clickBroughtFocus_ = true;
        } else if (gotFocus) {
            gotFocus();
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        QLineEdit::mousePressEvent(event);
        if (clickBroughtFocus_) {
            clickBroughtFocus_ = false;
            if (gotFocus) gotFocus();
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        clickBroughtFocus_ = false;
        if (WithinWindow(event->reason()) && lostFocus) lostFocus();
    }

private:
    // Switching to another program or opening a menu or message box is no move of the focus
    // between the window's controls.
    static bool WithinWindow(Qt::FocusReason reason) {
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }

    bool clickBroughtFocus_ = false;
};

QIcon ListIcon(const char* key) {
    return QIcon(QStringLiteral(":/bermwise/ImageList1/%1.png").arg(QLatin1String(key)));
}

}  // namespace

class QtMainWindow::Form final : public QDialog {
public:
    Form() {
        setObjectName(QStringLiteral("frmmain"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
        setWindowTitle(QString::fromUtf8(form::kTitle));
        setFont(InstallDialogFont());
        const Twips tw(*this);
        setFixedSize(tw.X(form::kInnerWidth), tw.Y(form::kInnerHeight));

        Label(form::kProgressLabel, this, tw);
        progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("ProgressBar1"));
        progress->setTextVisible(false);
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->setGeometry(tw.Rect(form::kProgressBar));

        // The boxes and their captions are the frame's children, placed from its corner.
        auto* frame = new QGroupBox(QString::fromUtf8(form::kFrameCaption), this);
        frame->setObjectName(QStringLiteral("Frame1"));
        frame->setGeometry(tw.Rect(form::kFrame));
        for (int i = 0; i < kBoxes; ++i) {
            const form::FormBox& row = form::kBoxes[static_cast<std::size_t>(i)];
            Label(row.label, frame, tw);
            auto* box = new TextBox(QString::fromUtf8(row.text), frame);
            box->setObjectName(QStringLiteral("txtLev%1").arg(i));
            box->setGeometry(tw.Rect(row.where));
            boxes[static_cast<std::size_t>(i)] = box;
        }

        list = new QTreeWidget(this);
        list->setObjectName(QStringLiteral("ListView1"));
        list->setGeometry(tw.Rect(form::kList));
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setUniformRowHeights(true);
        list->setIconSize(QSize(16, 16));
        list->setFocusPolicy(Qt::NoFocus);  // the focus order is the boxes and the buttons
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the columns fit
        list->setColumnCount(0);
        // Rows as high as a small icon or a line of text, and a header no higher, so that the
        // six rows of a run fit the list without scrolling, as they do in the form.
        rowHeight = qMax(16, list->fontMetrics().height()) + 1;
        list->header()->setFixedHeight(rowHeight + 2);

        for (int i = 0; i < kButtons; ++i) {
            const form::FormButton& described = form::kButtons[static_cast<std::size_t>(i)];
            auto* button = new QPushButton(QString::fromUtf8(described.caption), this);
            button->setObjectName(QStringLiteral("Command1_%1").arg(i));
            button->setGeometry(tw.Rect(described.where));
            buttons[static_cast<std::size_t>(i)] = button;
        }
        buttons[0]->setDefault(true);

        // グラフ comes after the buttons in the focus order, so the form's own order stays.
        graph = new QPushButton(QString::fromUtf8(form::kGraphButton.caption), this);
        graph->setObjectName(QStringLiteral("cmdGraph"));
        graph->setGeometry(tw.Rect(form::kGraphButton.where));
        graph->setAutoDefault(false);
        graph->setEnabled(false);

        setTabOrder(boxes[0], boxes[1]);
        setTabOrder(boxes[1], boxes[2]);
        setTabOrder(boxes[2], buttons[0]);
        setTabOrder(buttons[0], buttons[1]);
        setTabOrder(buttons[1], graph);
        boxes[0]->setFocus();
    }

    void Connect(MainViewEvents& events) {
        for (int i = 0; i < kBoxes; ++i) {
            TextBox* box = boxes[static_cast<std::size_t>(i)];
            box->gotFocus = [&events, i] { events.txtLev_GotFocus(i); };
            box->lostFocus = [&events, i] { events.txtLev_LostFocus(i); };
        }
        for (int i = 0; i < kButtons; ++i) {
            QObject::connect(buttons[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                             [&events, i] { events.Command1_Click(i); });
        }
        QObject::connect(graph, &QPushButton::clicked, this,
                         [&events] { events.cmdGraph_Click(); });
        cancel_ = [&events] { events.Command1_Click(1); };
        report_ = [&events] { events.cmdReport_Click(); };
    }

    // The chart window: made on first use, a child of the form so that it closes with it and
    // takes input while the form runs as the program's modal window. The charts in a column on
    // the left; on the right 報告書を保存 above the design figures.
    void ShowCharts(std::span<const ChartSheet> sheets, std::span<const FigureRow> rows) {
        if (charts == nullptr) MakeChartWindow();
        while (QLayoutItem* item = chartColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        int i = 0;
        for (const ChartSheet& sheet : sheets) {
            auto* picture = new QSvgWidget(charts);
            picture->setObjectName(QStringLiteral("Chart%1").arg(i++));
            picture->load(QByteArray::fromStdString(sheet.svg));
            // The charts' own aspect, at three quarters of their drawn size.
            picture->setMinimumSize(600, 360);
            AddChartMenu(picture, sheet);
            chartColumn->addWidget(picture);
        }
        figures->clear();
        for (const FigureRow& row : rows) {
            auto* item = new QTreeWidgetItem(figures);
            item->setText(0, Q(row.caption));
            item->setText(1, Q(row.value));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        figures->resizeColumnToContents(0);
        figures->resizeColumnToContents(1);
        charts->show();
        charts->raise();
        charts->activateWindow();
    }

    void MakeChartWindow() {
        charts = new QDialog(this, Qt::Window);
        charts->setObjectName(QStringLiteral("ChartWindow"));
        charts->setWindowTitle(QStringLiteral("グラフ"));
        charts->setModal(false);
        auto* sides = new QHBoxLayout(charts);
        chartColumn = new QVBoxLayout;
        sides->addLayout(chartColumn, 1);
        auto* side = new QVBoxLayout;
        auto* save = new QPushButton(QStringLiteral("報告書を保存"), charts);
        save->setObjectName(QStringLiteral("cmdReport"));
        save->setAutoDefault(false);
        QObject::connect(save, &QPushButton::clicked, this, [this] {
            if (report_) report_();
        });
        side->addWidget(save);
        figures = new QTreeWidget(charts);
        figures->setObjectName(QStringLiteral("DesignFigures"));
        figures->setColumnCount(2);
        figures->setHeaderLabels({QStringLiteral("設計値"), QStringLiteral("値")});
        figures->setRootIsDecorated(false);
        figures->setSelectionMode(QAbstractItemView::NoSelection);
        figures->setFocusPolicy(Qt::NoFocus);
        figures->setMinimumWidth(280);
        side->addWidget(figures, 1);
        sides->addLayout(side);
    }

    // Where the report goes: the system's save dialog over the chart window.
    std::optional<std::string> ChooseReportPath(const std::string& suggested) {
        QWidget* over = charts != nullptr ? static_cast<QWidget*>(charts) : this;
        QString path =
            QFileDialog::getSaveFileName(over, QStringLiteral("報告書を保存"), Q(suggested),
                                         QStringLiteral("HTML 文書 (*.html)"));
        if (path.isEmpty()) return std::nullopt;  // cancelled
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".html");
        return path.toStdString();
    }

    // A right click on a chart: copy it to the clipboard as an image, or save it as SVG or PNG.
    void AddChartMenu(QWidget* picture, const ChartSheet& sheet) {
        constexpr double kCopyScale = 2;  // twice the chart's size, for print
        picture->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* copy = new QAction(QStringLiteral("コピー(&C)"), picture);
        copy->setObjectName(QStringLiteral("CopyChart"));
        QObject::connect(copy, &QAction::triggered, picture, [sheet] {
            QApplication::clipboard()->setImage(ChartImage(sheet, kCopyScale));
        });
        auto* save = new QAction(QStringLiteral("名前を付けて保存(&S)..."), picture);
        save->setObjectName(QStringLiteral("SaveChart"));
        QObject::connect(save, &QAction::triggered, picture, [picture, sheet] {
            const QString svg = QStringLiteral("SVG 画像 (*.svg)");
            const QString png = QStringLiteral("PNG 画像 (*.png)");
            QString chosen = svg;
            QString path = QFileDialog::getSaveFileName(
                picture, QStringLiteral("名前を付けて保存"),
                QString::fromStdString(sheet.name) + QStringLiteral(".svg"),
                svg + QStringLiteral(";;") + png, &chosen);
            if (path.isEmpty()) return;  // cancelled
            if (QFileInfo(path).suffix().isEmpty()) {
                path += chosen == png ? QStringLiteral(".png") : QStringLiteral(".svg");
            }
            if (!SaveChart(path.toStdString(), sheet, kCopyScale)) {
                QMessageBox::critical(picture, QStringLiteral("BermWise"),
                                      QStringLiteral("グラフを保存できませんでした。"));
            }
        });
        picture->addAction(copy);
        picture->addAction(save);
    }

    // Esc and the close box are the cancel button, and do nothing while it is disabled.
    void reject() override {
        if (buttons[1]->isEnabled() && cancel_) cancel_();
    }

    std::array<TextBox*, kBoxes> boxes{};
    std::array<QPushButton*, kButtons> buttons{};
    QPushButton* graph = nullptr;
    QDialog* charts = nullptr;
    QVBoxLayout* chartColumn = nullptr;  // of the chart window
    QTreeWidget* figures = nullptr;      // of the chart window
    QTreeWidget* list = nullptr;
    QProgressBar* progress = nullptr;
    bool waiting = false;
    int rowHeight = 0;

private:
    static void Label(const form::FormLabel& described, QWidget* parent, const Twips& tw) {
        auto* label = new QLabel(QString::fromUtf8(described.caption), parent);
        label->setObjectName(QStringLiteral("Label1_%1").arg(described.index));
        label->setGeometry(tw.Rect(described.where));
    }

    std::function<void()> cancel_;
    std::function<void()> report_;
};

namespace {

std::size_t Box(int index) {
    assert(index >= 0 && index < kBoxes && "txtLev has the boxes 0 to 2");
    return static_cast<std::size_t>(index);
}

std::size_t Button(int index) {
    assert(index >= 0 && index < kButtons && "Command1 has the buttons 0 and 1");
    return static_cast<std::size_t>(index);
}

}  // namespace

QtMainWindow::QtMainWindow() : form_(std::make_unique<Form>()) {}

QtMainWindow::~QtMainWindow() { SetWaitCursor(false); }

void QtMainWindow::SetEvents(MainViewEvents& events) noexcept { form_->Connect(events); }

void QtMainWindow::Run() {
    if (const QScreen* screen = form_->screen()) {
        QRect frame = form_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form_->move(frame.topLeft());
    }
    form_->exec();
}

QDialog& QtMainWindow::Widget() noexcept { return *form_; }

std::string QtMainWindow::txtLev(int index) {
    return form_->boxes[Box(index)]->text().toStdString();
}

void QtMainWindow::SetTxtLev(int index, const std::string& text) {
    form_->boxes[Box(index)]->setText(Q(text));
}

void QtMainWindow::SelectAll(int index) { form_->boxes[Box(index)]->selectAll(); }

void QtMainWindow::FocusTxtLev(int index) {
    TextBox* box = form_->boxes[Box(index)];
    box->quietFocusIn = true;
    box->setFocus(Qt::OtherFocusReason);
    box->quietFocusIn = false;
}

void QtMainWindow::SetToolTip(int index, const std::string& text) {
    form_->buttons[Button(index)]->setToolTip(Q(text));
}

void QtMainWindow::SetListColumns(const std::string& item, const std::string& value) {
    QTreeWidget* list = form_->list;
    list->setColumnCount(2);
    list->setHeaderLabels({Q(item), Q(value)});
    list->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    // Half of the list each: the first column is set, the last one takes what remains of the
    // inside of the frame, so no scroll bar appears across.
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, (list->width() - 2 * list->frameWidth()) / 2);
}

void QtMainWindow::SetListRows(std::span<const MainViewRow> rows) {
    QTreeWidget* list = form_->list;
    list->clear();
    for (const MainViewRow& row : rows) {
        auto* item = new QTreeWidgetItem(list, {Q(row.caption), Q(row.value)});
        item->setIcon(0, ListIcon(row.icon.c_str()));
        item->setData(0, Qt::UserRole, Q(row.icon));  // the key, as the image list names it
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setSizeHint(0, QSize(0, form_->rowHeight));
    }
}

void QtMainWindow::SetProgressRange(int minimum, int maximum) {
    form_->progress->setRange(minimum, maximum);
}

void QtMainWindow::SetProgressValue(int value) { form_->progress->setValue(value); }

namespace {

// Eats the engineer's input (keys, clicks, the wheel, the close box) that the system delivers
// while it is installed.
class InputSwallower final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            case QEvent::Close:
                return event->spontaneous();  // the close box; our own done() still closes
            default:
                return false;
        }
    }
};

}  // namespace

void QtMainWindow::SetButtonsEnabled(bool enabled) {
    if (enabled && !form_->buttons[0]->isEnabled()) {
        // A run is over: what the engineer typed or clicked while it worked (Enter, Esc, the
        // close box) was queued, not meant for the window as it is now, and is dropped rather
        // than replayed as another run or a closing.
        InputSwallower swallower;
        QCoreApplication::instance()->installEventFilter(&swallower);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&swallower);
    }
    for (QPushButton* button : form_->buttons) button->setEnabled(enabled);
}

void QtMainWindow::SetGraphEnabled(bool enabled) { form_->graph->setEnabled(enabled); }

void QtMainWindow::ShowCharts(std::span<const ChartSheet> charts,
                              std::span<const FigureRow> figures) {
    form_->ShowCharts(charts, figures);
}

std::optional<std::string> QtMainWindow::ChooseReportPath(const std::string& suggested) {
    return form_->ChooseReportPath(suggested);
}

void QtMainWindow::SetWaitCursor(bool waiting) {
    if (waiting == form_->waiting) return;
    form_->waiting = waiting;
    if (waiting) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtMainWindow::Repaint() {
    form_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtMainWindow::Close() { form_->done(QDialog::Rejected); }

}  // namespace bermwise::platform::qt
