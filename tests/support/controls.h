#pragma once

#include <QByteArray>
#include <QDialog>
#include <QObject>

#include <cstdio>
#include <cstdlib>

// Finds a window's control by its design name (its objectName), as a user finds it by what it
// shows: the window's members stay its own. The windows the window owns (dialogs) are not
// searched, since they reuse names such as "Memo1" and "Close1". A missing control ends the
// test program at once with its name: every later line would fail on it.
namespace controls_detail {
inline QObject* find(const QObject* parent, const QString& name) {
    const QObjectList& children = parent->children();
    for (QObject* child : children)
        if (child->objectName() == name)
            return child;
    for (QObject* child : children)
        if (!qobject_cast<QDialog*>(child))
            if (QObject* found = find(child, name))
                return found;
    return nullptr;
}
} // namespace controls_detail

template <typename T> T* control(const QObject* window, const char* name) {
    QObject* found = window ? controls_detail::find(window, QString::fromLatin1(name)) : nullptr;
    T* typed = qobject_cast<T*>(found);
    if (!typed) {
        std::fprintf(stderr, "No control \"%s\" of the expected type in the window\n", name);
        std::abort();
    }
    return typed;
}
