// The message box: layout codes and sizes, results per button and key, the typed answer,
// captions, the window-system close, centring and dragging; the keyboard (first focus, Tab,
// Enter and Space), and the box over the window that asked.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/errors.h"
#include "dialogs/messagebox.h"
#include "dialogs/sentviewer.h"
#include "support/controls.h"
#include "support/keyboard.h"
#include "support/testsupport.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What the box showed while it was up, and what it answered.
struct Shown {
    // Stays false if the timer in runBox() never finds the box up, so tests check it before
    // trusting the fields recorded with it.
    bool appeared = false;
    int result = -1;
    QString answer;
    QString label;
    // Holds the horizontal part alone, so it compares directly with Qt::AlignHCenter or
    // Qt::AlignLeft.
    Qt::Alignment alignment;
    bool wordWrap = false;
    QRect box;
    QRect labelRect;
    bool okPanel = false;
    bool okCancelPanel = false;
    bool field = false;
    // Order is CentralMsgBxButtonOK, CentralMsgBxButtonOK2, CentralMsgBxButtonCancel, whichever
    // row is visible; a request with "Yes" and "No" therefore records Yes, Yes, No.
    QStringList captions;
    // The pointer and the row centre are both in global coordinates, so they can be compared as
    // they stand.
    QPoint pointer;
    QPoint rowCentre;
};

using Action = std::function<void(TMsgBxDlg1*)>;

// Shows the box modally; once it is up, records what it shows and runs the action. Whatever
// the action does, the box is closed afterwards so that a failing case cannot hang.
Shown runBox(int mode, const QString& text, const Action& action) {
    // The timer's lambda writes into this local by reference. That holds because
    // CentralMessagesRtn() blocks until the box closes, and the timer dies with this function.
    Shown shown;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks arrive through the event loop that runs while the box is modal, so this code works
        // inside the blocking call further down.
        TMsgBxDlg1* box = MsgBxDlg1;
        // An action may run the event loop itself, as boxActive() does while waiting, and then
        // further ticks arrive here. The appeared flag, set before the action starts, keeps the
        // action from running a second time.
        if (shown.appeared || QApplication::activeModalWidget() != box || !box->isVisible())
            return;
        shown.appeared = true;
        shown.label = box->CentralMsgBxLabel->text();
        shown.alignment = box->CentralMsgBxLabel->alignment() & Qt::AlignHorizontal_Mask;
        shown.wordWrap = box->CentralMsgBxLabel->wordWrap();
        shown.box = box->geometry();
        shown.labelRect = box->CentralMsgBxLabel->geometry();
        // isVisible() needs the ancestors to be visible too, so panel states mean something only
        // while the box is up.
        shown.okPanel = box->OkPanel->isVisible();
        shown.okCancelPanel = box->OkCancelPanel->isVisible();
        shown.field = box->MsgBxMaskEdit1->isVisible();
        shown.captions = {box->CentralMsgBxButtonOK->text(), box->CentralMsgBxButtonOK2->text(),
                          box->CentralMsgBxButtonCancel->text()};
        // Read before the action, which may itself move the pointer or the box.
        shown.pointer = QCursor::pos();
        shown.rowCentre = box->OkCancelPanel->mapToGlobal(
            QPoint(box->OkCancelPanel->width() / 2, box->OkCancelPanel->height() / 2));
        action(box);
        // Without this an action that returns early, or a key that does nothing, would leave
        // CentralMessagesRtn() blocking for good.
        if (box->isVisible())
            box->done(-1);
    });
    // Must be running before the call that blocks; nothing after that call executes until the box
    // has closed.
    timer.start();
    // Seeded with text that no test expects, so an empty answer in modes 1 and 2 proves that the
    // box overwrote the caller's string.
    QString answer = QStringLiteral("left over");
    MsgBxDlg1->CentralMessagesRtn(answer, mode, text);
    shown.result = MsgBxDlg1->MsgBxResult();
    shown.answer = answer;
    return shown;
}

// Clicks the first button of whichever row is showing.
void clickOk(TMsgBxDlg1* box) {
    // OkPanel reports itself visible in two-button boxes as well, so the choice goes by
    // OkCancelPanel: mode 1 clicks CentralMsgBxButtonOK2, modes 2 and 21 click
    // CentralMsgBxButtonOK.
    QTest::mouseClick(box->OkCancelPanel->isVisible() ? box->CentralMsgBxButtonOK
                                                      : box->CentralMsgBxButtonOK2,
                      Qt::LeftButton);
}

