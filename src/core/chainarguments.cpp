/*
 * Turns a Chain: line into option words and checks them. chainArgumentsFailure rewrites the line
 * with chainArguments, splits the result and accepts only --chain= and --copies= words with
 * well-formed values. The first word that fails ends the check with a message; an empty string
 * means that the line passed.
 */
#include "core/chainarguments.h"

#include "core/invisiblecharacters.h"
#include "core/remailercommand.h"
#include "core/textlines.h"

namespace core {

namespace {

bool isChainElement(QStringView element) {
    if (element.isEmpty() || element.startsWith(u'-'))
        return false;
    for (qsizetype i = 0; i < element.size();) {
        qsizetype units = 1;
        const char32_t c = codePointAt(element, i, units);
        if (c <= 32 || c == 127 || isInvisibleCharacter(c) || QChar::isSpace(c))
            return false;
        // Steps by whole code points, so that a surrogate pair is judged as one character.
        i += units;
    }
    return true;
}

bool isWholeNumber(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

} // namespace

QString chainArgumentsFailure(const QString& chainLine) {
    const QString notOurs = QStringLiteral("C*The Chain: line holds \"%1\", which is not a "
                                           "chain or a number of copies.  Fix and resend.");
    for (const QString& word : commandWords(chainArguments(chainLine))) {
        if (word.startsWith(u"--copies=") && isWholeNumber(QStringView(word).mid(9)))
            continue;
        if (word.startsWith(u"--chain=")) {
            const QStringView list = QStringView(word).mid(8);
            // An empty element, as in "a,,b", fails too; with nothing of its own to show, it is
            // reported by its whole word.
            for (QStringView element : list.split(u','))
                if (!isChainElement(element))
                    return notOurs.arg(element.isEmpty() ? word : visibleText(element));
            continue;
        }
        return notOurs.arg(visibleText(word));
    }
    return QString();
}

// One blank on either side of a comma is dropped, which keeps the list in one word: "Chain: A, B;
// Copies: 2" ends as "--chain=a,b  --copies=2".
QString chainArguments(const QString& chainLine) {
    QString a = lowerAscii(chainLine);
    a.replace(u" ,"_qs, u","_qs);
    a.replace(u", "_qs, u","_qs);
    a.replace(u';', u' ');
    a.replace(u": "_qs, u"="_qs);
    a.replace(u"chain"_qs, u"--chain"_qs);
    a.replace(u"copies"_qs, u"--copies"_qs);
    return a;
}

} // namespace core
