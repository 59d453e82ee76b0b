/*
 * Checks the text rules in core on small tables of input and expected result, from splitting lines
 * to judging what the remailer printed. Most tests come in pairs: the slot ending in _data fills a
 * table, and Qt Test then runs its partner once for each row, handing over the columns by name.
 * Expected failures are whole message texts, so rewording a message in core breaks rows here. Some
 * checks go through the oracle functions, and the flagged-word scans are compared with a plain
 * search over random text. The slots share no members, so their order does not matter.
 */
#include "core/chainarguments.h"
#include "core/flaggedwords.h"
#include "core/headerchecks.h"
#include "core/outgoingcopy.h"
#include "core/poolfolders.h"
#include "core/remailercommand.h"
#include "core/remailerreport.h"
#include "core/textlines.h"

#include "support/oracles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QtTest>

// The rules over text that decide whether and how a message is sent.
class TestSendRules : public QObject {
    Q_OBJECT
private slots:
    // QFETCH looks a column up by name and type, so a column renamed or retyped in a _data slot
    // must be changed in its partner too; a mismatch shows when the test runs, not when it
    // compiles.
    void lineSplitting_data();
    void lineSplitting();
    void headerChecks_data();
    void headerChecks();
    void chainArguments_data();
    void chainArguments();
    void chainLineOptions_data();
    void chainLineOptions();
    void invisibleCharacters_data();
    void invisibleCharacters();
    void outgoingCopy_data();
    void outgoingCopy();
    void parametersAndWords_data();
    void parametersAndWords();
    void flaggedEntries_data();
    void flaggedEntries();
    void flaggedScanMatchesNaiveSearch_data();
    void flaggedScanMatchesNaiveSearch();
    void flaggedScanOfLongText_data();
    void flaggedScanOfLongText();
    void remailerJudgement_data();
    void remailerJudgement();
    void poolFolders();
};

// CR LF together is one break, a lone CR or LF is one as well, and a break at the end of the text
// opens no further line: "a\r\nb\r\n" gives two lines, not three.
void TestSendRules::lineSplitting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("lone cr and lf") << "a\rb\nc" << QStringList{"a", "b", "c"};
    // Three breaks end three lines: the first ends "a", the second and the CR LF each end an empty
    // one.
    QTest::newRow("empty lines kept") << "a\n\n\r\n" << QStringList{"a", "", ""};
    // Only the order CR LF makes a pair. Here LF ends "a" and the CR after it ends an empty line.
    QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
}

