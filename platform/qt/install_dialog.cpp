// platform/qt/install_dialog.cpp - the confirmation dialog laid out in dialog units.
#include "platform/qt/install_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/gui_session.h"

namespace bermwise::platform::qt {
namespace {

// Builds and runs a modal confirmation dialog whose layout is given in dialog units and turned
// into pixels from the measured font. RunInstallDialog first checks that Qt Widgets runs, then
// BuildInstallDialog picks the font, fixes the window size and places the controls. The install
// itself runs inside the start button's click handler, through the caller's callback, before the
// dialog closes.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A dialog unit is a quarter of the font's average character width across and an eighth of
// its height down; the average is taken over the Latin letters and rounded, as dialog
// templates measure their font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The string holds 52 letters, so letters / 26 is twice the average width, and adding 1
        // before halving rounds it: 338 pixels give 13, then 7.
        baseX_ = (letters / 26 + 1) / 2;
        baseY_ = metrics.height();
    }
    // Adding half the divisor rounds to the nearest pixel: with baseX_ 6, 215 units give 1292 / 4
    // = 323.
    [[nodiscard]] int X(int units) const { return (units * baseX_ + 2) / 4; }
    [[nodiscard]] int Y(int units) const { return (units * baseY_ + 4) / 8; }
    [[nodiscard]] QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(w), Y(h)}; }

private:
    int baseX_ = 0;
    int baseY_ = 0;
};

constexpr int kWidth = 215;  // dialog units
constexpr int kHeight = 109;
constexpr int kFirstFieldId = 1002;

QIcon InstallerIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/bermwise/install.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/bermwise/install16.png"), QSize(16, 16));
    return icon;
}

}  // namespace

QFont InstallDialogFont() {
    const QStringList families = QFontDatabase::families();
    QFont font = QApplication::font();
    for (const QString& family : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                                  QStringLiteral("IPAGothic")}) {
        if (families.contains(family)) {
            font = QFont(family);
            break;
        }
    }
    // Set after the loop, since a font made from a family name replaces the application's font,
    // size included.
    font.setPointSize(9);
    return font;
}

std::unique_ptr<QDialog> BuildInstallDialog(const InstallDialogContent& content,
                                            std::function<void()> onStart, QWidget* parent) {
    auto dialog = std::make_unique<QDialog>(parent);
    // CustomizeWindowHint drops the default title bar buttons, so only those listed here are asked
    // for.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(Q(content.caption));
    dialog->setWindowIcon(InstallerIcon());
    dialog->setModal(true);
    dialog->setFont(InstallDialogFont());
    // Measured only after setFont, because every size and position below scales with this font.
    const DialogUnits du(dialog->font());
    dialog->setFixedSize(du.X(kWidth), du.Y(kHeight));

    auto* icon = new QLabel(dialog.get());
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(InstallerIcon().pixmap(32, 32));
    // Only the position is in dialog units; the size stays 32 pixels to match the pixmap.
    icon->setGeometry(du.X(7), du.Y(7), 32, 32);

    auto* instruction = new QLabel(Q(content.instruction), dialog.get());
    instruction->setObjectName(QStringLiteral("instruction"));
    instruction->setGeometry(du.Rect(36, 9, 172, 10));

    int row = 0;
    for (const InstallDialogField& field : content.fields) {
        // Rows are 15 units apart and 12 high. The fourth ends at 71 + 12 = 83, above the buttons
        // at 89; a fifth would start at 86 and run into them.
        const int y = 26 + 15 * row;
        auto* caption = new QLabel(Q(field.label), dialog.get());
        caption->setGeometry(du.Rect(36, y + 2, 40, 8));
        auto* value = new QLineEdit(Q(field.value), dialog.get());
        value->setObjectName(QStringLiteral("field%1").arg(kFirstFieldId + row));
        value->setReadOnly(true);
        // Shows the beginning of a value too long for its box, not its end.
        value->setCursorPosition(0);
        value->setGeometry(du.Rect(78, y, 130, 12));
        caption->setBuddy(value);
        ++row;
    }

    auto* start = new QPushButton(Q(content.startLabel), dialog.get());
    start->setObjectName(QStringLiteral("button1"));
    start->setDefault(true);
    start->setGeometry(du.Rect(104, 89, 50, 14));
    auto* cancel = new QPushButton(Q(content.cancelLabel), dialog.get());
    cancel->setObjectName(QStringLiteral("button2"));
    cancel->setGeometry(du.Rect(158, 89, 50, 14));

    // The handlers hold a plain pointer because ownership goes to the caller; as the connections'
    // context, the dialog also ends them when destroyed.
    QDialog* raw = dialog.get();
    QObject::connect(start, &QPushButton::clicked, raw, [raw, onStart = std::move(onStart)] {
        // The dialog stays open while the install runs, so its message box is owned by it.
        if (onStart) onStart();
        raw->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, raw, &QDialog::reject);
    start->setFocus();
    return dialog;
}

bool QtInstallDialogs::RunInstallDialog(const InstallDialogContent& content,
                                        const std::function<void()>& onStart) {
    if (!WidgetsRunning()) return false;
    const std::unique_ptr<QDialog> dialog = BuildInstallDialog(content, onStart);
    dialog->exec();
    // Tells that the dialog was shown, not which button closed it; the caller learns of a start
    // only through onStart.
    return true;
}

}  // namespace bermwise::platform::qt
