// The settings file reader and writer: a write then a read gives the values written, and
// every other line keeps its bytes.
#include "core/inifile.h"
#include "core/textlines.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>

#include <cstdio>

namespace {

// The client's section and key names are plain words; the fuzz picks from a few that
// differ in letter case only, so that existing lines are found and replaced.
QString pickName(FuzzedDataProvider& input) {
    static const char* const names[] = {"Main", "main", "Fonts", "MAIN", "Window", "x", "Key 1"};
    return QString::fromLatin1(names[input.ConsumeIntegralInRange<int>(0, 6)]);
}

QByteArray trimmedBytes(const QByteArray& bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && uchar(bytes.at(begin)) <= 32)
        ++begin;
    while (end > begin && uchar(bytes.at(end - 1)) <= 32)
        --end;
    return bytes.mid(begin, end - begin);
}

QByteArray lowerAscii(QByteArray bytes) {
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegralInRange(0, 6);
    QList<std::tuple<QString, QString, QString>> sets;
    for (int i = 0; i < count; ++i) {
        const QString section = pickName(input);
        const QString key = pickName(input);
        const std::string value = input.ConsumeRandomLengthString(48);
        sets.append({section, key, QString::fromUtf8(value.data(), qsizetype(value.size()))});
    }
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray original(rest.data(), qsizetype(rest.size()));

    core::IniFile ini = core::IniFile::fromBytes(original);
    FUZZ_CHECK(ini.toBytes() == original);
    QMap<QPair<QByteArray, QByteArray>, QString> written;
    QList<QByteArray> setKeys;
    for (const auto& [section, key, value] : sets) {
        ini.setValue(section, key, value);
        QString oneLine = value;
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        written[{lowerAscii(section.toUtf8()), lowerAscii(key.toUtf8())}] = oneLine;
        setKeys.append(lowerAscii(key.toUtf8()));
    }
    const QByteArray bytes = ini.toBytes();
    FUZZ_CHECK(bytes.startsWith("\xEF\xBB\xBF") == original.startsWith("\xEF\xBB\xBF"));

    // Read back: every value written is there (a value equal but for blanks is left alone).
    const core::IniFile reread = core::IniFile::fromBytes(bytes);
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const std::optional<QString> value =
            reread.value(QString::fromUtf8(it.key().first), QString::fromUtf8(it.key().second));
        FUZZ_CHECK(value.has_value());
        FUZZ_CHECK(core::trimmed(*value) == core::trimmed(it.value()));
    }

    // Every line of the old file is still there, in order, byte for byte with its line end,
    // but for the value of a key line that was set. (Searched in the bytes, not by lines: a
    // lone CR end may run into the LF of a line that follows it now.)
    qsizetype pos = 0;
    for (const Piece& old :
         pieces(original.startsWith("\xEF\xBB\xBF") ? original.sliced(3) : original)) {
        const qsizetype equals = old.text.indexOf('=');
        const QByteArray name = equals > 0 ? trimmedBytes(old.text.left(equals)) : QByteArray();
        const bool mayChange = equals > 0 && setKeys.contains(lowerAscii(name));
        const QByteArray needle = mayChange ? old.text.left(equals + 1) : old.text + old.end;
        const qsizetype at = bytes.indexOf(needle, pos);
        FUZZ_CHECK(at >= 0);
        pos = at + needle.size();
    }
    return 0;
}