// Delivers the event straight to the target and returns once it is handled; the real pointer does
// not move. The global position is worked out from where the target stands at that moment, so the
// same local point means another screen point after the box has moved.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Logs the windows that are raised, in order.
class RaiseLog : public QObject {
public:
    // The windows must already exist. Qt drops the filter by itself when either the log or a
    // watched window is destroyed.
    explicit RaiseLog(const QList<QWidget*>& windows) {
        for (QWidget* w : windows)
            w->installEventFilter(this);
    }
    QStringList raised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends ZOrderChange to a widget when its place in the stack changes, which is how
        // raise() shows up here. The filter returns false, so the window still handles the event.
        if (event->type() == QEvent::ZOrderChange)
            raised << watched->objectName();
        return false;
    }
};

// Waits in the running box until it is the active window, so that keys reach it: the
// application's, which a real window system's activation reaches only after the window's own.
bool boxActive(TMsgBxDlg1* box) {
    // Gives up after five seconds. Callers then leave their action without pressing a key, and
    // runBox() closes the box, so the test fails on its comparisons instead of hanging.
    if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 5000)) {
        qWarning("the box never became the active window");
        return false;
    }
    return true;
}

// Answers a one-button box with Enter on its button.
void enterOnFocus(TMsgBxDlg1* box) {
    if (boxActive(box))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Works out the expected label width independently of the box. The font must match the label's,
// Verdana at 11 pixels, and the rectangle is about a million pixels wide so that it does not limit
// the text.
int oneLineWidth(const QString& text) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextExpandTabs, text)
        .width();
}

} // namespace

// QtTest runs the private slots in declared order, and a slot with a _data partner once per row.
// The tests share the global MsgBxDlg1, which init() and cleanup() replace around each run.
class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void heightGrowsWithWrappedLines();
    void results_data();
    void results();
    void captionsResetAfterButton_data();
    void captionsResetAfterButton();
    void windowSystemCloseKeepsCaptions();
    void escapeAnswersAsAClose_data();
    void escapeAnswersAsAClose();
    void resultKeptUntilNextRequest();
    void maskedFieldAndShowToggle();
    void titleAlwaysWarning();
    void centredOverAskingWindow_data();
    void centredOverAskingWindow();
    void dragByInnerPanelOnly();
    void askWithoutBoxIsAClearFailure();

    void firstFocusAndTabChain_data();
    void firstFocusAndTabChain();
    void enterAndSpacePressFocusedButton_data();
    void enterAndSpacePressFocusedButton();
    void nonMouseEventsOnTheFaceAreIgnored();
    void boxOverTheWindowThatAsked_data();
    void boxOverTheWindowThatAsked();
};

// Runs before each data row too, so captions, typed text and focus left by one row cannot reach
// the next.
void TestMessageBox::init() {
    MsgBxDlg1 = new TMsgBxDlg1;
}

// A test that deletes the box itself must leave the pointer null or pointing to a new box, since
// this deletes whatever is there.
void TestMessageBox::cleanup() {
    delete MsgBxDlg1;
    MsgBxDlg1 = nullptr;
}

// The column names and types must match the QFETCH lines in layout(). The modes used are 1 (one
// button), 2 (two buttons) and 21 (two buttons and a typed answer).
void TestMessageBox::layout_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("wrapped");

    // The run of 300 letters offers no place to break a line, while the 400 characters of words
    // break at their spaces.
    const QString longText = QString(300, u'a');
    const QString words = QStringLiteral("word ").repeated(80);
    QTest::newRow("C* one centred line") << 1 << "C*Clear window?"
                                         << "Clear window?" << true << false;
    QTest::newRow("C> one left line") << 2 << "C>Left aligned"
                                      << "Left aligned" << false << false;
    QTest::newRow("no code wraps") << 2 << "[flagged] send anyway?"
                                   << "[flagged] send anyway?" << false << true;
    QTest::newRow("lower-case c* shown as typed") << 1 << "c*text"
                                                  << "c*text" << false << true;
    QTest::newRow("code not at start shown as typed") << 1 << " C*text"
                                                      << " C*text" << false << true;
    QTest::newRow("empty message") << 1 << ""
                                   << "" << false << true;
    // The code does not count towards the limit of 255: the message is 402 characters long, and
    // what shows is the first 255 after "C*", which is 51 repeats of "word ".
    QTest::newRow("long C* widens, no wrap")
        << 1 << "C*" + words << words.left(255) << true << false;
    QTest::newRow("cut at 255 without code")
        << 2 << longText << longText.left(255) << false << true;
    // The code comes off before the cut: 302 characters go in and 255 letters come out. Cutting
    // first would leave 253.
    QTest::newRow("cut at 255 after C>")
        << 1 << "C>" + longText << longText.left(255) << false << false;
    // The boundary itself: a message of exactly 255 must lose nothing.
    QTest::newRow("exactly 255 kept whole")
        << 1 << longText.left(255) << longText.left(255) << false << true;
    // The emoji takes two UTF-16 units, numbers 255 and 256 after the 254 letters. A plain cut at
    // 255 would keep half of it, so the cut steps back and 254 letters remain.
    QTest::newRow("surrogate pair not split at the cut")
        << 1 << QString(254, u'b') + QStringLiteral("\U0001F600tail") << QString(254, u'b') << false
        << true;
    // With a typed answer, C* still centres but no longer stops the wrapping, unlike in modes 1
    // and 2.
    QTest::newRow("mode 21 C* centred and wraps") << 21 << "C*Passphrase:"
                                                  << "Passphrase:" << true << true;
    // C> is not a code in mode 21, so both characters stay in the text and it wraps like any
    // message without a code.
    QTest::newRow("mode 21 C> shown as typed") << 21 << "C>Passphrase:"
                                               << "C>Passphrase:" << false << true;
}

