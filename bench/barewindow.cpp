// The yardsticks of compare_startup.sh: a bare Qt window of the main window's size, shown the
// same way, with nothing in it; with "--text", the same window holding one text area
// (QPlainTextEdit) with a line of text in it, the least a window for writing a message pays
// (the font system is set up on first use, the area paints its frame and its text).
#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(943, 556);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* area = new QPlainTextEdit(QStringLiteral("Bare window"), &window);
        area->setGeometry(8, 40, 927, 470);
    }
    window.show();
    return app.exec();
}
