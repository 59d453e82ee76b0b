#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// Every file and folder below the folder with its contents ("<folder>" for a folder), to
// show what a run wrote and what it left alone.
QMap<QString, QByteArray> snapshot(const QString& folder);

// The real program (with a watcher that answers its dialogs and tells what it saw, see
// fakes/startupclient.cpp) started under a given name (with the platform's executable suffix)
// from a folder of its own.
class Client {
public:
    Client(const QString& binFolder, const QString& name, const QString& runtime);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setEnvironment(const QString& key, const QString& value);
    // Runs the program as the unprivileged user "nobody" when this process is the
    // administrator, so that file permissions stop it as they stop a user.
    void runUnprivileged();
    // Starts the program with "--folder folder", in that folder.
    void start(const QString& folder);
    // Starts the program with exactly these arguments, in the working folder.
    void start(const QString& workingFolder, const QStringList& arguments);
    // Waits for a line of the watcher that starts with the prefix.
    bool waitFor(const QString& prefix, int milliseconds = 30000);
    bool said(const QString& prefix);
    QString output();

    QProcess process;

private:
    QString m_program;
    QProcessEnvironment m_environment;
    QString m_output;
    bool m_unprivileged = false;
};
