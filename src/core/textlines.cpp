#include "core/textlines.h"

#include "core/errors.h"

namespace core {

QStringList splitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && data[i + 1].unicode() == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

TrimmedBounds trimmedBounds(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return {begin, end};
}

QString trimmed(const QString& text) {
    const TrimmedBounds b = trimmedBounds(text);
    return text.mid(b.begin, b.end - b.begin);
}

QString lowerAscii(const QString& text) {
    QString result = text;
    QChar* data = result.data();
    for (qsizetype i = 0, n = result.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= u'A' && c <= u'Z')
            data[i] = QChar(char16_t(c + 32));
    }
    return result;
}

QString joinLinesCrLf(const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

int toWholeNumber(const QString& text) {
    bool ok = false;
    const int value = trimmed(text).toInt(&ok, 10);
    if (!ok)
        throw Failure(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

std::optional<int> parseWholeNumber(const QString& text) {
    const QString digits = trimmed(text);
    qsizetype i = (digits.startsWith(u'-') || digits.startsWith(u'+')) ? 1 : 0;
    if (i >= digits.size())
        return std::nullopt;
    for (; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace core
