#include "core/fileaccess.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {

namespace {

std::function<void(const QString&)>& privacyNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

[[noreturn]] void refuseHardLinks(const QString& action, const QString& path, qulonglong links) {
    throwFileError(action, path,
                   QStringLiteral("it has %1 names (hard links); this file is only written or "
                                  "scrubbed when it has no other name")
                       .arg(links));
}

#ifndef Q_OS_WIN

void tellNarrowed(const QString& path) {
    if (privacyNotice())
        privacyNotice()(path);
}

bool writes(QIODevice::OpenMode mode) {
    return mode & QIODevice::WriteOnly;
}

constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

QString whatItIs(mode_t mode) {
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

// A message or the route is never written into a file that another name also reaches, nor
// where a link points: the other name's owner would get it, and the scrub would empty it.
[[noreturn]] void refuse(const QString& action, const QString& path, mode_t mode) {
    if (S_ISLNK(mode))
        throwFileError(action, path,
                       QStringLiteral("it is a symbolic link; this file is never written or "
                                      "scrubbed through a link"));
    throwFileError(action, path,
                   QStringLiteral("it is %1, which is not a regular file").arg(whatItIs(mode)));
}

// The checks of a file about to be opened or just opened, from its status.
void check(const struct stat& status, const QString& action, const QString& path, FileKind kind) {
    if (!S_ISREG(status.st_mode))
        refuse(action, path, status.st_mode);
    if (kind != FileKind::Data && status.st_nlink > 1)
        refuseHardLinks(action, path, qulonglong(status.st_nlink));
}

int openFlags(QIODevice::OpenMode mode) {
    int flags = 0;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags = O_RDWR | O_CREAT;
    else if (mode & QIODevice::WriteOnly)
        flags = O_WRONLY | O_CREAT;
    else
        flags = O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // A write-only open empties the file, as QFile's does, unless it appends.
    if ((mode & QIODevice::Truncate) ||
        ((flags & O_ACCMODE) == O_WRONLY && !(mode & QIODevice::Append)))
        flags |= O_TRUNC;
    return flags;
}

#endif

} // namespace

void setPrivacyNotice(std::function<void(const QString& path)> notice) {
    privacyNotice() = std::move(notice);
}

#ifndef Q_OS_WIN

void openFile(QFile& file, const QString& path, QIODevice::OpenMode mode, FileKind kind,
              const QString& action) {
    const QByteArray name = QFile::encodeName(path);
    // Looked at before the open, so that nothing is opened that is not a file (opening a FIFO
    // would wait for a writer, a device may act on being opened); and after it, on what was
    // really opened.
    struct stat status = {};
    const int found = kind == FileKind::Data ? ::stat(name.constData(), &status)
                                             : ::lstat(name.constData(), &status);
    if (found == 0)
        check(status, action, path, kind);
    int flags = openFlags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (kind != FileKind::Data)
        flags |= O_NOFOLLOW;
    // Truncation waits until the file has been checked.
    const bool truncate = flags & O_TRUNC;
    flags &= ~O_TRUNC;
    const int fd = ::open(name.constData(), flags, kPrivateMode);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && kind != FileKind::Data)
            refuse(action, path, S_IFLNK);
        if (error == ENXIO)
            refuse(action, path, S_IFIFO);
        if (error == EISDIR)
            refuse(action, path, S_IFDIR);
        throwFileError(action, path, qt_error_string(error));
    }
    try {
        if (::fstat(fd, &status) != 0)
            throwFileError(action, path, qt_error_string(errno));
        check(status, action, path, kind);
        // Blocking again: a regular file never waits, and QFile expects blocking reads.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (truncate && ::ftruncate(fd, 0) != 0)
            throwFileError(action, path, qt_error_string(errno));
        // Only the owner can narrow it; a file of another user's that this one may write
        // stays as its owner made it.
        if (kind == FileKind::Message && writes(mode) && (status.st_mode & kOthersBits) &&
            ::fchmod(fd, kPrivateMode) == 0)
            tellNarrowed(path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throwFileError(action, path, file.errorString());
    }
}

namespace {

// The new file of an atomic replacement, made 0600 whatever the umask so that its content is
// never readable by others, not even for a moment. Where the system can, it has no name
// until it is complete (O_TMPFILE): a process killed while writing leaves nothing behind.
// Otherwise, and just before it takes the file's place, it is named after the file and six
// random characters ("name.txt.Ab3xZ9"); a name is removed again unless it took that place.
class NewFile {
public:
    NewFile(const QString& target, const QString& path, bool replaces)
        : m_target(QFile::encodeName(target)) {
#ifdef O_TMPFILE
        const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateMode);
        if (m_fd >= 0)
            return;
#endif
        m_name = m_target + ".XXXXXX";
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            m_name.clear();
            // The file itself may be writable; what is not is where its new version goes.
            if (replaces && error == EACCES)
                throwFileError(
                    QStringLiteral("write"), path,
                    QStringLiteral("the folder %1 is not writable")
                        .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
            throwFileError(QStringLiteral("write"), path, qt_error_string(error));
        }
    }
    ~NewFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const {
        return m_fd;
    }