// Only the first comparison uses the row. The others have fixed input and simply repeat for every
// row.
void TestSendRules::lineSplitting() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(core::splitLines(text), lines);
    // Trimming takes control characters as well as blanks from both ends: the tab, 0x01 and 0x1F
    // go, while the blank between the letters stays.
    QCOMPARE(core::trimmed(QString::fromUtf8("\t\x01 a b \x1f")), QStringLiteral("a b"));
    // The B is lowered and the Ä is not. The flagged-word search relies on this same rule.
    QCOMPARE(core::lowerAscii(QString::fromUtf8("ÄBc")), QString::fromUtf8("Äbc"));
    // The same rule when comparing: ASCII letters only, and only texts of the same length.
    QVERIFY(core::sameIgnoringAsciiCase(u"RelayCB1.Text", u"relaycb1.TEXT"));
    QVERIFY(!core::sameIgnoringAsciiCase(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
    QVERIFY(!core::sameIgnoringAsciiCase(u"Form1", u"Form"));
    QVERIFY(!core::sameIgnoringAsciiCase(u"[", u"{")); // '[' + 32 is '{': not a letter
}

// An empty failure column means that the text passes both checks in headerChecks().
void TestSendRules::headerChecks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
    // This message is taken from the constant in core, so these rows follow a change of its
    // wording; the messages about empty headers are spelt out below.
    const QString missing = QString::fromUtf16(core::kMissingHeaders);
    QTest::newRow("complete") << "To: a@b\nChain: *\nSubject: s\n\nbody"
                              << "";
    QTest::newRow("to missing") << "Chain: *\nSubject: s\n\nbody" << missing;
    // The search for the required headers respects letter case, so "to:" does not stand in for
    // "To:". The search for the chain line in outgoingCopy_data() ignores case.
    QTest::newRow("letter case as written") << "to: a\nChain: *\nSubject: s" << missing;
    // The header is looked for anywhere in the text, not at the start of a line, so the end of
    // "Reply-To: a" satisfies it.
    QTest::newRow("reply-to counts as to") << "Reply-To: a\nChain: *\nSubject: s"
                                           << "";
    // The same search also runs past the first empty line and through quote marks, so the three
    // quoted lines in the body are enough.
    QTest::newRow("headers only in body") << "X: y\n\n> To: a\n> Chain: *\n> Subject: s"
                                          << "";
    // The header is present, so the first check passes, and the second finds that nothing but a
    // blank follows it.
    QTest::newRow("empty to") << "To: \nChain: *\nSubject: s"
                              << "C*'To: ' parameter invalid!  Fix and resend.";
    QTest::newRow("empty chain") << "To: a\nChain:\nSubject: s"
                                 << "C*'Chain: ' invalid!  Fix and resend.";
    QTest::newRow("empty newsgroups") << "To: a\nNewsgroups: \nChain: *\nSubject: s"
                                      << "C*'Newsgroups: ' invalid!  Fix and resend.";
    // Blanks before the name do not hide the header, and a value made of blanks counts as empty.
    QTest::newRow("blank padded subject") << "To: a\nChain: *\n  Subject:  \n"
                                          << "C*'Subject: ' invalid!  Fix and resend.";
    QTest::newRow("subject with text") << "To: a\nChain: *\nSubject:x"
                                       << "";
    // Both Subject and To are empty here. The order of the lines decides which one is reported,
    // not an order of importance among the headers.
    QTest::newRow("first empty line from the top decides")
        << "Subject:\nTo:\nChain: *"
        << "C*'Subject: ' invalid!  Fix and resend.";
    // The check for empty headers does not stop at the body: the bare "To:" after the empty line
    // fails although the real one above is filled.
    QTest::newRow("empty header in body too") << "To: a\nChain: *\nSubject: s\n\nTo:"
                                              << "C*'To: ' parameter invalid!  Fix and resend.";
}

// The empty-header check runs only when no header is missing, so a text with both faults reports
// the missing one. This slot uses the oracle's version over a string list; invisibleCharacters()
// runs the one in core over line views.
void TestSendRules::headerChecks() {
    QFETCH(QString, text);
    QFETCH(QString, failure);
    QString got = core::missingHeadersFailure(text);
    if (got.isEmpty())
        got = oracle::emptyHeaderFailure(core::splitLines(text));
    QCOMPARE(got, failure);
}

// The part after the semicolon becomes an argument of its own with leading dashes, and the closing
// semicolon leaves a blank at the end. That blank explains the double blank expected in
// parametersAndWords_data().
void TestSendRules::chainArguments_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("chain and copies") << "Chain: *,*,*;copies=1;"
                                      << "--chain=*,*,* --copies=1 ";
    // The blanks must go, because the arguments are later split into words at blanks and the list
    // has to stay a single word.
    QTest::newRow("blanks around commas") << "Chain: a, b ,c"
                                          << "--chain=a,b,c";
    // Names are lowered along with the keyword, so "Remailer1" reaches the command line as
    // "remailer1".
    QTest::newRow("letter case") << "CHAIN: Remailer1"
                                 << "--chain=remailer1";
}

void TestSendRules::chainArguments() {
    QFETCH(QString, line);
    QFETCH(QString, arguments);
    QCOMPARE(core::chainArguments(line), arguments);
}

