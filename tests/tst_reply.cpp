// Reply re-formatting and the quote rule: conversion pairs, the article's header block and
// body, the template cleaning, and one run through the real clipboard and menu.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/quoting.h"
#include "core/reply.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/testsupport.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

// Tests how a copied Usenet article and a header template become a reply. The core path splits the
// copied text into header block and body, carries over chosen headers, quotes the body and merges
// the result with the template; the early tests take these stages one at a time, and later ones
// run them together through replyLines and formatReply. The menu tests drive the same work through
// the clipboard, Memo1 and ReFormatMenu1, and also check message boxes, caret, wrapping and undo.
// They share the global Form1 and the system clipboard, so init and cleanup rebuild and clear that
// state around each test row.
Q_DECLARE_METATYPE(core::ConversionPair)

namespace {

// Keeps just the text of the lines so they compare with a plain string list; the second value
// stored in a CopiedLine is not checked by callers of this helper.
QStringList texts(const QList<core::CopiedLine>& lines) {
    QStringList result;
    for (const core::CopiedLine& line : lines)
        result.append(line.text);
    return result;
}

// Holds one case of each kind the quote rule knows: plain text, an already quoted line and an
// empty line. The newline at the end must not yield a further ">" line in the reply. It has
// neither Reply-To nor Followup-To, so the groups come from Newsgroups.
const QString kArticle = QStringLiteral("Path: news.example!not-for-mail\n"
                                        "From: Ann <ann@example.org>\n"
                                        "Newsgroups: alt.test,alt.misc\n"
                                        "Subject: Hello\n"
                                        "Message-ID: <1@example.org>\n"
                                        "References: <0@example.org>\n"
                                        "Date: Mon, 1 Jan 2024 10:00:00 +0000\n"
                                        "\n"
                                        "First line.\n"
                                        "> older quote\n"
                                        "\n"
                                        "Last line.\n");

} // namespace

// Qt Test calls init and cleanup around every row of a table, not once per slot, so a row cannot
// see what an earlier one left in the windows. A slot and its _data partner are matched by name
// alone; renaming one of them without the other cuts the table off.
class TestReply : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quoteRule_data();
    void quoteRule();
    void conversionPairs_data();
    void conversionPairs();
    void applyPairs_data();
    void applyPairs();
    void headerBlockAndBody_data();
    void headerBlockAndBody();
    void subjectGetsReOnce_data();
    void subjectGetsReOnce();
    void signatureLeftOut_data();
    void signatureLeftOut();
    void signatureLeftOutAfterThePairsTrim();
    void copiedTextNeverRoutes_data();
    void copiedTextNeverRoutes();
    void replyGoesWhereAsked_data();
    void replyGoesWhereAsked();
    void templateParts_data();
    void templateParts();
    void attribution_data();
    void attribution();
    void wholeRun();

    void menuRunThroughClipboard();
    void menuRunAddsTheTickedAttribution_data();
    void menuRunAddsTheTickedAttribution();
    void menuRunSaysWhatItChanged_data();
    void menuRunSaysWhatItChanged();
    void menuRunPutsTheCaretAboveTheSignature();
    void shiftEnterTemplateLinesCleanedOneByOne();
    void blankTemplateRefused_data();
    void blankTemplateRefused();
    void emptyClipboardOnlyMovesCaret();
    void missingConversionFileKeepsText();

private:
    // Holds the conversion file that the menu run reads, so it has to exist for as long as the
    // windows do.
    std::unique_ptr<ProgramFolder> m_folder;
    // Stands in for the user at message boxes: answers are queued beforehand, and the texts shown
    // are collected in "seen".
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestReply::init() {
    m_folder = std::make_unique<ProgramFolder>();
    // Three lines, of which two are pairs: the first joins nested quote signs, the second deletes
    // lines holding "X-No-Archive: ". The comment line still counts where a test checks that Memo4
    // holds 3 lines.
    m_folder->write("System/ClipboardConversion.txt",
                    "# pairs\r\n> >;>>\r\nX-No-Archive: ;DELETESTRING\r\n");
    createWindows();
    m_answerer = std::make_unique<ModalAnswerer>();
}

// Undoes init in reverse order, so the windows are gone before their folder is. Clearing the
// clipboard keeps one test's article from becoming the next one's input.
void TestReply::cleanup() {
    m_answerer.reset();
    destroyWindows();
    m_folder.reset();
    QGuiApplication::clipboard()->clear();
}

void TestReply::quoteRule_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "text"
                           << "> text";
    // An empty line gets the bare sign, without the blank that would otherwise trail at the end of
    // the line.
    QTest::newRow("empty") << ""
                           << ">";
    // A line that already starts with ">" gets the sign without a blank, so the levels stay
    // together as ">>" rather than "> >".
    QTest::newRow("quoted stays compact") << "> old"
                                          << ">> old";
    QTest::newRow("quote sign without space") << ">>x"
                                              << ">>>x";
    // One blank is content: the prefix "> " plus the line's own blank gives ">" followed by two
    // blanks. The empty-line rule therefore must not trim before it looks.
    QTest::newRow("blank only is not empty") << " "
                                             << ">  ";
    QTest::newRow("non-ASCII") << QString::fromUtf8("日本 😀 é") << QString::fromUtf8("> 日本 😀 é");
}

void TestReply::quoteRule() {
    QFETCH(QString, line);
    QFETCH(QString, quoted);
    QCOMPARE(core::quoteLine(line), quoted);
}