void TestMessageBox::layout() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, centred);
    QFETCH(bool, wrapped);

    const Shown s = runBox(mode, text, clickOk);
    QVERIFY(s.appeared);
    QCOMPARE(s.label, shown);
    QCOMPARE(s.alignment, centred ? Qt::AlignHCenter : Qt::AlignLeft);
    QCOMPARE(s.wordWrap, wrapped);
    QCOMPARE(s.field, mode == 21);
    // True in the two-button modes as well; what tells the modes apart is OkCancelPanel on the
    // next line.
    QCOMPARE(s.okPanel, true);
    QCOMPARE(s.okCancelPanel, mode != 1);

    if (wrapped) {
        // Wrapped text keeps a fixed label width and the box is 28 wider; long text then adds
        // height, not width.
        QCOMPARE(s.labelRect.width(), 281);
        QCOMPARE(s.box.width(), 309);
    } else {
        // Unwrapped text widens the label past its minimum of 281, and the margin is 24 here, not
        // 28. A short line thus gives a box of 305, four less than a wrapped one.
        const int labelWidth = std::max(281, oneLineWidth(shown));
        QCOMPARE(s.labelRect.width(), labelWidth);
        QCOMPARE(s.box.width(), labelWidth + 24);
    }
    // The parts around the label have a fixed height of 86, and the field for the typed answer
    // adds 29, making 115.
    QCOMPARE(s.box.height(), s.labelRect.height() + (mode == 21 ? 115 : 86));
    // A literal check beside the computed one: the line is narrower than 281, so the width is 281
    // + 24 = 305 whatever the font measures.
    if (QTest::currentDataTag() == QByteArray("C* one centred line"))
        QCOMPARE(s.box.width(), 305);
    // Makes sure the row really exercises widening, which the computed comparison alone would not
    // show if the text measured under 281.
    if (QTest::currentDataTag() == QByteArray("long C* widens, no wrap"))
        QVERIFY(s.box.width() > 309);
}

void TestMessageBox::heightGrowsWithWrappedLines() {
    const Shown one = runBox(2, QStringLiteral("short"), clickOk);
    // The text is 250 characters, under the cut at 255, and carries no code, so all of it shows
    // and wraps.
    const Shown many = runBox(2, QStringLiteral("word ").repeated(50), clickOk);
    const int lineHeight = one.labelRect.height();
    QVERIFY(lineHeight > 0);
    QVERIFY2(many.labelRect.height() >= 3 * lineHeight, "long text wraps to several lines");
    // Any growth in the box must come from the label alone; the rest keeps its height.
    QCOMPARE(many.box.height() - one.box.height(),
             many.labelRect.height() - one.labelRect.height());
    QCOMPARE(many.box.width(), 309);
}

// The answers are 1 for the first button, 2 for the second and 5 for the X. Modes without a field
// hand back an empty answer.
void TestMessageBox::results_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("answer");

    QTest::newRow("mode 1 single button") << 1 << "OK2" << 1 << "";
    QTest::newRow("mode 1 X") << 1 << "X" << 5 << "";
    QTest::newRow("mode 2 first") << 2 << "OK" << 1 << "";
    QTest::newRow("mode 2 second") << 2 << "Cancel" << 2 << "";
    QTest::newRow("mode 2 X") << 2 << "X" << 5 << "";
    // A close by the window system counts as the second answer, not as the X, which gives 5.
    QTest::newRow("mode 2 window-system close") << 2 << "close" << 2 << "";
    QTest::newRow("mode 21 Enter returns typed answer") << 21 << "Enter" << 1 << "s3cret *x";
    // The typed text comes back whichever way the box is left, so a caller must look at the result
    // before using the answer.
    QTest::newRow("mode 21 second keeps typed answer") << 21 << "Cancel" << 2 << "s3cret *x";
    QTest::newRow("mode 21 X") << 21 << "X" << 5 << "s3cret *x";
}