// The chain line comes from the message text but ends up on the remailer's command line. These
// rows fix what may pass: a list of chain elements and a number of copies. Everything else is
// refused, and the word at fault is named.
void TestSendRules::chainLineOptions_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refused"); // the word named; empty: the line is accepted
    QTest::newRow("random chain") << "Chain: *,*,*"
                                  << "";
    QTest::newRow("names and copies") << "Chain: alpha, beta;copies=3;"
                                      << "";
    QTest::newRow("copies spelt as a header") << "Chain: *;Copies: 2"
                                              << "";
    QTest::newRow("short forms") << "Chain: *,r1.x,@ny"
                                 << "";
    // Without the check, a semicolon or a blank in the line would be enough to add a further
    // option to the command, here one that names an output file.
    QTest::newRow("option after a semicolon") << "Chain: a;--outfile=/tmp/x;"
                                              << "--outfile=/tmp/x";
    QTest::newRow("option after a blank") << "Chain: a --outfile=/tmp/x"
                                          << "--outfile=/tmp/x";
    // Only the offending element is named, not the whole list. An empty element has no text of its
    // own to show, so "a,,b" below is reported as the complete argument.
    QTest::newRow("element that is an option") << "Chain: a,-x"
                                               << "-x";
    QTest::newRow("option as the whole chain") << "Chain: --help"
                                               << "--help";
    QTest::newRow("empty element") << "Chain: a,,b"
                                   << "--chain=a,,b";
    // The word is shown in its converted form: "copies=two" was written, "--copies=two" is
    // reported. A sign is refused as well, so -1 does not count as a number of copies.
    QTest::newRow("copies not a number") << "Chain: *;copies=two;"
                                         << "--copies=two";
    QTest::newRow("negative copies") << "Chain: *;copies=-1;"
                                     << "--copies=-1";
    // A bare word after the list would become another word of the command, just like the message
    // file that remailerParameters() puts at the end.
    QTest::newRow("a file name after the list") << "Chain: * sendmessage.txt"
                                                << "sendmessage.txt";
    // The literal is split in two because a hex escape takes every hex digit that follows: "\x01b"
    // would be the single character 0x1B, not 0x01 and then b.
    QTest::newRow("control character") << "Chain: a\x01"
                                          "b"
                                       << "ab"; // shown without it
    // The no-break space is what gets the word refused, yet it is left out of the message, so the
    // user reads "ab".
    QTest::newRow("no-break space inside") << QString::fromUtf8("Chain: a\u00A0b") << "ab";
    QTest::newRow("no chain line") << ""
                                   << "";
}

// Accepted rows leave early, because the message below is built around a refused word and they
// have none.
void TestSendRules::chainLineOptions() {
    QFETCH(QString, line);
    QFETCH(QString, refused);
    const QString failure = core::chainArgumentsFailure(line);
    if (refused.isEmpty()) {
        QCOMPARE(failure, QString());
        return;
    }
    QCOMPARE(failure, QStringLiteral("C*The Chain: line holds \"%1\", which is not a chain or a "
                                     "number of copies.  Fix and resend.")
                          .arg(refused));
}