void TestReply::conversionPairs_data() {
    QTest::addColumn<QStringList>("file");
    // A list of pairs can be a column because ConversionPair is declared as a metatype above; the
    // third value in each expected pair is its delete flag.
    QTest::addColumn<QList<core::ConversionPair>>("pairs");
    using P = core::ConversionPair;
    QTest::newRow("comments and blank lines ignored")
        << QStringList{"# c", "", " \t", "a;b"} << QList<P>{{"a", "b", false}};
    // A comment needs its "#" in the very first column; with a blank before it the line is a pair,
    // and the blank belongs to the search half.
    QTest::newRow("hash after blanks is a pair")
        << QStringList{" #x;y"} << QList<P>{{" #x", "y", false}};
    // Later semicolons belong to the replacement, so a search half cannot contain one. Blanks on
    // both sides of the separator are kept as part of the pair.
    QTest::newRow("split at the first semicolon, nothing trimmed")
        << QStringList{" a ; b;c "} << QList<P>{{" a ", " b;c ", false}};
    // The whole line lands in the replacement half. Such a pair replaces nothing, but it still has
    // an effect when applied, as the trimming rows of applyPairs show.
    QTest::newRow("no semicolon: empty search half")
        << QStringList{"abc"} << QList<P>{{"", "abc", false}};
    // The flag is set in addition to the text; the replacement half still reads DELETESTRING.
    QTest::newRow("delete keyword")
        << QStringList{"X: ;DELETESTRING"} << QList<P>{{"X: ", "DELETESTRING", true}};
    // The keyword must match exactly, to the last blank and in capitals. Anything else is an
    // ordinary replacement that would be written into the article.
    QTest::newRow("keyword with trailing blanks is text")
        << QStringList{"X;DELETESTRING  "} << QList<P>{{"X", "DELETESTRING  ", false}};
    QTest::newRow("keyword in other case is text")
        << QStringList{"X;deletestring"} << QList<P>{{"X", "deletestring", false}};
    // The limit applies to the replacement half: 300 characters come in and 255 remain, with the
    // "a;" in front not counted.
    QTest::newRow("replacement cut to 255 characters")
        << QStringList{"a;" + QString(300, u'r')} << QList<P>{{"a", QString(255, u'r'), false}};
    // This character takes two UTF-16 units in a QString. Cutting after 255 units would keep 127
    // of them and half of the next, whereas the expected result keeps 255 whole ones, which is 510
    // units.
    const QString emoji = QString::fromUtf8("😀");
    QTest::newRow("cut counts characters, never halves one")
        << QStringList{"a;" + emoji.repeated(300)} << QList<P>{{"a", emoji.repeated(255), false}};
}

void TestReply::conversionPairs() {
    QFETCH(QStringList, file);
    QFETCH(QList<core::ConversionPair>, pairs);
    QCOMPARE(core::conversionPairs(file), pairs);
}

void TestReply::applyPairs_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("result");
    // A file with nothing but comments gives no pairs, and without pairs the lines are not
    // touched, not even trimmed. This is the counterpart of the next row.
    QTest::newRow("no pair line: lines stay untrimmed")
        << QStringList{"  a  ", "b "} << QStringList{"# only a comment"}
        << QStringList{"  a  ", "b "};
    // "nothing" parses as a pair with an empty search half. It matches no text, but applying a
    // pair trims the lines first, so the blanks and the tab go.
    QTest::newRow("a pair line without semicolon only trims")
        << QStringList{"  a  ", "\tb"} << QStringList{"nothing"} << QStringList{"a", "b"};
    // The search works in two steps: the exact spelling "foo" must occur somewhere in the line,
    // and then each occurrence is replaced regardless of case.
    QTest::newRow("exact case present: every case replaced")
        << QStringList{"Foo foo FOO"} << QStringList{"foo;bar"} << QStringList{"bar bar bar"};
    // The exact spelling is missing, so the first step fails and the case-insensitive replacement
    // does not start.
    QTest::newRow("only other case present: line unchanged")
        << QStringList{"FOO Foo"} << QStringList{"foo;bar"} << QStringList{"FOO Foo"};
    // The search half need not be the whole line: "X-No-Archive: " is found inside "X-No-Archive:
    // yes", and the entire line is removed, leaving no empty one behind.
    QTest::newRow("delete lines holding the search half")
        << QStringList{"keep", "X-No-Archive: yes", "keep too"}
        << QStringList{"X-No-Archive: ;DELETESTRING"} << QStringList{"keep", "keep too"};
    // Three blanks stand before "b": two from the replacement's own end and one from the original
    // line.
    QTest::newRow("keyword with trailing blanks replaces")
        << QStringList{"a X b"} << QStringList{"X;DELETESTRING  "}
        << QStringList{"a DELETESTRING   b"};
    // " a " is trimmed to "a" and becomes "b "; the second pair trims that to "b" and then turns
    // it into "c". Each pair works on what the one before left, so the order of the file matters.
    QTest::newRow("pairs apply in file order, each trimming again")
        << QStringList{" a "} << QStringList{"a;b ", "b;c"} << QStringList{"c"};
    // An empty string is contained in every string, so without a special case this pair would hit
    // each line. The row pins that it changes none.
    QTest::newRow("an empty search half matches nothing")
        << QStringList{"x;y"} << QStringList{";gone"} << QStringList{"x;y"};
    QTest::newRow("nested quotes compacted")
        << QStringList{"> > text"} << QStringList{"> >;>>"} << QStringList{">> text"};
    QTest::newRow("non-ASCII search and replacement")
        << QStringList{QString::fromUtf8("Grüße 日本 😀")}
        << QStringList{QString::fromUtf8("日本;にほん"), QString::fromUtf8("😀;🙂")}
        << QStringList{QString::fromUtf8("Grüße にほん 🙂")};
    // The accented capitals match too, so the case folding has to be Unicode-aware, not limited to
    // A to Z.
    QTest::newRow("case-insensitive beyond ASCII")
        << QStringList{QString::fromUtf8("été ÉTÉ")} << QStringList{QString::fromUtf8("été;x")}
        << QStringList{"x x"};
}

void TestReply::applyPairs() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, file);
    QFETCH(QStringList, result);
    QList<core::CopiedLine> copied;
    // The flag beside the text is false for each line here; these rows are about the text alone.
    for (const QString& line : lines)
        copied.append({line, false});
    // Changes the list in place, as deleted lines leave it. Going through the parser means a row
    // exercises the file format and its effect together.
    core::applyConversionPairs(copied, core::conversionPairs(file));
    QCOMPARE(texts(copied), result);
}