void TestMessageBox::results() {
    QFETCH(int, mode);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QString, answer);

    const Shown s = runBox(mode, QStringLiteral("C*Question?"), [&](TMsgBxDlg1* box) {
        // Typed before the press, because the press ends the box.
        if (mode == 21)
            QTest::keyClicks(box->MsgBxMaskEdit1, QStringLiteral("s3cret *x"));
        if (press == QLatin1String("OK2"))
            QTest::mouseClick(box->CentralMsgBxButtonOK2, Qt::LeftButton);
        else if (press == QLatin1String("OK"))
            QTest::mouseClick(box->CentralMsgBxButtonOK, Qt::LeftButton);
        else if (press == QLatin1String("Cancel"))
            QTest::mouseClick(box->CentralMsgBxButtonCancel, Qt::LeftButton);
        else if (press == QLatin1String("X"))
            QTest::mouseClick(box->CentralMsgBxButtonX1, Qt::LeftButton);
        else if (press == QLatin1String("Enter"))
            QTest::keyClick(box->MsgBxMaskEdit1, Qt::Key_Return);
        else if (press == QLatin1String("close"))
            box->close();
    });
    QVERIFY(s.appeared);
    QCOMPARE(s.result, result);
    QCOMPARE(s.answer, answer);
    // The field is emptied once the answer has been handed over, so the next request does not
    // start with the last typed text.
    QVERIFY(MsgBxDlg1->MsgBxMaskEdit1->text().isEmpty());
}

void TestMessageBox::captionsResetAfterButton_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::newRow("single button") << 1 << 1;
    QTest::newRow("second button") << 2 << 2;
    QTest::newRow("X") << 2 << 5;
}

// Calls the click handlers directly, without mouse events. Each of the three ways out must put the
// standard captions back.
void TestMessageBox::captionsResetAfterButton() {
    QFETCH(int, mode);
    QFETCH(int, answer);

    // The first caption goes to the first button of both rows, which is why "Yes" appears twice in
    // the recorded captions.
    MsgBxDlg1->ButtonParams(QStringLiteral("Yes"), QStringLiteral("No"));
    const Shown s = runBox(mode, QStringLiteral("C*Scrub?"), [&](TMsgBxDlg1* box) {
        if (answer == 1)
            box->CentralMsgBxButtonOK2Click();
        else if (answer == 2)
            box->CentralMsgBxButtonCancelClick();
        else
            box->CentralMsgBxButtonX1Click();
    });
    QCOMPARE(s.captions, (QStringList{"Yes", "Yes", "No"}));
    QCOMPARE(s.result, answer);
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonOK->text(), QStringLiteral("OK"));
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonOK2->text(), QStringLiteral("OK"));
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonCancel->text(), QStringLiteral("Cancel"));

    // The next caller that forgets ButtonParams still sees the standard captions.
    const Shown next = runBox(2, QStringLiteral("C*Again"), clickOk);
    QCOMPARE(next.captions, (QStringList{"OK", "OK", "Cancel"}));
}

// Unlike a button press, a close leaves the custom captions in place, and the next request shows
// them unless its caller sets its own with ButtonParams().
void TestMessageBox::windowSystemCloseKeepsCaptions() {
    MsgBxDlg1->ButtonParams(QStringLiteral("Yes"), QStringLiteral("No"));
    const Shown s = runBox(2, QStringLiteral("C*Scrub?"), [](TMsgBxDlg1* box) { box->close(); });
    QCOMPARE(s.result, 2);
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonOK->text(), QStringLiteral("Yes"));
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonCancel->text(), QStringLiteral("No"));
    const Shown next = runBox(2, QStringLiteral("C*Again"), clickOk);
    QCOMPARE(next.captions, (QStringList{"Yes", "Yes", "No"}));
}

void TestMessageBox::escapeAnswersAsAClose_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("message, one button") << 1;
    QTest::newRow("question, two buttons") << 2;
    QTest::newRow("typed answer, focus in the field") << 21;
}

// Escape is the keyboard's close: result 2 as for a close by the window system, the captions
// kept, and in mode 21 the typed answer still handed back.
void TestMessageBox::escapeAnswersAsAClose() {
    QFETCH(int, mode);
    // Captions that differ from the standard ones, so that kept and reset can be told apart
    // afterwards.
    MsgBxDlg1->ButtonParams(QStringLiteral("Yes"), QStringLiteral("No"));
    QString focused;
    const Shown s = runBox(mode, QStringLiteral("C*Passphrase"), [&](TMsgBxDlg1* box) {
        if (!boxActive(box))
            return;
        if (mode == 21)
            QTest::keyClicks(box->MsgBxMaskEdit1, QStringLiteral("typed"));
        // Noted before Escape closes the box and the focus moves on. If the box never became
        // active this stays empty, and the comparison below fails.
        focused = QApplication::focusWidget()->objectName();
        // Sent to the focused widget, not to the box, so in mode 21 the key has to get past the
        // text field first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QCOMPARE(focused, mode == 21  ? QStringLiteral("MsgBxMaskEdit1")
                      : mode == 1 ? QStringLiteral("CentralMsgBxButtonOK2")
                                  : QStringLiteral("CentralMsgBxButtonCancel"));
    QCOMPARE(s.result, 2);
    QCOMPARE(s.answer, mode == 21 ? QStringLiteral("typed") : QString());
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonOK->text(), QStringLiteral("Yes"));
    QCOMPARE(MsgBxDlg1->CentralMsgBxButtonCancel->text(), QStringLiteral("No"));
}

