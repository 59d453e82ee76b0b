// Every text of every window can be read under the default, a dark and a high-contrast
// palette: each window is drawn offscreen and the contrast of each control's text pixels
// against its background is measured.

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/editorwindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"
#include "support/controls.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Undoes the gamma curve of each colour channel and adds the three by their weight for the eye,
// giving 0 for black and 1 for white. The weights add up to 1, so a grey keeps its channel's
// value: 53 becomes 53 / 255 = 0.208, and then about 0.036.
double luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Very dark values take the straight branch: 10 / 255 = 0.0392 still does, 11 / 255 =
        // 0.0431 goes through the power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// The order of the two colours does not matter. The added 0.05 keeps black from dividing by zero
// and bounds the result: 1 for equal colours, 1.05 / 0.05 = 21 for white on black.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Takes the control's text away and gives it back.
class TextTakenAway {
public:
    // A spin box's own "text" property is read-only, so its inner line edit takes its place in
    // m_control, for the destructor as well. The later branches must therefore test m_control and
    // not the pointer passed in.
    explicit TextTakenAway(QWidget* control) : m_control(control) {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            m_control = spin->findChild<QLineEdit*>();
        if (auto* area = qobject_cast<QPlainTextEdit*>(m_control)) {
            m_text = area->toPlainText();
            area->setPlainText(QString());
        } else if (auto* tabs = qobject_cast<QTabBar*>(m_control)) {
            for (int i = 0; i < tabs->count(); ++i) {
                m_tabs.append(tabs->tabText(i));
                tabs->setTabText(i, QString());
            }
        } else {
            // Labels, line edits and buttons are reached by the property name alone. Where setting
            // "text" changes nothing on the screen, textContrast() finds no differing pixel and
            // reports 0.0.
            m_text = m_control->property("text").toString();
            m_control->setProperty("text", QString());
        }
        // Layout and update events caused by the change are delivered before the caller draws the
        // window again.
        QApplication::processEvents();
    }
    // Has to choose the same branch as the constructor did, because the text was kept in m_text or
    // in m_tabs according to the kind of control.
    ~TextTakenAway() {
        if (auto* area = qobject_cast<QPlainTextEdit*>(m_control))
            area->setPlainText(m_text);
        else if (auto* tabs = qobject_cast<QTabBar*>(m_control))
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, m_tabs.at(i));
        else
            m_control->setProperty("text", m_text);
        QApplication::processEvents();
    }

private:
    QWidget* m_control;
    QString m_text;
    QStringList m_tabs;
};

// The contrast of a control's text against what lies behind it: the window is drawn with the
// text and without it; the pixels that differ are the text, and the strongest of them (the
// cores of the strokes) against the same pixel without text is its contrast.
double textContrast(QWidget* window, QWidget* control) {
    // The window is drawn and not the control by itself, so that whatever shows through a
    // transparent label is in the picture. That needs the control's rectangle in window
    // coordinates.
    const QRect area(control->mapTo(window, QPoint()), control->size());
    QApplication::processEvents();
    // Both pictures get the same format without alpha, so a pixel differs only where its colour
    // does.
    const QImage with = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QImage without;
    {
        // The object must live until the second picture is taken; the closing brace then gives the
        // text back before anything else is measured.
        const TextTakenAway away(control);
        without = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }
    double best = 0.0;
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                // Smoothed edge pixels mix text and background and come out weaker, which is why
                // the maximum is kept. Three differing pixels or fewer count as no text, and the
                // 0.0 returned then lies below any limit.
                ++differing;
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
            }
    // No text drawn at all is a failure too.
    return differing >= 4 ? best : 0.0;
}

// Setting a colour without naming a group sets it for active, inactive and disabled controls
// alike. White on the window grey of 53 measures about 1.05 / 0.086 = 12:1.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    return dark;
}

// Backgrounds are black and texts white throughout. Only the selection is reversed: black on its
// bright blue measures about 14:1, where white would reach barely 1.5:1.
QPalette highContrastPalette() {
    QPalette high;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                           QPalette::AlternateBase, QPalette::ToolTipBase})
        high.setColor(role, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        high.setColor(role, Qt::white);
    high.setColor(QPalette::Highlight, QColor(0x1A, 0xEB, 0xFF));
    high.setColor(QPalette::HighlightedText, Qt::black);
    return high;
}

struct Measured {
    QString name;
    double ratio;
};

// Controls must lie inside the window, since their positions are mapped to it. Hidden ones are
// left out without a word, so the result can be shorter than the list; the window stays shown and
// the caller hides it.
QList<Measured> measure(QWidget* window, const QList<QWidget*>& controls) {
    window->show();
    QApplication::processEvents();
    QList<Measured> result;
    for (QWidget* control : controls)
        if (control->isVisible())
            result.append({window->objectName() + u'.' + control->objectName(),
                           textContrast(window, control)});
    return result;
}

} // namespace

// Qt Test runs initTestCase() once, then everyTextCanBeRead() for each palette row with cleanup()
// after each of them, so every row starts with new windows and a new folder.
class TestPalettes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTextCanBeRead_data();
    void everyTextCanBeRead();
    void cleanup();

private:
    // A member and not a local: a failed check returns from the test at once, and cleanup() must
    // still be able to destroy the windows before the folder goes.
    std::unique_ptr<ProgramFolder> m_folder;
    QPalette m_default;
};

void TestPalettes::initTestCase() {
    // A fixed style makes the measured pixels independent of the desktop's own. The palette is
    // read after it, because setting a style may change the application's palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_default = QApplication::palette();
}

void TestPalettes::cleanup() {
    destroyWindows();
    m_folder.reset();
    QApplication::setPalette(m_default);
}

