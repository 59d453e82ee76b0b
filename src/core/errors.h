#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// A failure nobody foresaw (a file that cannot be read or written, a number that does not
// convert, a program that cannot be started). Its text is meant for the user: what failed,
// the path and the system's reason. Handlers let it travel up to the one error boundary.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// "Cannot <action> file "<path>": <reason>" — the one wording for file failures.
QString fileErrorText(const QString& action, const QString& path, const QString& reason);
[[noreturn]] void throwFileError(const QString& action, const QString& path, const QString& reason);

} // namespace core
