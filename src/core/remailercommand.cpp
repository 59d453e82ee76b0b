/*
 * Builds the remailer's parameter text and splits command lines at spaces and tabs; quotes do not
 * group words.
 */
#include "core/remailercommand.h"

namespace core {

QString remailerParameters(bool sendDummies, const QString& chainArgs) {
    return (sendDummies ? u" -mail -send "_qs : u" -mail -send -nodummy "_qs) + chainArgs +
           u" sendmessage.txt"_qs;
}

QStringList commandWords(const QString& commandLine) {
    QStringList words;
    qsizetype start = -1;
    // The step past the end counts as a blank, so a word that ends the text is still added.
    for (qsizetype i = 0; i <= commandLine.size(); ++i) {
        const bool blank =
            i == commandLine.size() || commandLine[i] == u' ' || commandLine[i] == u'\t';
        if (blank && start >= 0) {
            words.append(commandLine.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace core
