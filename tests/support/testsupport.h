#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>

// A temporary program folder for one test: holds a "System" folder and whatever the test
// copies in; core::programFolder() points at it while the fixture lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.path() + u'/' + relative; }

    // Writes bytes to a file in the folder (folders created as needed).
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    void makeFolder(const QString& relative) const;

    // Copies the stand-in remailer in as "pelm" and "pelmtor".
    void installFakeRemailer() const;

private:
    QTemporaryDir m_dir;
};

// Answers modal dialogs as they appear, polling QApplication::activeModalWidget() from a
// timer. Every dialog is closed, even an unexpected one, so that no test can hang.
// The message box gets the next queued result code (1, 2 or 5); the standard error dialog
// is acknowledged. What each dialog said is kept in seen, in order:
// "box:<label text>" for the message box, "error:<text>" for the error dialog.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    void queue(int result) { m_results.push_back(result); }
    // Queued in place of a result code: the box gets Escape, or is closed by its window.
    static constexpr int kEscape = -1;
    static constexpr int kWindowClose = -2;
    QStringList seen;
    // Dialogs that appeared with no answer queued (answered with 2 / closed).
    int unexpected = 0;

private:
    void poll();
    QTimer m_timer;
    std::deque<int> m_results;
};

// Sets PATH for the life of the object (programs looked for on PATH are then not found).
class PathOverride {
public:
    explicit PathOverride(const QString& path);
    ~PathOverride();

private:
    QByteArray m_old;
};

// Records the text of the main window's three-second warning banner each time it shows.
class WarningWatch : public QObject {
public:
    WarningWatch();
    QStringList shown;

private:
    QTimer m_timer;
    bool m_showing = false;
};

// Makes a symbolic link at link that leads to target. False where none can be made: Windows
// allows them only in the developer mode or with the right to make them, and wine makes none
// (QFile::link makes a shortcut there, which is a file of its own).
bool makeSymbolicLink(const QString& target, const QString& link);

// Gives the file at target a second name, link (a hard link).
bool makeHardLink(const QString& target, const QString& link);
