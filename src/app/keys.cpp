#include "app/tform1.h"

#include "app/keys.h"
#include "dialogs/errorreport.h"
#include "widgets/styledbutton.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>

// Every key of the program beyond what its controls do by themselves, in one place (the help's
// Text tab lists them all).

namespace {

bool isKey(const QKeyEvent* key, std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers mods) {
    const Qt::KeyboardModifiers pressed = key->modifiers() & ~Qt::KeypadModifier;
    return pressed == mods && std::find(keys.begin(), keys.end(), key->key()) != keys.end();
}

QShortcut* addKey(QWidget* window, const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
    return shortcut;
}

// The focus goes back into the message area whenever the window closes, and the main window
// comes to the front.
class MessageFocusOnClose : public QObject {
public:
    explicit MessageFocusOnClose(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && Form1 && Form1->isVisible()) {
            Form1->FocusMessageArea();
            Form1->activateWindow();
        }
        return false;
    }
};

} // namespace

// The main window's keys that belong to one control.
class TForm1::ControlKeys : public QObject {
public:
    explicit ControlKeys(TForm1* form) : QObject(form), m_form(form) {
        form->Memo1->installEventFilter(this);
        form->TorPort1->installEventFilter(this);
        for (QCheckBox* box : {form->UseTOR1, form->OutfileSendTo1}) {
            box->installEventFilter(this);
            // After the box's own handler (connected first), which puts the focus into the
            // message area: a tick made from the keyboard keeps it on the box, so that the
            // next Space ticks again rather than types a blank.
            connect(box, &QCheckBox::toggled, this, [this, box] {
                if (m_tickedByKey == box)
                    box->setFocus(Qt::OtherFocusReason);
                m_tickedByKey = nullptr;
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (watched == m_form->Memo1) {
            if (isKey(key, {Qt::Key_Menu}, Qt::NoModifier) ||
                isKey(key, {Qt::Key_F10}, Qt::ShiftModifier)) {
                if (press)
                    openMessageMenu();
                event->accept();
                return true;
            }
        } else if (watched == m_form->TorPort1) {
            if (press &&
                isKey(key, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}, Qt::NoModifier)) {
                guardedHandler(m_form, &TForm1::TorPort1Click)();
                return true;
            }
        } else if (press && isKey(key, {Qt::Key_Space, Qt::Key_Select}, Qt::NoModifier)) {
            m_tickedByKey = static_cast<QCheckBox*>(watched);
        }
        return false;
    }

private:
    // Under the caret, as a right-click there opens it.
    void openMessageMenu() {
        QPlainTextEdit* memo = m_form->Memo1;
        const QRect caret = memo->cursorRect();
        QPoint at = caret.bottomLeft();
        if (!memo->viewport()->rect().contains(at))
            at = memo->viewport()->rect().center();
        emit memo->customContextMenuRequested(at);
    }

    TForm1* m_form;
    QPointer<QCheckBox> m_tickedByKey;
};

void TForm1::SetUpKeys() {
    addKey(this, QKeySequence(Qt::Key_F1), [this] { Help1->click(); });
    // The same checks and questions as the button.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        addKey(this, key, [this] {
            if (Send1->isEnabled())
                Send1->click();
        });
    // Connected after the Send handler: once the send is over, typing goes on in the message.
    connect(Send1, &QPushButton::clicked, this, [this] {
        if (isVisible())
            Memo1->setFocus(Qt::OtherFocusReason);
    });
    new ControlKeys(this);
}

void addDataWindowKeys(QWidget* window, StyledButton* save) {
    if (save)
        addKey(window, QKeySequence::Save, [save] { save->click(); });
    addKey(window, QKeySequence(Qt::Key_F1), [] {
        if (Form1)
            Form1->Help1Click();
    });
    new MessageFocusOnClose(window);
}
