#include "core/errors.h"
#include "core/inifile.h"
#include "settings/fontkeys.h"
#include "settings/settingvalues.h"

#include "support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The settings file reader/writer (every line it does not set keeps its bytes), the value
// forms and the nine keys of a font.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a table with its test by name: the slot name plus "_data". Rename both
    // together, or QFETCH finds no columns.
    void setValueKeepsOtherBytes_data();
    void setValueKeepsOtherBytes();
    void value_data();
    void value();
    void missingFileReadsEmptyAndSaveCreatesIt();
    void unchangedFileIsNotWritten();
    void unreadableFileFails();
    void valueForms_data();
    void valueForms();
    void fontKeysWritten();
    void fontKeysReadBack_data();
    void fontKeysReadBack();
    void fontKeysHandEdited_data();
    void fontKeysHandEdited();
};

namespace {

// "section|key|value" -> setValue.
void apply(core::IniFile& ini, const QStringList& writes) {
    // A write needs two bars, because parts[1] and parts[2] are read without a length check. A
    // value can't contain a bar itself: "S|k|a|b" would set k to "a".
    for (const QString& write : writes) {
        const QStringList parts = write.split(u'|');
        ini.setValue(parts[0], parts[1], parts[2]);
    }
}

} // namespace

// Rows compare whole files byte for byte, so a changed line end, blank or comment fails as surely
// as a wrong value.
void TestIniFile::setValueKeepsOtherBytes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QByteArray>("after");
    // An empty file gives no line end to copy, and the expected bytes fix CR LF for that case.
    QTest::newRow("empty file: section and key added")
        << QByteArray() << QStringList{"TApplication.Form1|UseTOR1_Checked|1"}
        << QByteArray("[TApplication.Form1]\r\nUseTOR1_Checked=1\r\n");
    // The bytes E9, FF and C3 28 are not valid UTF-8 here. Decoding the whole file and encoding it
    // again would turn them into replacement characters, so untouched lines must be carried as raw
    // bytes. The mixed line ends must survive in the same way.
    QTest::newRow("other sections, comments and odd bytes kept")
        << QByteArray(
               "; r\xE9glages \xFF\r\n[Other]\nk=\xC3\x28\r\n\r\n[S]\r\nk=old\r\n\r\n[T]\rx=1\r")
        << QStringList{"S|k|new"}
        << QByteArray(
               "; r\xE9glages \xFF\r\n[Other]\nk=\xC3\x28\r\n\r\n[S]\r\nk=new\r\n\r\n[T]\rx=1\r");
    // Section and key match without regard to case, and the file's own spelling stays. What stands
    // up to and including the sign is kept and the rest is replaced: "  KEY = old" becomes "  KEY
    // =n", without the blank that followed the sign.
    QTest::newRow("key and section in other case: text before the sign kept")
        << QByteArray("[tapplication.form1]\r\n  KEY = old\r\n")
        << QStringList{"TApplication.Form1|key|n"}
        << QByteArray("[tapplication.form1]\r\n  KEY =n\r\n");
    // The old value is compared without its outer blanks, so "  v " counts as equal to "v" and the
    // line is not rewritten.
    QTest::newRow("same value with blanks: line untouched")
        << QByteArray("[S]\r\nk =  v \r\n") << QStringList{"S|k|v"}
        << QByteArray("[S]\r\nk =  v \r\n");
    // The blank line that parts [S] from [T] stays last in its section. The first write puts c=3
    // after a=1, the second puts b=2 after c=3, so the order is that of the calls and not of the
    // alphabet.
    QTest::newRow("new keys after the last key, in call order, before the blank line")
        << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=0\r\n") << QStringList{"S|c|3", "S|b|2"}
        << QByteArray("[S]\r\na=1\r\nc=3\r\nb=2\r\n\r\n[T]\r\nb=0\r\n");
    // Without a line end added to "a=1" first, the new key would run on as "a=1b=2". The file uses
    // LF, so both added ends are LF and not the CR LF of an empty file.
    QTest::newRow("unfinished last line gets the file's line end")
        << QByteArray("[S]\na=1") << QStringList{"S|b|2"} << QByteArray("[S]\na=1\nb=2\n");
    // Two ends are added after "a=1": one finishes that line and one makes the blank line before
    // the new header.
    QTest::newRow("new section after a blank line")
        << QByteArray("[S]\r\na=1") << QStringList{"T|b|2"}
        << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n");
    // The mark stands directly before "[S]". If it were taken as part of the header, the section
    // would not be found and a second [S] would be added.
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBF[S]\r\na=1\r\n") << QStringList{"S|a|2"}
        << QByteArray("\xEF\xBB\xBF[S]\r\na=2\r\n");
    // With a doubled key the first line is the one that is set, and the later line keeps its old
    // value.
    QTest::newRow("first of two lines of a key")
        << QByteArray("[S]\r\na=1\r\na=2\r\n") << QStringList{"S|a|3"}
        << QByteArray("[S]\r\na=3\r\na=2\r\n");
    // Lines starting with ";" or "#" are comments, and a=0 stands before any header, so the
    // section has no key a yet. The new line goes after the comments, at the end of the section.
    QTest::newRow("comment and key outside the section are not the key")
        << QByteArray("a=0\r\n[S]\r\n;a=1\r\n# a=2\r\n") << QStringList{"S|a|3"}
        << QByteArray("a=0\r\n[S]\r\n;a=1\r\n# a=2\r\na=3\r\n");
    // A raw line break would split the value over two lines of the file. CR and LF become one
    // blank apiece, which is why two blanks stand between x and y.
    QTest::newRow("line breaks inside a value become blanks")
        << QByteArray() << QStringList{"S|a|x\r\ny"} << QByteArray("[S]\r\na=x  y\r\n");
    QTest::newRow("UTF-8 value") << QByteArray("[S]\r\n") << QStringList{"S|a|\u00E9\u263A"}
                                 << QByteArray("[S]\r\na=\xC3\xA9\xE2\x98\xBA\r\n");
}