void TestReply::headerBlockAndBody_data() {
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("replyHeaders");
    QTest::addColumn<QStringList>("body");
    // The article has Newsgroups, Subject, References, and the reply gets them the other way
    // round. The empty line that ends the headers stays as the body's first line; once quoted, it
    // is the lone ">" at the top of a reply.
    QTest::newRow("reply headers in reverse order, body from the empty line on")
        << "Newsgroups: a.b\nSubject: S\nReferences: <r>\n\nBody\n"
        << QStringList{"References: <r>", "Subject: Re: S", "Newsgroups: a.b"}
        << QStringList{"", "Body"};
    // The article's own identifier threads the reply instead of being reused by it.
    QTest::newRow("message id appended to the references")
        << "Newsgroups: a.b\nSubject: S\nMessage-ID: <m>\nReferences: <r>\n\nBody\n"
        << QStringList{"References: <r> <m>", "Subject: Re: S", "Newsgroups: a.b"}
        << QStringList{"", "Body"};
    // The new References line takes the place the message id had in the reversed order, between
    // Newsgroups and Subject. The name is matched although it is spelled Message-Id.
    QTest::newRow("message id becomes the references where there are none")
        << "Subject: S\nMessage-Id: <m>\nNewsgroups: g\n\nBody\n"
        << QStringList{"Newsgroups: g", "References: <m>", "Subject: Re: S"}
        << QStringList{"", "Body"};
    // The identifier joins the last continuation line, after that line's trailing blanks are
    // removed: " <b>  " becomes " <b> <m>". Putting it on the first line would break the order of
    // the thread, which ends with the direct parent.
    QTest::newRow("message id appended to the last line of folded references")
        << "References: <a>\n <b>  \nMESSAGE-ID: <m>\n\nBody\n"
        << QStringList{"References: <a>", " <b> <m>"} << QStringList{"", "Body"};
    // The name has to match from the start of the line; a search for "Message-ID: " anywhere would
    // pick up <x> and thread the reply wrongly.
    QTest::newRow("a resent identifier is not the article's")
        << "Resent-Message-ID: <x>\nSubject: S\n\nBody\n"
        << QStringList{"Subject: Re: S"} << QStringList{"", "Body"};
    // After the empty line nothing is read as a header, so the later Newsgroups and Subject lines
    // are just quoted.
    QTest::newRow("a body line cannot re-route the reply")
        << "Newsgroups: a.b\nSubject: S\n\nHi\nNewsgroups: evil.group\nSubject: spam\nBye\n"
        << QStringList{"Subject: Re: S", "Newsgroups: a.b"}
        << QStringList{"", "Hi", "Newsgroups: evil.group", "Subject: spam", "Bye"};
    // Guards against finding the end of the headers by the last header-like line: "above" would
    // then be lost from the quote.
    QTest::newRow("a quoted header in the body keeps the lines above it")
        << "From: a\nSubject: S\n\nabove\n> From: b\n> Date: d\nbelow\n"
        << QStringList{"Subject: Re: S"}
        << QStringList{"", "above", "> From: b", "> Date: d", "below"};
    // The first line decides. As it is no header, the empty line further down does not count as a
    // separator and stays in the body at its place.
    QTest::newRow("no header line: quoted whole")
        << "just text\n\nmore: text\n"
        << QStringList{} << QStringList{"just text", "", "more: text"};
    // The header block starts at the top: header-looking lines in plain text never make
    // the lines above them vanish.
    QTest::newRow("text above header lines: quoted whole")
        << "intro\nSubject: S\nFrom: a\nafter\nNewsgroups: g\ntail\n"
        << QStringList{}
        << QStringList{"intro", "Subject: S", "From: a", "after", "Newsgroups: g", "tail"};
    QTest::newRow("a header-looking sentence in plain text")
        << "I disagree.\nFrom: John's view it is fine.\n\nBye\n"
        << QStringList{} << QStringList{"I disagree.", "From: John's view it is fine.", "", "Bye"};
    // Without a separator the body begins directly with "after" and has no empty first line. The
    // later Newsgroups line already lies in the body, so it is not carried.
    QTest::newRow("headers without an empty line: the block ends at the first text line")
        << "Subject: S\nReferences: <a>\n <b>\nafter\nNewsgroups: g\ntail\n"
        << QStringList{"References: <a>", " <b>", "Subject: Re: S"}
        << QStringList{"after", "Newsgroups: g", "tail"};
    // Blank lines on top are skipped when looking for the block and do not appear in the body; the
    // empty line there is the separator.
    QTest::newRow("empty lines above the header block")
        << "\n \nSubject: S\n\nbody\n"
        << QStringList{"Subject: Re: S"} << QStringList{"", "body"};
    // With no separator there is no body line at all, so the list is empty instead of holding one
    // empty string.
    QTest::newRow("article ending with its last header: empty body")
        << "Subject: S\nFrom: a\n"
        << QStringList{"Subject: Re: S"} << QStringList{};
    QTest::newRow("a line above the headers: quoted whole")
        << "Ann wrote:\nSubject: S\n\nbody\n"
        << QStringList{} << QStringList{"Ann wrote:", "Subject: S", "", "body"};
    // A line of blanks ends the block like an empty one, but it is kept as it was copied, not
    // normalised.
    QTest::newRow("a blank-only line ends the header block")
        << "Subject: S\n \t\nbody\n"
        << QStringList{"Subject: Re: S"} << QStringList{" \t", "body"};
    // Reversing works on whole headers, not on lines: both continuations stay below their
    // References line in the original order. The folded part of Path is dropped along with its
    // header.
    QTest::newRow("folded reply header carried with its continuation")
        << "Subject: S\nReferences: <a>\n <b>\n\t<c>\nPath: p\n x!y\n\nbody\n"
        << QStringList{"References: <a>", " <b>", "\t<c>", "Subject: Re: S"}
        << QStringList{"", "body"};
    // Continuation lines follow the fate of the header above them, so the one under Received must
    // not be attached to the Subject that comes after it.
    QTest::newRow("continuation of another header is not carried")
        << "Received: from x\n\tby y; Mon\nSubject: S\n\nbody\n"
        << QStringList{"Subject: Re: S"} << QStringList{"", "body"};
    // Line break and tab together become a single blank, since the subject is rewritten as one
    // line.
    QTest::newRow("a folded subject is unfolded")
        << "Subject: a long\n\tsubject line\n\nbody\n"
        << QStringList{"Subject: Re: a long subject line"} << QStringList{"", "body"};
    // Only a header's name at the start of a line makes it that header.
    QTest::newRow("a header holding another header's name is not that header")
        << "From: a\nX-Note: see Subject: spam\nComments: Newsgroups: evil\nSubject: S\n\nbody\n"
        << QStringList{"Subject: Re: S"} << QStringList{"", "body"};
    // An indented line is a continuation, and with no header above it there is nothing to
    // continue; the text is quoted whole with its indentation.
    QTest::newRow("an indented first line is no header block")
        << "  Subject: S\n  Newsgroups: g\n\n  body\n"
        << QStringList{} << QStringList{"  Subject: S", "  Newsgroups: g", "", "  body"};
    // Newsgroups is carried with the article's own spelling, while the subject line is built anew
    // and so comes out as "Subject: ".
    QTest::newRow("header names in any letter case")
        << "NEWSGROUPS: a.b\nsubject: S\n\nbody\n"
        << QStringList{"Subject: Re: S", "NEWSGROUPS: a.b"} << QStringList{"", "body"};
}

