#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The data files the editor window serves. Its caption is the record of the file it holds.
namespace core {

struct EditorFile {
    QString relativePath; // inside the program folder, written with "/"
    QString caption;      // the editor's caption while it holds the file
};

inline const QString kRelaysCaption = QStringLiteral("Relays");
inline const QString kConfigCaption = QStringLiteral("PELM Config File");
inline const QString kFlaggedWordsCaption = QStringLiteral("Flagged Words");

// The file that "Edit..." opens after a press on the named control (exact name);
// nothing for a control without a file.
std::optional<EditorFile> editorFileForControl(const QString& controlName);

// The file that "Save" writes for the editor's caption (exact, case-sensitive);
// nothing for any other caption.
std::optional<EditorFile> editorFileForCaption(const QString& caption);

// The flagged words, opened by the "W" button.
EditorFile flaggedWordsFile();

// The replacement pairs, edited in their own window.
QString replacementPairsPath();

// A fingerprint of a file's bytes, to tell whether it changed since the editor loaded it.
// A file that cannot be read has an empty fingerprint.
QByteArray fileFingerprint(const QString& path);

// Whether the bytes are valid UTF-8 throughout (a byte-order mark at the start included).
bool isValidUtf8(QByteArrayView bytes);

// The bytes to save for the lines an editor holds, given the file's bytes as it was loaded:
// every line the user did not change keeps its exact bytes and line end (bytes that are not
// UTF-8 included), a byte-order mark stays, and a new or changed line is written as UTF-8
// with the file's own line end (its first one; CR LF in a file that has none). The lines are
// compared as the editor showed them (readDataFileLines).
QByteArray editedFileBytes(const QByteArray& original, const QStringList& lines);

} // namespace core
