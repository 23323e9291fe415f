// tests/e2e/grab_window.cpp - saves what an X window shows as a PNG file, for the README's
// picture of the add-in window (taken on a private X server, so nothing else is on it).
//
//   grab_window WINDOW-ID OUT.png     (WINDOW-ID in decimal or 0x hexadecimal, as xdotool gives it)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grab_window WINDOW-ID OUT.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) {
        std::fprintf(stderr, "grab_window: no window %s or no screen\n", argv[1]);
        return 2;
    }
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grab_window: could not save %s\n", argv[2]);
        return 1;
    }
    return 0;
}