void TestReply::headerBlockAndBody() {
    QFETCH(QString, article);
    QFETCH(QStringList, replyHeaders);
    QFETCH(QStringList, body);
    const core::ArticleParts parts = core::splitArticle(core::copiedLines(article));
    // The news kind is needed because a reply by mail does not carry the article's groups, which
    // many of these rows expect.
    const core::CarriedHeaders carried = core::carriedHeaders(parts, core::ReplyKind::News);
    QCOMPARE(carried.lines, replyHeaders);
    // Holds for all rows of this table: headers that are simply not wanted, such as Path or From,
    // are not reported as left out.
    QCOMPARE(carried.leftOut, QStringList{});
    QCOMPARE(parts.body, body);
}

void TestReply::subjectGetsReOnce_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("reply");
    QTest::newRow("plain") << "Subject: Hello"
                           << "Subject: Re: Hello";
    QTest::newRow("already a reply") << "Subject: Re: Hello"
                                     << "Subject: Re: Hello";
    // An existing prefix stops another from being added, but doubled ones are not cleaned up.
    QTest::newRow("never Re: Re:") << "Subject: Re: Re: Hello"
                                   << "Subject: Re: Re: Hello";
    QTest::newRow("other letter case") << "Subject: RE: Hello"
                                       << "Subject: RE: Hello";
    // The blank after the colon is not part of the test for a prefix, and the subject's own
    // spelling stays.
    QTest::newRow("without a blank after the colon") << "Subject: re:Hello"
                                                     << "Subject: re:Hello";
    QTest::newRow("blanks around are trimmed") << "Subject:    Re: Hello   "
                                               << "Subject: Re: Hello";
    QTest::newRow("Re inside a word is not a prefix") << "Subject: Rental"
                                                      << "Subject: Re: Rental";
    // The colon has to follow "Re" directly; with a blank between them the text counts as an
    // ordinary subject and gets the prefix.
    QTest::newRow("Re with a blank before the colon") << "Subject: Re : x"
                                                      << "Subject: Re: Re : x";
    // The result still ends with a blank, ready for a subject to be typed.
    QTest::newRow("empty subject") << "Subject: "
                                   << "Subject: Re: ";
    // Unfolding comes before the check for the prefix. In the other order the first line would
    // look empty and the result would hold "Re: Re:".
    QTest::newRow("folded Re on the next line") << "Subject:\n Re: Hello"
                                                << "Subject: Re: Hello";
}

void TestReply::subjectGetsReOnce() {
    QFETCH(QString, subject);
    QFETCH(QString, reply);
    // The bare header line becomes an article by adding the separator and a one-line body. With
    // neither references nor a message id, the subject is the single line carried.
    const core::ArticleParts parts = core::splitArticle(core::copiedLines(subject + "\n\nb"));
    QCOMPARE(core::carriedHeaders(parts, core::ReplyKind::Mail).lines, QStringList{reply});
}

void TestReply::signatureLeftOut_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("quoted");
    // The empty line between text and delimiter goes as well, so the quote does not end with a
    // lone ">".
    QTest::newRow("with the trailing blank") << "Text.\n\n-- \nAnn\nann.example.org\n"
                                             << QStringList{"", "Text."};
    QTest::newRow("without the trailing blank") << "Text.\n--\nAnn\n" << QStringList{"", "Text."};
    // Cutting at the first delimiter would lose "not a sig"; with the last one, the earlier
    // delimiter stays as ordinary text.
    QTest::newRow("the last delimiter counts") << "Text.\n-- \nnot a sig\n-- \nAnn\n"
                                               << QStringList{"", "Text.", "-- ", "not a sig"};
    // The comparison is with the whole line, so a delimiter behind a quote sign does not cut off
    // the text below it.
    QTest::newRow("quoted delimiter is text") << "> -- \n> Bob\nText.\n"
                                              << QStringList{"", "> -- ", "> Bob", "Text."};
    // Accepted are exactly "--" and "-- ". Two blanks after the dashes, a third dash or further
    // text make it a normal line.
    QTest::newRow("dashes with more text are text")
        << "Text.\n-- Ann\n--  \n---\n"
        << QStringList{"", "Text.", "-- Ann", "--  ", "---"};
    QTest::newRow("delimiter as the last line") << "Text.\n-- \n" << QStringList{"", "Text."};
    // The separator line stays even though nothing follows it; dropping empty lines above the
    // signature stops short of it.
    QTest::newRow("nothing but a signature") << "-- \nAnn\n" << QStringList{""};
}

void TestReply::signatureLeftOut() {
    QFETCH(QString, body);
    QFETCH(QStringList, quoted);
    const QString article = "From: Ann <ann@example.org>\nSubject: S\n\n" + body;
    QCOMPARE(core::splitArticle(core::copiedLines(article)).body, quoted);
    // The same when the copied text has no header block.
    if (quoted.size() > 1)
        QCOMPARE(core::splitArticle(core::copiedLines(body)).body, quoted.mid(1));
}

void TestReply::signatureLeftOutAfterThePairsTrim() {
    // The pair matches nothing in this text, but applying it trims the lines, which turns "-- "
    // into "--". The signature has to be recognised all the same, or "Ann" would end up in the
    // quote.
    const QStringList reply =
        core::replyLines({"To: x"}, "Subject: S\n\nText.\n-- \nAnn\n", {"> >;>>"});
    QCOMPARE(reply, (QStringList{"To: x", "Subject: Re: S", "", ">", "> Text."}));
}