// The loop adds two rows for each of 13 characters: one with the character in front of a header
// name, one with it as the whole value. The rows after the loop cover the other places where such
// a character can stand.
void TestSendRules::invisibleCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
    // Builds the expected message. Lines are counted from 1, and the last two texts are filled in
    // by one call, so neither is searched for place markers in its turn.
    auto before = [](int line, const char* code, const char* name) {
        return QStringLiteral("C*Line %1 starts with an invisible character (%2) before \"%3\".  "
                              "Remove it and send again.")
            .arg(line)
            .arg(QLatin1String(code), QLatin1String(name));
    };
    // Supplies the other two required headers and a body, so that only the line put in front of it
    // can cause a failure.
    const QString tail = QStringLiteral("Chain: *\nSubject: s\n\nbody");
    struct Mark {
        const char* name;
        // Needs 32 bits: U+E0041 lies beyond 0xFFFF and becomes two code units in a QString, which
        // tests that the check reads whole characters and not halves.
        char32_t c;
        const char* code;
    };
    // Spaces (Zs), format characters (Cf), the byte-order mark, separators.
    for (const Mark& mark :
         {Mark{"no-break space", 0xA0, "U+00A0"}, Mark{"zero-width space", 0x200B, "U+200B"},
          Mark{"zero-width joiner", 0x200D, "U+200D"}, Mark{"left-to-right mark", 0x200E, "U+200E"},
          Mark{"right-to-left override", 0x202E, "U+202E"},
          Mark{"byte-order mark", 0xFEFF, "U+FEFF"}, Mark{"word joiner", 0x2060, "U+2060"},
          Mark{"ideographic space", 0x3000, "U+3000"}, Mark{"em space", 0x2003, "U+2003"},
          Mark{"soft hyphen", 0xAD, "U+00AD"}, Mark{"line separator", 0x2028, "U+2028"},
          Mark{"tag character", 0xE0041, "U+E0041"}, Mark{"hangul filler", 0x3164, "U+3164"}}) {
        // Not fromUcs4, which takes a leading byte-order mark for the text's byte order.
        const QString c = mark.c > 0xFFFF ? QStringView(QChar::fromUcs4(mark.c)).toString()
                                          : QString(QChar(char16_t(mark.c)));
        // To and Subject come first, so the marked line is number 3. The name is formatted with
        // the mark's own name, which lets a failing row be told apart.
        QTest::addRow("%s before Chain:", mark.name)
            << QStringLiteral("To: a\nSubject: s\n") + c + QStringLiteral("Chain: *\n\nbody")
            << before(3, mark.code, "Chain:");
        // The line itself starts with a plain "To:", so the first check has no complaint. The
        // second must then treat a value of nothing but invisible characters as empty.
        QTest::addRow("%s alone as To:", mark.name)
            << QStringLiteral("To: ") + c + u'\n' + tail
            << QStringLiteral("C*'To: ' parameter invalid!  Fix and resend.");
    }
    // A character within the name gets a different message, "holds" instead of "starts with", and
    // the name is shown without it, as the user believes it reads.
    QTest::newRow("inside the header name")
        << QString::fromUtf8("To: a\nCh\u200Bain: *\nSubject: s\n\nb")
        << QStringLiteral("C*Line 2 holds an invisible character (U+200B) in the header name "
                          "\"Chain:\".  Remove it and send again.");
    // Ordinary blanks and tabs at the start are skipped first, so they cannot hide a mark that
    // follows them.
    QTest::newRow("blanks first, then the mark")
        << QString::fromUtf8(" \t\u00A0To: a\n") + tail << before(1, "U+00A0", "To:");
    QTest::newRow("in a value: allowed") << QString::fromUtf8("To: a\u00A0b\n") + tail << "";
    // The added line follows the empty one inside tail, so it belongs to the body, where even a
    // marked "Chain:" is left alone.
    QTest::newRow("in the body: allowed")
        << QString::fromUtf8("To: a\n") + tail + QString::fromUtf8("\n\u200BChain: x") << "";
    QTest::newRow("plain message") << QStringLiteral("To: a\n") + tail << "";
}

// The check for invisible characters comes first, so its more exact message wins if both apply.
// The line views point into text and copy nothing, so text must stay alive and unchanged while
// they are in use.
void TestSendRules::invisibleCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, failure);
    const std::vector<QStringView> lines = core::lineViews(text);
    QString got = core::invisibleHeaderFailure(lines);
    if (got.isEmpty())
        got = core::emptyHeaderFailure(lines);
    QCOMPARE(got, failure);
}

