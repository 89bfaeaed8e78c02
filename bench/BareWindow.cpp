// The yardstick of the start-up benchmark: a bare Qt main window, maximised, ending when it has
// painted on screen.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>

namespace {

class Window : public QMainWindow {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
};

}  // namespace

// Without a window manager (the benchmarks' bare X server) showMaximized() leaves the window at
// its default 200x100, so it fills the screen itself, as the program's main window does; with
// --unfilled it does not (the yardstick as it was measured before).
int main(int argc, char** argv) {
    const bool unfilled = argc > 1 && std::strcmp(argv[1], "--unfilled") == 0;
    QApplication app(argc, argv);
    Window window;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && !unfilled) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    return QApplication::exec();
}
