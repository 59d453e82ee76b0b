#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A control's font as the nine persisted attributes of the design's font:
//   CharSet      always 1 (the default character set; Qt picks glyphs per character); read
//                back and ignored
//   Color        the text colour as a colour number
//   Height       minus the font's pixel size (a point size counts at 96 pixels per inch)
//   Name         the family
//   Orientation  always 0 (text is never turned); read back and ignored
//   Pitch        fpFixed for a font asked to be fixed-pitch, otherwise fpDefault;
//                fpVariable reads back as not fixed
//   Quality      fqNonAntialiased or fqAntialiased when the font asks for it, otherwise
//                fqDefault; the other names read back as fqDefault
//   Size         the size in points at 96 pixels per inch, rounded; used on reading only
//                when Height is 0
//   Style        the set of fsBold, fsItalic, fsUnderline, fsStrikeOut
// Reading back what was written gives the same family, pixel size, weight, slant, lines
// and colour.
namespace settings {

struct FontLook {
    QFont font;
    QColor colour;
};

// The attribute names, in the order they are written.
const QStringList& fontAttributeNames();

// (attribute, value text) for each of the nine attributes.
QList<std::pair<QString, QString>> fontAttributes(const FontLook& look);

// The look with the attributes read applied (attribute name -> trimmed text; names as in
// fontAttributeNames). Attributes not read keep their current value; values that do not
// convert follow the read-back rules of their type (0 for numbers, unknown names ignored).
FontLook withFontAttributes(FontLook look, const QHash<QString, QString>& read);

} // namespace settings