// chainLine is an index from 0, or -1 if the header has no chain line. copy is the same list
// without exactly that line, so where the index is -1 both lists are equal.
void TestSendRules::outgoingCopy_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("chainLine");
    QTest::addColumn<QStringList>("copy");
    QTest::newRow("header chain dropped")
        << QStringList{"To: a", "Chain: *", "Subject: s", "", "body"} << 1
        << QStringList{"To: a", "Subject: s", "", "body"};
    // One line is dropped, not every match: the second chain line stays in the message that goes
    // out.
    QTest::newRow("only the first chain line of the header")
        << QStringList{"chain: x", "Chain: y", "", "b"} << 0 << QStringList{"Chain: y", "", "b"};
    // A chain line after the first empty line stays in the text and feeds nothing: a quoted
    // article must not choose the remailers.
    QTest::newRow("body chain kept and ignored")
        << QStringList{"To: a", "Subject: s", "", "> Chain: evil,evil", "supply chain: x"} << -1
        << QStringList{"To: a", "Subject: s", "", "> Chain: evil,evil", "supply chain: x"};
    // A line of blanks and tabs ends the header just as an empty one does, so the chain line at
    // index 2 already lies in the body and is not found.
    QTest::newRow("blank-only line ends the header")
        << QStringList{"To: a", " \t", "Chain: *"} << -1 << QStringList{"To: a", " \t", "Chain: *"};
    // The copy keeps the To line alone; without an empty line the search runs to the end of the
    // text.
    QTest::newRow("no empty line: all header")
        << QStringList{"To: a", "Chain: *"} << 1 << QStringList{"To: a"};
    // A header that only contains "chain:" is part of the message, not the route.
    QTest::newRow("chain inside another header")
        << QStringList{"From: Supply Chain: Dept <x@example.org>",
                       "To: a",
                       "Chain: r1,r2",
                       "Subject: s",
                       "",
                       "b"}
        << 2
        << QStringList{"From: Supply Chain: Dept <x@example.org>", "To: a", "Subject: s", "", "b"};
    QTest::newRow("leading blanks and letter case")
        << QStringList{"To: a", " \tCHAIN: *", "Subject: s"} << 1
        << QStringList{"To: a", "Subject: s"};
    // The name has to begin the line, apart from leading blanks. Finding "Chain:" further along is
    // not enough.
    QTest::newRow("x-chain: is not the chain line")
        << QStringList{"X-Chain: a", "Subject: s"} << -1 << QStringList{"X-Chain: a", "Subject: s"};
}

// The index and the copy are checked together, since the line that supplies the route must be the
// one that disappears from the text. The cast is needed because QCOMPARE wants both sides to have
// the same type.
void TestSendRules::outgoingCopy() {
    QFETCH(QStringList, lines);
    QFETCH(int, chainLine);
    QFETCH(QStringList, copy);
    QCOMPARE(oracle::headerChainLine(lines), qsizetype(chainLine));
    QCOMPARE(oracle::outgoingCopy(lines), copy);
}

// parameters fixes the exact string including its blanks, while words fixes what remains after
// splitting. In the first row the blank left by "copies=1;" meets the separator before the file
// name, and the double blank must not produce an empty word.
void TestSendRules::parametersAndWords_data() {
    QTest::addColumn<bool>("dummies");
    QTest::addColumn<QString>("chainLine");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("no dummies with chain")
        << false << "Chain: *,*,*;copies=1;"
        << " -mail -send -nodummy --chain=*,*,* --copies=1  sendmessage.txt"
        << QStringList{"-mail",         "-send",      "-nodummy",
                       "--chain=*,*,*", "--copies=1", "sendmessage.txt"};
    // With dummies on, "-nodummy" is left out; no opposite option takes its place.
    QTest::newRow("dummies") << true << "Chain: a"
                             << " -mail -send --chain=a sendmessage.txt"
                             << QStringList{"-mail", "-send", "--chain=a", "sendmessage.txt"};
    QTest::newRow("no chain line") << false << ""
                                   << " -mail -send -nodummy  sendmessage.txt"
                                   << QStringList{"-mail", "-send", "-nodummy", "sendmessage.txt"};
}

