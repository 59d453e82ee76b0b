#include "core/editorfiles.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/programfolder.h"

#include <QCryptographicHash>
#include <QFile>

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

} // namespace core
