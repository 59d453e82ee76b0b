#pragma once

#include <QString>
#include <QStringView>

// Characters that show nothing where they stand, as the checks of the headers and the chain
// line see them.
namespace core {

// True for a character that shows nothing where it stands: the format characters (zero-width
// ones, direction marks, the byte-order mark), every space but the plain one, line and
// paragraph separators, and control characters other than the tab.
bool isInvisibleCharacter(char32_t c);

// The code point at i and how many code units it takes.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype& units);

// "U+" and the code point in hex, at least four digits: how a message box names a character.
QString codeName(char32_t c);

// Visible text only, for naming a header in a message box (at most 40 characters, then "...").
QString visibleText(QStringView text);

} // namespace core
