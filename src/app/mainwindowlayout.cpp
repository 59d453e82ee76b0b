#include "app/tform1.h"

#include "widgets/bannerpanel.h"
#include "widgets/resizing.h"
#include "widgets/styledbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

// How the main window's controls follow its size. At its design size (943 x 556) every
// control stands where it was built; larger, the message area takes the room, the top bar's
// right-hand group keeps to the right edge and the bottom row to the bottom; narrower, the top
// bar's groups go on as many rows as they need.

namespace {

const QSize kDesignSize(943, 556);
// Down to this size every control can still be seen and used.
const QSize kMinimumSize(480, 220);
constexpr int kRowPitch = 26; // the message area starts one pixel inside the bar's 27
constexpr int kEdge = 3;      // the bar's left and right margins
constexpr int kRightGroupGap = 10;

// A group of the top bar that stays together: its design extent and its controls.
struct BarGroup {
    int left;
    int right; // one past its last pixel
    QList<QWidget*> controls;
};

} // namespace

void TForm1::SetUpResizing() {
    m_layout = makeResizable(this, kDesignSize, kMinimumSize);
    m_layout->follow(Panel1, DesignLayout::Move, DesignLayout::Move);
    for (QWidget* control : std::initializer_list<QWidget*>{
             RelayCB1, RelayPanel1, RelayPanel2, Build1, SaveCaption1, SocatIP1, SocatPort1})
        m_layout->follow(control, DesignLayout::Stay, DesignLayout::Move);
    for (QWidget* control : std::initializer_list<QWidget*>{Config2, Config1})
        m_layout->follow(control, DesignLayout::Move, DesignLayout::Move);
    m_layout->setCustomRule([this](QSize change) { LayOutForSize(change); });
}

void TForm1::LayOutForSize(QSize change) {
    const int width = kDesignSize.width() + change.width();
    const QList<BarGroup> left = {
        {3, 203, {AddQuotePrefix1, Sent1, Clear1, NewsBasicHerders1, MailBasicHerders1}},
        {205, 423, {HeaderGroups1, HeaderGroupsPanel1}},
        {429, 574, {UseTOR1, UseTorLbl1, PortLabel1, TorPort1}},
        {608, 680, {OutfileSendTo1, OutfileLbl1}},
    };
    const BarGroup right = {684,
                            940,
                            {ColPanel1, FloatSpinEdit1, MarginOnOff1, MarginOnOffLbl1, Help1,
                             ReplaceEdit1, WordCheck1, SaveMsgs1, Margin1}};
    const auto put = [this](const BarGroup& group, int newLeft, int row) {
        for (QWidget* control : group.controls)
            m_layout->place(control, QPoint(newLeft - group.left, row * kRowPitch), QSize(0, 0));
    };

    int row = 0;
    if (width >= kDesignSize.width()) {
        for (const BarGroup& group : left)
            put(group, group.left, 0);
        put(right, right.left + change.width(), 0);
    } else {
        int cursor = kEdge; // where the next group may start
        int previousRight = left.first().left;
        for (const BarGroup& group : left) {
            int at = cursor == kEdge ? kEdge : cursor + (group.left - previousRight);
            if (at != kEdge && at + (group.right - group.left) > width - kEdge) {
                ++row;
                at = kEdge;
            }
            put(group, at, row);
            cursor = at + (group.right - group.left);
            previousRight = group.right;
        }
        int at = width - kEdge - (right.right - right.left);
        if (at < cursor + kRightGroupGap) {
            ++row;
            at = std::max(kEdge, at);
        }
        put(right, at, row);
    }

    const int barGrowth = row * kRowPitch;
    m_layout->place(Panel20, QPoint(), QSize(change.width(), barGrowth));
    m_layout->place(Memo1, QPoint(0, barGrowth),
                    QSize(change.width(), change.height() - barGrowth));
    // Never seen: it stays below the bar, however tall the bar is.
    m_layout->place(TorParametersBtn1, QPoint(0, barGrowth), QSize(0, 0));

    // "Send" and "Close" stay in the middle, between the relay banner and "cfg?".
    const int sendShift = std::max(change.width() / 2, 245 - 395);
    m_layout->place(Send1, QPoint(sendShift, change.height()), QSize(0, 0));
    m_layout->place(Close1, QPoint(sendShift, change.height()), QSize(0, 0));

    // The banners stay in the middle of the message area.
    const QPoint middle(change.width() / 2, barGrowth + (change.height() - barGrowth) / 2);
    for (QWidget* banner : std::initializer_list<QWidget*>{SendingPanel1, TorSendingPanel1,
                                                           SelectRelay1, WarningPanelL1})
        m_layout->place(banner, middle, QSize(0, 0));
}