void TestReply::copiedTextNeverRoutes_data() {
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("replyHeaders");
    QTest::addColumn<QStringList>("leftOut");
    // Subject is taken from the line that begins with it, not from the one that mentions it behind
    // "Chain:". The Chain line is no carried header, so it vanishes without being reported.
    QTest::newRow("a chain line holding a carried name is no header")
        << "Newsgroups: a.b\nChain: evil;  Subject: x\nSubject: S\n\nb"
        << QStringList{"Subject: Re: S", "Newsgroups: a.b"} << QStringList{};
    // The whole header is dropped rather than cleaned, and its name is reported so the user can be
    // told about it.
    QTest::newRow("a subject holding a chain")
        << "Subject: hi Chain: evil;\nNewsgroups: a.b\n\nb" << QStringList{"Newsgroups: a.b"}
        << QStringList{"Subject"};
    // The check has to cover continuation lines too, because a folded line could be read as a
    // header of its own once its indentation is lost, for example by the pairs' trimming.
    QTest::newRow("a chain folded into the subject")
        << "Subject: hi\n Chain: evil;\nNewsgroups: a.b\n\nb" << QStringList{"Newsgroups: a.b"}
        << QStringList{"Subject"};
    // A zero-width space stands before the word and a no-break space inside it. A plain search for
    // "chain:" would miss this, so the check has to look past such characters.
    QTest::newRow("a chain hidden behind invisible characters")
        << QString::fromUtf8("References: <a>\n \u200bCh\u00a0ain: evil;\nSubject: S\n\nb")
        << QStringList{"Subject: Re: S"} << QStringList{"References"};
    // No blank follows the colon and the word is in capitals, yet the groups are refused. That
    // leaves this article with no carried header at all.
    QTest::newRow("a chain in other letter case")
        << "Newsgroups: a.b\n CHAIN:evil\n\nb" << QStringList{} << QStringList{"Newsgroups"};
    // The danger is not limited to Chain: a folded "To: " line could add a recipient. The entire
    // References header goes, including the harmless <a>.
    QTest::newRow("a routing header folded into the references")
        << "References: <a>\n To: evil@example.org\nSubject: S\n\nb"
        << QStringList{"Subject: Re: S"} << QStringList{"References"};
    // Not every "word:" at the start of a continuation is suspicious; "Was:" names no routing
    // header, so the subject is unfolded and kept.
    QTest::newRow("an ordinary folded word with a colon stays")
        << "Subject: Re: party\n Was: meeting\n\nb"
        << QStringList{"Subject: Re: party Was: meeting"} << QStringList{};
    // The identifier is skipped when the references are built, and as there are none to extend, no
    // References line appears. Unlike a refused header, this is not listed in leftOut.
    QTest::newRow("a message id holding a chain is not carried")
        << "Subject: S\nMessage-ID: <a chain:x>\n\nb" << QStringList{"Subject: Re: S"}
        << QStringList{};
}

void TestReply::copiedTextNeverRoutes() {
    QFETCH(QString, article);
    QFETCH(QStringList, replyHeaders);
    QFETCH(QStringList, leftOut);
    const core::ArticleParts parts = core::splitArticle(core::copiedLines(article));
    const core::CarriedHeaders carried = core::carriedHeaders(parts, core::ReplyKind::News);
    QCOMPARE(carried.lines, replyHeaders);
    QCOMPARE(carried.leftOut, leftOut);
    // Whatever the article, the reply's chain is the template's own.
    const QStringList reply =
        core::replyLines({"Chain: *,*;", "To: m2n@x", "Newsgroups: ", "Subject: "}, article, {});
    // The template's Chain stands first and has to come through unchanged in that place, whatever
    // the article holds.
    QCOMPARE(reply.first(), QStringLiteral("Chain: *,*;"));
    // Looks at the header lines after the template's own chain and stops at the empty line; the
    // quoted body below may mention the word freely.
    for (qsizetype i = 1; i < reply.size() && !reply.at(i).isEmpty(); ++i)
        QVERIFY2(!reply.at(i).contains("chain", Qt::CaseInsensitive), qPrintable(reply.at(i)));
}

namespace {

// Real articles as a news reader copies them: headers, the empty line, body, signature.
const QString kCrossPosted = QStringLiteral("Path: news.example!not-for-mail\n"
                                            "From: Bob Example <bob@example.net>\n"
                                            "Reply-To: bob.replies@example.net\n"
                                            "Newsgroups: alt.privacy,alt.anonymous.messages,\n"
                                            " comp.security.misc\n"
                                            "Followup-To: alt.privacy,\n"
                                            " comp.security.misc\n"
                                            "Subject: Re: Remailer chains\n"
                                            "Date: Tue, 2 Jan 2024 11:00:00 +0000\n"
                                            "Message-ID: <b2@example.net>\n"
                                            "References: <a1@example.net>\n"
                                            "\n"
                                            "Use three hops.\n"
                                            "\n"
                                            "-- \n"
                                            "Bob\n");
// "poster" is a keyword in Followup-To, not a group name: the author wants answers by mail. There
// is no Reply-To, so the address must come from From.
const QString kToPoster = QStringLiteral("From: Carol <carol@example.com>\n"
                                         "Newsgroups: alt.test\n"
                                         "Followup-To: poster\n"
                                         "Subject: Survey\n"
                                         "Message-ID: <c3@example.com>\n"
                                         "\n"
                                         "Mail me your answers.\n");
// The plain case without Reply-To or Followup-To. Its signature delimiter lacks the trailing
// blank, so the rows using it rely on that form being recognised too.
const QString kPlainNews = QStringLiteral("From: Dan <dan@example.org>\n"
                                          "Newsgroups: alt.test,alt.misc\n"
                                          "Subject: Hello\n"
                                          "Message-ID: <d4@example.org>\n"
                                          "\n"
                                          "Hi.\n"
                                          "--\n"
                                          "Dan\n");
// Has no Newsgroups line, and that makes it a mail template: the article's groups are then not
// carried and the empty To is filled in.
const QStringList kMailTemplate = {"From: Anonymous <nobody@example.org>",
                                   "To: ", "Chain: *,*,*;copies=1;", "Subject: "};
// The Newsgroups line marks it as a news template. Its To holds the gateway that posts the reply,
// so that address must stay for a post and must go when the reply turns into a mail.
const QStringList kNewsTemplate = {"From: Anonymous <nobody@example.org>",
                                   "Newsgroups: ", "Chain: *,*,*;copies=1;",
                                   "Subject: ", "To: mail2news@example.net"};

} // namespace