void TestIniFile::setValueKeepsOtherBytes() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    core::IniFile ini = core::IniFile::fromBytes(before);
    apply(ini, writes);
    QCOMPARE(ini.toBytes(), after);
}

void TestIniFile::value_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>" when missing
    // One file serves all the rows. It holds [S] twice, a key before the first header, a commented
    // key and mixed line ends.
    const QByteArray file = "top=0\r\n[S]\r\nA = 1 "
                            "\r\n;b=2\r\nc=\xFF\r\nf=\xEF\xBB\xBF\xEF\xBB\xBFx\r\n[ T ]\nd=x=y\r\n"
                            "[S]\r\ne=5\r\n";
    // Reading hands back the blanks around the value, although setValue ignores them when it
    // compares. Trimming is left to the readers of the value forms.
    QTest::newRow("value as written after the sign") << file << "S"
                                                     << "a"
                                                     << " 1 ";
    QTest::newRow("key in other case") << file << "s"
                                       << "A"
                                       << " 1 ";
    QTest::newRow("commented key") << file << "S"
                                   << "b"
                                   << "<none>";
    // FF can't occur in UTF-8, so it reads as the replacement character U+FFFD instead of making
    // the key count as missing.
    QTest::newRow("odd byte") << file << "S"
                              << "c"
                              << "\uFFFD";
    QTest::newRow("byte-order marks in the value kept")
        << file << "S"
        << "f" << QStringLiteral("\uFEFF\uFEFFx"); // fromUtf8 would drop one
    // Blanks inside the brackets are not part of the section name, and the first sign ends the
    // key: "d=x=y" is key d with value "x=y".
    QTest::newRow("blanks in the header, sign in the value") << file << "T"
                                                             << "d"
                                                             << "x=y";
    // The key e stands under the second [S], which is not searched, so it reads as missing.
    QTest::newRow("only the first section of a name") << file << "S"
                                                      << "e"
                                                      << "<none>";
    QTest::newRow("key before every section") << file << "S"
                                              << "top"
                                              << "<none>";
    QTest::newRow("missing section") << file << "U"
                                     << "a"
                                     << "<none>";
}

void TestIniFile::value() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The file object is a temporary that is gone after this statement. The result is kept as an
    // optional QString, which holds its own text.
    const std::optional<QString> value = core::IniFile::fromBytes(bytes).value(section, key);
    QCOMPARE(value.value_or(QStringLiteral("<none>")), expected);
}

