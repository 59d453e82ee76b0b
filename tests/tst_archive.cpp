/*
 * Checks the archive of sent messages at two levels: the core functions that build, append,
 * repair, read and scrub it, and the windows that call them. Expected content is mostly written
 * out byte for byte, with kSeparator closing each complete entry, so a change of the entry format
 * shows here. Tests that touch files make a ProgramFolder first, then the windows if they need
 * them, and put the archive in place before clicking the button that reads it. Where a message box
 * may come up, a ModalAnswerer records what was asked and gives the queued answer.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "dialogs/sentviewer.h"
#include "support/controls.h"
#include "support/formsteps.h"
#include "support/testsupport.h"
#include "widgets/styledbutton.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// 76 bytes: a lone carriage return, 73 carets and CRLF. The return ends the message's last line
// when the message brings no line end of its own.
const QByteArray kSeparator = '\r' + QByteArray(73, '^') + "\r\n";
const QString kArchive = QStringLiteral("System/SentMessages.txt");

// The pattern a scrub pass writes over a file of the given size.
QByteArray scrubPattern(qint64 bytes) {
    QByteArray pattern;
    // Repeats FF, CR, LF and stops at the exact size: 10 bytes are three full rounds and one more
    // FF.
    for (qint64 i = 0; i < bytes; ++i)
        pattern += "\xFF\r\n"[i % 3];
    return pattern;
}

} // namespace

class TestArchive : public QObject {
    Q_OBJECT
private slots:
    void entry_data();
    void entry();
    void separators_data();
    void separators();
    void appendKeepsEarlierEntries();
    void appendWithoutFolderFails();
    void longMessageWrittenInSlices();
    void damagedTailCutBeforeAppend_data();
    void damagedTailCutBeforeAppend();

    void scrubOverwritesInPlace();
    void scrubMissingFileLeavesEmptyFile();
    void scrubWithoutFolderFails();

    void saveFollowsSaveButton_data();
    void saveFollowsSaveButton();
    void sentWithoutArchiveOpensEmptyViewer();
    void sentWithUnreadableArchiveReportsAndShowsNothing();
    void sentShowsSnapshot();
    void viewerShowsNewestPart_data();
    void viewerShowsNewestPart();
    void viewerScrub_data();
    void viewerScrub();
    void viewerCloseWritesNothing();

    // Runs after each row, also after tests that created no windows, so destroyWindows has to cope
    // with that.
    void cleanup() { destroyWindows(); }
};

void TestArchive::entry_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("dateSeparator");
    QTest::addColumn<QString>("timeSeparator");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("slash_colon_lf_lines_become_crlf")
        << QStringLiteral("To: a\nSubject: s\n\nbody") << QStringLiteral("/") << QStringLiteral(":")
        << QByteArray("[2024/03/07 09:05:01]\r\nTo: a\r\nSubject: s\r\n\r\nbody") + kSeparator;
    QTest::newRow("dots_from_regional_settings")
        << QStringLiteral("x") << QStringLiteral(".") << QStringLiteral(".")
        << QByteArray("[2024.03.07 09.05.01]\r\nx") + kSeparator;
    // The message's own line end is kept, so its CRLF is followed directly by the separator's
    // carriage return.
    QTest::newRow("trailing_line_end_kept_once")
        << QStringLiteral("x\n") << QStringLiteral("/") << QStringLiteral(":")
        << QByteArray("[2024/03/07 09:05:01]\r\nx\r\n") + kSeparator;
    QTest::newRow("crlf_and_lone_cr_lines")
        << QStringLiteral("a\r\nb\rc") << QStringLiteral("/") << QStringLiteral(":")
        << QByteArray("[2024/03/07 09:05:01]\r\na\r\nb\r\nc") + kSeparator;
    QTest::newRow("empty_message") << QString() << QStringLiteral("/") << QStringLiteral(":")
                                   << QByteArray("[2024/03/07 09:05:01]\r\n") + kSeparator;
    // The expected bytes are split before the e because a hex escape takes in every hex digit that
    // follows: 9F and e would be read as one number.
    QTest::newRow("utf8_without_bom")
        << QStringLiteral("Grüße 日本") << QStringLiteral("/") << QStringLiteral(":")
        << QByteArray("[2024/03/07 09:05:01]\r\nGr\xC3\xBC\xC3\x9F"
                      "e \xE6\x97\xA5\xE6\x9C\xAC") +
               kSeparator;
}

void TestArchive::entry() {
    QFETCH(QString, message);
    QFETCH(QString, dateSeparator);
    QFETCH(QString, timeSeparator);
    QFETCH(QByteArray, expected);
    // One-digit month, day, hour, minute and second show that each is padded to two digits: 7
    // March, 9:05:01 becomes 2024/03/07 09:05:01.
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 1));
    QCOMPARE(core::archiveEntry(message, when, {dateSeparator, timeSeparator}), expected);
}

void TestArchive::separators_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("c_locale_has_no_numeric_date") << "C"
                                                  << "/"
                                                  << ":";
    QTest::newRow("us") << "en_US"
                        << "/"
                        << ":";
    QTest::newRow("german_dots") << "de_DE"
                                 << "."
                                 << ":";
    QTest::newRow("finnish_dotted_time") << "fi_FI"
                                         << "."
                                         << ".";
    QTest::newRow("dutch_dashes") << "nl_NL"
                                  << "-"
                                  << ":";
    QTest::newRow("arabic_direction_marks_dropped") << "ar_EG"
                                                    << "/"
                                                    << ":";
}

void TestArchive::separators() {
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const core::DateTimeSeparators s = core::separatorsOf(QLocale(locale));
    QCOMPARE(s.date, date);
    QCOMPARE(s.time, time);
}

void TestArchive::appendKeepsEarlierEntries() {
    ProgramFolder folder;
    const QString path = folder.file(kArchive);
    const QDateTime first(QDate(2023, 12, 31), QTime(23, 59, 59));
    const QDateTime second(QDate(2024, 1, 1), QTime(0, 0, 0));
    // Empty braces give the separators / and :, as the expected text shows. The first message ends
    // its own line and the second does not, so both ways of closing an entry stand in one file.
    core::appendArchiveEntry(path, QStringLiteral("one\n"), first, {});
    core::appendArchiveEntry(path, QStringLiteral("two"), second, {});
    QCOMPARE(folder.read(kArchive), QByteArray("[2023/12/31 23:59:59]\r\none\r\n") + kSeparator +
                                        "[2024/01/01 00:00:00]\r\ntwo" + kSeparator);
}

void TestArchive::appendWithoutFolderFails() {
    ProgramFolder folder;
    // Append makes a missing archive file but not a missing folder; it must throw and leave
    // nothing behind.
    QVERIFY(QDir(folder.file(QStringLiteral("System"))).removeRecursively());
    QVERIFY_THROWS_EXCEPTION(core::Failure,
                             core::appendArchiveEntry(folder.file(kArchive), QStringLiteral("x"),
                                                      QDateTime::currentDateTime(), {}));
    QVERIFY(!folder.exists(kArchive));
}

// The message is written a slice of lines at a time; lines of every kind of line end across
// the slice size come out the same as written whole.
void TestArchive::longMessageWrittenInSlices() {
    QString message;
    QByteArray lines;
    // A CRLF split between two slices must still count as one line end. Lengths cycle over 97 and
    // line ends over 3, so the ends fall at many different offsets.
    const QStringList ends{QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    for (int i = 0; message.size() < 300 * 1024; ++i) {
        // The accented letter is one character but two bytes in UTF-8, so counts of characters and
        // of bytes drift apart. The first line, i = 0, is that letter alone.
        const QString line = QString(i % 97, QChar(u'a' + i % 26)) + QStringLiteral("\u00E9");
        message += line + ends.at(i % 3);
        lines += line.toUtf8() + "\r\n";
    }
    message += QStringLiteral("last");
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 1));
    QCOMPARE(core::archiveEntry(message, when, {}),
             "[2024/03/07 09:05:01]\r\n" + lines + "last" + kSeparator);
}

// The kept column is what must remain of before once append has cut an unfinished last entry; the
// new entry is then expected directly after it.
void TestArchive::damagedTailCutBeforeAppend_data() {
    const QByteArray one = QByteArray("[2023/12/31 23:59:59]\r\none\r\n") + kSeparator;
    const QByteArray lfOnly =
        QByteArray("[2023/12/31 23:59:59]\none\n") + QByteArray(73, '^') + "\n";
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("kept");
    // What a kill during an append leaves: the beginning of an entry after the last one.
    QTest::newRow("half entry after a complete one")
        << one + "[2024/01/01 00:00:00]\r\nhalf of a long mess" << one;
    // 20 of the 73 carets do not close the entry, so the cut goes back to its header and not just
    // to the start of the separator.
    QTest::newRow("half entry cut inside the separator")
        << one + "[2024/01/01 00:00:00]\r\nbody\r" + QByteArray(20, '^') << one;
    QTest::newRow("half of the first entry")
        << QByteArray("[2024/01/01 00:00:00]\r\nbo") << QByteArray();
    QTest::newRow("only the first byte") << QByteArray("[") << QByteArray();
    // Nothing else is touched.
    QTest::newRow("complete archive") << one << one;
    QTest::newRow("line ends changed by an editor") << lfOnly << lfOnly;
    // Without its final CRLF the separator still closes the entry: nothing is cut and no line end
    // is added, so the next header follows the carets on the same line.
    QTest::newRow("separator without its last line end") << one.chopped(2) << one.chopped(2);
    QTest::newRow("text not written by an append") << one + "my own note\r\n"
                                                   << one + "my own note\r\n";
    // An entry is known only by its header: the separator line and the time line after it.
    const QByteArray carets = QByteArray(73, '^');
    // Begins with a bracket like a header, but the rest does not fit a time line, so it must be
    // kept.
    QTest::newRow("a note at the top, no entry yet")
        << QByteArray("[1] remember this\r\n") << QByteArray("[1] remember this\r\n");
    QTest::newRow("a note at the top before the entries")
        << "[1] notes\r\n" + one << "[1] notes\r\n" + one;
    QTest::newRow("text like a stamp after an entry") << one + "[1] note" << one + "[1] note";
    // The 73 carets are followed by text and not by a time line, so they close nothing; the cut
    // must reach the entry's header, not stop after the carets.
    QTest::newRow("half entry whose message holds a line of 73 ^")
        << one + "[2024/01/01 00:00:00]\r\nabove\r\n" + carets + "\r\nbelow, cut he" << one;
    const QByteArray withCarets =
        one + "[2024/01/01 00:00:00]\r\nabove\r\n" + carets + "\r\nbelow" + kSeparator;
    QTest::newRow("complete entry whose message holds a line of 73 ^") << withCarets << withCarets;
    QTest::newRow("a time line cut short") << one + "[2024/01/0" << one;
    QTest::newRow("half entry with other separators")
        << one + "[2024.01.01 00.00.00]\r\nhalf" << one;
}

void TestArchive::damagedTailCutBeforeAppend() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);
    ProgramFolder folder;
    folder.write(kArchive, before);
    core::appendArchiveEntry(folder.file(kArchive), QStringLiteral("two"),
                             QDateTime(QDate(2024, 1, 2), QTime(8, 0, 0)), {});
    QCOMPARE(folder.read(kArchive), kept + "[2024/01/02 08:00:00]\r\ntwo" + kSeparator);
}

// The passes must land on the file's own blocks: a handle held open on the file sees every
// pass and ends empty too, which a delete-and-recreate would not give.
void TestArchive::scrubOverwritesInPlace() {
    ProgramFolder folder;
    folder.write(QStringLiteral("sendmessage.txt"), "0123456789");
    const QString path = folder.file(QStringLiteral("sendmessage.txt"));
    // Held open from before the scrub: it sees the passes only if they overwrite the file
    // itself rather than a new one put in its place.
    QFile observed(path);
    // Unbuffered, so each read goes to the file; a buffer could return the bytes of an earlier
    // pass.
    QVERIFY(observed.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QList<qint64> sizes;
    QList<QByteArray> contents;
    core::scrubFile(path, [&](int pass, qint64 written) {
        QCOMPARE(pass, sizes.size() + 1);
        sizes.append(written);
        QVERIFY(observed.seek(0));
        contents.append(observed.read(100));
    });
    // Seven passes of 10 bytes each; the file is emptied only after the last, for every pass still
    // reads back in full.
    QCOMPARE(sizes, QList<qint64>(7, 10));
    QCOMPARE(contents, QList<QByteArray>(7, scrubPattern(10)));
    QVERIFY(folder.exists(QStringLiteral("sendmessage.txt")));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(observed.size(), 0);
}

void TestArchive::scrubMissingFileLeavesEmptyFile() {
    ProgramFolder folder;
    QList<qint64> sizes;
    // A bare name is taken in the program folder.
    core::scrubFile(QStringLiteral("sendmessage.txt"),
                    [&](int, qint64 written) { sizes.append(written); });
    // All seven passes are reported for a missing file as well, with 0 bytes each, and the file is
    // created.
    QCOMPARE(sizes, QList<qint64>(7, 0));
    QVERIFY(folder.exists(QStringLiteral("sendmessage.txt")));
    QCOMPARE(folder.read(QStringLiteral("sendmessage.txt")), QByteArray());
}

void TestArchive::scrubWithoutFolderFails() {
    ProgramFolder folder;
    QVERIFY_THROWS_EXCEPTION(core::Failure,
                             core::scrubFile(folder.file(QStringLiteral("missing/x.txt"))));
}

void TestArchive::saveFollowsSaveButton_data() {
    QTest::addColumn<bool>("down");
    QTest::newRow("down_appends") << true;
    QTest::newRow("up_appends_nothing_creates_nothing") << false;
}

void TestArchive::saveFollowsSaveButton() {
    QFETCH(bool, down);
    ProgramFolder folder;
    createWindows();
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(down);
    QVERIFY(TForm1Steps::SaveSentMessage(*Form1, QStringLiteral("To: a\n\nbody")));
    QVERIFY(TForm1Steps::SaveSentMessage(*Form1, QStringLiteral("second\n")));
    // With the button up SaveSentMessage still returns true: saving nothing is not a failure, and
    // no empty archive appears.
    if (!down) {
        QVERIFY(!folder.exists(kArchive));
        return;
    }
    // SaveSentMessage is given neither a time nor separators, so the test matches a pattern built
    // from the system's own separators instead of fixed bytes.
    const core::DateTimeSeparators s = core::systemSeparators();
    const QString stamp =
        QStringLiteral("\\[\\d{4}%1\\d\\d%1\\d\\d \\d\\d%2\\d\\d%2\\d\\d\\]\r\n")
            .arg(QRegularExpression::escape(s.date), QRegularExpression::escape(s.time));
    const QString separator = QRegularExpression::escape(QString::fromLatin1(kSeparator));
    const QRegularExpression whole(QStringLiteral("^") + stamp + "To: a\r\n\r\nbody" + separator +
                                   stamp + "second\r\n" + separator + "$");
    const QString text = QString::fromUtf8(folder.read(kArchive));
    QVERIFY2(whole.match(text).hasMatch(), qPrintable(text));
}

// Nothing saved yet: the viewer opens empty, with no error and no file made.
void TestArchive::sentWithoutArchiveOpensEmptyViewer() {
    ProgramFolder folder;
    createWindows();
    ModalAnswerer answerer;
    // Old text in the viewer shows that opening with no archive clears it, instead of leaving the
    // last view standing.
    Form4->Memo1->setPlainText(QStringLiteral("left from before"));
    control<StyledButton>(Form1, "Sent1")->click();
    QCOMPARE(answerer.seen, QStringList());
    QVERIFY(Form4->isVisible());
    QCOMPARE(Form4->Memo1->toPlainText(), QString());
    QVERIFY(!folder.exists(kArchive));
}

void TestArchive::sentWithUnreadableArchiveReportsAndShowsNothing() {
    ProgramFolder folder;
    folder.makeFolder(kArchive);
    createWindows();
    ModalAnswerer answerer;
    control<StyledButton>(Form1, "Sent1")->click();
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen.first().startsWith(QStringLiteral("error:")),
             qPrintable(answerer.seen.first()));
    QVERIFY(answerer.seen.first().contains(QStringLiteral("SentMessages.txt")));
    QVERIFY(!Form4->isVisible());
}

void TestArchive::sentShowsSnapshot() {
    ProgramFolder folder;
    createWindows();
    folder.write(kArchive, QByteArray("[2024/01/01 00:00:00]\r\nhello") + kSeparator);
    control<StyledButton>(Form1, "Sent1")->click();
    QVERIFY(Form4->isVisible());
    QCOMPARE(Form4->windowTitle(), QStringLiteral("Sent Messages"));
    // The text widget turns CRLF and the lone carriage return of the separator into one line feed
    // each.
    QCOMPARE(Form4->Memo1->toPlainText(),
             QStringLiteral("[2024/01/01 00:00:00]\nhello\n") + QString(73, u'^') + u'\n');
    // A later entry shows only when the viewer is opened again.
    folder.write(kArchive, "changed");
    QVERIFY(Form4->Memo1->toPlainText().startsWith(QStringLiteral("[2024")));
    control<StyledButton>(Form1, "Sent1")->click();
    QCOMPARE(Form4->Memo1->toPlainText(), QStringLiteral("changed"));
}

void TestArchive::viewerShowsNewestPart_data() {
    // With a 23-byte header line and the 76-byte separator the entries are 102, 104 and 104 bytes,
    // 310 together.
    const QByteArray one = QByteArray("[2024/01/01 00:00:00]\r\none") + kSeparator;
    const QByteArray two = QByteArray("[2024/01/02 00:00:00]\r\ntwo\r\n") + kSeparator;
    const QByteArray three = QByteArray("[2024/01/03 00:00:00]\r\nthree") + kSeparator;
    const QByteArray all = one + two + three;
    const QString hidden = QStringLiteral(
        "[Older messages (%1 bytes) are not shown here; the archive keeps them.]\r\n");
    // 403 bytes: a header line of 23, 50 lines of 6, the final word of 4 and the separator of 76.
    const QByteArray longEntry =
        "[2024/01/04 00:00:00]\r\n" + QByteArray("line\r\n").repeated(50) + "last" + kSeparator;

    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("all within the limit") << all << qint64(all.size()) << QString::fromUtf8(all);
    // Limit 309: dropping the first entry leaves 208 bytes, and the notice gives 102 as left out.
    QTest::newRow("one byte over: the oldest entry left out")
        << all << qint64(all.size() - 1) << hidden.arg(one.size()) + QString::fromUtf8(two + three);
    // Limit 104 is filled by the newest entry alone, so the notice in front does not count towards
    // the limit; 206 bytes are left out.
    QTest::newRow("the newest entry exactly")
        << all << qint64(three.size())
        << hidden.arg(one.size() + two.size()) + QString::fromUtf8(three);
    // Limit 103 has no room for a whole entry, so the view starts at the first whole line that
    // fits: the 23-byte header line goes, 81 bytes stay and 229 are left out.
    QTest::newRow("one byte short of the newest: from a line of it")
        << all << qint64(three.size() - 1)
        << hidden.arg(one.size() + two.size() + 23) + QString::fromUtf8(three.mid(23));
    // The last 100 bytes begin 2 bytes before a line's start, inside a line end, so the view
    // starts at the next line: three lines of 6, the final word of 4 and the separator of 76 make
    // 98, and 305 are left out.
    QTest::newRow("one long entry: from a whole line")
        << longEntry << qint64(100)
        << hidden.arg(longEntry.size() - 98) + QString::fromUtf8(longEntry.right(98));
}

// A large archive opens at once: the viewer shows its newest entries whole and says how much
// older text it leaves out.
void TestArchive::viewerShowsNewestPart() {
    QFETCH(QByteArray, archive);
    QFETCH(qint64, limit);
    QFETCH(QString, shown);
    ProgramFolder folder;
    folder.write(kArchive, archive);
    // No path is passed: the function finds the archive in the program folder by itself, so the
    // folder object must be alive here.
    QCOMPARE(core::readArchiveForViewer(limit), shown);
}

void TestArchive::viewerScrub_data() {
    // The number stands for the user's choice in the message box: 1 confirms, while 2 and 5,
    // cancel and the closing X, must both keep the archive.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("scrubbed");
    QTest::newRow("yes_scrubs") << 1 << true;
    QTest::newRow("cancel_keeps") << 2 << false;
    QTest::newRow("x_keeps") << 5 << false;
}

void TestArchive::viewerScrub() {
    QFETCH(int, answer);
    QFETCH(bool, scrubbed);
    ProgramFolder folder;
    createWindows();
    const QByteArray archive = QByteArray("[2024/01/01 00:00:00]\r\nsecret") + kSeparator;
    folder.write(kArchive, archive);
    control<StyledButton>(Form1, "Sent1")->click();
    QVERIFY(Form4->isVisible());
    const QString shown = Form4->Memo1->toPlainText();

    // Made after the viewer is open, so what it has seen is the scrub question alone. The answer
    // is queued before the click, since the box comes up during it.
    ModalAnswerer answerer;
    answerer.queue(answer);
    Form4->Scrub1->click();
    QCOMPARE(answerer.seen,
             QStringList{QStringLiteral("box:This will scrub all saved messages!  Continue?")});
    QVERIFY(Form4->isVisible());
    QVERIFY(folder.exists(kArchive));
    QCOMPARE(folder.read(kArchive), scrubbed ? QByteArray() : archive);
    QCOMPARE(Form4->Memo1->toPlainText(), scrubbed ? QString() : shown);
    if (scrubbed) {
        control<StyledButton>(Form1, "Sent1")->click();
        QCOMPARE(Form4->Memo1->toPlainText(), QString());
    }
}

void TestArchive::viewerCloseWritesNothing() {
    ProgramFolder folder;
    createWindows();
    folder.write(kArchive, "entry");
    control<StyledButton>(Form1, "Sent1")->click();
    Form4->Memo1->setPlainText(QStringLiteral("edited in the window"));
    // Only the settings file may be written: it keeps the window's size and place.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    Form4->Close1->click();
    QVERIFY(!Form4->isVisible());
    QStringList after = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    // Only the second list is filtered, so the test also expects that no settings file exists
    // before the viewer closes.
    after.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".ini")); });
    QCOMPARE(after, before);
    QCOMPARE(folder.read(kArchive), QByteArray("entry"));
}

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
