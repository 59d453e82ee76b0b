// A Qt generic plugin for the start-up comparison (compare_startup.sh): loaded into any Qt
// program by QT_QPA_GENERIC_PLUGINS=firstshow, it ends the program as soon as its first
// top-level window has been exposed and painted, so that a whole run measures the start-up
// to the shown window. Nothing of it is part of the client.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

class FirstShowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_seen) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->isExposed()) {
                m_seen = true;
                // Queued: the expose is handled (painted and flushed) before this runs.
                QTimer::singleShot(0, [] {
                    std::fflush(stdout);
                    _exit(0); // the time to tear the windows down is not start-up
                });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

class FirstShowPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "firstshow.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("firstshow"), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto* watcher = new FirstShowWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

} // namespace

#include "firstshow.moc"