// Reading the result does not consume it: 5 comes back each time until the next request begins.
void TestMessageBox::resultKeptUntilNextRequest() {
    const Shown first = runBox(1, QStringLiteral("C*One"), [](TMsgBxDlg1* box) {
        QTest::mouseClick(box->CentralMsgBxButtonX1, Qt::LeftButton);
    });
    QCOMPARE(first.result, 5);
    QCOMPARE(MsgBxDlg1->MsgBxResult(), 5);
    QCOMPARE(MsgBxDlg1->MsgBxResult(), 5);
    int during = -1;
    runBox(1, QStringLiteral("C*Two"), [&](TMsgBxDlg1* box) {
        // While a box is up the result is already back to 0, so the 5 from the previous box cannot
        // be taken for the new answer.
        during = box->MsgBxResult();
        clickOk(box);
    });
    QCOMPARE(during, 0);
    QCOMPARE(MsgBxDlg1->MsgBxResult(), 1);
}

void TestMessageBox::maskedFieldAndShowToggle() {
    // A QCOMPARE that fails in here returns from the lambda, not from the test; runBox() then
    // closes the box and the failure is still recorded.
    runBox(21, QStringLiteral("Passphrase"), [](TMsgBxDlg1* box) {
        QLineEdit* field = box->MsgBxMaskEdit1;
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->font().pointSize(), 14);
        // bottom() is the last row inside the label, hence the + 1, and then comes a gap of 7. A
        // label with top 0 and height 13 has bottom 12, so the field would start at 20.
        QCOMPARE(field->geometry().top(), box->CentralMsgBxLabel->geometry().bottom() + 1 + 7);
        QTest::keyClicks(field, QStringLiteral("abc"));
        box->Show1->click();
        // Showing the text also drops the font from 14 points to 8, and the cursor must stay
        // behind the three typed letters.
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->font().pointSize(), 8);
        QCOMPARE(field->cursorPosition(), 3);
        box->Show1->click();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // The third click leaves the text readable on purpose, so that closing the box has
        // something to switch back.
        box->Show1->click();
        QTest::keyClick(field, Qt::Key_Return);
    });
    // The toggle is off again and the next box masks from the start.
    QVERIFY(!MsgBxDlg1->Show1->isChecked());
    QCOMPARE(MsgBxDlg1->MsgBxMaskEdit1->echoMode(), QLineEdit::Password);
}

