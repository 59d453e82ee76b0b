#include "app/tform1.h"
#include "app/windows.h"
#include "core/archive.h"
#include "core/configfile.h"
#include "core/errors.h"
#include "core/outgoingcopy.h"
#include "core/textfile.h"
#include "dialogs/editorwindow.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

// A full disk: a small file system of the test's own over the program folder, filled up, so
// that every write needing a new block fails with "No space left on device". No file the
// client saves is emptied or cut, and no failure is taken for success.
class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wholeFileWritesKeepTheOldFile_data();
    void wholeFileWritesKeepTheOldFile();
    void archiveAppendLeavesNoHalfEntry();
    void scrubNeedsNoNewBlock();
    void sendStopsBeforeTheRemailerAndTakesBackItsEntry();
    void editorStaysOpenWithItsText();

private:
    bool mountSmallDisk();
    void fillDisk(qint64 room = 0);

    std::unique_ptr<ProgramFolder> m_folder;
    bool m_mounted = false;
};

namespace {

// Bigger than the buffer of a file device: a cut would show.
const QByteArray oldContent = QByteArray("Outfile=false\r\nSMTPRelay=relay.example.org\r\n")
                                  .append(QByteArray(3000, 'x'))
                                  .append("\r\nSMTPPort=25\r\n");

void checkNoSpace(const std::function<void()>& write, const QString& path) {
    try {
        write();
        QFAIL("the write was taken for a success");
    } catch (const core::Failure& failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("No space left on device")),
                 qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)),
                 qPrintable(failure.message()));
    }
}

} // namespace

bool TestFullDisk::mountSmallDisk() {
#ifdef Q_OS_LINUX
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder->path()).constData(), "tmpfs", 0,
                        "size=256k") == 0;
#endif
    return m_mounted;
}

// Fills the disk, then leaves room bytes free again.
void TestFullDisk::fillDisk(qint64 room) {
    QFile filler(m_folder->file(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
    if (room > 0)
        QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - room)));
}

void TestFullDisk::init() {
    m_folder = std::make_unique<ProgramFolder>();
    if (!mountSmallDisk())
        QSKIP("mounting a small file system needs the administrator (CI runs as root)");
    m_folder->makeFolder(QStringLiteral("System"));
    m_folder->write(QStringLiteral("pelm.cfg"), oldContent);
    m_folder->write(QStringLiteral("old.txt"), oldContent);
}

void TestFullDisk::cleanup() {
    if (Form1)
        destroyWindows();
#ifdef Q_OS_LINUX
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder->path()).constData(), MNT_DETACH);
#endif
    m_mounted = false;
    m_folder.reset();
}

void TestFullDisk::wholeFileWritesKeepTheOldFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("room");
    QTest::newRow("bytes") << "bytes" << qint64(0);
    QTest::newRow("lines") << "lines" << qint64(0);
    QTest::newRow("outgoing copy") << "outgoing" << qint64(0);
    QTest::newRow("configuration keys") << "keys" << qint64(0);
    // A large write whose first part still fits: the device itself reports no error then.
    QTest::newRow("bytes, first part fits") << "bytes" << qint64(40000);
    QTest::newRow("lines, first part fits") << "lines" << qint64(40000);
    QTest::newRow("outgoing copy, first part fits") << "outgoing" << qint64(40000);
}

