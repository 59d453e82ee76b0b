// The yardsticks of compare_startup.sh: a bare Qt window of the main window's size, shown the
// same way, with nothing in it; with "--text", the same window with one line of text, the
// least any window that shows text pays (the font system is set up on first use).
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(943, 556);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QLabel(QStringLiteral("Bare window"), &window))->move(10, 10);
    window.show();
    return app.exec();
}
