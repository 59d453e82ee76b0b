#include "app/mainwindowlook.h"

#include "app/tform1.h"
#include "widgets/bannerpanel.h"
#include "widgets/designcolours.h"
#include "widgets/designfonts.h"
#include "widgets/dropdownpopup.h"
#include "widgets/fitting.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyleFactory>

namespace {

using design::kMaroon;
using design::kNavy;
using design::kRed;
using design::kSilver;
using design::kWindow;
using design::kYellow;
// The greyed look of a mode that is off and of the template banner's caption: dark enough
// to be read (4.5:1 or more) on the window's colour and on the banners' blue.
const QColor kGrey(0x50, 0x50, 0x50);
// The warning banner: dark enough under its yellow text to be read.
const QColor kWarningRed(0xD0, 0x00, 0x00);
const QColor kActiveCaptionGradient(0xB9, 0xD1, 0xEA);
const QColor kToggleHover(0xEA, 0xE2, 0xBB);

// Pictures are drawn at twice their size so that they stay sharp on dense screens.
constexpr qreal kPictureScale = 2.0;

QPixmap blankPicture(int width, int height) {
    QPixmap picture(QSize(width, height) * kPictureScale);
    picture.setDevicePixelRatio(kPictureScale);
    picture.fill(Qt::transparent);
    return picture;
}

// A small downward triangle in the middle, the arrow of a drop-down list.
QPixmap dropDownArrow(int width, int height) {
    QPixmap picture = blankPicture(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width / 2.0, height / 2.0 + 1.0);
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-4.0, -2.5));
    arrow.lineTo(centre + QPointF(4.0, -2.5));
    arrow.lineTo(centre + QPointF(0.0, 2.5));
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0x20, 0x20, 0x40));
    return picture;
}

// A folder, 16 x 13: closed (not saving) or with its lid open (saving).
QPixmap folderPicture(bool open) {
    QPixmap picture = blankPicture(16, 13);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x30, 0x00), 0.9));
    QPainterPath back;
    back.moveTo(1.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7.0, 4.0);
    back.lineTo(13.5, 4.0);
    back.lineTo(13.5, 11.5);
    back.lineTo(1.5, 11.5);
    back.closeSubpath();
    painter.setBrush(QColor(0xE8, 0xB8, 0x30));
    painter.drawPath(back);
    QPainterPath front;
    if (open) {
        front.moveTo(3.5, 6.0);
        front.lineTo(15.0, 6.0);
        front.lineTo(13.0, 11.5);
        front.lineTo(1.5, 11.5);
    } else {
        front.moveTo(1.5, 5.5);
        front.lineTo(13.5, 5.5);
        front.lineTo(13.5, 11.5);
        front.lineTo(1.5, 11.5);
    }
    front.closeSubpath();
    painter.setBrush(QColor(0xFF, 0xD8, 0x60));
    painter.drawPath(front);
    return picture;
}

// Sizes a label to its text when it is first shown instead of now: its font is loaded then
// anyway, and a label of a hidden banner then costs no font loading at start.
class SizeAtFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            static_cast<QWidget*>(watched)->adjustSize();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

void sizeAtFirstShow(QLabel* label) {
    label->installEventFilter(new SizeAtFirstShow(label));
}

void arrowPicture(QLabel* image, int width, int height) {
    image->setPixmap(dropDownArrow(width, height));
    image->setAlignment(Qt::AlignCenter);
}

void digitsOnly(QLineEdit* field) {
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}

void attach(QWidget* control, QMenu* menu) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // A text area reports the point in its viewport's coordinates.
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    QWidget* origin = area ? area->viewport() : control;
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [origin, menu](const QPoint& at) { menu->exec(origin->mapToGlobal(at)); });
}

// Design positions of the Tor row; a wider font moves its later controls right, never left,
// so that "Use TOR", "(port)" and the port never run together.
void placeTorRow(QWidget* useTor, QWidget* useTorLabel, QWidget* portLabel, QWidget* torPort) {
    constexpr int kGap = 3;
    // The row may stand elsewhere in a resized window: the design places go with it.
    const int shift = useTor->x() - 429;
    const int portLeft = std::max(498 + shift, useTorLabel->geometry().right() + 1 + kGap);
    portLabel->move(portLeft, portLabel->y());
    const int fieldLeft = std::max(533 + shift, portLabel->geometry().right() + 1 + kGap);
    torPort->move(fieldLeft, torPort->y());
}

class HintDelayStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void applyHintDelayStyle() {
    if (dynamic_cast<HintDelayStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(
        new HintDelayStyle(QStyleFactory::create(QApplication::style()->name())));
}

void setModeLook(QLabel* label, bool on) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, on ? kNavy : kGrey);
    label->setPalette(colours);
    QFont font = label->font();
    font.setBold(true);
    font.setItalic(!on);
    label->setFont(font);
    label->adjustSize(); // italic text is wider
}

void openDesignList(QComboBox* list, QWidget* banner) {
    const QFont listFont = verdana(13, false);
    if (list->font() != listFont)
        list->setFont(listFont);
    showDropDownUnder(list, banner);
}