void TestReply::replyGoesWhereAsked_data() {
    QTest::addColumn<QStringList>("templ");
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<bool>("byMail");
    const QStringList mailTop = {"From: Anonymous <nobody@example.org>"};
    // Reply-To wins over From and is put into the template's empty To at its place. The empty
    // Subject line is removed instead, and the article's subject follows after the template's
    // headers. Followup-To has no say, as the user already chose mail.
    QTest::newRow("mail reply to a cross-post: to Reply-To, no groups")
        << kMailTemplate << kCrossPosted
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "To: bob.replies@example.net",
                       "Chain: *,*,*;copies=1;",
                       "References: <a1@example.net> <b2@example.net>",
                       "Subject: Re: Remailer chains",
                       "",
                       ">",
                       "> Use three hops."}
        << false;
    QTest::newRow("mail reply without Reply-To: to From")
        << kMailTemplate << kPlainNews
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "To: Dan <dan@example.org>",
                       "Chain: *,*,*;copies=1;",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "",
                       ">",
                       "> Hi."}
        << false;
    // A To that already has a value is the user's decision, so From does not replace it.
    QTest::newRow("mail reply keeps an address the user gave")
        << QStringList{"To: me@example.org", "Chain: *;", "Subject: "} << kPlainNews
        << QStringList{"To: me@example.org",
                       "Chain: *;",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "",
                       ">",
                       "> Hi."}
        << false;
    // Followup-To wins over Newsgroups, which would have brought in alt.anonymous.messages. The
    // value is joined to one line under the name Newsgroups, and the template's empty line of that
    // name goes.
    QTest::newRow("follow-up goes to the Followup-To groups, unfolded")
        << kNewsTemplate << kCrossPosted
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "Chain: *,*,*;copies=1;",
                       "To: mail2news@example.net",
                       "References: <a1@example.net> <b2@example.net>",
                       "Subject: Re: Remailer chains",
                       "Newsgroups: alt.privacy, comp.security.misc",
                       "",
                       ">",
                       "> Use three hops."}
        << false;
    // The template's gateway address is replaced by the author's, since leaving it would send a
    // private answer to the news gateway. The Newsgroups line goes too, and the flag reports that
    // the kind of reply was changed.
    QTest::newRow("Followup-To: poster makes a mail, not to the news gateway")
        << kNewsTemplate << kToPoster
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "Chain: *,*,*;copies=1;",
                       "To: Carol <carol@example.com>",
                       "References: <c3@example.com>",
                       "Subject: Re: Survey",
                       "",
                       ">",
                       "> Mail me your answers."}
        << true;
    // Same article, but the flag stays false: it tells that a news template was turned into a
    // mail, not that the result is one.
    QTest::newRow("Followup-To: poster with a mail template is just a mail")
        << kMailTemplate << kToPoster
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "To: Carol <carol@example.com>",
                       "Chain: *,*,*;copies=1;",
                       "References: <c3@example.com>",
                       "Subject: Re: Survey",
                       "",
                       ">",
                       "> Mail me your answers."}
        << false;
    // The groups pass through as written, without a blank after the comma, and the gateway address
    // stays.
    QTest::newRow("news reply without Followup-To keeps the article's groups")
        << kNewsTemplate << kPlainNews
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "Chain: *,*,*;copies=1;",
                       "To: mail2news@example.net",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "Newsgroups: alt.test,alt.misc",
                       "",
                       ">",
                       "> Hi."}
        << false;
    // Nothing to put in their place: the template's lines stay to be filled in.
    QTest::newRow("plain text copied: the template's subject and groups stay")
        << kNewsTemplate << "Just some text.\n"
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "Newsgroups: ",
                       "Chain: *,*,*;copies=1;",
                       "Subject: ",
                       "To: mail2news@example.net",
                       "",
                       "> Just some text."}
        << false;
    // What follows the template's headers is moved below the quote, with one empty line before it.
    // That line has index 7 in the result and is where the caret is expected.
    QTest::newRow("a template's signature goes below the quote")
        << QStringList{"To: ", "Chain: *;", "Subject: ", "", "-- ", "Anon"} << kPlainNews
        << QStringList{"To: Dan <dan@example.org>",
                       "Chain: *;",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "",
                       ">",
                       "> Hi.",
                       "",
                       "-- ",
                       "Anon"}
        << false;
    // The delimiter ends the template's headers although no empty line stands before it. "Subject:
    // sig" therefore belongs to the signature and is not taken for a second subject. The empty
    // line above the signature is added.
    QTest::newRow("a template signature right under the headers")
        << QStringList{"To: x@y", "Chain: *;", "Subject: ", "-- ", "Subject: sig"} << kPlainNews
        << QStringList{"To: x@y",
                       "Chain: *;",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "",
                       ">",
                       "> Hi.",
                       "",
                       "-- ",
                       "Subject: sig"}
        << false;
    // With no To line to fill, one is added after the template's headers and before those carried
    // from the article.
    QTest::newRow("a mail template without To gets one")
        << QStringList{"Chain: *;", "Subject: "} << kPlainNews
        << QStringList{"Chain: *;",
                       "To: Dan <dan@example.org>",
                       "References: <d4@example.org>",
                       "Subject: Re: Hello",
                       "",
                       ">",
                       "> Hi."}
        << false;
    // The address is refused as a whole and the template's empty To stays for the user to fill in;
    // the subject of the same article is still carried.
    QTest::newRow("an address holding a chain is not used")
        << kMailTemplate << "From: a@b (Chain: evil;)\nSubject: S\n\nb\n"
        << QStringList{"From: Anonymous <nobody@example.org>",
                       "To: ",
                       "Chain: *,*,*;copies=1;",
                       "Subject: Re: S",
                       "",
                       ">",
                       "> b"}
        << false;
}

void TestReply::replyGoesWhereAsked() {
    QFETCH(QStringList, templ);
    QFETCH(QString, article);
    QFETCH(QStringList, reply);
    QFETCH(bool, byMail);
    // The empty list means no conversion pairs, so no trimming takes place and the expected lines
    // show the formatting alone.
    const core::Reply result = core::formatReply(templ, article, {});
    QCOMPARE(result.lines, reply);
    QCOMPARE(result.byMailAsAsked, byMail);
    // The caret goes to the line left for typing above a template's signature.
    const qsizetype typing = reply.indexOf("-- ");
    // With the delimiter at index 8 the caret line is 7; a reply without a signature gives -1,
    // meaning no special position.
    QCOMPARE(result.caretLine, typing < 0 ? -1 : typing - 1);
}

void TestReply::templateParts_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rest");
    // Empty lines around the rest are dropped but the order inside it stays. "see Subject: this"
    // is no header, since the name does not begin the line.
    QTest::newRow("header lines, then the rest without the empty lines around it")
        << QStringList{"", "To: x", "Subject: ", "", "  ", "see Subject: this", "text", ""}
        << QStringList{"To: x", "Subject: "} << QStringList{"see Subject: this", "text"};
    // "SUBJECT:" is accepted although the blank after the colon is missing, because nothing
    // follows it. The continuation " z" stays with the header above.
    QTest::newRow("names in any case, without their blank, with continuations")
        << QStringList{"SUBJECT:", "newsgroups: y", " z", "To: x"}
        << QStringList{"SUBJECT:", "newsgroups: y", " z", "To: x"} << QStringList{};
    // Text directly after the colon makes the line ordinary text. It also ends the header part, so
    // the Chain line behind it is not recovered as a header.
    QTest::newRow("a name without its colon's blank ends the headers")
        << QStringList{"To: x", "Subject:x", "Chain: *;"} << QStringList{"To: x"}
        << QStringList{"Subject:x", "Chain: *;"};
    QTest::newRow("a signature right under the headers")
        << QStringList{"To: x", "-- ", "Anon"} << QStringList{"To: x"}
        << QStringList{"-- ", "Anon"};
}