    // Puts the file in the target's place; false with errno set when it cannot.
    bool replaceTarget() {
        if (m_name.isEmpty() && !giveName())
            return false;
        if (::rename(m_name.constData(), m_target.constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    bool giveName() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = m_target + '.';
            for (int i = 0; i < 6; ++i)
                name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QByteArray m_target;
    QByteArray m_name; // empty while the file has no name
    int m_fd = -1;
};

// The system's reason for a failed write. A write that got part of its bytes onto the disk
// before it filled up fails without an error of the file device's ("Unknown error"); the
// system said why in errno.
QString writeFailureReason(const QFile& file) {
    const int error = errno;
    if (file.error() != QFileDevice::NoError && error == 0)
        return file.errorString();
    return qt_error_string(error != 0 ? error : EIO);
}

} // namespace

void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
                         FileKind kind) {
    const QString action = QStringLiteral("write");
    QString target = path;
    struct stat status = {};
    bool exists = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        if (kind != FileKind::Data)
            refuse(action, path, status.st_mode);
        // The file the link leads to is replaced, and the link stays.
        const QFileInfo link(path);
        target = link.canonicalFilePath();
        if (target.isEmpty())
            target = link.symLinkTarget(); // a link to a file not made yet
        exists = ::stat(QFile::encodeName(target).constData(), &status) == 0;
    }
    if (exists) {
        check(status, action, path, kind);
        // The folder's owner may let a file be replaced that its own owner keeps read-only:
        // the client respects the file's mode.
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
            throwFileError(
                action, path,
                QStringLiteral("%1 is not writable").arg(QDir::toNativeSeparators(target)));
    }

    NewFile newFile(target, path, exists);
    const int fd = newFile.fd();
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throwFileError(action, path, file.errorString());
    // The last buffered bytes are written by the flush: a write that failed there (a full
    // disk) must never put a cut file in the old one's place.
    errno = 0;
    if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError)
        throwFileError(action, path, writeFailureReason(file));
    if (exists) {
        // Owner and group first: a change of owner may clear mode bits.
        if ((status.st_uid != ::geteuid() || status.st_gid != ::getegid()) &&
            ::fchown(fd, status.st_uid, status.st_gid) != 0) {
            // Not allowed to give the file away: at least its group, where the user may.
            [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), status.st_gid);
        }
        const bool narrow = kind == FileKind::Message && (status.st_mode & kOthersBits);
        const mode_t mode = narrow ? kPrivateMode : (status.st_mode & 07777);
        if (::fchmod(fd, mode) != 0)
            throwFileError(action, path, qt_error_string(errno));
        if (narrow)
            tellNarrowed(path);
    }
    // On the disk before it takes the old file's place: after a power loss the name leads to
    // the old content or the whole new one.
    if (::fsync(fd) != 0)
        throwFileError(action, path, qt_error_string(errno));
    if (!newFile.replaceTarget())
        throwFileError(action, path, qt_error_string(errno));
}

void keepFilePrivate(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), kPrivateMode);
}

bool isLoneRegularFile(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

#else

// Windows keeps access in lists rather than mode bits (a user's own folders are private to
// the user), and a file opened there never waits on a writer: the kind of file and its names
// are checked.
namespace {

// What the system keeps of the file itself, not of where a link or junction leads; false
// when it cannot be asked.
bool fileInformation(const QString& path, BY_HANDLE_FILE_INFORMATION& information) {
    const HANDLE file = ::CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    return known;
}

void checkInfo(const QFileInfo& info, const QString& action, const QString& path, FileKind kind) {
    if (kind != FileKind::Data && info.isSymLink())
        throwFileError(action, path,
                       QStringLiteral("it is a symbolic link; this file is never written or "
                                      "scrubbed through a link"));
    if (info.exists() && !info.isFile())
        throwFileError(action, path,
                       info.isDir() ? QStringLiteral("it is a folder, which is not a regular file")
                                    : QStringLiteral("it is not a regular file"));
    // The message or the route would reach whoever owns the other name, and the scrub would
    // empty that file too.
    BY_HANDLE_FILE_INFORMATION information = {};
    if (kind != FileKind::Data && info.exists() && fileInformation(path, information) &&
        information.nNumberOfLinks > 1)
        refuseHardLinks(action, path, information.nNumberOfLinks);
}

} // namespace

void openFile(QFile& file, const QString& path, QIODevice::OpenMode mode, FileKind kind,
              const QString& action) {
    checkInfo(QFileInfo(path), action, path, kind);
    file.setFileName(path);
    if (!file.open(mode))
        throwFileError(action, path, file.errorString());
}

void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
                         FileKind kind) {
    const QString action = QStringLiteral("write");
    const QFileInfo info(path);
    checkInfo(info, action, path, kind);
    // A read-only file is respected, and said in the client's words (the saver's own names the
    // file with "/").
    if (info.exists() && !info.isWritable())
        throwFileError(action, path,
                       QStringLiteral("%1 is not writable").arg(QDir::toNativeSeparators(path)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwFileError(action, path, file.errorString());
    if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throwFileError(action, path, reason);
    }
    if (!file.commit())
        throwFileError(action, path, file.errorString());
}

void keepFilePrivate(const QString&) {}

bool isLoneRegularFile(const QString& path) {
    BY_HANDLE_FILE_INFORMATION information = {};
    return fileInformation(path, information) &&
           !(information.dwFileAttributes &
             (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
           information.nNumberOfLinks == 1;
}

#endif

} // namespace core