void TestPalettes::everyTextCanBeRead_data() {
    QTest::addColumn<QPalette>("palette");
    // The rows are built before the first of them sets a palette, so this is still the palette the
    // program starts with.
    QTest::newRow("default") << QApplication::palette();
    QTest::newRow("dark") << darkPalette();
    QTest::newRow("high contrast") << highContrastPalette();
}

void TestPalettes::everyTextCanBeRead() {
    QFETCH(QPalette, palette);
    // Set before the windows are made, so that colours taken from the palette during their
    // construction are measured too.
    QApplication::setPalette(palette);
    m_folder = std::make_unique<ProgramFolder>();
    // A text area with nothing in it would show no differing pixels and measure 0.0, so the files
    // get words before the windows are created.
    m_folder->write(QStringLiteral("System/Warnings.txt"), "WWWW MMMM\r\n");
    m_folder->write(QStringLiteral("System/SentMessages.txt"), "WWWW MMMM\r\n");
    m_folder->write(QStringLiteral("System/Replacement.txt"), "WWWW;MMMM\r\n");
    createWindows();

    QList<Measured> all;
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText(QStringLiteral("WWWW MMMM\nTo: x@example.org\n"));
    // measure() would skip these if they were hidden, so they are shown first.
    for (QWidget* shown : std::initializer_list<QWidget*>{
             control<QLabel>(Form1, "PortLabel1"), control<QLineEdit>(Form1, "TorPort1"),
             control<QLabel>(Form1, "OutfileLbl1"), control<BannerPanel>(Form1, "ColPanel1")})
        shown->show();
    const QList<QWidget*> mainControls = {control<QPlainTextEdit>(Form1, "Memo1"),
                                          control<StyledButton>(Form1, "AddQuotePrefix1"),
                                          control<StyledButton>(Form1, "Sent1"),
                                          control<StyledButton>(Form1, "Clear1"),
                                          control<StyledButton>(Form1, "NewsBasicHerders1"),
                                          control<StyledButton>(Form1, "MailBasicHerders1"),
                                          control<QLabel>(Form1, "UseTorLbl1"),
                                          control<QLabel>(Form1, "PortLabel1"),
                                          control<QLineEdit>(Form1, "TorPort1"),
                                          control<QLabel>(Form1, "OutfileLbl1"),
                                          control<BannerPanel>(Form1, "ColPanel1"),
                                          control<QSpinBox>(Form1, "FloatSpinEdit1"),
                                          control<QLabel>(Form1, "MarginOnOffLbl1"),
                                          control<StyledButton>(Form1, "Help1"),
                                          control<StyledButton>(Form1, "ReplaceEdit1"),
                                          control<StyledButton>(Form1, "WordCheck1"),
                                          control<BannerPanel>(Form1, "HeaderGroupsPanel1"),
                                          control<BannerPanel>(Form1, "RelayPanel1"),
                                          control<StyledButton>(Form1, "Send1"),
                                          control<StyledButton>(Form1, "Close1"),
                                          control<StyledButton>(Form1, "Config2"),
                                          control<StyledButton>(Form1, "Config1"),
                                          control<BannerPanel>(Form1, "SelectRelay1")};
    all += measure(Form1, mainControls);
    // The banners, each in turn over the message area.
    for (QWidget* banner :
         std::initializer_list<QWidget*>{control<BannerPanel>(Form1, "SendingPanel1"),
                                         control<BannerPanel>(Form1, "TorSendingPanel1"),
                                         control<BannerPanel>(Form1, "WarningPanelL1")}) {
        // Anything lying over a banner would be drawn in its place, so the relay hint, already
        // measured above, is hidden and the banner raised.
        control<BannerPanel>(Form1, "SelectRelay1")->hide();
        banner->show();
        banner->raise();
        // The text of WarningPanelL1 is measured on the label WarningLabel1; the other two banners
        // carry their text themselves.
        all += measure(Form1, {banner == control<BannerPanel>(Form1, "WarningPanelL1")
                                   ? static_cast<QWidget*>(control<QLabel>(Form1, "WarningLabel1"))
                                   : banner});
        banner->hide();
    }

    control<StyledButton>(Form1, "WordCheck1")->click();
    all += measure(Form3, {Form3->Memo1, Form3->Close1, Form3->Cancel1});
    Form3->hide();
    control<StyledButton>(Form1, "Sent1")->click();
    all += measure(Form4, {Form4->Memo1, Form4->Scrub1, Form4->Close1});
    Form4->hide();
    control<StyledButton>(Form1, "ReplaceEdit1")->click();
    all += measure(Form2, {Form2->F2Memo1, Form2->Close1});
    Form2->hide();
    control<StyledButton>(Form1, "Help1")->click();
    // Memo3 is measured with this tab in front; on a page that is not shown it would be skipped.
    Form5->TabControl1->setCurrentIndex(2);
    all += measure(Form5,
                   {Form5->TabControl1, control<QPlainTextEdit>(Form5, "Memo3"), Form5->Close1});
    Form5->hide();
    Form6->show();
    all += measure(Form6, {Form6->UseTorLbl1, Form6->TorPort1, Form6->Change1, Form6->Cancel1});

    // Every weak text is collected before the test fails, so one run names them all with their
    // ratios, such as "3.20:1".
    QStringList poor;
    for (const Measured& m : std::as_const(all))
        if (m.ratio < 4.5)
            poor.append(QStringLiteral("%1 %2:1").arg(m.name).arg(m.ratio, 0, 'f', 2));
    // Guards against a pass by skipping: 23 main controls, 3 banners and 15 in the other windows
    // make 41, so at most 10 may be hidden.
    QVERIFY(all.size() > 30);
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
