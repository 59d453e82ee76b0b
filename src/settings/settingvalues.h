#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the persisted window settings write values and read them back (Qt Core only).
// Every text is trimmed first, as read from or written to the settings file.
namespace settings {

// Booleans: "1" or "0"; read back as a whole number, non-zero is true, anything that is
// not a whole number is false.
QString formatBoolean(bool value);
bool readBoolean(const QString& text);

// Whole numbers (also colours and font numbers): decimal digits, "-" when negative; read
// back as 0 when the text is not a whole number of the 32-bit range.
QString formatInteger(int value);
int readInteger(const QString& text);

// Floating-point numbers: general format, up to 15 significant digits, "." as the decimal
// separator. Nothing when the text is not such a number.
QString formatFloat(double value);
std::optional<double> readFloat(const QString& text);

// A colour as its colour number: red in the low byte, then green, then blue (0x00BBGGRR).
int colourNumber(int red, int green, int blue);
// The red, green and blue of a colour number; nothing for numbers outside 0 to 0xFFFFFF
// (the default and system colours, which have no fixed value).
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};
std::optional<Rgb> rgbOfColourNumber(int number);

// A set: "[" + member names joined by "," + "]", "[]" when empty. Reading gives the
// members named (case ignored, blanks allowed); nothing when the text is not a set or
// names a member that is not one of the known ones.
QString formatSet(const QStringList& members);
std::optional<QStringList> readSet(const QString& text, const QStringList& known);

// An enumeration's value by name, case ignored; nothing when the name is unknown.
std::optional<QString> readName(const QString& text, const QStringList& known);

} // namespace settings
