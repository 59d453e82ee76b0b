// The key-line rewrite of "pelm.cfg" and the relay key rewrite: every line that is not a
// replaced key line comes back byte for byte (line ends, byte-order mark, odd bytes).
#include "core/configfile.h"
#include "core/relay.h"
#include "core/textlines.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>

namespace {

const QByteArray bom = "\xEF\xBB\xBF";

// What the rewrite must give: each entry replaces every line that sets its key, as the lines
// stand after the entries before it; nothing else changes.
QByteArray expectedRewrite(const QByteArray& file, const QList<core::ConfigLine>& entries) {
    const bool hasBom = file.startsWith(bom);
    QList<Piece> lines = pieces(hasBom ? file.sliced(bom.size()) : file);
    for (const core::ConfigLine& entry : entries) {
        for (Piece& line : lines) {
            if (core::isKeyLine(line.text, entry.key))
                line.text = core::trimmed(entry.line).toUtf8();
        }
    }
    QByteArray result = hasBom ? bom : QByteArray();
    for (const Piece& line : lines)
        result += line.text + line.end;
    return result;
}

// One line of outside text, as every caller passes: a replacement holds no line break.
QString oneLine(const std::string& bytes) {
    const QStringList lines = core::splitLines(QString::fromUtf8(bytes.data(), bytes.size()));
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegralInRange(0, 4);
    QList<core::ConfigLine> entries;
    for (int i = 0; i < count; ++i) {
        const QString key = oneLine(input.ConsumeRandomLengthString(24));
        const QString line = oneLine(input.ConsumeRandomLengthString(64));
        entries.append({key, line});
    }
    const QString relay = oneLine(input.ConsumeRandomLengthString(128));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    FUZZ_CHECK(core::withConfigLines(file, entries) == expectedRewrite(file, entries));
    FUZZ_CHECK(core::withConfigLines(file, {}) == file);

    // The relay choice writes exactly its two key lines; the host and port read back.
    const QList<core::ConfigLine> relayLines = core::relayKeyLines(relay);
    FUZZ_CHECK(relayLines.size() == 2);
    const QByteArray rewritten = core::withConfigLines(file, relayLines);
    FUZZ_CHECK(rewritten == expectedRewrite(file, relayLines));
    const core::RelayAddress address = core::splitRelay(relay);
    FUZZ_CHECK(!address.host.contains(u'\r') && !address.host.contains(u'\n'));
    FUZZ_CHECK(!address.port.contains(u'\r') && !address.port.contains(u'\n'));
    if (core::configValue(file, QStringLiteral("SMTPRelay")).has_value())
        FUZZ_CHECK(core::configValue(rewritten, QStringLiteral("SMTPRelay")).has_value());
    // No copy of a key further down keeps an old value: every key line says the same.
    for (const core::ConfigLine& entry : relayLines) {
        for (const Piece& line : pieces(rewritten)) {
            if (core::isKeyLine(line.text, entry.key))
                FUZZ_CHECK(line.text == core::trimmed(entry.line).toUtf8());
        }
    }
    // Same line count: the host or port can add no key line of their own.
    FUZZ_CHECK(pieces(rewritten).size() <= pieces(file).size());
    return 0;
}
