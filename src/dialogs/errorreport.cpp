#include "dialogs/errorreport.h"

#include "core/commandline.h"
#include "core/errors.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {
bool g_silenced = false;
}

namespace {
bool g_ending = false;
} // namespace

void markProgramEnding() {
    g_ending = true;
}

bool programEnding() {
    return g_ending;
}

void reportFailure(QWidget* parent, const QString& text) {
    if (g_silenced)
        return;
    if (g_ending) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    // Titled with the program's name: the display name of the application would also be
    // appended to every window's caption, which shows its designed text alone.
    QMessageBox box(QMessageBox::Critical, core::programDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorDialog"));
    box.exec();
}

void runGuarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const core::Failure& failure) {
        reportFailure(parent, failure.message());
    } catch (const std::exception& e) {
        reportFailure(parent, QString::fromLocal8Bit(e.what()));
    }
}

SilencedFailures::SilencedFailures() : m_previous(g_silenced) {
    g_silenced = true;
}
SilencedFailures::~SilencedFailures() {
    g_silenced = m_previous;
}
