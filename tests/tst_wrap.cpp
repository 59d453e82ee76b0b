/*
 * Checks how long message lines are wrapped at a margin, how angle-bracket tokens split over two
 * lines are joined again, and how the margin is read from typed text. Fixed tables give exact
 * expected lines, while generated input is held against general rules or against a second, simpler
 * way to the same result. The list forms in oracle and the streaming forms in core get the same
 * input and must agree, for some cases down to the bytes of the written files. Tests that touch
 * Form1 first call createWindows and then work through the form's controls and its Memo3 copy. The
 * generators use fixed seeds, so a failing round comes back on the next run.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "core/errors.h"
#include "core/outgoingcopy.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/wrap.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/oracles.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

namespace {

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

// The rule for split tokens exactly as the design states it: join at the first joinable
// line, then scan again from the first line.
QStringList referenceJoin(QStringList lines) {
    // Each join removes one line, so the loop ends at the latest when one line is left. Rescanning
    // lets a joined line serve as the closing line for the one above: "<a", "<b", "<c", "d>"
    // becomes "<a", "<b", "<cd>", then "<a", "<b<cd>", then "<a<b<cd>".
    for (bool joined = true; joined;) {
        joined = false;
        // Comparing i + 1 with the size, rather than i with size - 1, leaves the loop unentered
        // for an empty list and for a single line.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Blanks around a line do not matter for the decision, so the test looks at trimmed
            // copies while the stored line keeps its blanks.
            const QString first = core::trimmed(lines[i]);
            const QString next = core::trimmed(lines[i + 1]);
            if (first.startsWith(u'<') && !first.endsWith(u'>') && next.endsWith(u'>')) {
                // The upper line is kept as it stands and the lower one loses its outer blanks: "
                // <abc " and "\t def>  " give "  <abc def>".
                lines[i] = lines[i] + next;
                lines.removeAt(i + 1);
                joined = true;
                break;
            }
        }
    }
    return lines;
}

// Feeds the lines one at a time and returns what reached the sink. The sink is declared before the
// join that refers to it, so it is destroyed after it.
QStringList streamedJoin(const QStringList& lines) {
    core::LineListSink sink;
    core::StreamingJoin join(sink);
    for (const QString& line : lines)
        join.add(line);
    // Whether an opening line is joined depends on the line after it, so the end of input has to
    // be announced before the sink's lines are read.
    join.finish();
    return sink.lines;
}

// The message text whose lines are these, every line ended.
QString textOf(const QStringList& lines) {
    // An empty list gives empty text, while a list holding one empty string gives a single line
    // end. Without the test both would give "\n", and a message without lines could not be told
    // from one with an empty line.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// The file the outgoing copy writes beside the one the list form (outgoing copy, wrapped
// lines, joined) gives: they must be the same bytes. margin 0: not wrapped. Files are slow on
// some machines, so the bytes are compared only when asked.
void compareWrittenCopy(const QStringList& lines, int margin, bool compareFiles = true) {
    // The directory is shared by the calls of one run and removed when the program ends; calls
    // reuse the same two file names. A failed check in this function leaves only this function, so
    // a caller that goes on afterwards has to ask QTest whether the test has failed.
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString streamed = dir.filePath(QStringLiteral("streamed.txt"));
    const QString listed = dir.filePath(QStringLiteral("listed.txt"));
    core::OutgoingCopy copy(textOf(lines));
    // The expected lines are built in two steps, first the outgoing copy and then the wrap of that
    // result. The margin has to be given to the copy before its lines are read, or the two sides
    // would describe different texts.
    QStringList expected = oracle::outgoingCopy(lines);
    if (margin > 0) {
        copy.wrapAt(margin);
        expected = oracle::wrapMessageLines(expected, margin);
    }
    // The lines are compared whether or not files are asked for, so a difference in content shows
    // up here as lists, before any file is written.
    QCOMPARE(copy.lines(), expected);
    if (!compareFiles)
        return;
    copy.write(streamed);
    core::writeTextLines(listed, expected);
    // Comparing whole files also covers what the line lists cannot show, such as line ends and the
    // encoding of unusual characters.
    QCOMPARE(core::readWholeFile(streamed), core::readWholeFile(listed));
}

// Whether a word (no blanks) holds a link, written apart from the wrap's own test.
bool linkWord(const QString& word) {
    // An opening bracket followed later by a closing one is enough, wherever it stands in the
    // word: "x<aaa>y" holds a link, "aaa><aaa" does not.
    static const QRegularExpression angle(QStringLiteral("<.*>"));
    // The address must begin the word, apart from opening brackets and quotes before it. A general
    // scheme needs "://", so "http:aaa" is no link, while "mailto:" and "news:" do without
    // slashes.
    static const QRegularExpression bare(
        QStringLiteral("^[(\\[{<\"']*([a-z][a-z0-9+.-]*://|www\\.|mailto:|news:)"));
    return angle.match(word).hasMatch() || bare.match(core::lowerAscii(word)).hasMatch();
}

// Columns of a wrapped line without its trailing blanks, for lines of the test alphabet.
int visibleColumns(const QString& line) {
    // col runs over blanks too, and visible remembers col after the last character that is neither
    // blank nor tab. For "ab c  " col ends at 6 and visible at 4; a line of blanks gives 0.
    int col = 0;
    int visible = 0;
    for (const QChar c : line) {
        if (c == u'\t') {
            // A tab goes to the next multiple of 8 and moves at least one column: from column 2 it
            // reaches 8, from column 8 it reaches 16.
            col = (col / 8 + 1) * 8;
        } else {
            // 'W' is the test alphabet's placeholder for a character two columns wide; real wide
            // characters would be counted as one here, so they must be replaced before the call.
            col += c == u'W' ? 2 : 1;
            if (c != u' ')
                visible = col;
        }
    }
    return visible;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// is no test: it fills the table for the slot of the same name, which then runs once per row.
class TestWrap : public QObject {
    Q_OBJECT
private slots:
    void wrapLine_data();
    void wrapLine();
    void wrapLineKeepsEveryCharacter();
    void wrapNeverSplitsASurrogatePair();
    void wrapMessage_data();
    void wrapMessage();
    void join_data();
    void join();
    void joinEqualsRescanningRule();
    void writtenCopyEqualsListForm();
    void marginText_data();
    void marginText();

    void marginLabelFollowsSwitch();
    void wrapMessageRewritesOutgoingCopy();
    void wrapMessageRefusesBadMargin_data();
    void wrapMessageRefusesBadMargin();

    // Qt Test calls this after each test function and each data row, failed ones included, so
    // windows do not leak from one row into the next. It also runs after tests that created no
    // windows.
    void cleanup() { destroyWindows(); }
};

// Each row gives a line, a margin in columns and the exact pieces. Blanks at a break stay at the
// end of the upper piece and do not count against the margin, so an expected piece may have more
// characters than the margin.
void TestWrap::wrapLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QStringList>("expected");

    // Eight groups of 8 characters and "abc" make 67, one short of the margin of 68, so the rows
    // below can add one column or two.
    const QString line68 = repeated(QStringLiteral("abcdefg "), 8) + QStringLiteral("abc");
    Q_ASSERT(line68.size() == 67);
    QTest::newRow("exactly_margin_stays_one_line")
        << line68 + u'd' << 68 << QStringList{line68 + u'd'};
    // The added blank is column 68 and "z" would be column 69, so the line breaks after that
    // blank, which stays above.
    QTest::newRow("one_over_breaks_at_last_blank")
        << line68 + QStringLiteral(" z") << 68 << QStringList{line68 + u' ', QStringLiteral("z")};
    QTest::newRow("long_word_cut_40_40_40_30")
        << QString(150, u'x') << 40
        << QStringList{QString(40, u'x'), QString(40, u'x'), QString(40, u'x'), QString(30, u'x')};
    // "cdefghijkl" has 10 columns and does not fit even alone on a line of 5. It still starts on a
    // fresh line before it is cut into 5 and 5; the two columns left after "ab " are not filled
    // with its beginning.
    QTest::newRow("long_word_after_text_moves_then_cut")
        << QStringLiteral("ab cdefghijkl") << 5
        << QStringList{QStringLiteral("ab "), QStringLiteral("cdefg"), QStringLiteral("hijkl")};
    QTest::newRow("empty_line_stays") << QString() << 40 << QStringList{QString()};
    QTest::newRow("blank_line_wider_than_margin_stays")
        << QString(50, u' ') << 40 << QStringList{QString(50, u' ')};
    // The upper piece is 8 characters long but shows 4 columns, within the margin of 6. The blanks
    // do count for what follows them: "bbbb" would end at column 12.
    QTest::newRow("run_of_blanks_stays_with_upper_line")
        << QStringLiteral("aaaa    bbbb") << 6
        << QStringList{QStringLiteral("aaaa    "), QStringLiteral("bbbb")};
    QTest::newRow("trailing_blanks_do_not_count")
        << QStringLiteral("abcd    ") << 4 << QStringList{QStringLiteral("abcd    ")};
    QTest::newRow("indent_then_too_wide_word_breaks_after_indent")
        << QStringLiteral("      abcdef") << 8
        << QStringList{QStringLiteral("      "), QStringLiteral("abcdef")};
    // The tab moves from column 2 to 8, and "cd" ends exactly at 10. The next row has one letter
    // more, would end at 11, and breaks after the tab.
    QTest::newRow("tab_to_column_8_fits")
        << QStringLiteral("ab\tcd") << 10 << QStringList{QStringLiteral("ab\tcd")};
    QTest::newRow("tab_to_column_8_breaks")
        << QStringLiteral("ab\tcde") << 10
        << QStringList{QStringLiteral("ab\t"), QStringLiteral("cde")};
    // A tab standing at column 8 takes a full 8 columns, so "x" would be column 17 of 16.
    QTest::newRow("tab_at_multiple_of_8_goes_to_next")
        << QStringLiteral("abcdefgh\tx") << 16
        << QStringList{QStringLiteral("abcdefgh\t"), QStringLiteral("x")};
    // Each of these characters takes two columns, so the two words and the blank need 6 + 1 + 6 =
    // 13: one too many here, an exact fit in the next row.
    QTest::newRow("wide_characters_take_two_columns")
        << QStringLiteral("日本語 日本語") << 12
        << QStringList{QStringLiteral("日本語 "), QStringLiteral("日本語")};
    QTest::newRow("wide_characters_fit_exactly")
        << QStringLiteral("日本語 日本語") << 13 << QStringList{QStringLiteral("日本語 日本語")};
    // Two characters take 4 columns and a third would reach 6, so one column of the 5 stays unused
    // instead of a character being halved.
    QTest::newRow("wide_word_cut_between_characters")
        << QStringLiteral("日本語日本語") << 5
        << QStringList{QStringLiteral("日本"), QStringLiteral("語日"), QStringLiteral("本語")};
    QTest::newRow("soft_hyphen_takes_no_column")
        << QStringLiteral("ab\u00ADcd ef") << 4
        << QStringList{QStringLiteral("ab\u00ADcd "), QStringLiteral("ef")};
    QTest::newRow("precomposed_accents_take_one_column")
        << QStringLiteral("\u00E9\u00E9\u00E9 \u00E9\u00E9") << 6
        << QStringList{QStringLiteral("\u00E9\u00E9\u00E9 \u00E9\u00E9")};
    const QString accented = QStringLiteral("e\u0301");
    // The text has 20 UTF-16 units but 10 columns, as the accent adds none. A wrap that counted
    // units would break it.
    QTest::newRow("combining_marks_take_no_column")
        << repeated(accented, 10) << 10 << QStringList{repeated(accented, 10)};
    QTest::newRow("combining_mark_stays_with_its_letter")
        << repeated(accented, 10) << 5 << QStringList{repeated(accented, 5), repeated(accented, 5)};
    const QString bold = QStringLiteral("\U0001D400");
    // The letter lies outside the Basic Multilingual Plane and is stored as two UTF-16 units, yet
    // counts as one column: a margin of 3 holds three letters, or six units.
    QTest::newRow("surrogate_pair_is_one_character")
        << repeated(bold, 6) << 3 << QStringList{repeated(bold, 3), repeated(bold, 3)};
    // An emoji takes two columns, so two fill the margin of 4 and the third goes below.
    QTest::newRow("emoji_is_wide")
        << QStringLiteral("\U0001F600\U0001F600\U0001F600") << 4
        << QStringList{QStringLiteral("\U0001F600\U0001F600"), QStringLiteral("\U0001F600")};
    // Qt's grapheme boundaries fall inside surrogate pairs after these scripts; the emoji must
    // still move to the next line whole.
    QTest::newRow("emoji_after_thai_moves_whole")
        << repeated(QStringLiteral("\u0E01"), 67) + QStringLiteral("\U0001F600") +
               repeated(QStringLiteral("\u0E01"), 5)
        << 68
        << QStringList{repeated(QStringLiteral("\u0E01"), 67),
                       QStringLiteral("\U0001F600") + repeated(QStringLiteral("\u0E01"), 5)};
    // A quoted line stays quoted: its prefix goes on every further line and counts there.
    QTest::newRow("quoted_line_continues_quoted")
        << QStringLiteral("> aaa bbb ccc") << 8
        << QStringList{QStringLiteral("> aaa "), QStringLiteral("> bbb "), QStringLiteral("> ccc")};
    QTest::newRow("quoted_reply_at_68")
        << QStringLiteral("> I had a look at the draft you sent on Monday and I think the "
                          "second part needs another pass before it goes out.")
        << 68
        << QStringList{QStringLiteral("> I had a look at the draft you sent on Monday and I think "
                                      "the "),
                       QStringLiteral("> second part needs another pass before it goes out.")};
    // The prefix ">> > " takes 5 of the 40 columns, which leaves 35 for text on each of the three
    // lines.
    QTest::newRow("nested_quote_keeps_its_whole_prefix")
        << QStringLiteral(">> > Both of them said they would come, but only one of them "
                          "did in the end, and late.")
        << 40
        << QStringList{QStringLiteral(">> > Both of them said they would come, "),
                       QStringLiteral(">> > but only one of them did in the "),
                       QStringLiteral(">> > end, and late.")};
    // The prefix with its tab reaches column 8. "aaaa" ends at 12 and "bbbb" would end at 17, so
    // each line of 16 holds one word.
    QTest::newRow("quote_prefix_with_tab_counts_to_column_8")
        << QStringLiteral(">\taaaa bbbb cccc") << 16
        << QStringList{QStringLiteral(">\taaaa "), QStringLiteral(">\tbbbb "),
                       QStringLiteral(">\tcccc")};
    // The carried prefix is what the line itself has, here a bare ">", and no blank is put in.
    // ">aaa bbb" fills the 8 columns exactly.
    QTest::newRow("quote_prefix_without_blank")
        << QStringLiteral(">aaa bbb ccc") << 8
        << QStringList{QStringLiteral(">aaa bbb "), QStringLiteral(">ccc")};
    // The prefix takes 2 of 8 columns, so the 20 letters are cut into 6, 6, 6 and 2.
    QTest::newRow("quoted_long_word_cut_stays_quoted")
        << QStringLiteral("> ") + QString(20, u'x') << 8
        << QStringList{QStringLiteral("> ") + QString(6, u'x'),
                       QStringLiteral("> ") + QString(6, u'x'),
                       QStringLiteral("> ") + QString(6, u'x'), QStringLiteral("> xx")};
    // The prefix ">>>>> " has 6 columns, more than half of 10, and is not repeated. The first line
    // ends at column 8, "bb" would end at 11, and so it goes below without a quote mark.
    QTest::newRow("quote_deeper_than_half_the_margin_wraps_unquoted")
        << QStringLiteral(">>>>> aa bb") << 10
        << QStringList{QStringLiteral(">>>>> aa "), QStringLiteral("bb")};
    QTest::newRow("only_a_quote_prefix_stays")
        << QStringLiteral("> > >   ") << 16 << QStringList{QStringLiteral("> > >   ")};
    QTest::newRow("greater_than_inside_the_line_is_no_prefix")
        << QStringLiteral("a > b c") << 4
        << QStringList{QStringLiteral("a > "), QStringLiteral("b c")};

    // Links are never cut: a link wider than the margin stands whole on a line of its own.
    const QString link = QStringLiteral("https://example.org/") + QString(30, u'p');
    // The plain link has 50 columns and this one 52, both far over the margin of 20 used below, so
    // any row with them shows whether a link is kept whole.
    const QString angled = u'<' + link + u'>';
    QTest::newRow("link_alone_overflows") << link << 20 << QStringList{link};
    QTest::newRow("link_after_text_moves_whole")
        << QStringLiteral("see ") + link << 20 << QStringList{QStringLiteral("see "), link};
    QTest::newRow("text_after_link_goes_below")
        << link + QStringLiteral(" ok.") << 20 << QStringList{link + u' ', QStringLiteral("ok.")};
    QTest::newRow("link_between_words")
        << QStringLiteral("a ") + link + QStringLiteral(" b") << 20
        << QStringList{QStringLiteral("a "), link + u' ', QStringLiteral("b")};
    QTest::newRow("angle_link_between_words")
        << QStringLiteral("see ") + angled + QStringLiteral(" ok.") << 20
        << QStringList{QStringLiteral("see "), angled + u' ', QStringLiteral("ok.")};
    QTest::newRow("angle_link_after_its_line_start")
        << angled + QStringLiteral(" ok.") << 20
        << QStringList{angled + u' ', QStringLiteral("ok.")};
    // The whole word around the link counts as one piece, so neither the bracket before it nor the
    // ")." after it is parted from it.
    QTest::newRow("punctuation_around_link_stays_with_it")
        << QStringLiteral("(") + angled + QStringLiteral(").") << 20
        << QStringList{QStringLiteral("(") + angled + QStringLiteral(").")};
    QTest::newRow("two_links_one_line_each")
        << link + u' ' + link << 20 << QStringList{link + u' ', link};
    QTest::newRow("indent_then_link")
        << QStringLiteral("    ") + link << 20 << QStringList{QStringLiteral("    "), link};
    // There is no break between the prefix and the link, although the line overflows; a break
    // there would leave a line holding nothing but the quote mark.
    QTest::newRow("quoted_link_stays_on_its_quoted_line")
        << QStringLiteral("> ") + link << 20 << QStringList{QStringLiteral("> ") + link};
    QTest::newRow("quoted_link_after_text_moves_whole_and_quoted")
        << QStringLiteral("> see ") + link << 20
        << QStringList{QStringLiteral("> see "), QStringLiteral("> ") + link};
    // Angle brackets alone protect a word: this one has no scheme and, at 39 columns, would
    // otherwise be cut at 20.
    const QString address = QStringLiteral("<") + QString(30, u'a') + QStringLiteral("@ex.org>");
    QTest::newRow("address_in_angle_brackets") << address << 20 << QStringList{address};
    const QString tokenInWord = QStringLiteral("x<") + QString(30, u'a') + QStringLiteral(">y");
    QTest::newRow("angle_token_inside_a_word") << tokenInWord << 20 << QStringList{tokenInWord};
    // The list covers a scheme with slashes, prefixes that need none, capitals and a "+" in the
    // scheme. The 30 letters added make each word wider than the margin of 20, so an unrecognised
    // prefix would show as a cut.
    for (const char* scheme : {"ftp://", "news:", "mailto:", "www.", "HTTPS://", "svn+ssh://"}) {
        const QString word = QString::fromLatin1(scheme) + QString(30, u'q');
        QTest::newRow(qPrintable(QStringLiteral("scheme_") + QString::fromLatin1(scheme)))
            << word << 20 << QStringList{word};
    }
    const QString wideLink =
        QStringLiteral("https://\u4F8B\u3048.jp/") + repeated(QStringLiteral("\u65E5\u672C"), 10);
    QTest::newRow("link_with_wide_characters_overflows")
        << QStringLiteral("see ") + wideLink << 20 << QStringList{QStringLiteral("see "), wideLink};
    // A blank carrying a combining mark still ends the link: the mark begins the next word.
    QTest::newRow("blank_with_mark_ends_link")
        << link + QStringLiteral(" \u0317abc") << 20
        << QStringList{link + u' ', QStringLiteral("\u0317abc")};
    // Words that only look like links are still cut.
    QTest::newRow("unclosed_angle_bracket_is_cut")
        << u'<' + QString(29, u'a') << 20
        << QStringList{u'<' + QString(19, u'a'), QString(10, u'a')};
    // Without "//" the word is ordinary text: 5 + 15 letters fill the margin of 20, and 10 go
    // below.
    QTest::newRow("scheme_without_slashes_is_cut")
        << QStringLiteral("http:") + QString(25, u'a') << 20
        << QStringList{QStringLiteral("http:") + QString(15, u'a'), QString(10, u'a')};
    // U+017F is a long s, which Unicode case folding treats as "s". Folding beyond ASCII would
    // turn the word into a "news:" link and keep it whole.
    QTest::newRow("only_ascii_letters_ignore_case")
        << QStringLiteral("new\u017F:") + QString(30, u'q') << 20
        << QStringList{QStringLiteral("new\u017F:") + QString(15, u'q'), QString(15, u'q')};
    // Both brackets are present but in the wrong order, so they enclose nothing and the word is
    // cut after 12 + 2 + 6 = 20 columns.
    QTest::newRow("closing_before_opening_is_cut")
        << QString(12, u'a') + QStringLiteral("><") + QString(16, u'a') << 20
        << QStringList{QString(12, u'a') + QStringLiteral("><") + QString(6, u'a'),
                       QString(10, u'a')};
}

void TestWrap::wrapLine() {
    QFETCH(QString, line);
    QFETCH(int, margin);
    QFETCH(QStringList, expected);
    QCOMPARE(oracle::wrapLine(line, margin), expected);
}

// On generated lines: nothing is lost or reordered, no line is wider than the margin unless
// it is one character or one link, no link is cut, and every break is needed (the next
// line's first word would not have fitted).
void TestWrap::wrapLineKeepsEveryCharacter() {
    QRandomGenerator random(4711);
    // Repeated entries make letters and blanks more frequent. The last six entries are the link
    // pieces, and the loop drops them by position, so new entries must keep those six at the end.
    const QStringList alphabet{"a", "a",  "a", "a", "b",    "b",      "\u00E9", "W", " ",
                               " ", "\t", "<", ">", "www.", "ftp://", "(",      ":"};
    for (int round = 0; round < 6000; ++round) {
        // bounded(20) gives 0 to 19, so margins run from 1 to 20 and include widths too narrow for
        // a wide character.
        const int margin = 1 + random.bounded(20);
        QString line;
        // Half the lines without the link pieces: those wrap as any text always has.
        const int pieces = round % 2 ? alphabet.size() : alphabet.size() - 6;
        for (int n = random.bounded(80); n > 0; --n)
            line += alphabet.at(random.bounded(pieces));
        // 'W' stands for a wide character in visibleColumns; use a real one.
        QString real = line;
        // One UTF-16 unit is replaced by one unit, so a position in line is the same position in
        // real. The checks below rely on that when they take words from either string.
        real.replace(u'W', QStringLiteral("語"));
        QStringList wrapped = oracle::wrapLine(real, margin);
        for (QString& w : wrapped)
            w.replace(QStringLiteral("語"), QStringLiteral("W"));
        // Further lines of a quoted line begin with its carried prefix, which counts in the
        // margin; the rest of every line is the line's own text. A line without a quote
        // prefix comes back whole when its lines are joined, as it always has.
        const QString prefix = core::carriedPrefix(line, margin).toString();
        // own holds the pieces without the repeated prefix. The first piece is left alone, because
        // its prefix is part of the source line. With no prefix the check and the removal below
        // change nothing.
        QStringList own = wrapped;
        for (qsizetype k = 1; k < own.size(); ++k) {
            QVERIFY2(own[k].startsWith(prefix), qPrintable(line));
            own[k].remove(0, prefix.size());
        }
        // Equality with the source rules out lost, doubled and reordered characters in one
        // comparison, and makes the lengths in own add up to positions in line.
        QCOMPARE(own.join(QString()), line);
        // After the addition in the loop, offset is the place in line just behind piece k, which
        // is where the next piece begins.
        qsizetype offset = 0;
        for (qsizetype k = 0; k < wrapped.size(); ++k) {
            const QString& w = wrapped.at(k);
            offset += own.at(k).size();
            // Links are judged on the real text ("W" is one unit there too, so offsets agree).
            // The carried prefix is no part of the word on its line, the first line's included.
            const qsizetype from = offset - own.at(k).size() + (k == 0 ? prefix.size() : 0);
            const QString bare = real.mid(from, offset - from).trimmed();
            // At margin 1 a wide character needs two columns and cannot be divided, so a lone
            // character may overflow.
            const bool singleCharacter = bare.size() == 1;
            const bool oneLink = !bare.contains(u' ') && !bare.contains(u'\t') && linkWord(bare);
            QVERIFY2(visibleColumns(w) <= margin || singleCharacter || oneLink, qPrintable(line));
            if (k + 1 == wrapped.size())
                break;
            // A cut inside a word: the word holds no link.
            const bool cut = !w.endsWith(u' ') && !w.endsWith(u'\t');
            // From the cut the two loops go back and forward to the nearest blank, tab or end,
            // giving the whole source word. For "ab cdefgh" cut at offset 6 this is 3 to 9,
            // "cdefgh". Looking at one half alone could miss a link that the cut had split.
            if (cut) {
                qsizetype from = offset;
                while (from > 0 && line.at(from - 1) != u' ' && line.at(from - 1) != u'\t')
                    --from;
                qsizetype to = offset;
                while (to < line.size() && line.at(to) != u' ' && line.at(to) != u'\t')
                    ++to;
                QVERIFY2(!linkWord(real.mid(from, to - from)), qPrintable(line));
            }
            // A break after blanks: the whole next word did not fit. A cut: not even the
            // next character did.
            const QString rest = line.mid(offset);
            const qsizetype wordEnd = rest.indexOf(QRegularExpression(QStringLiteral("[ \t]")));
            const QString next = (w.endsWith(u' ') || w.endsWith(u'\t'))
                                     ? (wordEnd < 0 ? rest : rest.left(wordEnd))
                                     : rest.left(1);
            // Piece and next text are measured together, so blanks at the end of w now count:
            // "aaaa " with "bbbb" gives 9 columns, over a margin of 6, and the break was needed.
            // This catches a wrap that breaks too early.
            QVERIFY2(visibleColumns(w + next) > margin, qPrintable(line));
        }
    }
}

// Random text in scripts whose grapheme rules Qt gets wrong next to emoji (Thai, Devanagari,
// Myanmar, Khmer, Tibetan, with their vowel signs and marks), mixed with characters outside
// the Basic Multilingual Plane: no line starts or ends inside a surrogate pair, so every line
// is valid text on its own, and nothing is lost.
void TestWrap::wrapNeverSplitsASurrogatePair() {
    const QStringList pieces{
        QStringLiteral("\u0E01"),     QStringLiteral("\u0E33"),     QStringLiteral("\u0E48"),
        QStringLiteral("\u0E31"),     QStringLiteral("\u0915"),     QStringLiteral("\u093F"),
        QStringLiteral("\u094D"),     QStringLiteral("\u1000"),     QStringLiteral("\u103A"),
        QStringLiteral("\u1039"),     QStringLiteral("\u1780"),     QStringLiteral("\u17D2"),
        QStringLiteral("\u17B6"),     QStringLiteral("\u0F40"),     QStringLiteral("\u0F71"),
        QStringLiteral("\u0F90"),     QStringLiteral("\U0001F600"), QStringLiteral("\U0001F44D"),
        QStringLiteral("\U0001F3FD"), QStringLiteral("\u200D"),     QStringLiteral("\uFE0F"),
        QStringLiteral("\U0001D400"), QStringLiteral("\U00020000"), QStringLiteral(" ")};
    QRandomGenerator random(2029);
    for (int round = 0; round < 3000; ++round) {
        // Every tenth round uses 68, the others 1 to 30, so narrow margins with many cuts
        // dominate.
        const int margin = round % 10 == 0 ? 68 : 1 + random.bounded(30);
        QString line;
        for (int n = random.bounded(120); n > 0; --n)
            line += pieces.at(random.bounded(pieces.size()));
        const QStringList wrapped = oracle::wrapLine(line, margin);
        // The pieces contain no ">", so no quote prefix is repeated and the wrapped lines must
        // join to the source as they are.
        QCOMPARE(wrapped.join(QString()), line);
        for (const QString& w : wrapped) {
            // A low surrogate at the front or a high one at the back would be half of a character
            // whose other half is on the neighbouring line. front() and back() must not be called
            // on an empty string, hence the test before them.
            QVERIFY2(w.isEmpty() || (!w.front().isLowSurrogate() && !w.back().isHighSurrogate()),
                     qPrintable(QStringLiteral("margin %1: %2").arg(margin).arg(line)));
            // UTF-8 cannot represent a lone surrogate, so a line containing one would come back
            // changed.
            QCOMPARE(QString::fromUtf8(w.toUtf8()), w);
        }
    }
}

// The rows have no margin column: their breaks are counted for the margin of 40 that wrapMessage
// passes.
void TestWrap::wrapMessage_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // At 69 characters this header is well over 40 columns, so a wrap that treated headers as text
    // would break it.
    const QString longHeader = QStringLiteral("Subject: ") + repeated(QStringLiteral("word "), 12);
    QTest::newRow("header_lines_stay_first_and_whole")
        << QStringList{QStringLiteral("To: a@example.org"), longHeader, QString(),
                       QStringLiteral("one two three four five six seven eight nine ten")}
        << QStringList{QStringLiteral("To: a@example.org"), longHeader, QString(),
                       QStringLiteral("one two three four five six seven eight "),
                       QStringLiteral("nine ten")};
    // "X-Note:b" has no blank after its colon and is not kept among the headers: it comes out
    // behind "Subject: s", still ahead of the blank line.
    QTest::newRow("header_without_blank_moves_behind_headers")
        << QStringList{QStringLiteral("To: a"), QStringLiteral("X-Note:b"),
                       QStringLiteral("Subject: s"), QStringLiteral("  "), QStringLiteral("body")}
        << QStringList{QStringLiteral("To: a"), QStringLiteral("Subject: s"),
                       QStringLiteral("X-Note:b"), QStringLiteral("  "), QStringLiteral("body")};
    // The shape is that of a header, but the line stands below the empty line. "Note: " and three
    // words fill 33 columns, a fourth word would end at 41, and so the break comes after the
    // third.
    const QString colonBody =
        QStringLiteral("Note: ") + repeated(QStringLiteral("abcdefgh "), 5) + QStringLiteral("x");
    QTest::newRow("body_line_with_colon_is_wrapped_not_lost")
        << QStringList{QStringLiteral("To: a"), QString(), colonBody}
        << QStringList{QStringLiteral("To: a"), QString(),
                       QStringLiteral("Note: ") + repeated(QStringLiteral("abcdefgh "), 3),
                       QStringLiteral("abcdefgh abcdefgh x")};
    // The prefix and five words end at column 36, and a sixth would end at 43. The second piece
    // repeats the prefix before the last two words.
    QTest::newRow("quoted_body_line_is_wrapped_quoted")
        << QStringList{QString(), QStringLiteral("> ") + repeated(QStringLiteral("quoted "), 7)}
        << QStringList{QString(),
                       QStringLiteral("> ") + repeated(QStringLiteral("quoted "), 5).trimmed() +
                           QStringLiteral(" "),
                       QStringLiteral("> quoted quoted ")};
    // A reply as Re: Format leaves it: attribution, quoted paragraph with a link, answer.
    QTest::newRow("quoted_reply_with_link_and_answer")
        << QStringList{QStringLiteral("Newsgroups: alt.test"),
                       QString(),
                       QStringLiteral("In article <x@y>, Ann wrote:"),
                       QStringLiteral("> The notes are at <http://example.org/notes/2024> and "
                                      "the rest follows."),
                       QStringLiteral(">"),
                       QStringLiteral("Thanks, I read them.")}
        << QStringList{QStringLiteral("Newsgroups: alt.test"),
                       QString(),
                       QStringLiteral("In article <x@y>, Ann wrote:"),
                       QStringLiteral("> The notes are at "),
                       QStringLiteral("> <http://example.org/notes/2024> and "),
                       QStringLiteral("> the rest follows."),
                       QStringLiteral(">"),
                       QStringLiteral("Thanks, I read them.")};
    // With no empty line the long header is looked for in the whole text and comes first, uncut.
    // The other line is wrapped: "plain " and seven words end exactly at column 40.
    QTest::newRow("no_empty_line_means_all_header_block")
        << QStringList{QStringLiteral("plain ") + repeated(QStringLiteral("text "), 9), longHeader}
        << QStringList{longHeader, QStringLiteral("plain ") + repeated(QStringLiteral("text "), 7),
                       QStringLiteral("text text ")};
    // The link has 61 columns, more than the 40 of these rows, so it can only stand whole on a
    // line of its own.
    const QString link = QStringLiteral("<http://example.org/") + QString(40, u'p') + u'>';
    QTest::newRow("split_link_joined_longer_than_margin")
        << QStringList{QString(), QStringLiteral("see ") + link}
        << QStringList{QString(), QStringLiteral("see "), link};
    // No lines must stay no lines; an added empty line would count as a difference.
    QTest::newRow("empty_message") << QStringList{} << QStringList{};
}

void TestWrap::wrapMessage() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(oracle::wrapMessageLines(lines, 40), expected);
    // The same lines go through the streaming copy and its file as well. Nothing follows the call,
    // so a failure inside it needs no further test here.
    compareWrittenCopy(lines, 40);
}

void TestWrap::join_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("split_pair_joined")
        << QStringList{QStringLiteral("<http://a"), QStringLiteral("b/c>"), QStringLiteral("x")}
        << QStringList{QStringLiteral("<http://ab/c>"), QStringLiteral("x")};
    QTest::newRow("upper_line_unchanged_lower_trimmed")
        << QStringList{QStringLiteral("  <abc "), QStringLiteral("\t def>  ")}
        << QStringList{QStringLiteral("  <abc def>")};
    QTest::newRow("closed_token_stays")
        << QStringList{QStringLiteral("<abc>"), QStringLiteral("def>")}
        << QStringList{QStringLiteral("<abc>"), QStringLiteral("def>")};
    QTest::newRow("last_line_opening_stays")
        << QStringList{QStringLiteral("x"), QStringLiteral("<abc")}
        << QStringList{QStringLiteral("x"), QStringLiteral("<abc")};
    // Only the line directly below an opening is considered. "b" does not close the token, so "c>"
    // two lines down is not reached.
    QTest::newRow("next_line_not_closing_stays")
        << QStringList{QStringLiteral("<a"), QStringLiteral("b"), QStringLiteral("c>")}
        << QStringList{QStringLiteral("<a"), QStringLiteral("b"), QStringLiteral("c>")};
    // After the join the line is "<ab>", which ends in ">" and no longer counts as open, so "c>"
    // stays on its own.
    QTest::newRow("only_one_join_per_opening")
        << QStringList{QStringLiteral("<a"), QStringLiteral("b>"), QStringLiteral("c>")}
        << QStringList{QStringLiteral("<ab>"), QStringLiteral("c>")};
    QTest::newRow("join_makes_line_before_joinable")
        << QStringList{QStringLiteral("<a"), QStringLiteral("<b"), QStringLiteral("<c"),
                       QStringLiteral("d>")}
        << QStringList{QStringLiteral("<a<b<cd>")};
    // The lower pair joins first into " <b  c>", keeping the blanks after "<b". That line is then
    // trimmed as the lower half of the next join, giving "<a <b  c>".
    QTest::newRow("inner_line_keeps_trailing_blanks")
        << QStringList{QStringLiteral("<a "), QStringLiteral(" <b  "), QStringLiteral("c> ")}
        << QStringList{QStringLiteral("<a <b  c>")};
    // The empty line neither opens nor closes a token, so it keeps the two halves apart.
    QTest::newRow("blank_line_between_stays")
        << QStringList{QStringLiteral("<a"), QString(), QStringLiteral("b>")}
        << QStringList{QStringLiteral("<a"), QString(), QStringLiteral("b>")};
}

void TestWrap::join() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(oracle::joinSplitTokens(lines), expected);
    QCOMPARE(streamedJoin(lines), expected);
}

void TestWrap::joinEqualsRescanningRule() {
    QRandomGenerator random(1234);
    // Few and mostly bracketed pieces make joinable neighbours and chains of joins frequent, which
    // random letters would hardly produce. Blanks and tabs exercise the trimming.
    const QStringList parts{QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral("a"),
                            QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("<a"),
                            QStringLiteral("b>")};
    for (int round = 0; round < 20000; ++round) {
        QStringList lines;
        for (int n = random.bounded(12); n > 0; --n) {
            QString line;
            for (int k = random.bounded(4); k > 0; --k)
                line += parts.at(random.bounded(parts.size()));
            lines.append(line);
        }
        const QStringList expected = referenceJoin(lines);
        const QStringList actual = oracle::joinSplitTokens(lines);
        // Both forms are held against the rescanning rule. The message parts the lines with "|",
        // which is not among the pieces, so the failing input can be read back from it.
        if (actual != expected || streamedJoin(lines) != expected)
            QFAIL(qPrintable(QStringLiteral("input: [%1]").arg(lines.join(u'|'))));
    }
}

// Random messages of headers, blanks, tokens, long words, wide, combining and astral
// characters, lone surrogate halves included, at random margins and unwrapped.
void TestWrap::writtenCopyEqualsListForm() {
    QRandomGenerator random(4321);
    // The two lone surrogates are the halves of the emoji listed just before them, so drawn one
    // after the other they form a valid pair, and otherwise they stay broken. The run of 23
    // letters is wider than many of the margins and forces cuts.
    const QStringList parts{QStringLiteral("To: a"),   QStringLiteral("Chain: *"),
                            QStringLiteral("x: "),     QStringLiteral("<"),
                            QStringLiteral(">"),       QStringLiteral("<ab"),
                            QStringLiteral("cd>"),     QStringLiteral(" "),
                            QStringLiteral("\t"),      QStringLiteral("word"),
                            QString(23, u'w'),         QStringLiteral("\u6F22\u5B57"),
                            QStringLiteral("e\u0301"), QStringLiteral("\U0001F600"),
                            QString(QChar(0xD83D)),    QString(QChar(0xDE00)),
                            QStringLiteral("\u00AD")};
    for (int round = 0; round < 2000; ++round) {
        QStringList lines;
        for (int n = random.bounded(10); n > 0; --n) {
            QString line;
            for (int k = random.bounded(12); k > 0; --k)
                line += parts.at(random.bounded(parts.size()));
            lines.append(line);
        }
        // Zero asks compareWrittenCopy for no wrapping. Otherwise bounded(1, 30) leaves out its
        // upper end and gives 1 to 29.
        const int margin = round % 5 == 0 ? 0 : random.bounded(1, 30);
        compareWrittenCopy(lines, margin, round % 20 == 0);
        // A failed comparison in the helper returns only from the helper. Without this test the
        // loop would run on, and the margin and input that caused the failure would not be
        // reported.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(
                QStringLiteral("margin %1, input: [%2]").arg(margin).arg(lines.join(u'|'))));
    }
}

// A margin of -1 marks text that must be refused; it is not a value the conversion returns.
void TestWrap::marginText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("margin");
    QTest::newRow("default") << QStringLiteral("68") << 68;
    QTest::newRow("lowest") << QStringLiteral("40") << 40;
    QTest::newRow("highest_with_blanks") << QStringLiteral(" 132 ") << 132;
    QTest::newRow("empty_while_typing") << QString() << -1;
    QTest::newRow("not_a_number") << QStringLiteral("6x") << -1;
    QTest::newRow("decimal") << QStringLiteral("68.5") << -1;
    // "4" is a valid number but below the lowest margin, and it occurs on the way to typing "40".
    // It is refused, not raised to 40.
    QTest::newRow("half_typed_below_range") << QStringLiteral("4") << -1;
}

void TestWrap::marginText() {
    QFETCH(QString, text);
    QFETCH(int, margin);
    if (margin < 0)
        QVERIFY_THROWS_EXCEPTION(core::Failure, core::marginFromText(text));
    else
        QCOMPARE(core::marginFromText(text), margin);
}

void TestWrap::marginLabelFollowsSwitch() {
    createWindows();
    // The label starts with a small "off" and shows "Off" once the box has been switched back. The
    // comparison respects case, so the two texts must stay distinct.
    QCOMPARE(control<QLabel>(Form1, "MarginOnOffLbl1")->text(), QStringLiteral("off"));
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(true);
    QCOMPARE(control<QLabel>(Form1, "MarginOnOffLbl1")->text(), QStringLiteral("On"));
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(false);
    QCOMPARE(control<QLabel>(Form1, "MarginOnOffLbl1")->text(), QStringLiteral("Off"));
}

void TestWrap::wrapMessageRewritesOutgoingCopy() {
    createWindows();
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(40);
    // Each word with its blank takes 10 columns. Four end at column 39 and a fifth would end at
    // 49, so the 60 characters become two lines at margin 40.
    const QStringList message{QStringLiteral("To: a@example.org"), QString(),
                              repeated(QStringLiteral("abcdefghi "), 6)};
    TForm1State::Memo3(*Form1) = core::OutgoingCopy(textOf(message));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QStringLiteral("untouched"));
    TForm1Steps::WrapMessage(*Form1);
    QCOMPARE(TForm1State::Memo3(*Form1).lines(), oracle::wrapMessageLines(message, 40));
    // Header, empty line and two body lines make 4. The fixed count guards against both sides of
    // the comparison above being left unwrapped in the same way.
    QCOMPARE(TForm1State::Memo3(*Form1).lines().size(), 4);
    // Wrapping changes the outgoing copy in Memo3 alone; the text in the Memo1 control has to stay
    // as it was.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("untouched"));
}

void TestWrap::wrapMessageRefusesBadMargin_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("below_range") << QStringLiteral("4");
}

// The spin box keeps its last valid value while the typed text is something else; the
// margin is the text, so a send must stop instead of using either.
void TestWrap::wrapMessageRefusesBadMargin() {
    QFETCH(QString, typed);
    createWindows();
    // Setting the text of the spin box's inner line edit skips the check that typing goes through,
    // which is how the field can be made to hold "abc" or nothing.
    auto* edit = control<QSpinBox>(Form1, "FloatSpinEdit1")->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setText(typed);
    // The empty first line puts the 100 letters in the body. A wrap at 40 would cut them into
    // three lines, so any wrapping at that width would show in the final comparison.
    const QStringList message{QString(), QString(100, u'x')};
    TForm1State::Memo3(*Form1) = core::OutgoingCopy(textOf(message));
    QVERIFY_THROWS_EXCEPTION(core::Failure, TForm1Steps::WrapMessage(*Form1));
    // The exception has to come before the copy is changed: a caller that catches it still holds
    // the full message and not a partly wrapped one.
    QCOMPARE(TForm1State::Memo3(*Form1).lines(), message);
}

// With the widgets module in use this main function creates a QApplication, which the tests with
// windows need. The moc include must follow the class, since Q_OBJECT is used in a source file and
// the generated code needs the full definition.
QTEST_MAIN(TestWrap)
#include "tst_wrap.moc"