void TestMessageBox::titleAlwaysWarning() {
    QCOMPARE(MsgBxDlg1->windowTitle(), QStringLiteral("Warning"));
    runBox(2, QStringLiteral("C*Clear window?"), [](TMsgBxDlg1* box) {
        QCOMPARE(box->CentralMsgBxLabelLabelWarning->text(), QStringLiteral("Warning"));
        // Spoils the heading while the box is up, to check that it reads "Warning" again once the
        // request is over.
        box->CentralMsgBxLabelLabelWarning->setText(QStringLiteral("Other"));
        box->close();
    });
    QCOMPARE(MsgBxDlg1->CentralMsgBxLabelLabelWarning->text(), QStringLiteral("Warning"));
    QVERIFY(MsgBxDlg1->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(MsgBxDlg1->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestMessageBox::centredOverAskingWindow_data() {
    QTest::addColumn<QPoint>("askerAt"); // top-left of the asking window; none: no window
    QTest::addColumn<bool>("clipped");   // the asking window stands partly off the screen
    // The available geometry leaves out task bars and the like, so "on the screen" here means the
    // area that windows may use.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("over the window that asked") << QPoint(101, 37) << false;
    QTest::newRow("wholly on the screen, right and bottom")
        << screen.bottomRight() - QPoint(100, 60) << true;
    // Only a corner of the 943 by 556 window stays on the screen, 43 by 56 pixels if it has no
    // frame. Its centre is near (-429, -222), so a box merely centred would be out of sight.
    QTest::newRow("wholly on the screen, left and top") << QPoint(-900, -500) << true;
    // A default QPoint is null, which the test reads as "no window". A row at (0, 0) would be read
    // the same way.
    QTest::newRow("over the screen without one") << QPoint() << false;
}

// The box stands over the window that asked (an editor, the viewer, the main window), and
// always wholly on that window's screen.
void TestMessageBox::centredOverAskingWindow() {
    QFETCH(QPoint, askerAt);
    QFETCH(bool, clipped);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Has to outlive runBox(), because the box looks for the asking window while it opens.
    std::unique_ptr<QWidget> asker;
    QRect over = screen;
    if (!askerAt.isNull()) {
        asker = std::make_unique<QWidget>();
        asker->resize(943, 556);
        asker->move(askerAt);
        asker->show();
        asker->activateWindow();
        // Activation arrives asynchronously; without the wait the box could open before there is
        // an active window to stand over.
        QVERIFY(QTest::qWaitForWindowActive(asker.get()));
        over = asker->frameGeometry();
    }
    const Shown s = runBox(2, QStringLiteral("C*Centre me"), clickOk);
    QVERIFY(s.appeared);

    QVERIFY(screen.contains(s.box));
    // With no frame, the first row gives 101 + 943 / 2 - 305 / 2 = 101 + 471 - 152 = 420 for the
    // left edge. Each half is truncated by itself, so the order of the arithmetic matters.
    if (!clipped) {
        // Integer halves, truncated.
        QCOMPARE(s.box.left(), over.left() + over.width() / 2 - s.box.width() / 2);
        QCOMPARE(s.box.top(), over.top() + over.height() / 2 - s.box.height() / 2);
    } else {
        // Moved onto the screen only as far as needed: it touches the screen's edge.
        QVERIFY(s.box.left() == screen.left() || s.box.right() == screen.right());
        QVERIFY(s.box.top() == screen.top() || s.box.bottom() == screen.bottom());
    }
    // The pointer rests on the middle of the button row, where the default answer is.
    QCOMPARE(s.pointer, s.rowCentre);
}

void TestMessageBox::dragByInnerPanelOnly() {
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        QSKIP("Windows moves the box itself, following the real pointer, which sent mouse events "
              "do not move");
    QPoint before;
    QPoint afterDrag;
    QPoint afterLabelPress;
    runBox(1, QStringLiteral("C*Drag me"), [&](TMsgBxDlg1* box) {
        QWidget* face = box->CentralMsgBxLabelPanel2;
        const QPoint start(3, 60); // left of the message text: the bare face
        // Checks the assumption behind the point: a child there would mean that the press is not
        // on the bare face.
        QVERIFY(!face->childAt(start));
        before = box->pos();
        sendMouse(face, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(face, QEvent::MouseMove, start + QPoint(40, 25), Qt::LeftButton);
        // The box has already moved by now, so this local point lies a further (40, 25) away on
        // the screen. The release must not shift the box again.
        sendMouse(face, QEvent::MouseButtonRelease, start + QPoint(40, 25), Qt::NoButton);
        afterDrag = box->pos();

        QLabel* text = box->CentralMsgBxLabel;
        // The same gesture on the message text, which must leave the box where the first drag put
        // it.
        sendMouse(text, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        sendMouse(text, QEvent::MouseMove, QPoint(60, 40), Qt::LeftButton);
        sendMouse(text, QEvent::MouseButtonRelease, QPoint(60, 40), Qt::NoButton);
        afterLabelPress = box->pos();
        clickOk(box);
    });
    QCOMPARE(afterDrag, before + QPoint(40, 25));
    QCOMPARE(afterLabelPress, afterDrag);
}

void TestMessageBox::askWithoutBoxIsAClearFailure() {
    // Leaves the pointer null, which cleanup() can delete harmlessly. A request without a box must
    // throw rather than come back with some answer.
    delete MsgBxDlg1;
    MsgBxDlg1 = nullptr;
    QVERIFY_THROWS_EXCEPTION(core::Failure, askMessageBox(QStringLiteral("OK"), QString(), 1,
                                                          QStringLiteral("C*Nobody sees this")));
}

// The rows with afterOneButtonBox reuse the same box after a mode 1 request, so focus left on the
// single button would show up as a wrong first stop.
void TestMessageBox::firstFocusAndTabChain_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("afterOneButtonBox");
    QTest::addColumn<QString>("first");
    QTest::newRow("one button") << 1 << false << "CentralMsgBxButtonOK2";
    QTest::newRow("one button again") << 1 << true << "CentralMsgBxButtonOK2";
    QTest::newRow("question starts on the safe answer") << 2 << false << "CentralMsgBxButtonCancel";
    QTest::newRow("question after a one-button box") << 2 << true << "CentralMsgBxButtonCancel";
    QTest::newRow("typed answer starts in the field") << 21 << false << "MsgBxMaskEdit1";
    QTest::newRow("typed answer after a one-button box") << 21 << true << "MsgBxMaskEdit1";
}

void TestMessageBox::firstFocusAndTabChain() {
    QFETCH(int, mode);
    QFETCH(bool, afterOneButtonBox);
    QFETCH(QString, first);

    if (afterOneButtonBox)
        QCOMPARE(runBox(1, QStringLiteral("C*Before"), enterOnFocus).result, 1);
    QString focused;
    bool outlined = false;
    QStringList forward;
    QStringList backward;
    QStringList unseen;
    runBox(mode, QStringLiteral("C*Question?"), [&](TMsgBxDlg1* box) {
        if (!boxActive(box))
            return;
        QWidget* start = QApplication::focusWidget();
        focused = focusName(start);
        // In mode 21 the focus starts in the text field, so the cast gives null and outlined stays
        // false; the check further down leaves that mode out.
        if (auto* button = qobject_cast<StyledButton*>(start)) {
            // The focused button shows its outline: it paints differently without the focus.
            const QImage withFocus = button->grab().toImage();
            // The focus moves to the X just long enough to paint the button without it, and is
            // then put back.
            box->CentralMsgBxButtonX1->setFocus(Qt::TabFocusReason);
            outlined = button->grab().toImage() != withFocus;
            button->setFocus(Qt::TabFocusReason);
        }
        // Both walks start from the first focus, one with Tab and one backwards, so a stop
        // reachable in one direction alone is still collected.
        for (bool backwards : {false, true}) {
            start->setFocus(Qt::TabFocusReason);
            for (QWidget* stop : tabStops(backwards)) {
                (backwards ? backward : forward) << focusName(stop);
                // A button of the hidden row that still takes the focus would land here, and the
                // keyboard would seem to vanish for the user.
                if (!userCanSee(stop))
                    unseen << focusName(stop);
            }
        }
        // Ends the box without pressing a button; this test looks at the focus and not at the
        // answer.
        box->done(TMsgBxDlg1::ResultSecond);
    });
    QCOMPARE(focused, first);
    if (mode != 21)
        QVERIFY(outlined);
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
    const QStringList all = QStringList{focused} + forward + backward;
    // The single button belongs to the chain in mode 1 and to no other mode; the line after it
    // keeps the first button of the two-button row out of mode 1.
    QCOMPARE(all.contains(QStringLiteral("CentralMsgBxButtonOK2")), mode == 1);
    QVERIFY(!all.contains(QStringLiteral("CentralMsgBxButtonOK")) || mode != 1);
    // Every answer the user can see is reachable.
    if (mode != 1)
        QVERIFY(all.contains(QStringLiteral("CentralMsgBxButtonOK")));
    QVERIFY(all.contains(QStringLiteral("CentralMsgBxButtonX1")));
}

// backtabs is the number of Shift+Tab presses before the key. One step back from the second
// button, where a question starts, reaches the first.
void TestMessageBox::enterAndSpacePressFocusedButton_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("afterOneButtonBox");
    QTest::addColumn<int>("backtabs");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Held as int because QtTest insists that a value has exactly the type of its column; the bare
    // Qt::Key value would not match.
    const int enter = Qt::Key_Return;
    const int space = Qt::Key_Space;
    QTest::newRow("one button, Enter") << 1 << false << 0 << enter << 1;
    QTest::newRow("one button, Space") << 1 << false << 0 << space << 1;
    QTest::newRow("question, Enter gives the safe answer") << 2 << false << 0 << enter << 2;
    QTest::newRow("question, Space gives the safe answer") << 2 << false << 0 << space << 2;
    QTest::newRow("question after one-button box, Space") << 2 << true << 0 << space << 2;
    QTest::newRow("question after one-button box, Enter") << 2 << true << 0 << enter << 2;
    QTest::newRow("question, back to the first answer, Space") << 2 << true << 1 << space << 1;
    QTest::newRow("question, back to the first answer, Enter") << 2 << false << 1 << enter << 1;
    QTest::newRow("typed answer, Enter in the field") << 21 << true << 0 << enter << 1;
}

void TestMessageBox::enterAndSpacePressFocusedButton() {
    QFETCH(int, mode);
    QFETCH(bool, afterOneButtonBox);
    QFETCH(int, backtabs);
    QFETCH(int, key);
    QFETCH(int, result);

    if (afterOneButtonBox)
        QCOMPARE(runBox(1, QStringLiteral("C*Before"), enterOnFocus).result, 1);
    const Shown s = runBox(mode, QStringLiteral("C*Send anyway?"), [&](TMsgBxDlg1* box) {
        if (!boxActive(box))
            return;
        // The focused widget is looked up again for each press, since the press before it moved
        // the focus.
        for (int i = 0; i < backtabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    QCOMPARE(s.result, result);
}

void TestMessageBox::nonMouseEventsOnTheFaceAreIgnored() {
    QPoint before;
    QPoint after;
    bool stillUp = false;
    runBox(1, QStringLiteral("C*Events"), [&](TMsgBxDlg1* box) {
        QWidget* face = box->CentralMsgBxLabelPanel2;
        before = box->pos();
        // Events of other kinds reach the face's filter too; none is a mouse press.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(face, &key);
        // The wheel event reports the left button as held, so a filter that looked at the buttons
        // without checking the event type would take it for a press.
        QWheelEvent wheel(QPointF(3, 60), face->mapToGlobal(QPointF(3, 60)), QPoint(),
                          QPoint(0, 120), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(face, &wheel);
        QHoverEvent hover(QEvent::HoverMove, QPointF(3, 60), QPointF(3, 60), QPointF(2, 2));
        QApplication::sendEvent(face, &hover);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(face, &enter);
        // repaint() paints at once, so the paint event also passes through before the position is
        // read.
        face->repaint();
        after = box->pos();
        // Taken before clickOk(), which closes the box in any case.
        stillUp = box->isVisible();
        clickOk(box);
    });
    QVERIFY(stillUp);
    QCOMPARE(after, before);
}

void TestMessageBox::boxOverTheWindowThatAsked_data() {
    QTest::addColumn<bool>("fromViewer");
    QTest::newRow("asked from the viewer") << true;
    QTest::newRow("asked from the main window") << false;
}

void TestMessageBox::boxOverTheWindowThatAsked() {
    QFETCH(bool, fromViewer);
    // The box from init() goes first, because createWindows() sets up the program's own windows
    // and the box used below is the one that comes with them.
    delete MsgBxDlg1;
    MsgBxDlg1 = nullptr;
    ProgramFolder folder;
    // Written before the windows exist, so that the viewer has an entry to show and the scrub has
    // something it could destroy.
    folder.write(QStringLiteral("System/SentMessages.txt"), "an entry\r\n");
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QWidget* asker = Form1;
    if (fromViewer) {
        control<StyledButton>(Form1, "Sent1")->click();
        asker = Form4;
        QVERIFY(QTest::qWaitForWindowActive(Form4));
    }
    // The application's active window, which a real window system's activation reaches after
    // the window's own: the box asks it which window asked.
    QTRY_COMPARE(QApplication::activeWindow(), asker);

    // Installed after the windows are up and active, so the raises from opening them are not
    // counted.
    RaiseLog log({Form1, Form4, MsgBxDlg1});
    QWindow* transientParent = nullptr;
    QWidget* activeDuring = nullptr;
    QStringList raisedWhileUp;
    QRect boxPlace;
    QTimer timer;
    timer.setInterval(5);
    // runBox() does not fit here, as the request comes from the program's own code. The timer does
    // the same job: it answers from inside the call that blocks.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TMsgBxDlg1* box = MsgBxDlg1;
        // Also waits for activation, since the key below goes to the focused widget and must find
        // it in the box.
        if (QApplication::activeModalWidget() != box || !box->isVisible() ||
            QApplication::activeWindow() != box)
            return;
        // Stopped first, so that events handled during the key press cannot start this a second
        // time.
        timer.stop();
        transientParent = box->windowHandle()->transientParent();
        activeDuring = QApplication::activeWindow();
        // Copied while the box is up, because closing it may raise other windows and change which
        // came last.
        raisedWhileUp = log.raised;
        boxPlace = box->geometry();
        // Space on the first focus: the safe answer, nothing is scrubbed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        if (box->isVisible())
            box->done(-1);
    });
    timer.start();
    if (fromViewer) {
        Form4->Scrub1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(Form4->Scrub1->hasFocus());
        QTest::keyClick(Form4->Scrub1, Qt::Key_Space); // asks, and waits for the answer
        // The second answer must leave both the file and the text in the viewer as they were.
        QVERIFY(folder.exists(QStringLiteral("System/SentMessages.txt")));
        QVERIFY(!Form4->Memo1->toPlainText().isEmpty());
    } else {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("Cancel"), 2,
                      QStringLiteral("C*Clear window?"));
    }
    QCOMPARE(MsgBxDlg1->MsgBxResult(), TMsgBxDlg1::ResultSecond);
    QCOMPARE(activeDuring, MsgBxDlg1.get());
    // The window system keeps a transient window above its parent, so the parent has to be the
    // window that asked, not simply the main one.
    QCOMPARE(transientParent, asker->windowHandle());
    // Centred on the main window's outer frame, also with a window manager.
    const QRect frame = Form1->frameGeometry();
    QCOMPARE(boxPlace.left(), frame.left() + frame.width() / 2 - boxPlace.width() / 2);
    QCOMPARE(boxPlace.top(), frame.top() + frame.height() / 2 - boxPlace.height() / 2);
    // The main window comes up only when it asked; the box is raised last, above it.
    QCOMPARE(log.raised.contains(QStringLiteral("Form1")), !fromViewer);
    QVERIFY(!raisedWhileUp.isEmpty());
    QCOMPARE(raisedWhileUp.last(), QStringLiteral("MsgBxDlg1"));
    // The keyboard is back in the window that asked.
    QTRY_COMPARE(QApplication::activeWindow(), asker);
    // There may be no focused widget for a moment while activation changes hands, hence the null
    // test first and the retry.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == asker);

    destroyWindows();
    MsgBxDlg1 = new TMsgBxDlg1; // for cleanup()
}

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