// Small writes too: they fit the write buffer, and only its last flush meets the full disk.
void TestFullDisk::wholeFileWritesKeepTheOldFile() {
    QFETCH(QString, kind);
    QFETCH(qint64, room);
    const QString path = m_folder->file(kind == QLatin1String("keys") ? QStringLiteral("pelm.cfg")
                                                                      : QStringLiteral("old.txt"));
    fillDisk(room);
    // Larger than the room left, when there is any.
    const qsizetype size = room > 0 ? qsizetype(4 * room) : 100;
    checkNoSpace(
        [&] {
            if (kind == QLatin1String("bytes"))
                core::writeWholeFile(path, QByteArray(size, 'n'));
            else if (kind == QLatin1String("lines"))
                core::writeTextLines(path, QStringList(size / 10, QStringLiteral("new line.")));
            else if (kind == QLatin1String("outgoing"))
                core::OutgoingCopy(QStringLiteral("To: a@example.com\nSubject: s\n\n") +
                                   QString(size, u'b'))
                    .write(path);
            else
                core::setConfigLines(path,
                                     {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=26")}});
        },
        path);
    QCOMPARE(m_folder->read(QFileInfo(path).fileName()), oldContent);
    QStringList left = QDir(m_folder->path()).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"filler", "old.txt", "pelm.cfg"}));
}

void TestFullDisk::archiveAppendLeavesNoHalfEntry() {
    const QString path = m_folder->file(QStringLiteral("System/SentMessages.txt"));
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    core::appendArchiveEntry(path, QStringLiteral("first"), when, {});
    const QByteArray before = m_folder->read(QStringLiteral("System/SentMessages.txt"));
    fillDisk();
    checkNoSpace([&] { core::appendArchiveEntry(path, QString(20000, u'm'), when, {}); }, path);
    QCOMPARE(m_folder->read(QStringLiteral("System/SentMessages.txt")), before);
}

// The passes overwrite the file's own blocks: on a full disk the scrub still works, and the
// file never grows.
void TestFullDisk::scrubNeedsNoNewBlock() {
    const QString path = m_folder->file(QStringLiteral("old.txt"));
    fillDisk();
    QList<qint64> sizes;
    core::scrubFile(path, [&](int, qint64) { sizes.append(QFileInfo(path).size()); });
    QCOMPARE(sizes, QList<qint64>(core::kScrubPasses, oldContent.size()));
    QCOMPARE(m_folder->read(QStringLiteral("old.txt")), QByteArray());
}

// The send stops before the remailer runs, says why, and takes back the entry it archived:
// a retry does not add another.
void TestFullDisk::sendStopsBeforeTheRemailerAndTakesBackItsEntry() {
    m_folder->write(QStringLiteral("System/Warnings.txt"), "");
    createWindows();
    ModalAnswerer answerer;
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    const QString message = QStringLiteral("To: a@example.com\nChain: *\nSubject: s\n\nbody");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    fillDisk();
    for (int attempt = 0; attempt < 2; ++attempt)
        control<StyledButton>(Form1, "Send1")->click();
    QCOMPARE(answerer.seen.size(), qsizetype(2));
    for (const QString& seen : std::as_const(answerer.seen))
        QVERIFY2(seen.startsWith(QStringLiteral("error:")) &&
                     seen.contains(QStringLiteral("No space left on device")),
                 qPrintable(seen));
    // No remailer lies here: a send that went on would say it cannot run it.
    QVERIFY(!m_folder->exists(QStringLiteral("sendmessage.txt")));
    QCOMPARE(m_folder->read(QStringLiteral("System/SentMessages.txt")), QByteArray());
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
}

void TestFullDisk::editorStaysOpenWithItsText() {
    m_folder->write(QStringLiteral("System/Warnings.txt"), oldContent);
    createWindows();
    ModalAnswerer answerer;
    control<StyledButton>(Form1, "WordCheck1")->click();
    QTRY_VERIFY(Form3->isVisible());
    Form3->Memo1->setPlainText(QStringLiteral("changed"));
    fillDisk();
    Form3->Close1->click(); // "Save"
    QCOMPARE(answerer.seen.size(), qsizetype(1));
    QVERIFY2(answerer.seen.first().contains(QStringLiteral("No space left on device")),
             qPrintable(answerer.seen.first()));
    QVERIFY(Form3->isVisible());
    QCOMPARE(Form3->Memo1->toPlainText(), QStringLiteral("changed"));
    QCOMPARE(m_folder->read(QStringLiteral("System/Warnings.txt")), oldContent);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
