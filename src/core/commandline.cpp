#include "core/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

namespace {

// Options the toolkit takes from the command line itself (QGuiApplication, QApplication
// and the X11 platform). They are accepted here so that "-platform offscreen" and the like
// keep working; the toolkit removes them before the program sees its arguments.
const char* const kToolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger",
};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString programName(const QStringList& arguments) {
    QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
#ifdef Q_OS_WIN
    // Named as typed, whether the shell handed on the suffix or not.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
#endif
    return name.isEmpty() ? QStringLiteral("pelmclient") : name;
}

CommandLine failure(const QString& program, const QString& text) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.exitCode = 2;
    result.output = program + QStringLiteral(": ") + text + u'\n';
    return result;
}

// Why the folder cannot be the program folder, or an empty text when it can.
QString folderProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("does not exist");
    if (!info.isDir())
        return QStringLiteral("is not a folder");
    // A folder is read by listing it and opening files by name.
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("cannot be read");
    return QString();
}

} // namespace

QString programVersion() {
    return QStringLiteral(PELM_VERSION);
}

QString programDisplayName() {
    return QStringLiteral("PELM Remailer Client");
}

QString designedCaption() {
    return programDisplayName() + u" v"_qs + programVersion();
}

QString userFolder() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without a home folder (and no XDG_DATA_HOME) the toolkit answers a folder below the
    // root, "/.local/share": that is nobody's data folder.
    if (!qEnvironmentVariable("XDG_DATA_HOME").startsWith(u'/') &&
        qEnvironmentVariable("HOME").isEmpty())
        return QString();
#endif
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/pelmclient");
}

CommandLine parseCommandLine(const QStringList& arguments, bool installed) {
    const QString program = programName(arguments);

    QCommandLineParser parser;
    // "-platform offscreen" is one option with a value, as the toolkit reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("%1 %2: composes e-mail and news messages as plain "
                       "text and hands them to the remailer program beside it.\n"
                       "The program folder (remailer, pelm.cfg, System, Doc) is the folder "
                       "of the executable; for an installed copy (share/pelmclient beside its "
                       "bin folder) it is %3. An option may name another.")
            .arg(programDisplayName(), programVersion(), QDir::toNativeSeparators(userFolder())));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Use <DIR> as the program folder: the remailer's folder. It must exist."),
        QStringLiteral("DIR"));
    const QString perUser = userFolder();
    const QCommandLineOption user(
        QStringLiteral("user-folder"),
        QStringLiteral("Use %1 as the program folder, created for you alone when missing.")
            .arg(perUser.isEmpty() ? QStringLiteral("\"pelmclient\" in the per-user data folder")
                                   : QDir::toNativeSeparators(perUser)));
    parser.addOptions({help, version, folder, user});
    for (const char* name : kToolkitOptionsWithValue) {
        QCommandLineOption option(QString(QLatin1String(name)), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlags) {
        QCommandLineOption option{QString(QLatin1String(name))};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const bool parsed = parser.parse(arguments.isEmpty() ? QStringList{program} : arguments);
    // --help and --version answer even next to a mistake, as most programs do.
    if (parser.isSet(help)) {
        CommandLine result;
        result.action = CommandLine::Action::Help;
        // The toolkit's usage line names argv[0] as typed, or a placeholder before the
        // application object exists: name the program the same way in both cases.
        const QString text = parser.helpText();
        result.output =
            QStringLiteral("Usage: %1 [options]").arg(program) + text.mid(text.indexOf(u'\n'));
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.action = CommandLine::Action::Version;
        result.output = program + u' ' + programVersion() + u'\n';
        return result;
    }
    const QString tryHelp = QStringLiteral("\nTry '%1 --help' for more.").arg(program);
    if (!parsed)
        return failure(program, parser.errorText() + tryHelp);
    if (!parser.positionalArguments().isEmpty())
        return failure(
            program,
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()) +
                tryHelp);
    if (parser.values(folder).size() + (parser.isSet(user) ? 1 : 0) > 1)
        return failure(program, QStringLiteral("give one program folder only.") + tryHelp);

    CommandLine result;
    if (parser.isSet(user) || (installed && !parser.isSet(folder))) {
        // Without a home folder there is no per-user folder to use.
        result.folder = perUser;
        if (result.folder.isEmpty())
            return failure(program,
                           QStringLiteral("there is no per-user data folder (is HOME set?)."));
        result.createFolder = true;
    } else if (parser.isSet(folder)) {
        const QString given = parser.value(folder);
        if (given.isEmpty())
            return failure(program, QStringLiteral("--folder needs a folder.") + tryHelp);
        const QString problem = folderProblem(given);
        if (!problem.isEmpty())
            return failure(program, QStringLiteral("the program folder \"%1\" %2.")
                                        .arg(QDir::toNativeSeparators(given), problem));
        result.folder = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    }
    return result;
}

} // namespace core
