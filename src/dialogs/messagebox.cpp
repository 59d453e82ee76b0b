#include "dialogs/messagebox.h"

#include "core/errors.h"
#include "core/textlines.h"
#include "dialogs/errorreport.h"
#include "widgets/designcolours.h"
#include "widgets/designfonts.h"
#include "widgets/styledbutton.h"
#include "widgets/windowplacement.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <utility>

OnDemand<TMsgBxDlg1> MsgBxDlg1;

namespace {

const QColor& kFace = design::kWindow;
using design::kNavy;
const QColor kCream(0xFF, 0xFB, 0xF0);
using design::kRed;
const QString kTitle = QStringLiteral("Warning");

constexpr int kLabelWidth = 281; // the message label's minimum (and wrapped) width
constexpr int kMaxShown = kMessageBoxMaxShown;

QFont fieldFont(int points) {
    QFont font;
    font.setPointSize(points);
    return font;
}

// A yellow warning triangle with an exclamation mark, 30 x 31, transparent around it.
QPixmap warningPicture() {
    QPixmap picture(30, 31);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(15, 1.5);
    triangle.lineTo(28.5, 28.5);
    triangle.lineTo(1.5, 28.5);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0x40, 0x30, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFF, 0xD8, 0x00));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(13.5, 9, 3, 12), 1.2, 1.2);
    painter.drawEllipse(QRectF(13.3, 22.5, 3.4, 3.4));
    return picture;
}

// Assistive tools announce the box as an alert: its title as the name and the message as
// the description; the answer buttons are announced by their captions.
void announce(TMsgBxDlg1& box) {
    box.setAccessibleName(box.CentralMsgBxLabelLabelWarning->text());
    box.setAccessibleDescription(box.CentralMsgBxLabel->text());
    QAccessibleEvent alert(&box, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QFrame* panel(QWidget* parent, const char* name, const QColor& colour) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    if (colour.isValid()) {
        QPalette colours = frame->palette();
        colours.setColor(QPalette::Window, colour);
        frame->setPalette(colours);
        frame->setAutoFillBackground(true);
    }
    return frame;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, kNavy);
    l->setPalette(colours);
    return l;
}