// Colours, fonts, limits and pictures of the main window's controls (the design's look).
void TForm1::applyMainWindowLook() {
    TForm1& form = *this;
    // The message area's font: complete, so that nothing of the window's bold font is
    // inherited (a bold face of it would be loaded at start for nothing).
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(15);
    mono.setStyleHint(QFont::TypeWriter);
    mono.setBold(false);
    form.Memo1->setFont(mono);

    // The window: its colour, and the bold yellow font of controls without one of their own.
    QPalette colours = form.palette();
    colours.setColor(QPalette::Window, kWindow);
    colours.setColor(QPalette::WindowText, kYellow);
    form.setPalette(colours);
    form.setAutoFillBackground(true);
    form.setFont(verdana(11, true));

    // Top bar.
    for (QLabel* label :
         {form.UseTorLbl1, form.PortLabel1, form.OutfileLbl1, form.MarginOnOffLbl1}) {
        setTextColour(label, kNavy);
        label->adjustSize();
    }
    // Both modes are off at start, and their labels say so from the first look.
    setModeLook(form.UseTorLbl1, false);
    setModeLook(form.OutfileLbl1, false);
    keepLabelsFitted(
        form.Panel20, {form.UseTorLbl1, form.PortLabel1, form.OutfileLbl1, form.MarginOnOffLbl1},
        [&form] { placeTorRow(form.UseTOR1, form.UseTorLbl1, form.PortLabel1, form.TorPort1); });
    for (QWidget* field :
         {static_cast<QWidget*>(form.TorPort1), static_cast<QWidget*>(form.FloatSpinEdit1)})
        setTextColour(field, kNavy);
    for (QComboBox* list : {form.HeaderGroups1, form.RelayCB1}) {
        setTextColour(list, kNavy);
        list->setMaxVisibleItems(16);
    }
    form.HeaderGroupsPanel1->setLook(kActiveCaptionGradient, kGrey, verdana(11, true));
    form.Image3->setGeometry(form.HeaderGroupsPanel1->width() - 17, 0, 17,
                             form.HeaderGroupsPanel1->height());
    arrowPicture(form.Image3, 17, form.HeaderGroupsPanel1->height());
    form.ColPanel1->setLook(kWindow, kNavy, verdana(11, true));

    // Styled buttons: the toggles and "Send" differ only in their border colours.
    for (StyledButton* toggle : {form.SaveMsgs1, form.Margin1}) {
        StyledButton::Look look = toggle->look();
        look.borderHover = kToggleHover;
        look.borderPressed = kRed;
        toggle->setLook(look);
    }
    StyledButton::Look sendLook = form.Send1->look();
    sendLook.borderHover = kMaroon;
    sendLook.borderPressed = kMaroon;
    form.Send1->setLook(sendLook);
    // The caption of SaveMsgs1 is the saving state; it shows as a closed or open folder.
    form.SaveMsgs1->setCaptionPicture(QStringLiteral("0"), folderPicture(false));
    form.SaveMsgs1->setCaptionPicture(QStringLiteral("1"), folderPicture(true));
    form.Margin1->setCaptionAtTop(true);

    // Message area (its font is set above). Tabs are drawn as wide as the wrap counts them:
    // 8 columns.
    keepTabStops(form.Memo1, 8);
    setTextColour(form.Memo1, kNavy);
    form.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    form.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Bottom row.
    for (QLineEdit* field : {form.TorPort1, form.Build1, form.SocatPort1})
        digitsOnly(field);
    form.RelayPanel1->setLook(kActiveCaptionGradient, kMaroon, verdana(11, true));
    form.RelayPanel2->setLook(kActiveCaptionGradient, kMaroon, verdana(11, true));
    form.Image2->setGeometry(0, 0, form.RelayPanel2->width(), form.RelayPanel2->height());
    arrowPicture(form.Image2, form.RelayPanel2->width(), form.RelayPanel2->height());

    // Banners.
    const QFont bannerFont = verdana(13, true);
    form.SendingPanel1->setLook(kNavy, kYellow, bannerFont);
    form.TorSendingPanel1->setLook(kSilver, kNavy, bannerFont);
    form.SelectRelay1->setLook(kNavy, kYellow, bannerFont);
    form.Label3->setFont(verdana(15, true));
    setTextColour(form.Label3, kYellow);
    sizeAtFirstShow(form.Label3);
    form.WarningPanelL1->setLook(kWarningRed, kYellow, bannerFont);
    form.WarningLabel1->setFont(bannerFont);
    setTextColour(form.WarningLabel1, kYellow);
}

// The design's right-click menus, opened at the pointer from the controls they belong to.
// They replace the standard menus of those controls (Memo1's edit menu included).
void TForm1::attachMainWindowMenus() {
    TForm1& form = *this;
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.NewsBasicHerders1, form.MailBasicHerders1, form.HeaderGroups1,
             form.HeaderGroupsPanel1, form.Image3, form.RelayPanel1, form.RelayPanel2, form.Image2,
             form.Send1})
        attach(control, form.PopupMenu1);
    attach(form.Memo1, form.PopupMenu2);
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.Panel20, form.OutfileLbl1, form.OutfileSendTo1})
        attach(control, form.PopupMenu3);
    attach(form.UseTOR1, form.PopupMenu4);
}