// Follows the real path of a chain line: converted to arguments, placed among the fixed
// parameters, then split into words. The program name is put in front before splitting, so it must
// come back as the first word.
void TestSendRules::parametersAndWords() {
    QFETCH(bool, dummies);
    QFETCH(QString, chainLine);
    QFETCH(QString, parameters);
    QFETCH(QStringList, words);
    const QString args = chainLine.isEmpty() ? QString() : core::chainArguments(chainLine);
    QCOMPARE(core::remailerParameters(dummies, args), parameters);
    QCOMPARE(core::commandWords(QStringLiteral("pelm ") + parameters), QStringList{"pelm"} + words);
}

// An entry matches anywhere in the text, also inside a word, and is returned as the file spells
// it, not as the text does.
void TestSendRules::flaggedEntries_data() {
    QTest::addColumn<QStringList>("fileLines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("matches");
    QTest::newRow("case of ascii letters ignored")
        << QStringList{"bob"} << "Hi Bob and BOBBY" << QStringList{"bob"};
    // The blanks on both sides are kept and must be found too, which lets an entry stand for a
    // whole word: "BOBBY" does not match, "hi bob there" does.
    QTest::newRow("blanks are part of the entry")
        << QStringList{" bob "} << "BOBBY" << QStringList{};
    QTest::newRow("blanks matched")
        << QStringList{" bob "} << "hi bob there" << QStringList{" bob "};
    // Lowering leaves Ä and ä as they are, so the two remain different characters.
    QTest::newRow("non-ascii capital only exact")
        << QStringList{QString::fromUtf8("Ärger")} << QString::fromUtf8("ärger") << QStringList{};
    // Both words match: in "ÄRGER" the capital Ä equals that of the entry and the rest are ASCII
    // letters. The entry is still listed once, since results count entries and not places.
    QTest::newRow("non-ascii exact")
        << QStringList{QString::fromUtf8("Ärger")} << QString::fromUtf8("kein ÄRGER, Ärger")
        << QStringList{QString::fromUtf8("Ärger")};
    // The text holds "# bob" itself, so the row would fail if a comment line were kept as an
    // entry. Blanks before the hash sign do not stop a line from being a comment.
    QTest::newRow("comments and blank lines ignored")
        << QStringList{"# bob", "", "  ", "  # alice"} << "bob alice # bob" << QStringList{};
    // "alice" comes first in the text but "Bob" comes first in the file, and the file decides. Its
    // second "Bob" is reported again, and "carol" is left out.
    QTest::newRow("file order, duplicates twice")
        << QStringList{"Bob", "Alice", "Bob", "carol"} << "alice met bob"
        << QStringList{"Bob", "Alice", "Bob"};
    // The three hits overlap: "she" starts at index 1, "he" and "hers" both at index 2. A scan
    // that skipped ahead after a hit, or reported just the longest, would lose some.
    QTest::newRow("entry inside another")
        << QStringList{"he", "she", "hers", "his"} << "ushers" << QStringList{"he", "she", "hers"};
    QTest::newRow("header line counts")
        << QStringList{"secret"} << "Subject: SECRET\n\nhi" << QStringList{"secret"};
    // The emoji is two code units. They must match exactly, while the x next to them still ignores
    // case.
    QTest::newRow("surrogate pairs")
        << QStringList{QString::fromUtf8("😀x")} << QString::fromUtf8("a😀X")
        << QStringList{QString::fromUtf8("😀x")};
}

// Two steps in a row: flaggedEntries() drops comments and blank lines from the file, then
// matchingFlaggedEntries() searches for what is left.
void TestSendRules::flaggedEntries() {
    QFETCH(QStringList, fileLines);
    QFETCH(QString, text);
    QFETCH(QStringList, matches);
    QCOMPARE(core::matchingFlaggedEntries(text, core::flaggedEntries(fileLines)), matches);
}

// The one-pass automaton must find exactly what a plain search per entry finds, whether the
// entries' code units take the ASCII table or the edges kept for other characters.
void TestSendRules::flaggedScanMatchesNaiveSearch_data() {
    // The alphabets are small on purpose: with few characters, random entries often occur in the
    // text and often share beginnings and ends, which is where an automaton can go wrong.
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("maxEntryLength");
    QTest::addColumn<int>("maxTextLength");
    QTest::newRow("ascii and latin") << QString::fromUtf8("abAB äÄ\n") << 8 << 4 << 40;
    QTest::newRow("cjk beside ascii") << QString::fromUtf8("a中文字B 。") << 8 << 5 << 40;
    // Both emoji begin with the same high surrogate and differ in the low one. Letters are drawn
    // by code unit, so unpaired halves turn up as well.
    QTest::newRow("surrogate halves shared") << QString::fromUtf8("a😀😁B") << 8 << 6 << 40;
    QTest::newRow("many entries, mixed")
        << QString::fromUtf8("aAbB中文字語日本äÄ😀 ") << 200 << 8 << 400;
}

// The fixed seed makes each run draw the same texts, so a failing round can be repeated. An added
// or removed draw changes everything that follows it.
void TestSendRules::flaggedScanMatchesNaiveSearch() {
    QFETCH(QString, alphabet);
    QFETCH(int, maxEntries);
    QFETCH(int, maxEntryLength);
    QFETCH(int, maxTextLength);
    QRandomGenerator rng(42);
    auto randomText = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        QStringList entries;
        // The limit is drawn anew before every pass. The first pass always runs, so there is at
        // least one entry and never more than maxEntries, and short lists are more common than
        // long ones.
        for (int i = 0; i < 1 + int(rng.bounded(maxEntries)); ++i)
            entries << randomText(1 + int(rng.bounded(maxEntryLength)));
        // The length may be 0, so an empty text is covered too, while entries have at least one
        // code unit.
        const QString text = randomText(int(rng.bounded(maxTextLength)));
        QStringList expected;
        // Searches for each entry on its own, which keeps list order and duplicates. The lists do
        // not go through flaggedEntries(), so an entry of blanks or a line break is searched for
        // like any other.
        for (const QString& e : entries)
            if (core::lowerAscii(text).contains(core::lowerAscii(e)))
                expected << e;
        QCOMPARE(core::matchingFlaggedEntries(text, entries), expected);
    }
}

