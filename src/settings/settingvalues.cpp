/*
 * Converts single values between their typed form and the text kept in the settings file. The
 * functions hold no state, and numbers go through the C locale or plain digits, so a file reads
 * the same under any user language. Bad text gives 0 or false for whole numbers and booleans, and
 * an empty optional for the rest.
 */
#include "settings/settingvalues.h"

#include "core/textlines.h"

#include <QLocale>

namespace settings {

QString formatBoolean(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool readBoolean(const QString& text) {
    return core::parseWholeNumber(text).value_or(0) != 0;
}

QString formatInteger(int value) {
    return QString::number(value);
}

int readInteger(const QString& text) {
    return core::parseWholeNumber(text).value_or(0);
}

QString formatFloat(double value) {
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    return QLocale::c().toString(value, 'g', 15);
}

std::optional<double> readFloat(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(core::trimmed(text), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int colourNumber(int red, int green, int blue) {
    // Expects parts from 0 to 255, as a larger one would spill into its neighbour. Red 255, green
    // 128, blue 0 gives 255 + 128 * 256 = 33023.
    return red | (green << 8) | (blue << 16);
}

std::optional<Rgb> rgbOfColourNumber(int number) {
    if (number < 0 || number > 0xFFFFFF)
        return std::nullopt;
    return Rgb{number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF};
}

QString formatSet(const QStringList& members) {
    return u'[' + members.join(u',') + u']';
}

std::optional<QStringList> readSet(const QString& text, const QStringList& known) {
    const QString set = core::trimmed(text);
    if (!set.startsWith(u'[') || !set.endsWith(u']') || set.size() < 2)
        return std::nullopt;
    QStringList members;
    const QString inner = set.mid(1, set.size() - 2);
    // Splitting an empty text would yield one empty piece, which matches no member name, so "[]"
    // is answered first.
    if (core::trimmed(inner).isEmpty())
        return members;
    for (const QString& piece : inner.split(u',')) {
        const std::optional<QString> member = readName(piece, known);
        // One unknown or empty piece rejects the whole set, as in "[fsBold,]"; repeated names are
        // kept.
        if (!member)
            return std::nullopt;
        members.append(*member);
    }
    return members;
}

std::optional<QString> readName(const QString& text, const QStringList& known) {
    const QString name = core::lowerAscii(core::trimmed(text));
    for (const QString& candidate : known) {
        // Returns the spelling of the known list, so "FSBOLD" comes back as "fsBold" and callers
        // can compare exactly.
        if (core::lowerAscii(candidate) == name)
            return candidate;
    }
    return std::nullopt;
}

} // namespace settings