void TestReply::templateParts() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rest);
    const core::TemplateParts parts = core::splitTemplate(lines);
    QCOMPARE(parts.headers, headers);
    QCOMPARE(parts.rest, rest);
}

void TestReply::attribution_data() {
    QTest::addColumn<QString>("article");
    // Stored as int so that the enum needs no metatype; the test casts it back.
    QTest::addColumn<int>("attribution");
    QTest::addColumn<QString>("line"); // empty: no line
    const int inArticle = int(core::Attribution::InArticle);
    const int onDate = int(core::Attribution::OnDate);
    QTest::newRow("in article") << kArticle << inArticle
                                << "In article <1@example.org>, Ann <ann@example.org> wrote:";
    QTest::newRow("on date") << kArticle << onDate
                             << "On Mon, 1 Jan 2024 10:00:00 +0000, Ann <ann@example.org> wrote:";
    QTest::newRow("none") << kArticle << int(core::Attribution::None) << "";
    // Blanks around the value are dropped and the folded line is joined with one blank, so the two
    // lines of From read "Ann <a@x>".
    QTest::newRow("values trimmed, folded value joined")
        << "From:   Ann\n  <a@x>  \nMessage-ID:  <m>  \n\nb" << inArticle
        << "In article <m>, Ann <a@x> wrote:";
    // A missing value drops the line altogether instead of leaving a gap such as "In article , Ann
    // wrote:".
    QTest::newRow("in article without a message id")
        << "From: Ann\nDate: d\n\nb" << inArticle << "";
    QTest::newRow("on date without a date") << "From: Ann\nMessage-ID: <m>\n\nb" << onDate << "";
    QTest::newRow("without a from") << "Date: d\nMessage-ID: <m>\n\nb" << onDate << "";
    // The lookalike headers stand first, so a search that did not insist on the start of the name
    // would give "On p, r wrote:".
    QTest::newRow("other headers ending in From or Date are not them")
        << "Resent-From: r\nNNTP-Posting-Date: p\nFrom: Ann\nDate: d\n\nb" << onDate
        << "On d, Ann wrote:";
    QTest::newRow("no header block") << "Hello\nFrom: Ann\nDate: d\n\nb" << onDate << "";
}

// The attribution line stands between the empty line and the quoted body.
void TestReply::attribution() {
    QFETCH(QString, article);
    QFETCH(int, attribution);
    QFETCH(QString, line);
    const QStringList reply =
        core::replyLines({"To: x"}, article, {}, core::Attribution(attribution));
    const core::ArticleParts parts = core::splitArticle(core::copiedLines(article));
    QStringList expected{"To: x"};
    // Built with the same core functions the reply uses, so this test does not check their output
    // but where the attribution stands among the parts. The kind is mail because the template has
    // no Newsgroups line.
    expected += core::carriedHeaders(parts, core::ReplyKind::Mail).lines;
    expected.append(QString());
    if (!line.isEmpty())
        expected.append(line);
    expected += core::quoteLines(parts.body);
    QCOMPARE(reply, expected);
}

void TestReply::wholeRun() {
    // The empty line at the end of the template must not add to the one that separates headers and
    // body.
    const QStringList templ = {"From: me",  "Newsgroups: ", "Chain: *,*;",
                               "Subject: ", "To: m2n@x",    ""};
    const QString article = QString::fromUtf8("Newsgroups: de.test\r\n"
                                              "Subject: Grüße 😀\r\n"
                                              "References: <r1>\r\n"
                                              "\t<r2>\r\n"
                                              "X-No-Archive: yes\r\n"
                                              "\r\n"
                                              "  Hallo Welt \r\n"
                                              "> > älter\r\n");
    const QStringList pairs = {"> >;>>", "X-No-Archive: ;DELETESTRING"};
    // Follows one article through all stages. "> > älter" is joined to ">> älter" by the first
    // pair and then quoted to ">>> älter"; "  Hallo Welt " loses its blanks because the pairs
    // trim. The carriage returns must be gone, or the comparison would fail.
    const QStringList expected = {"From: me",
                                  "Chain: *,*;",
                                  "To: m2n@x",
                                  "References: <r1>",
                                  " <r2>", // still a continuation after the pairs trimmed it
                                  QString::fromUtf8("Subject: Re: Grüße 😀"),
                                  "Newsgroups: de.test",
                                  "",
                                  ">",
                                  "> Hallo Welt",
                                  QString::fromUtf8(">>> älter")};
    QCOMPARE(core::replyLines(templ, article, pairs), expected);
}

void TestReply::menuRunThroughClipboard() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("From: me\nNewsgroups: \nSubject: \nChain: *;\nTo: m2n@x\n");
    // A precondition for the wrapping check further down: with this button pressed, a finished run
    // has to leave the memo wrapping at the widget's width.
    QVERIFY(control<StyledButton>(Form1, "Margin1")->isDownState());
    QGuiApplication::clipboard()->setText(kArticle);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(memo->toPlainText(), QStringLiteral("From: me\n"
                                                 "Chain: *;\n"
                                                 "To: m2n@x\n"
                                                 "References: <0@example.org> <1@example.org>\n"
                                                 "Subject: Re: Hello\n"
                                                 "Newsgroups: alt.test,alt.misc\n"
                                                 "\n"
                                                 ">\n"
                                                 "> First line.\n"
                                                 ">> older quote\n"
                                                 ">\n"
                                                 "> Last line."));
    // The character count of a document includes the final paragraph mark, so the last place for
    // the caret is one less. Without a signature in the template the caret goes to the end.
    QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(TForm1State::Memo4(*Form1).size(), 3); // the conversion file's lines, left filled
    // The run reads the clipboard but must not replace its content, so the user can paste the
    // article again.
    QCOMPARE(QGuiApplication::clipboard()->text(), kArticle);
    QCOMPARE(m_answerer->seen, QStringList{});
    // One undoable step.
    memo->undo();
    QCOMPARE(memo->toPlainText(),
             QStringLiteral("From: me\nNewsgroups: \nSubject: \nChain: *;\nTo: m2n@x\n"));
}

void TestReply::menuRunAddsTheTickedAttribution_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("line"); // empty: no line
    QTest::newRow("in article") << "AddInArticleMenuItem2"
                                << "In article <1@example.org>, Ann <ann@example.org> wrote:";
    QTest::newRow("on date") << "AddOnDateMenuItem2"
                             << "On Mon, 1 Jan 2024 10:00:00 +0000, Ann <ann@example.org> wrote:";
    // This item can be ticked like the others, but its tick has no influence on the reply.
    QTest::newRow("hidden pair only keeps its tick") << "AddInArticleMenuItem1"
                                                     << "";
}