StyledButton* boxButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new StyledButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    StyledButton::Look look;
    look.gradientBottom = QColor(0xB2, 0x9E, 0x63);
    look.borderHover = kCream;
    button->setLook(look);
    button->setFont(verdana(9));
    // No button is a default one: Enter presses only the focused button, and in the answer
    // field it means the first button. A default would answer "Yes" from anywhere.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TMsgBxDlg1::TMsgBxDlg1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MsgBxDlg1"));
    setWindowTitle(kTitle);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kFace);
    setPalette(colours);
    setAutoFillBackground(true);
    resize(348, 261);

    CentralMsgBxLabelPanel1 = panel(this, "CentralMsgBxLabelPanel1", kNavy);
    CentralMsgBxLabelPanel1->setGeometry(0, 0, 310, 218);
    CentralMsgBxLabelPanel2 = panel(CentralMsgBxLabelPanel1, "CentralMsgBxLabelPanel2", kFace);
    CentralMsgBxLabelPanel2->setGeometry(4, 4, 303, 211);
    CentralMsgBxLabelPanel2->installEventFilter(this);
    QWidget* face = CentralMsgBxLabelPanel2;

    Image3 = new QLabel(face);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(warningPicture());
    Image3->setGeometry(11, 9, 30, 31);

    CentralMsgBxLabelLabelWarning =
        label(face, "CentralMsgBxLabelLabelWarning", kTitle, verdana(24, true));
    CentralMsgBxLabelLabelWarning->move(46, 8);
    CentralMsgBxLabelLabelWarning->adjustSize();

    CentralMsgBxLabel = label(face, "CentralMsgBxLabel", QString(), verdana(11));
    CentralMsgBxLabel->setGeometry(9, 44, kLabelWidth, 14);
    CentralMsgBxLabel->setMinimumWidth(kLabelWidth);
    CentralMsgBxLabel->setMaximumWidth(kLabelWidth);
    CentralMsgBxLabel->setWordWrap(true);
    CentralMsgBxLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    MsgBxMaskEdit1 = new QLineEdit(face);
    MsgBxMaskEdit1->setObjectName(QStringLiteral("MsgBxMaskEdit1"));
    MsgBxMaskEdit1->setGeometry(11, 76, kLabelWidth, 22);
    MsgBxMaskEdit1->setFixedSize(kLabelWidth, 22);
    MsgBxMaskEdit1->installEventFilter(this);
    // Masked from the start: a typed secret never shows, even before the first activation.
    MsgBxMaskEdit1->setEchoMode(QLineEdit::Password);
    MsgBxMaskEdit1->setFont(fieldFont(14));
    setFieldColours(Qt::white, kNavy);

    Show1 = new QCheckBox(face);
    Show1->setObjectName(QStringLiteral("Show1"));
    Show1->move(10, 189);
    Show1->adjustSize();
    // A change made by the program runs the handler like a click, so the mask follows it.
    connectGuarded(Show1, &QCheckBox::toggled, this, [this] { Show1Click(); });
    ShowPanel1 = label(face, "ShowPanel1", QStringLiteral("Show"), verdana(11));
    ShowPanel1->setGeometry(26, 190, 33, 19);

    OkPanel = panel(face, "OkPanel", kFace);
    OkPanel->setGeometry(116, 181, 71, 25);
    CentralMsgBxButtonOK2 = boxButton(OkPanel, "CentralMsgBxButtonOK2", QStringLiteral("OK"));
    CentralMsgBxButtonOK2->setGeometry(0, 1, 71, 24);

    // Created after the single-button row so that it lies above it.
    OkCancelPanel = panel(face, "OkCancelPanel", kFace);
    OkCancelPanel->setGeometry(80, 181, 144, 25);
    CentralMsgBxButtonOK = boxButton(OkCancelPanel, "CentralMsgBxButtonOK", QStringLiteral("OK"));
    CentralMsgBxButtonOK->setGeometry(0, 1, 71, 24);
    CentralMsgBxButtonCancel =
        boxButton(OkCancelPanel, "CentralMsgBxButtonCancel", QStringLiteral("Cancel"));
    CentralMsgBxButtonCancel->setGeometry(73, 1, 71, 24);

    CentralMsgBxButtonX1 = boxButton(face, "CentralMsgBxButtonX1", QStringLiteral("X"));
    StyledButton::Look xLook = CentralMsgBxButtonX1->look();
    xLook.text = kRed;
    CentralMsgBxButtonX1->setLook(xLook);
    CentralMsgBxButtonX1->setFont(verdana(9, true));
    CentralMsgBxButtonX1->setGeometry(265, 2, 35, 16);

    connectGuarded(CentralMsgBxButtonOK, &QPushButton::clicked, this,
                   &TMsgBxDlg1::CentralMsgBxButtonOKClick);
    connectGuarded(CentralMsgBxButtonOK2, &QPushButton::clicked, this,
                   &TMsgBxDlg1::CentralMsgBxButtonOK2Click);
    connectGuarded(CentralMsgBxButtonCancel, &QPushButton::clicked, this,
                   &TMsgBxDlg1::CentralMsgBxButtonCancelClick);
    connectGuarded(CentralMsgBxButtonX1, &QPushButton::clicked, this,
                   &TMsgBxDlg1::CentralMsgBxButtonX1Click);

    // Names for the controls whose caption says nothing to a listener.
    Image3->setAccessibleName(kTitle);
    MsgBxMaskEdit1->setAccessibleName(QStringLiteral("Answer"));
    Show1->setAccessibleName(QStringLiteral("Show the answer"));
    CentralMsgBxButtonX1->setAccessibleName(QStringLiteral("Close"));

    setTabOrder(MsgBxMaskEdit1, Show1);
    setTabOrder(Show1, CentralMsgBxButtonOK);
    setTabOrder(CentralMsgBxButtonOK, CentralMsgBxButtonCancel);
    setTabOrder(CentralMsgBxButtonCancel, CentralMsgBxButtonX1);
}