// A missing file is a normal start and not a failure: load gives an empty file, value gives no
// result, and save then creates the file.
void TestIniFile::missingFileReadsEmptyAndSaveCreatesIt() {
    ProgramFolder folder;
    core::IniFile ini = core::IniFile::load(folder.file("x.ini"));
    QVERIFY(!ini.value("S", "a"));
    ini.setValue("S", "a", "1");
    ini.save(folder.file("x.ini"));
    QCOMPARE(folder.read("x.ini"), QByteArray("[S]\r\na=1\r\n"));
}

namespace {
// The file is dated far back first, so an unchanged date means nothing was written (inode
// numbers would tell it too, but Windows has none).
const QDateTime kLongAgo(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
// ReadWrite is needed because WriteOnly alone would empty the file. The file must be open for
// setFileTime to work.
void dateBack(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
}
bool writtenSince(const QString& path) {
    return QFileInfo(path).lastModified().toUTC() != kLongAgo;
}
} // namespace

void TestIniFile::unchangedFileIsNotWritten() {
    ProgramFolder folder;
    folder.write("x.ini", "[S]\r\na = 1\r\n");
    // This must come after the write above, which would set a fresh date, and before the save
    // under test.
    dateBack(folder.file("x.ini"));
    core::IniFile ini = core::IniFile::load(folder.file("x.ini"));
    // The line holds " 1" and the value set is "1", so nothing changes and save must leave the
    // file alone.
    ini.setValue("S", "a", "1");
    ini.save(folder.file("x.ini"));
    QVERIFY(!writtenSince(folder.file("x.ini")));
    // The second half shows that the date check does notice a write, without which the first half
    // would prove nothing. It also shows that the same object can still save after a save that
    // wrote nothing.
    ini.setValue("S", "a", "2");
    ini.save(folder.file("x.ini"));
    QVERIFY(writtenSince(folder.file("x.ini")));
    QCOMPARE(folder.read("x.ini"), QByteArray("[S]\r\na =2\r\n"));
}

// A folder under the file's name is there but can't be read as a file. Unlike a missing file it
// must throw, because reading it as empty would hide the trouble from the caller.
void TestIniFile::unreadableFileFails() {
    ProgramFolder folder;
    folder.makeFolder("x.ini");
    QVERIFY_THROWS_EXCEPTION(core::Failure, core::IniFile::load(folder.file("x.ini")));
}

void TestIniFile::valueForms_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("boolean 1") << "boolean"
                               << "1"
                               << "true";
    QTest::newRow("boolean 0") << "boolean"
                               << "0"
                               << "false";
    // Any whole number other than 0 is true, negative ones included. Text that is not a whole
    // number, such as "1.0" or "abc", counts as false.
    QTest::newRow("boolean other whole number") << "boolean"
                                                << "-7"
                                                << "true";
    QTest::newRow("boolean padded") << "boolean"
                                    << " \t2 "
                                    << "true";
    QTest::newRow("boolean abc") << "boolean"
                                 << "abc"
                                 << "false";
    QTest::newRow("boolean empty") << "boolean"
                                   << ""
                                   << "false";
    QTest::newRow("boolean fraction") << "boolean"
                                      << "1.0"
                                      << "false";
    QTest::newRow("integer") << "integer"
                             << "-11"
                             << "-11";
    QTest::newRow("integer plus sign") << "integer"
                                       << "+5"
                                       << "5";
    // An integer has no missing result: text that doesn't parse as a whole gives 0. "1 2" is
    // refused in full and not read as 1.
    QTest::newRow("integer abc") << "integer"
                                 << "abc"
                                 << "0";
    QTest::newRow("integer blank inside") << "integer"
                                          << "1 2"
                                          << "0";
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold.
    QTest::newRow("integer beyond 32 bits") << "integer"
                                            << "4294967296"
                                            << "0";
    QTest::newRow("integer hexadecimal") << "integer"
                                         << "0x1F"
                                         << "0";
    QTest::newRow("float whole") << "float"
                                 << "80"
                                 << "80";
    QTest::newRow("float fraction") << "float"
                                    << " 72.5 "
                                    << "72.5";
    // The decimal sign is a point whatever the locale. Unlike an integer, a float that can't be
    // read gives no result, so the caller can tell it from 0.
    QTest::newRow("float comma") << "float"
                                 << "72,5"
                                 << "<none>";
    QTest::newRow("float abc") << "float"
                               << "abc"
                               << "<none>";
    QTest::newRow("float exponent") << "float"
                                    << "1e3"
                                    << "1000";
    // Red is the lowest byte of the number: 11395047 is hexadecimal ADDFE7, so red is E7, green DF
    // and blue AD, the reverse of the order in "#e7dfad".
    QTest::newRow("colour of the window") << "colour"
                                          << "11395047"
                                          << "#e7dfad";
    QTest::newRow("colour navy") << "colour"
                                 << "8388608"
                                 << "#000080";
    // 536870912 is hexadecimal 20000000, which has a bit above the three colour bytes. Such a
    // number names no fixed colour and must not be read as black.
    QTest::newRow("default colour") << "colour"
                                    << "536870912"
                                    << "<none>";
    // As 32 bits, -2147483633 is hexadecimal 8000000F. The high bit marks a system colour, so the
    // low byte is not a red of 15.
    QTest::newRow("system colour") << "colour"
                                   << "-2147483633"
                                   << "<none>";
    QTest::newRow("set") << "set"
                         << "[fsBold,fsItalic]"
                         << "fsBold,fsItalic";
    // Members keep the order of the text but take the spelling of the known list.
    QTest::newRow("set padded, other case") << "set"
                                            << "[ fsitalic , FSBOLD ]"
                                            << "fsItalic,fsBold";
    QTest::newRow("empty set") << "set"
                               << "[]"
                               << "";
    // One unknown member refuses the whole set; fsBold is not returned on its own.
    QTest::newRow("set with unknown member") << "set"
                                             << "[fsBold,fsHuge]"
                                             << "<none>";
    QTest::newRow("not a set") << "set"
                               << "fsBold"
                               << "<none>";
}

