// platform/qt/qt_dialogs.cpp - QMessageBox.
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/gui_session.h"

namespace bermwise::platform::qt {

// Reads the text once from left to right: "a\r\nb" and "a\rb" both become "a\nb", and a "\n" with
// no CR before it is copied unchanged.
std::string QtLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a pair, which would otherwise be copied as a second break; the bound
            // is tested first because a CR may end the text.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void QtDialogs::ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) {
    // A QMessageBox needs a running QApplication, so this test comes before one is built.
    if (!WidgetsRunning()) {
        withoutDisplay_.ShowMessage(title, text, icon);
        return;
    }
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(title), QString::fromStdString(QtLineBreaks(text)),
                    QMessageBox::Ok, QApplication::activeModalWidget());
    box.setTextFormat(Qt::PlainText);  // a path or a name with "<" is not markup
    box.exec();
}

}  // namespace bermwise::platform::qt