bool TMsgBxDlg1::ButtonParams(const QString& firstCaption, const QString& secondCaption) {
    CentralMsgBxButtonOK->setText(firstCaption);
    CentralMsgBxButtonOK2->setText(firstCaption);
    CentralMsgBxButtonCancel->setText(secondCaption);
    return true;
}

void TMsgBxDlg1::CentralMessagesRtn(QString& answer, int mode, const QString& text) {
    m_pendingMode = mode;
    m_pendingMessage = text;
    m_result = 0;
    setResult(0);
    // Nothing would answer a question while the program ends: it gets the answer of a close
    // by the window system.
    const int dismissResult = std::exchange(m_dismissResult, ResultSecond);
    if (programEnding()) {
        m_startOnFirst = false;
        m_result = dismissResult;
        answer.clear();
        return;
    }
    m_dismissResult = dismissResult; // for this question's Escape and close
    m_asker = QApplication::activeWindow();
    if (!m_asker || m_asker == this)
        m_asker = (parentWidget() && parentWidget()->isVisible()) ? parentWidget() : nullptr;
    m_result = exec();
    m_dismissResult = ResultSecond;
    m_startOnFirst = false;
    m_answer = MsgBxMaskEdit1->text();
    MsgBxMaskEdit1->clear();
    answer = m_answer;
    // Typing goes on where the question came from, not into a window hidden behind it.
    if (m_asker && m_asker->isVisible()) {
        m_asker->raise();
        m_asker->activateWindow();
    }
    m_asker = nullptr;
}

int TMsgBxDlg1::MsgBxResult() const {
    return m_result;
}

bool TMsgBxDlg1::MsgBoxParams(const QColor& background, const QColor& textColour) {
    setFieldColours(background, textColour);
    return true;
}

void TMsgBxDlg1::ResetBxBtn() {
    CentralMsgBxButtonOK->setText(QStringLiteral("OK"));
    CentralMsgBxButtonOK2->setText(QStringLiteral("OK"));
    CentralMsgBxButtonCancel->setText(QStringLiteral("Cancel"));
    setFieldColours(Qt::white, kNavy);
    CentralMsgBxButtonOK->update();
    CentralMsgBxButtonOK2->update();
    CentralMsgBxButtonCancel->update();
    Show1->setChecked(false);
}

void TMsgBxDlg1::setFieldColours(const QColor& background, const QColor& text) {
    m_fieldBackground = background;
    m_fieldText = text;
    // The password character is "*" on every platform style.
    MsgBxMaskEdit1->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; "
                                                 "lineedit-password-character: 42; }")
                                      .arg(background.name(), text.name()));
}