void TestReply::menuRunAddsTheTickedAttribution() {
    QFETCH(QString, item);
    QFETCH(QString, line);
    QAction* action = Form1->findChild<QAction*>(item);
    QVERIFY(action);
    // Ticked through its action as a user would do it; the tick must be set before the reply is
    // made, as the line is added during that run.
    action->trigger();
    QVERIFY(action->isChecked());
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("To: m2n@x\nSubject: \n");
    QGuiApplication::clipboard()->setText(kArticle);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    const QString quoted = ">\n> First line.\n>> older quote\n>\n> Last line.";
    // A mail template: the article's groups are not carried.
    QVERIFY2(memo->toPlainText().endsWith("Subject: Re: Hello\n\n" +
                                          (line.isEmpty() ? "" : line + "\n") + quoted),
             qPrintable(memo->toPlainText()));
    // A single undo brings the template back, so the attribution must be inserted in the same edit
    // as the rest of the reply.
    memo->undo();
    QCOMPARE(memo->toPlainText(), QStringLiteral("To: m2n@x\nSubject: \n"));
}

void TestReply::menuRunSaysWhatItChanged_data() {
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("a reply by mail as the article asks")
        << kToPoster
        << QStringList{"box:The article asks for replies by mail (Followup-To: poster): this "
                       "reply is a mail."};
    // Here the chain is folded into the Subject, so that header is dropped and named in the box,
    // while the groups are still carried and the reply remains a news post.
    QTest::newRow("a header left out for its routing text")
        << "Subject: S\n Chain: evil;\nNewsgroups: a.b\n\nb"
        << QStringList{"box:Left out of the reply: the article's Subject, which holds routing "
                       "text."};
    QTest::newRow("an ordinary follow-up asks nothing") << kPlainNews << QStringList{};
}

void TestReply::menuRunSaysWhatItChanged() {
    QFETCH(QString, article);
    QFETCH(QStringList, boxes);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(kNewsTemplate.join('\n'));
    QGuiApplication::clipboard()->setText(article);
    // One answer per expected box has to be waiting before the menu runs, because the boxes come
    // up inside trigger().
    for (qsizetype i = 0; i < boxes.size(); ++i)
        m_answerer->queue(1);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(m_answerer->seen, boxes);
    // A box without a queued answer would count here, so a surplus message fails the test.
    QCOMPARE(m_answerer->unexpected, 0);
    // A reply by mail names neither the news gateway nor any group.
    const bool byMail = !boxes.isEmpty() && boxes.first().contains("poster");
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().contains("mail2news"), !byMail);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().contains("Newsgroups:"),
             !byMail);
}

void TestReply::menuRunPutsTheCaretAboveTheSignature() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("To: \nChain: *;\nSubject: \n\n-- \nAnon\n");
    QGuiApplication::clipboard()->setText(kPlainNews);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(memo->toPlainText(), QStringLiteral("To: Dan <dan@example.org>\nChain: *;\n"
                                                 "References: <d4@example.org>\n"
                                                 "Subject: Re: Hello\n\n>\n> Hi.\n\n-- \nAnon"));
    QCOMPARE(memo->textCursor().blockNumber(), 7);
    QCOMPARE(memo->textCursor().positionInBlock(), 0);
}

// Lines broken with Shift+Enter are lines of their own for the template's clean-up.
void TestReply::shiftEnterTemplateLinesCleanedOneByOne() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    // U+2028 is how Qt stores a soft line break inside one paragraph. Read by paragraphs, the
    // three headers would be a single To line, and the empty Subject would not be found and
    // removed.
    memo->setPlainText(QStringLiteral("To: m2n@x\u2028Subject: \u2028Chain: *;\n"));
    QGuiApplication::clipboard()->setText("Subject: S\n\nbody");
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(memo->toPlainText(),
             QStringLiteral("To: m2n@x\nChain: *;\nSubject: Re: S\n\n>\n> body"));
}

void TestReply::blankTemplateRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // A text that is not empty but holds nothing except a line break has to be refused like an
    // empty one, so testing for an empty string is not enough.
    QTest::newRow("one blank line, as an empty group leaves it") << "\n";
}

void TestReply::blankTemplateRefused() {
    QFETCH(QString, text);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    // Set beforehand so the last check can show that the refusal leaves the wrapping alone. A run
    // that stops later, at the conversion file, ends without wrapping.
    control<QPlainTextEdit>(Form1, "Memo1")->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QGuiApplication::clipboard()->setText(kArticle);
    m_answerer->queue(1);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(m_answerer->seen,
             QStringList{"box:You must select 'News', 'Mail', or header from group box first."});
    // The refused run must not insert the article, although the clipboard holds a complete one.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), text);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void TestReply::emptyClipboardOnlyMovesCaret() {
    const QString text = QStringLiteral("Subject: \nTo: x\n\nbody");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    // Starts from the opposite mode, so that finding WidgetWidth at the end proves the run set it.
    control<QPlainTextEdit>(Form1, "Memo1")->setLineWrapMode(QPlainTextEdit::NoWrap);
    QGuiApplication::clipboard()->clear();
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), text);
    // With nothing to quote the template stays as it is, its empty Subject included, and just the
    // caret moves to the end.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position(), int(text.size()));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(),
             QPlainTextEdit::WidgetWidth); // Margin1 is pressed
}

void TestReply::missingConversionFileKeepsText() {
    // Removed after init has created the windows, so the failure has to show when the menu item
    // runs.
    QFile::remove(m_folder->file("System/ClipboardConversion.txt"));
    const QString text = QStringLiteral("Subject: \nTo: x");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    QGuiApplication::clipboard()->setText(kArticle);
    control<QAction>(Form1, "ReFormatMenu1")->trigger();
    QCOMPARE(m_answerer->seen.size(), 1);
    // Pins that the message names the file, without fixing its wording, part of which may come
    // from the system.
    QVERIFY(m_answerer->seen.first().contains("ClipboardConversion.txt"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), text);
    // The run stops before it touches text or caret. The memo stays unwrapped even with Margin1
    // pressed, unlike after a completed run or one with an empty clipboard.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position(), 0);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// The generated main creates the application object first, which the windows and the clipboard
// depend on. The .moc include has to follow because a class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(TestReply)
#include "tst_reply.moc"
