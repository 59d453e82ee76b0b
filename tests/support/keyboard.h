#pragma once

// What a keyboard user meets in a window: whether a control can be seen at all, the stops of
// the Tab key, and a window's title as the window system shows it.

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// True when some of the control is on screen for the user: shown, inside every parent's
// area, and its middle not covered by a later (higher) sibling of it or of a parent.
inline bool userCanSee(const QWidget* control) {
    if (!control || !control->isVisible())
        return false;
    const QWidget* window = control->window();
    const auto inWindow = [window](const QWidget* w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    QRect seen = inWindow(control);
    for (const QWidget* w = control; w != window; w = w->parentWidget())
        seen &= inWindow(w->parentWidget());
    if (seen.isEmpty())
        return false;
    for (const QWidget* w = control; w != window; w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size();
             ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            if (above && !above->isWindow() && above->isVisible() &&
                inWindow(above).contains(seen.center()))
                return false;
        }
    }
    return true;
}

// Presses Tab (or Shift+Tab) from the focused control until the focus comes back to where it
// started, stays put, or after limit presses; returns every control that took the focus.
inline QList<QWidget*> tabStops(bool backwards = false, int limit = 60) {
    QList<QWidget*> stops;
    QWidget* start = QApplication::focusWidget();
    QWidget* current = start;
    for (int i = 0; i < limit && current; ++i) {
        QTest::keyClick(current, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* next = QApplication::focusWidget();
        if (!next || next == current || next == start)
            break;
        stops.append(next);
        current = next;
    }
    return stops;
}

// The control, or the control whose focus proxy it is (a spin box's inner field).
inline QString focusName(const QWidget* w) {
    if (!w)
        return QStringLiteral("(none)");
    if (w->objectName().isEmpty() && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        return w->parentWidget()->objectName();
    return w->objectName();
}

// The title as the window manager reads it (_NET_WM_NAME), where the platform is X and
// xprop is installed, or as Windows keeps it for the window; a null string elsewhere.
inline QString windowSystemTitle(const QWidget* window) {
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        wchar_t title[512] = {};
        ::GetWindowTextW(reinterpret_cast<HWND>(window->winId()), title, int(std::size(title)));
        return QString::fromWCharArray(title);
    }
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        return QString();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QString();
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"$")).match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}
