// The yardsticks of compare_startup.sh: a bare Qt window of the main window's size, shown the
// same way, with nothing in it; with "--text", the same window holding one text area
// (QPlainTextEdit) with a line of text in it, the least a window for writing a message pays
// (the font system is set up on first use, the area paints its frame and its text); with
// "--faces", that window and one label in each face the main window shows at its first sight
// (the design's bold, bold italic and plain sans serif at 11 pixels and its 15-pixel
// monospace), the least any window in those faces pays.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstring>

namespace {

QFont face(const QString& family, int pixels, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(943, 556);
    const bool faces = argc > 1 && std::strcmp(argv[1], "--faces") == 0;
    if (faces || (argc > 1 && std::strcmp(argv[1], "--text") == 0)) {
        auto* area = new QPlainTextEdit(QStringLiteral("Bare window"), &window);
        area->setGeometry(8, 40, 927, 470);
    }
    if (faces) {
        const QString sans = QStringLiteral("Verdana");
        const struct {
            QString text;
            QFont font;
        } labels[] = {
            {QStringLiteral("Templetes Relays"), face(sans, 11, true, false)},
            {QStringLiteral("Use TOR"), face(sans, 11, true, true)},
            {QStringLiteral("Sent Clear News Mail Send Close"), face(sans, 11, false, false)},
            {QStringLiteral("Bare window"), face(QStringLiteral("Courier New"), 15, false, false)},
        };
        int x = 8;
        for (const auto& entry : labels) {
            auto* label = new QLabel(entry.text, &window);
            label->setFont(entry.font);
            label->move(x, 8);
            x += 230;
        }
    }
    window.show();
    return app.exec();
}