void TMsgBxDlg1::FormShow() {
    // The box belongs to the window that asked, so that the window manager keeps it above that
    // one. Set before the box is placed: a new transient parent moves the window.
    if (m_asker && m_asker->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(m_asker->windowHandle());

    QLabel* message = CentralMsgBxLabel;
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MsgBxMaskEdit1->clear();

    const QString codeText = m_pendingMessage.left(2);
    const bool centredCode = codeText == QLatin1String("C*");
    int labelWidth = kLabelWidth;
    int labelHeight = 0;
    const QFontMetrics metrics(message->font());
    const auto measure = [&](int flags, int width) {
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                  flags | Qt::TextExpandTabs, message->text());
        return std::max(bounds.height(), metrics.height());
    };

    int innerWidth = 303;
    int outerWidth = 310;
    int innerHeight = 0;
    if (m_pendingMode != 21) {
        MsgBxMaskEdit1->hide();
        Show1->hide();
        ShowPanel1->hide();
        if (centredCode || codeText == QLatin1String("C>")) {
            // One line, widened to the text.
            if (centredCode)
                message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            message->setMaximumWidth(QWIDGETSIZE_MAX);
            message->setWordWrap(false);
            message->setText(core::firstCharacters(m_pendingMessage.mid(2), kMaxShown,
                                                   core::CharacterCount::CodeUnits));
            const QRect bounds = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                                      Qt::TextExpandTabs, message->text());
            labelWidth = std::max(kLabelWidth, bounds.width());
            labelHeight = std::max(bounds.height(), metrics.height());
            outerWidth = labelWidth + 25;
            innerWidth = labelWidth + 18;
        } else {
            message->setMaximumWidth(kLabelWidth);
            message->setWordWrap(true);
            message->setText(core::firstCharacters(m_pendingMessage, kMaxShown,
                                                   core::CharacterCount::CodeUnits));
            labelHeight = measure(Qt::TextWordWrap, kLabelWidth);
        }
        innerHeight = labelHeight + 80;
    } else {
        MsgBxMaskEdit1->show();
        Show1->show();
        ShowPanel1->show();
        message->setMaximumWidth(kLabelWidth);
        message->setWordWrap(true);
        message->setText(
            core::firstCharacters(m_pendingMessage, kMaxShown, core::CharacterCount::CodeUnits));
        // "C>" has no meaning here and shows as typed.
        if (centredCode) {
            message->setText(core::firstCharacters(m_pendingMessage.mid(2), kMaxShown,
                                                   core::CharacterCount::CodeUnits));
            message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
        labelHeight = measure(Qt::TextWordWrap | int(message->alignment()), kLabelWidth);
        MsgBxMaskEdit1->move(MsgBxMaskEdit1->x(), message->y() + labelHeight + 7);
        innerHeight = labelHeight + 109;
    }
    message->setGeometry(message->x(), message->y(), labelWidth, labelHeight);

    const int rowsTop = innerHeight - 27;
    const int outerHeight = innerHeight + 7;
    const int boxWidth = outerWidth - 1;
    const int boxHeight = outerHeight - 1;
    CentralMsgBxLabelPanel1->resize(outerWidth, outerHeight);
    CentralMsgBxLabelPanel2->resize(innerWidth, innerHeight);
    OkPanel->move(std::abs(innerWidth / 2 - OkPanel->width() / 2), rowsTop);
    OkCancelPanel->move(innerWidth / 2 - OkCancelPanel->width() / 2, rowsTop);
    if (m_pendingMode == 21) {
        Show1->move(Show1->x(), rowsTop + 2);
        ShowPanel1->move(ShowPanel1->x(), rowsTop + 2);
    }
    CentralMsgBxButtonX1->move(boxWidth - CentralMsgBxButtonX1->width() - 9,
                               CentralMsgBxButtonX1->y());
    resize(boxWidth, boxHeight);

    // Centred over the window that asked, wholly on its screen; without one, over the screen.
    centreOver(this, m_asker);

    if (m_pendingMode == 1) {
        OkCancelPanel->hide();
        OkPanel->show();
    } else if (m_pendingMode == 2 || m_pendingMode == 21) {
        OkPanel->show();
        OkCancelPanel->show();
        OkCancelPanel->raise();
    }
    takeFirstFocus();

    // The pointer rests on the default answer; some platforms refuse this, which is fine.
    QCursor::setPos(OkCancelPanel->mapToGlobal(
        QPoint(OkCancelPanel->width() / 2, OkCancelPanel->height() / 2)));
    update();
}

// Only what the user can see takes the focus: the single button only while its row is not
// covered by the two-button row. A question starts on its second, safe answer, since every
// two-button question guards something that cannot be undone; mode 21 starts in the field.
void TMsgBxDlg1::takeFirstFocus() {
    const bool singleRow = OkCancelPanel->isHidden();
    CentralMsgBxButtonOK2->setFocusPolicy(singleRow ? Qt::TabFocus : Qt::NoFocus);
    QWidget* first = CentralMsgBxButtonCancel;
    if (m_pendingMode == 21)
        first = MsgBxMaskEdit1;
    else if (singleRow)
        first = CentralMsgBxButtonOK2;
    else if (m_startOnFirst)
        first = CentralMsgBxButtonOK;
    first->setFocus(Qt::TabFocusReason);
}

