// Performs one kind of save in a loop, alternating between two versions, until it is
// killed: "savewriter <kind> <file>". Prints "ready" once the first save is done.
#include "core/archive.h"
#include "core/configfile.h"
#include "core/inifile.h"
#include "core/textfile.h"
#include "fakes/savecases.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    for (int round = 0;; ++round) {
        const int version = (round + 1) % 2;
        if (kind.startsWith(u"cfg-")) {
            core::setConfigLines(path, savecases::configLines(kind, version));
        } else if (kind == u"settings") {
            core::IniFile ini = core::IniFile::load(path);
            ini.setValue(u"Main"_qs, u"Value"_qs, savecases::settingsValue(version));
            ini.save(path);
        } else if (kind == u"editor") {
            core::writeTextLines(path, savecases::editorLines(version));
        } else if (kind == u"archive") {
            core::appendArchiveEntry(path, savecases::archiveMessage(), savecases::archiveTime(),
                                     {});
        } else {
            return 2;
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
