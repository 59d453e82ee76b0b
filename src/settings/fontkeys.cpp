/*
 * Turns a font and its colour into named text attributes and back. fontAttributes writes the full
 * list in the order of fontAttributeNames; withFontAttributes takes a look as its starting point
 * and changes only what the read values supply. Both directions share the name lists below and one
 * fixed pixel density, so sizes do not depend on the screen.
 */
#include "settings/fontkeys.h"

#include "settings/settingvalues.h"

#include <cstdlib>

namespace settings {

namespace {

// At this density 72 points are 96 pixels, so one point is 4/3 of a pixel.
constexpr double kDesignPixelsPerInch = 96.0;

// Names in these lists are also picked by position (kPitches[2], kStyles[0] to kStyles[3]), so
// reordering them changes what is written and read.
const QStringList kPitches{QStringLiteral("fpDefault"), QStringLiteral("fpVariable"),
                           QStringLiteral("fpFixed")};
const QStringList kQualities{
    QStringLiteral("fqDefault"),         QStringLiteral("fqDraft"),
    QStringLiteral("fqProof"),           QStringLiteral("fqNonAntialiased"),
    QStringLiteral("fqAntialiased"),     QStringLiteral("fqCleartype"),
    QStringLiteral("fqCleartypeNatural")};
const QStringList kStyles{QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                          QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};

// Qt gives -1 as the pixel size of a font that was set in points; such a size is converted, so 10
// points become 13.33 and then 13 pixels.
int pixelSize(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return qRound(font.pointSizeF() * kDesignPixelsPerInch / 72.0);
}

QString pitchName(const QFont& font) {
    return font.fixedPitch() ? QStringLiteral("fpFixed") : QStringLiteral("fpDefault");
}

// The strategy is a set of flags, so each one is tested by its bit; NoAntialias wins if both are
// set.
QString qualityName(const QFont& font) {
    if (font.styleStrategy() & QFont::NoAntialias)
        return QStringLiteral("fqNonAntialiased");
    if (font.styleStrategy() & QFont::PreferAntialias)
        return QStringLiteral("fqAntialiased");
    return QStringLiteral("fqDefault");
}

QStringList styleMembers(const QFont& font) {
    QStringList members;
    if (font.bold())
        members.append(kStyles[0]);
    if (font.italic())
        members.append(kStyles[1]);
    if (font.underline())
        members.append(kStyles[2]);
    if (font.strikeOut())
        members.append(kStyles[3]);
    return members;
}

} // namespace

// The order is fixed: fontAttributes pairs its values with these names by index.
const QStringList& fontAttributeNames() {
    static const QStringList names{
        QStringLiteral("CharSet"), QStringLiteral("Color"),       QStringLiteral("Height"),
        QStringLiteral("Name"),    QStringLiteral("Orientation"), QStringLiteral("Pitch"),
        QStringLiteral("Quality"), QStringLiteral("Size"),        QStringLiteral("Style")};
    return names;
}

// Height is the pixel size made negative and Size the same in whole points: 13 pixels give -13 and
// 9.75, rounded to 10. CharSet and Orientation are constants that withFontAttributes does not read
// back.
QList<std::pair<QString, QString>> fontAttributes(const FontLook& look) {
    const QFont& font = look.font;
    const int pixels = pixelSize(font);
    const QStringList& names = fontAttributeNames();
    return {
        {names[0], formatInteger(1)},
        {names[1],
         formatInteger(colourNumber(look.colour.red(), look.colour.green(), look.colour.blue()))},
        {names[2], formatInteger(-pixels)},
        {names[3], font.family()},
        {names[4], formatInteger(0)},
        {names[5], pitchName(font)},
        {names[6], qualityName(font)},
        {names[7], formatInteger(qRound(pixels * 72.0 / kDesignPixelsPerInch))},
        {names[8], formatSet(styleMembers(font))},
    };
}

// The look is a copy, so the caller's own stays as it was. A missing attribute, or a name or set
// that cannot be read, keeps the value passed in.
FontLook withFontAttributes(FontLook look, const QHash<QString, QString>& read) {
    QFont& font = look.font;
    if (const auto colour = read.constFind(QStringLiteral("Color")); colour != read.cend()) {
        if (const std::optional<Rgb> rgb = rgbOfColourNumber(readInteger(*colour)))
            look.colour = QColor(rgb->red, rgb->green, rgb->blue);
    }
    // Height goes before Size because Size is rounded: 14 pixels are stored as -14 and 11 points,
    // and 11 points alone would come back as 15 pixels. Size counts only when Height is missing or
    // 0, and a Size of 0 or less changes nothing.
    const auto height = read.constFind(QStringLiteral("Height"));
    const int heightValue = height == read.cend() ? 0 : readInteger(*height);
    if (heightValue != 0) {
        font.setPixelSize(std::abs(heightValue));
    } else if (const auto size = read.constFind(QStringLiteral("Size")); size != read.cend()) {
        const int points = readInteger(*size);
        if (points > 0)
            font.setPixelSize(qRound(points * kDesignPixelsPerInch / 72.0));
    }
    if (const auto name = read.constFind(QStringLiteral("Name"));
        name != read.cend() && !name->isEmpty())
        font.setFamily(*name);
    // A known pitch other than "fpFixed" clears the fixed pitch.
    if (const auto pitch = read.constFind(QStringLiteral("Pitch")); pitch != read.cend()) {
        if (const std::optional<QString> value = readName(*pitch, kPitches))
            font.setFixedPitch(*value == kPitches[2]);
    }
    // The other known qualities, such as "fqDraft", all become PreferDefault, so the next write
    // stores them as "fqDefault".
    if (const auto quality = read.constFind(QStringLiteral("Quality")); quality != read.cend()) {
        if (const std::optional<QString> value = readName(*quality, kQualities)) {
            if (*value == QStringLiteral("fqNonAntialiased"))
                font.setStyleStrategy(QFont::NoAntialias);
            else if (*value == QStringLiteral("fqAntialiased"))
                font.setStyleStrategy(QFont::PreferAntialias);
            else
                font.setStyleStrategy(QFont::PreferDefault);
        }
    }
    // A readable set decides all four styles: one that it does not name is switched off, and an
    // empty set gives a plain font.
    if (const auto style = read.constFind(QStringLiteral("Style")); style != read.cend()) {
        if (const std::optional<QStringList> members = readSet(*style, kStyles)) {
            font.setBold(members->contains(kStyles[0]));
            font.setItalic(members->contains(kStyles[1]));
            font.setUnderline(members->contains(kStyles[2]));
            font.setStrikeOut(members->contains(kStyles[3]));
        }
    }
    return look;
}

} // namespace settings