void TMsgBxDlg1::FormActivate() {
    if (m_firstActivation) {
        MsgBxMaskEdit1->setEchoMode(QLineEdit::Password);
        MsgBxMaskEdit1->setFont(fieldFont(14));
        m_firstActivation = false;
    }
    // The window that asked comes up right under the box: the main window only when it asked,
    // so a question from the viewer leaves the viewer in front. Then the box itself, which no
    // window manager is obliged to keep above a window just raised.
    if (m_asker && m_asker->isVisible())
        m_asker->raise();
    raise();
}

void TMsgBxDlg1::FormClose() {
    CentralMsgBxLabelLabelWarning->setText(kTitle);
    Show1->setChecked(false);
}

void TMsgBxDlg1::Show1Click() {
    if (Show1->isChecked()) {
        MsgBxMaskEdit1->setEchoMode(QLineEdit::Normal);
        MsgBxMaskEdit1->setFont(fieldFont(8));
    } else {
        MsgBxMaskEdit1->setEchoMode(QLineEdit::Password);
        MsgBxMaskEdit1->setFont(fieldFont(14));
    }
    MsgBxMaskEdit1->setFocus();
    MsgBxMaskEdit1->end(false);
}

void TMsgBxDlg1::CentralMsgBxButtonOKClick() {
    done(ResultFirst);
    ResetBxBtn();
}

void TMsgBxDlg1::CentralMsgBxButtonOK2Click() {
    done(ResultFirst);
    ResetBxBtn();
}

void TMsgBxDlg1::CentralMsgBxButtonCancelClick() {
    done(ResultSecond);
    ResetBxBtn();
}

void TMsgBxDlg1::CentralMsgBxButtonX1Click() {
    done(ResultX);
    ResetBxBtn();
}

void TMsgBxDlg1::MsgBxMaskEdit1KeyPress(QKeyEvent* event, bool& handled) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handled = true;
        CentralMsgBxButtonOKClick();
    }
}

void TMsgBxDlg1::CentralMsgBxLabelPanel2MouseDown(QMouseEvent* event) {
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return;
    // No window manager to move it (plain X, offscreen): follow the pointer ourselves.
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TMsgBxDlg1::reject() {
    done(m_dismissResult);
}

void TMsgBxDlg1::done(int result) {
    m_dragging = false;
    QDialog::done(result);
    FormClose();
}

void TMsgBxDlg1::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
    announce(*this);
}

void TMsgBxDlg1::closeEvent(QCloseEvent* event) {
    if (isVisible())
        reject();
    event->accept();
}

void TMsgBxDlg1::keyPressEvent(QKeyEvent* event) {
    // Escape answers as a close by the window system does, in every mode.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMsgBxDlg1::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

bool TMsgBxDlg1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MsgBxMaskEdit1 && event->type() == QEvent::KeyPress) {
        bool handled = false;
        MsgBxMaskEdit1KeyPress(static_cast<QKeyEvent*>(event), handled);
        return handled;
    }
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (watched == CentralMsgBxLabelPanel2 && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only the face itself drags; a press on the text, icon or title does nothing.
            if (!CentralMsgBxLabelPanel2->childAt(mouse->position().toPoint())) {
                CentralMsgBxLabelPanel2MouseDown(mouse);
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                move(mouse->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int askMessageBox(const QString& first, const QString& second, int mode, const QString& text,
                  int dismissResult) {
    if (!MsgBxDlg1)
        throw core::Failure(QStringLiteral("The message box is not available to show: ") + text);
    QString answer;
    MsgBxDlg1->ButtonParams(first, second);
    MsgBxDlg1->setDismissResult(dismissResult);
    MsgBxDlg1->CentralMessagesRtn(answer, mode, text);
    return MsgBxDlg1->MsgBxResult();
}