void TestIniFile::valueForms() {
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString result;
    if (form == u"boolean") {
        result = settings::readBoolean(text) ? "true" : "false";
    } else if (form == u"integer") {
        result = QString::number(settings::readInteger(text));
    } else if (form == u"float") {
        const std::optional<double> value = settings::readFloat(text);
        result = value ? settings::formatFloat(*value) : "<none>";
    } else if (form == u"colour") {
        // The text goes through readInteger first, as a colour is stored as a plain decimal
        // number. When it has an RGB value, that value must also turn back into the very same
        // number.
        const auto rgb = settings::rgbOfColourNumber(settings::readInteger(text));
        result = rgb ? QColor(rgb->red, rgb->green, rgb->blue).name() : "<none>";
        if (rgb)
            QCOMPARE(settings::colourNumber(rgb->red, rgb->green, rgb->blue),
                     settings::readInteger(text));
    } else {
        // The last branch takes every other form name, so a new form needs its own branch above
        // this one.
        const QStringList known{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        const std::optional<QStringList> members = settings::readSet(text, known);
        result = members ? members->join(u',') : "<none>";
    }
    QCOMPARE(result, expected);
}

void TestIniFile::fontKeysWritten() {
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    verdana.setBold(true);
    // The list is compared in order, so the keys must come out sorted by name. Height is the pixel
    // size with a minus sign, and Size is the same in points at 96 pixels per inch: 11 * 72 / 96 =
    // 8.25, written as 8. Color puts blue in the third byte: 128 * 65536 = 8388608.
    QList<std::pair<QString, QString>> expected{
        {"CharSet", "1"},         {"Color", "8388608"}, {"Height", "-11"},
        {"Name", "Verdana"},      {"Orientation", "0"}, {"Pitch", "fpDefault"},
        {"Quality", "fqDefault"}, {"Size", "8"},        {"Style", "[fsBold]"}};
    QCOMPARE(settings::fontAttributes({verdana, QColor(0, 0, 0x80)}), expected);
    QCOMPARE(settings::formatFloat(68), QStringLiteral("68"));
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, and the written text must not show the
    // stray digits.
    QCOMPARE(settings::formatFloat(0.1 + 0.2), QStringLiteral("0.3"));
}

void TestIniFile::fontKeysReadBack_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QColor>("colour");
    QFont plain(QStringLiteral("Verdana"));
    plain.setPixelSize(11);
    QTest::newRow("plain") << plain << QColor(0, 0, 0);
    // Sets the style, pitch and antialiasing settings away from their defaults together, so that
    // one lost on the way out or back shows up.
    QFont all(QStringLiteral("Liberation Mono"));
    all.setPixelSize(17);
    all.setBold(true);
    all.setItalic(true);
    all.setUnderline(true);
    all.setStrikeOut(true);
    all.setFixedPitch(true);
    all.setStyleStrategy(QFont::NoAntialias);
    QTest::newRow("every style, fixed, not antialiased") << all << QColor(0x80, 0x80, 0x80);
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(12); // 16 pixels at 96 per inch
    points.setStyleStrategy(QFont::PreferAntialias);
    QTest::newRow("point size") << points << QColor(0x12, 0x34, 0x56);
}