// Long texts are scanned in parts side by side: entries that straddle any quarter of the text
// or sit at its ends are found as a plain search finds them, with short and long entries.
void TestSendRules::flaggedScanOfLongText_data() {
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("maxEntryLength");
    QTest::addColumn<int>("maxTextLength");
    QTest::newRow("ascii") << QString::fromUtf8("abcAB \n") << 12 << 70000;
    QTest::newRow("mixed") << QString::fromUtf8("aAbB中文äÄ😀 ") << 12 << 70000;
    QTest::newRow("long entries") << QString::fromUtf8("abAB") << 1500 << 100000;
}

void TestSendRules::flaggedScanOfLongText() {
    QFETCH(QString, alphabet);
    QFETCH(int, maxEntryLength);
    QFETCH(int, maxTextLength);
    QRandomGenerator rng(34);
    for (int round = 0; round < 12; ++round) {
        QString text;
        // Lengths run from a quarter of the maximum to just below five quarters of it: for 70000,
        // from 17500 to 87499.
        const int length = maxTextLength / 4 + int(rng.bounded(maxTextLength));
        for (int i = 0; i < length; ++i)
            text += alphabet[int(rng.bounded(alphabet.size()))];
        const QString lowerText = core::lowerAscii(text);
        QStringList entries;
        for (int i = 0; i < 60; ++i) {
            // Example: for a text of 40000 and an entry of length 10, quarter 2 gives a start from
            // 19990 to 20010. The entry then ends at the boundary, lies across it or starts on it.
            const int entryLength = 1 + int(rng.bounded(maxEntryLength));
            // Around a quarter (the ends among them), or anywhere; a few cut short or changed
            // so that they are not found.
            qsizetype at = int(rng.bounded(5)) * text.size() / 4 - entryLength +
                           int(rng.bounded(2 * entryLength + 1));
            // Every fourth entry ignores the quarters, so hits well inside a part are tested too.
            if (i % 4 == 3)
                at = int(rng.bounded(int(text.size())));
            // Quarter 0 can give a start below zero and quarter 4 one past the end. Stopping at
            // the last code unit leaves the entry at least one unit long, which the draw of a
            // position within it needs.
            at = std::clamp<qsizetype>(at, 0, text.size() - 1);
            QString entry = text.mid(at, entryLength);
            // None of the alphabets contains z, so an entry changed this way cannot be found, even
            // after it is put in capitals below.
            if (i % 5 == 4)
                entry[int(rng.bounded(int(entry.size())))] = QChar(u'z');
            // toUpper() also turns ä into Ä, which the search does not treat as equal, so some
            // entries stop matching. The expected list is computed from the changed entries and
            // allows for that.
            if (i % 2)
                entry = entry.toUpper();
            entries << entry;
        }
        QStringList expected;
        for (const QString& e : entries)
            if (lowerText.contains(core::lowerAscii(e)))
                expected << e;
        QCOMPARE(core::matchingFlaggedEntries(text, entries), expected);
    }
}

