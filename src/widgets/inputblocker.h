#pragma once

#include <QObject>

// While it lives, the application keeps painting but swallows every user input event
// (keys, mouse, wheel, touch, close requests): input is dropped, not queued, so that a
// click during a blocking wait cannot, for example, send a message a second time.
class InputBlocker : public QObject {
public:
    InputBlocker();
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Waits the given time with the window painting but taking no input.
void waitWithoutInput(int milliseconds);