void TestIniFile::fontKeysReadBack() {
    QFETCH(QFont, font);
    QFETCH(QColor, colour);
    QHash<QString, QString> read;
    // The hash drops the order of the list, so reading back must not depend on the order of the
    // keys.
    for (const auto& [attribute, value] : settings::fontAttributes({font, colour}))
        read.insert(attribute, value);
    // The base differs from the row fonts in family, size and colour. A key that was written but
    // not applied on reading would leave the base value and fail below.
    QFont other(QStringLiteral("Courier New"));
    other.setPixelSize(30);
    const settings::FontLook back = settings::withFontAttributes({other, Qt::red}, read);
    QCOMPARE(back.colour, colour);
    QCOMPARE(back.font.family(), font.family());
    // pixelSize is -1 for a font set in points, so the expected size is worked out: 12 * 96 / 72 =
    // 16. The font read back has its size in pixels either way.
    QCOMPARE(back.font.pixelSize(),
             font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72));
    QCOMPARE(back.font.bold(), font.bold());
    QCOMPARE(back.font.italic(), font.italic());
    QCOMPARE(back.font.underline(), font.underline());
    QCOMPARE(back.font.strikeOut(), font.strikeOut());
    QCOMPARE(back.font.fixedPitch(), font.fixedPitch());
    QCOMPARE(back.font.styleStrategy(), font.styleStrategy());
}

void TestIniFile::fontKeysHandEdited_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // family px bold italic colour
    // Style replaces the whole set of styles, so the bold of the base font goes away because
    // fsBold is not listed.
    QTest::newRow("style in other case") << "Style"
                                         << "[FSITALIC]"
                                         << "Verdana 11 0 1 #000080";
    // A set that can't be read leaves the styles of the base font as they were, so bold stays on.
    QTest::newRow("unknown style member: ignored") << "Style"
                                                   << "[fsWide]"
                                                   << "Verdana 11 1 0 #000080";
    // Color goes by the integer rule, where unreadable text is 0, and colour 0 is black. The base
    // colour is not kept here, unlike the style above.
    QTest::newRow("colour abc gives 0") << "Color"
                                        << "abc"
                                        << "Verdana 11 1 0 #000000";
    // The sign of Height doesn't change the pixel size here: 14 gives 14 pixels, just as -11
    // stands for 11.
    QTest::newRow("positive height") << "Height"
                                     << "14"
                                     << "Verdana 14 1 0 #000080";
    // 9 points at 96 pixels per inch are 9 * 96 / 72 = 12 pixels.
    QTest::newRow("size used when height is 0") << "Size"
                                                << "9"
                                                << "Verdana 12 1 0 #000080";
    QTest::newRow("empty name keeps the family") << "Name"
                                                 << ""
                                                 << "Verdana 11 1 0 #000080";
    QTest::newRow("unknown pitch ignored") << "Pitch"
                                           << "fpWobbly"
                                           << "Verdana 11 1 0 #000080";
}

void TestIniFile::fontKeysHandEdited() {
    QFETCH(QString, attribute);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    verdana.setBold(true);
    // The hash holds just the edited key, so whatever else the expected text shows comes from the
    // base: Verdana, 11 pixels, bold, navy.
    QHash<QString, QString> read{{attribute, text}};
    // Size counts when Height is 0, so the row for Size needs that second key to have an effect.
    if (attribute == u"Size")
        read.insert(QStringLiteral("Height"), QStringLiteral("0"));
    const settings::FontLook back =
        settings::withFontAttributes({verdana, QColor(0, 0, 0x80)}, read);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(back.font.family())
                 .arg(back.font.pixelSize())
                 .arg(int(back.font.bold()))
                 .arg(int(back.font.italic()))
                 .arg(back.colour.name()),
             expected);
}

// Supplies main, which creates the Qt application object before the tests run; QFont needs it. The
// moc file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