// The mark of failure is a word anywhere in the output: "errors: 0" counts as failed although it
// reports none. The rows also show it in three mixtures of letter case.
void TestSendRules::remailerJudgement_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("failed");
    QTest::newRow("empty is success") << "" << false;
    QTest::newRow("plain report") << "Message queued." << false;
    QTest::newRow("Error") << "Some Error here" << true;
    QTest::newRow("FAILED") << "delivery FAILED" << true;
    QTest::newRow("inside a word") << "errors: 0" << true;
}

// The oracle reads a string and core reads raw bytes, and both must agree. The view points into
// the temporary made by toUtf8(), which lives until the comparison is done.
void TestSendRules::remailerJudgement() {
    QFETCH(QString, output);
    QFETCH(bool, failed);
    QCOMPARE(oracle::remailerOutputFailed(output), failed);
    QCOMPARE(core::remailerOutputFailed(QByteArrayView(output.toUtf8())), failed);
}

// The four entries cover a plain name, one without an extension, a hidden file and a subfolder
// with a file in it. The deleting call comes last because the steps before it need the pool
// intact.
void TestSendRules::poolFolders() {
    ProgramFolder folder;
    folder.write("pool/a.msg", "x");
    folder.write("pool/noext", "x");
    folder.write("pool/.hidden", "x");
    folder.write("pool/sub/keep.msg", "x");
    const QString pool = folder.file("pool");

    // The listing is sorted, gives full paths, includes hidden files and the subfolder, and does
    // not go down into it. A missing folder gives an empty list.
    QCOMPARE(core::listFolder(pool),
             (QStringList{pool + "/.hidden", pool + "/a.msg", pool + "/noext", pool + "/sub"}));
    QCOMPARE(core::listFolder(folder.file("missing")), QStringList{});

    QCOMPARE(core::deleteFolderFiles(pool, "*.*", ""), QStringLiteral("Invalid parameter!"));
    QCOMPARE(core::deleteFolderFiles(pool, "*.*", "Keep"), QString());
    // Three files and the subfolder are still there, so neither call above has deleted anything,
    // although "Keep" reported no failure.
    QCOMPARE(core::listFolder(pool).size(), 4);

    // The pattern "*.*" also takes "noext", which has no dot, and the hidden file. Folders are
    // left alone together with what they hold.
    QCOMPARE(core::deleteFolderFiles(pool, "*.*", "Del"), QString());
    QCOMPARE(core::listFolder(pool), QStringList{pool + "/sub"});
    QVERIFY(folder.exists("pool/sub/keep.msg"));
}

// A main without a GUI is enough, since no widgets are used here. The include after it is needed
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSendRules)
#include "tst_sendrules.moc"
