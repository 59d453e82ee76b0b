/*
 * Checks whether the remailer's program and configuration can be found, looks for an installed
 * example configuration, and words the advice for a user who lacks them. Both advice texts share
 * the same next-step sentence and differ in how they name the folder. The start message is also
 * fitted to a length limit.
 */
#include "core/remailersetup.h"

#include "core/programfolder.h"
#include "core/programrunner.h"

#include <QDir>
#include <QFileInfo>

namespace core {

QStringList missingRemailerFiles() {
    QStringList missing;
    if (findProgram(QStringLiteral("pelm")).isEmpty())
        missing.append(executableName(QStringLiteral("pelm")));
    // Unlike the program, the configuration is looked for in the program folder alone.
    if (!QFileInfo(programPath(QStringLiteral("pelm.cfg"))).isFile())
        missing.append(QStringLiteral("pelm.cfg"));
    return missing;
}

QString exampleConfigBeside(const QString& executableFolder) {
    // With an empty folder the path below would start at the root of the file system.
    if (executableFolder.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    // The zip keeps it apart from the remailer's own pelm.cfg, which it must never replace.
    const QString example = executableFolder + QStringLiteral("/Examples/pelm.cfg");
#else
    // From "/opt/x/bin" this gives "/opt/x/share/doc/pelmclient/examples/pelm.cfg".
    const QString example = QDir::cleanPath(
        executableFolder + QStringLiteral("/../share/doc/pelmclient/examples/pelm.cfg"));
#endif
    return QFileInfo(example).isFile() ? example : QString();
}

QString installedExampleConfig() {
    return exampleConfigBeside(executableFolder());
}

namespace {

QString examplePart(const QString& exampleConfig) {
    return exampleConfig.isEmpty()
               ? QString()
               : QStringLiteral("\nExample: %1").arg(QDir::toNativeSeparators(exampleConfig));
}

QString nextStepPart(const QString& where) {
    return QStringLiteral("Put the remailer's %1, %2 and pelm.cfg %3, or start the client with "
                          "--folder <remailer's folder>.")
        .arg(executableName(QStringLiteral("pelm")), executableName(QStringLiteral("pelmtor")),
             where);
}

} // namespace

QString remailerNextStep(const QString& exampleConfig) {
    return nextStepPart(QStringLiteral("in the program folder")) + examplePart(exampleConfig);
}

QString firstStartAdvice(const QString& folder, const QStringList& missing,
                         const QString& exampleConfig, qsizetype maxLength) {
    QString shown = QDir::toNativeSeparators(folder);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The separator is part of the match, so a home of "/home/ann" does not shorten
    // "/home/anna/mail".
    if (!home.isEmpty() && home != QLatin1String("/") && shown.startsWith(home + QDir::separator()))
        shown = u'~' + shown.mid(home.size());
    QStringList quoted;
    for (const QString& name : missing)
        quoted.append(u'"' + name + u'"');
    const auto compose = [&](const QString& where, const QString& example) {
        // Both values go into one arg call, so a "%2" inside a folder name is not taken for a
        // placeholder.
        return QStringLiteral("The program folder %1 lacks %2.\n")
                   .arg(where, quoted.join(QStringLiteral(" and "))) +
               nextStepPart(QStringLiteral("there")) + example;
    };
    QString text = compose(shown, examplePart(exampleConfig));
    if (text.size() <= maxLength)
        return text;
    text = compose(shown, QString());
    if (text.size() <= maxLength)
        return text;
    // A long folder keeps its start and its end.
    const qsizetype room = maxLength - (text.size() - shown.size()) - 1;
    // Room is what the other text leaves for the folder, less one for the ellipsis. With a limit
    // of 200, a text of 230 and a folder of 80, it is 200 - 150 - 1 = 49: 24 characters from the
    // start and 25 from the end. Below 2 there is nothing to keep on both sides, so the message
    // itself is cut.
    if (room < 2)
        return text.left(maxLength);
    return compose(shown.left(room / 2) + QChar(0x2026) + shown.right(room - room / 2), QString());
}

} // namespace core
