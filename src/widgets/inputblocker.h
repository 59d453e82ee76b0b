#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAbstractScrollArea;
class QWidget;

// While it lives, the application keeps painting but swallows every user input event
// (keys, mouse, wheel, touch, close requests): input is dropped, not queued, so that a
// click during a blocking wait cannot, for example, send a message a second time.
class InputBlocker : public QObject {
public:
    InputBlocker();
    // A wait the user can end: onStop runs for Escape, for a close request of the window
    // that holds stopButton, and when stopButton (which alone takes the mouse) is clicked.
    InputBlocker(QAbstractButton* stopButton, std::function<void()> onStop);
    ~InputBlocker() override;

    // The area can still be scrolled meanwhile (wheel, scroll bars, Page Up and Page Down):
    // it can be read, and nothing in it changes.
    void letScroll(QAbstractScrollArea* area);

    // A close request of the stop window arrived (and was refused) while this lived.
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reachesStopButton(QObject* watched, QEvent* event) const;
    bool isStopWindow(QObject* watched) const;
    bool reachesScrolling(QObject* watched, QEvent* event) const;
    QPointer<QAbstractScrollArea> m_scrollArea;

    QPointer<QAbstractButton> m_stopButton;
    QPointer<QWidget> m_stopWindow;
    std::function<void()> m_onStop;
    bool m_closeRequested = false;
};

// Waits the given time with the window painting but taking no input.
void waitWithoutInput(int milliseconds);
