/*
 * Provides fixtures that change process-wide state for a test and put it back or reset it when
 * they go: the program folder and PATH. Two timer-driven watchers run beside the code under test,
 * one answering modal dialogs and one noting warning banners; they act only while events are
 * processed. The link helpers hide the differences between the platforms' calls.
 */
#include "support/testsupport.h"

#include "app/tform1.h"
#include "core/programfolder.h"
#include "dialogs/messagebox.h"
#include "support/controls.h"
#include "widgets/bannerpanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#ifdef Q_OS_WIN
namespace {

// Windows has no socat of its own: the tests' stand-in is found on PATH, where Linux has the
// system's, so the tests see one installed socat on both systems.
[[maybe_unused]] const bool socatOnPath = [] {
    const QString folder = QFileInfo(QStringLiteral(PELM_FAKE_SOCAT)).absolutePath();
    qputenv("PATH", QDir::toNativeSeparators(folder).toLocal8Bit() + ';' + qgetenv("PATH"));
    return true;
}();

} // namespace
#endif

ProgramFolder::ProgramFolder() {
    QDir(m_dir.path()).mkpath(QStringLiteral("System"));
    core::setProgramFolder(m_dir.path());
}

ProgramFolder::~ProgramFolder() {
    // Runs before m_dir is destroyed, so core stops pointing at the folder before the folder is
    // removed.
    core::setProgramFolder(QString());
}

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    // A fixture that cannot be written aborts the whole test program, so no test goes on with
    // missing data.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(target));
    f.write(bytes);
}

QByteArray ProgramFolder::read(const QString& relative) const {
    QFile f(file(relative));
    // A file that cannot be opened and an empty one both give empty bytes; exists tells a missing
    // file from an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool ProgramFolder::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

void ProgramFolder::makeFolder(const QString& relative) const {
    QDir(m_dir.path()).mkpath(relative);
}

void ProgramFolder::installFakeRemailer() const {
    for (const QString& name : {QStringLiteral("pelm"), QStringLiteral("pelmtor")}) {
        const QString target = file(core::executableName(name));
        // QFile::copy does not overwrite, so an earlier copy has to go first for a repeated
        // install to work.
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(PELM_FAKE_REMAILER), target))
            qFatal("cannot copy the stand-in remailer");
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
    }
}

ModalAnswerer::ModalAnswerer() {
    // The timer keeps firing inside the event loop that a modal dialog runs, which is how poll
    // gets its turn while the test's own call is blocked.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll() {
    // One dialog is handled per tick; another one behind it gets its turn on a later tick.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<TMsgBxDlg1*>(modal)) {
        seen.append(QStringLiteral("box:") +
                    (box->CentralMsgBxLabel ? box->CentralMsgBxLabel->text() : QString()));
        // With nothing queued the box is cancelled and counted. With 1 and 5 queued, the first box
        // gets OK, the second gets X1 and a third gets Cancel.
        int result = 2;
        if (m_results.empty()) {
            ++unexpected;
        } else {
            result = m_results.front();
            m_results.pop_front();
        }
        switch (result) {
        case 1:
            box->CentralMsgBxButtonOKClick();
            break;
        case 5:
            box->CentralMsgBxButtonX1Click();
            break;
        case kEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case kWindowClose:
            box->close();
            break;
        default:
            box->CentralMsgBxButtonCancelClick();
            break;
        }
        return;
    }
    if (auto* error = qobject_cast<QMessageBox*>(modal)) {
        // The error dialog takes no queued answer and does not count as unexpected, so the queue
        // stays in step with the message boxes.
        seen.append(QStringLiteral("error:") + error->text());
        error->done(QMessageBox::Ok);
        return;
    }
    ++unexpected;
    seen.append(QStringLiteral("other:") + modal->objectName());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

PathOverride::PathOverride(const QString& path) : m_old(qgetenv("PATH")) {
    qputenv("PATH", path.toLocal8Bit());
}

PathOverride::~PathOverride() {
    qputenv("PATH", m_old);
}

WarningWatch::WarningWatch() {
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const bool showing = !control<BannerPanel>(Form1, "WarningPanelL1")->isHidden();
        // Only the change from hidden to showing is recorded. A banner seen on ten ticks in a row
        // gives one entry; hidden on a tick and then shown again, it gives a second.
        if (showing && !m_showing)
            shown.append(control<QLabel>(Form1, "WarningLabel1")->text());
        m_showing = showing;
    });
    // Each tick reads controls of Form1, so the window must exist whenever events run during the
    // watch.
    m_timer.start(1);
}

#ifdef Q_OS_WIN
#include <windows.h> // here, after the toolkit's headers, for the two helpers below alone
#else
#include <unistd.h>
#endif

bool makeSymbolicLink(const QString& target, const QString& link) {
#ifdef Q_OS_WIN
    ::CreateSymbolicLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                          QDir::toNativeSeparators(target).toStdWString().c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // The file system is asked instead of the call's return value, so a link that was only
    // reported does not count.
    return QFileInfo(link).isSymLink(); // wine says it made one and makes nothing
#else
    return QFile::link(target, link);
#endif
}

bool makeHardLink(const QString& target, const QString& link) {
#ifdef Q_OS_WIN
    // Windows takes the new name first and the existing file second, the reverse of link below.
    return ::CreateHardLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                             QDir::toNativeSeparators(target).toStdWString().c_str(), nullptr);
#else
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}
