/*
 * Words a file failure and throws it as a Failure.
 */
#include "core/errors.h"

#include <QDir>

namespace core {

QString fileErrorText(const QString& action, const QString& path, const QString& reason) {
    // One arg() call fills all three places, so "%1" within a path stays.
    return QStringLiteral("Cannot %1 file \"%2\": %3")
        .arg(action, QDir::toNativeSeparators(path), reason);
}

void throwFileError(const QString& action, const QString& path, const QString& reason) {
    throw Failure(fileErrorText(action, path, reason));
}

} // namespace core
