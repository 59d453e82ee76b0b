// Draws the main window as it shows after start, with a short example message, into a PNG
// file: the picture at the top of the README. scripts/screenshot runs it offscreen, so the
// picture can be made again whenever the window changes.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/programfolder.h"
#include "support/controls.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The example folder: the default data files, as a fresh program folder has them.
bool fillFolder(const QString& folder) {
    const QDir data(QStringLiteral(PELM_SOURCE_DIR "/data"));
    QDirIterator files(data.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = folder + u'/' + data.relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

const char* const kExample = "From: Alice <alice@example.invalid>\n"
                             "To: bob@example.invalid\n"
                             "Chain: *,*,*\n"
                             "Subject: Meeting on Thursday\n"
                             "\n"
                             "Hello Bob,\n"
                             "\n"
                             "the meeting moves to Thursday at ten. Bring the notes from last "
                             "week, please.\n"
                             "\n"
                             "Alice\n";

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: mainwindowpicture OUTPUT.png\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !fillFolder(folder.path())) {
        std::fputs("mainwindowpicture: cannot prepare the example folder\n", stderr);
        return 1;
    }
    core::setProgramFolder(folder.path());
    createWindows();
    Form1->show();
    QApplication::processEvents();
    // At its design size, even where the offscreen screen is smaller.
    Form1->resize(943, 556);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QString::fromUtf8(kExample));
    control<QPlainTextEdit>(Form1, "Memo1")->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    const QPixmap picture = Form1->grab();
    const bool saved = picture.save(arguments.at(1), "PNG");
    destroyWindows();
    if (!saved) {
        std::fprintf(stderr, "mainwindowpicture: cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    std::printf("main window picture: %d x %d\n", picture.width(), picture.height());
    return 0;
}
