#include "core/errors.h"

#include <QDir>

namespace core {

void throwFileError(const QString& action, const QString& path, const QString& reason) {
    throw Failure(QStringLiteral("Cannot %1 file \"%2\": %3")
                      .arg(action, QDir::toNativeSeparators(path), reason));
}

} // namespace core
