#include "core/editorfiles.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace core {

namespace {

const EditorFile kMail{QStringLiteral("System/MailHeaders.txt"),
                       QStringLiteral("Basic Mail Headers")};
const EditorFile kNews{QStringLiteral("System/NewsHeaders.txt"),
                       QStringLiteral("Basic News Headers")};
const EditorFile kGroups{QStringLiteral("System/GroupHeaders.txt"),
                         QStringLiteral("Multi Group Headers")};
const EditorFile kRelays{QStringLiteral("System/Relays.txt"), kRelaysCaption};
const EditorFile kConfig{QStringLiteral("pelm.cfg"), kConfigCaption};
const EditorFile kWords{QStringLiteral("System/Warnings.txt"), kFlaggedWordsCaption};

} // namespace

std::optional<EditorFile> editorFileForControl(const QString& controlName) {
    static const std::array<std::pair<QString, const EditorFile*>, 7> table{{
        {QStringLiteral("MailBasicHerders1"), &kMail},
        {QStringLiteral("NewsBasicHerders1"), &kNews},
        {QStringLiteral("HeaderGroupsPanel1"), &kGroups},
        {QStringLiteral("Image3"), &kGroups},
        {QStringLiteral("RelayPanel1"), &kRelays},
        {QStringLiteral("Image2"), &kRelays},
        {QStringLiteral("Config1"), &kConfig},
    }};
    for (const auto& [name, file] : table) {
        if (name == controlName)
            return *file;
    }
    return std::nullopt;
}

std::optional<EditorFile> editorFileForCaption(const QString& caption) {
    for (const EditorFile* file : {&kMail, &kNews, &kGroups, &kRelays, &kConfig, &kWords}) {
        if (file->caption == caption)
            return *file;
    }
    return std::nullopt;
}

EditorFile flaggedWordsFile() {
    return kWords;
}

QString replacementPairsPath() {
    return systemPath(QStringLiteral("Replacement.txt"));
}

QByteArray fileFingerprint(const QString& path) {
    QFile file;
    try {
        openFile(file, path, QIODevice::ReadOnly, FileKind::Data);
    } catch (const Failure&) {
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

namespace {

// One line of a file as it lies on the disk.
struct RawLine {
    QByteArray text;
    QByteArray end; // CR LF, LF, CR, or nothing for a last line without one
};

// The lines as the one line splitter splits them (CR LF, lone CR, lone LF), with their ends.
QList<RawLine> rawLines(QByteArrayView bytes) {
    QList<RawLine> lines;
    for (const ByteLine& line : byteLines(bytes))
        lines.append({line.text.toByteArray(), line.end.toByteArray()});
    return lines;
}

// For each edited line, the original line it stays (or -1): the longest common run of
// unchanged lines, found after the common beginning and end.
QList<qsizetype> unchangedLines(const QStringList& before, const QStringList& after) {
    QList<qsizetype> match(after.size(), -1);
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) {
        match[head] = head;
        ++head;
    }
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        match[after.size() - 1 - tail] = before.size() - 1 - tail;
        ++tail;
    }
    const qsizetype n = before.size() - head - tail;
    const qsizetype m = after.size() - head - tail;
    // A page or two of settings: the table stays small. Beyond it, changed middles are
    // written anew, which keeps their text all the same.
    if (n == 0 || m == 0 || n * m > 4'000'000)
        return match;
    std::vector<int> table(std::size_t((n + 1) * (m + 1)), 0);
    auto cell = [&](qsizetype i, qsizetype j) -> int& {
        return table[std::size_t(i * (m + 1) + j)];
    };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            cell(i, j) = before[head + i] == after[head + j]
                             ? cell(i + 1, j + 1) + 1
                             : std::max(cell(i + 1, j), cell(i, j + 1));
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (before[head + i] == after[head + j]) {
            match[head + j] = head + i;
            ++i;
            ++j;
        } else if (cell(i + 1, j) >= cell(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

} // namespace

QByteArray editedFileBytes(const QByteArray& original, const QStringList& lines) {
    const QByteArray bom = original.startsWith("\xEF\xBB\xBF") ? original.left(3) : QByteArray();
    const QList<RawLine> raw = rawLines(QByteArrayView(original).sliced(bom.size()));
    QStringList shown; // as the editor showed them
    shown.reserve(raw.size());
    for (const RawLine& line : raw)
        shown.append(decodeUtf8(line.text));
    QByteArray lineEnd = "\r\n";
    for (const RawLine& line : raw)
        if (!line.end.isEmpty()) {
            lineEnd = line.end;
            break;
        }
    const QList<qsizetype> match = unchangedLines(shown, lines);
    QByteArray bytes = bom;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const bool last = k + 1 == lines.size();
        if (match[k] >= 0) {
            const RawLine& line = raw[match[k]];
            bytes += line.text;
            // A last line without a line end keeps that, unless lines now follow it.
            bytes += line.end.isEmpty() && !last ? lineEnd : line.end;
        } else {
            bytes += lines[k].toUtf8();
            bytes += lineEnd;
        }
    }
    return bytes;
}

} // namespace core
