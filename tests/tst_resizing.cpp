// Windows that follow their size: the design look at the design size, the message area (or a
// window's text) taking the room, the groups that keep to an edge, the minimum, maximising,
// and the size, place and state kept in the settings file.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/inifile.h"
#include "dialogs/editorwindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "settings/inipropstorage.h"
#include "support/controls.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// Client size the windows' layout is drawn for. The expected places below are design coordinates
// plus the growth beyond this size: the message area starts at y 26 and is 498 high, so it ends at
// 524 and leaves 32 rows of the 556 for the bottom row.
const QSize kDesign(943, 556);

// Screen area without the task bar or panels, so limits taken from it are those a maximised window
// meets.
QRect freeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Every control of the window with its place, by name.
QMap<QString, QRect> places(QWidget* window) {
    // The key joins the control's name and its parent's, because controls in different panels may
    // share a name; two alike in both would overwrite each other. Unnamed controls and Qt's
    // internal "qt_" ones are left out. Each rectangle is relative to the control's own parent.
    QMap<QString, QRect> result;
    for (QWidget* control : window->findChildren<QWidget*>())
        if (!control->objectName().isEmpty() && !control->objectName().startsWith(u"qt_"))
            result.insert(control->objectName() + u'@' + control->parentWidget()->objectName(),
                          control->geometry());
    return result;
}

// The top bar's controls the user can see, in the window's coordinates.
QList<std::pair<QString, QRect>> visibleBarControls() {
    QList<std::pair<QString, QRect>> result;
    // Inside the loop the variable "control" hides the helper template of that name, hence the
    // "::" in the conditions. isVisibleTo() asks whether the control would show if Form1 did, so
    // the list does not depend on Form1 being on screen. The order is that of the children, which
    // lets a caller compare two lists by index.
    for (QWidget* control :
         control<QFrame>(Form1, "Panel20")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(Form1) &&
            control != ::control<StyledButton>(Form1, "TorParametersBtn1") &&
            control != static_cast<QWidget*>(::control<QComboBox>(
                           Form1, "HeaderGroups1"))) // under its banner by design
            result.append(
                {control->objectName(), QRect(control->mapTo(Form1, QPoint()), control->size())});
    return result;
}

// Loads the file afresh on each call, so call it after the action that saves; a copy fetched
// earlier does not follow later writes.
core::IniFile settingsFile() {
    return core::IniFile::load(TIniPropStorage::IniFileName());
}

} // namespace

// Each test gets its own program folder and newly made windows, so no size or setting passes from
// one test to the next. Within a test, destroyWindows() followed by createWindows() stands for a
// restart of the program on the same folder.
class TestResizing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void resizableAndMaximisable();
    void designSizeAfterAnyResizeIsAsBuilt();
    void largerWindowGivesTheRoomToTheMessage();
    void narrowWindowPutsTheBarOnMoreRows_data();
    void narrowWindowPutsTheBarOnMoreRows();
    void minimumSize();
    void maximised();
    void geometryKept();
    void savedGeometryLargerThanTheScreen();
    void fileWithoutGeometryOpensAsBuilt();
    void dataWindowsFollowTheirSize_data();
    void dataWindowsFollowTheirSize();

private:
    std::unique_ptr<ProgramFolder> m_folder;
};

// The folder comes first because the settings file the windows work with lies in it.
void TestResizing::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
}

// Reverse order of init(): the windows go while their folder still exists.
void TestResizing::cleanup() {
    destroyWindows();
    m_folder.reset();
}

void TestResizing::resizableAndMaximisable() {
    QCOMPARE(Form1->size(), kDesign);
    // QWIDGETSIZE_MAX is Qt's default limit, so this fails as soon as a fixed or maximum size is
    // set on the window.
    QCOMPARE(Form1->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::MSWindowsFixedSizeDialogHint));
    for (QWidget* window : std::initializer_list<QWidget*>{Form3, Form4, Form5, Form2}) {
        QVERIFY2(window->maximumSize().width() == QWIDGETSIZE_MAX,
                 qPrintable(window->objectName()));
        QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    }
}

// Pixel for pixel: a window made larger, smaller and back looks exactly as one never resized.
void TestResizing::designSizeAfterAnyResizeIsAsBuilt() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Showing the window may already have changed its size on a small screen, so the reference is
    // taken only after asking for the design size again.
    Form1->resize(kDesign);
    const QMap<QString, QRect> built = places(Form1);
    const QImage look = Form1->grab().toImage();
    // Larger, then very small, then narrow but tall, so that each step starts from a different
    // layout. The design size must come last, since the places and the picture are compared at
    // that size; rounding errors that add up from step to step would show here.
    for (const QSize size : {QSize(1200, 800), QSize(480, 220), QSize(700, 900), kDesign})
        Form1->resize(size);
    const QMap<QString, QRect> after = places(Form1);
    for (auto it = built.begin(); it != built.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    // The picture catches what the rectangles cannot, such as a changed font or a control drawn
    // over another.
    QCOMPARE(Form1->grab().toImage(), look);
}

void TestResizing::largerWindowGivesTheRoomToTheMessage() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QSize larger(1100, 700);
    if (!freeArea().size().expandedTo(larger).isValid())
        QSKIP("screen too small");
    Form1->resize(larger);
    // 1100x700 less 943x556 gives 157x144. Controls kept to the middle move by half of it in whole
    // pixels, 78 and 72: "Send1" goes from x 395 to 473 and "SendingPanel1" from (386, 253) to
    // (464, 325).
    const QSize grown = larger - kDesign;
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->geometry(),
             QRect(0, 26, 943 + grown.width(), 498 + grown.height()));
    QCOMPARE(control<QFrame>(Form1, "Panel20")->width(), larger.width());
    // The right-hand group keeps its distance from the right edge, the left one its place.
    QCOMPARE(control<StyledButton>(Form1, "Margin1")->geometry().right(), larger.width() - 4);
    QCOMPARE(control<QSpinBox>(Form1, "FloatSpinEdit1")->x(), 714 + grown.width());
    QCOMPARE(control<QCheckBox>(Form1, "UseTOR1")->pos(), QPoint(429, 4));
    // The bottom row keeps to the bottom; "Send" and "Close" to the middle.
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->pos(), QPoint(4, 529 + grown.height()));
    // QRect::right() is the last column inside the rectangle, x + width - 1. A value of 1100 - 9 =
    // 1091 therefore leaves eight free columns at the edge, not nine.
    QCOMPARE(control<StyledButton>(Form1, "Config1")->geometry().right(), larger.width() - 9);
    QCOMPARE(control<StyledButton>(Form1, "Config1")->y(), 533 + grown.height());
    QCOMPARE(control<StyledButton>(Form1, "Send1")->pos(),
             QPoint(395 + grown.width() / 2, 529 + grown.height()));
    QCOMPARE(control<StyledButton>(Form1, "Close1")->x(), 472 + grown.width() / 2);
    // The banners stay in the middle of the message area.
    QCOMPARE(control<BannerPanel>(Form1, "SendingPanel1")->pos(),
             QPoint(386, 253) + QPoint(grown.width() / 2, grown.height() / 2));
    QCOMPARE(control<BannerPanel>(Form1, "WarningPanelL1")->pos(),
             QPoint(357, 253) + QPoint(grown.width() / 2, grown.height() / 2));
}

// 853 and 640 are what a screen 1280 pixels wide offers at scales 1.5 and 2. 942 is one less than
// the design width, the first width at which the bar no longer has its designed room.
void TestResizing::narrowWindowPutsTheBarOnMoreRows_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("tor");
    QTest::addColumn<bool>("outfile");
    QTest::newRow("at 1.5x scale") << 853 << true << true;
    QTest::newRow("at 2x scale") << 640 << true << true;
    QTest::newRow("at 2x, modes hidden") << 640 << false << false;
    QTest::newRow("minimum") << 480 << true << true;
    QTest::newRow("one pixel narrower") << 942 << true << false;
}

void TestResizing::narrowWindowPutsTheBarOnMoreRows() {
    QFETCH(int, width);
    QFETCH(bool, tor);
    QFETCH(bool, outfile);
    // Visibility is set directly on the controls, not through the mode switches, so each row tests
    // the layout alone with a chosen set of controls in the bar. It must happen before the
    // reference list is taken below.
    control<QLabel>(Form1, "PortLabel1")->setVisible(tor);
    control<QLineEdit>(Form1, "TorPort1")->setVisible(tor);
    control<QCheckBox>(Form1, "OutfileSendTo1")->setVisible(outfile);
    control<QLabel>(Form1, "OutfileLbl1")->setVisible(outfile);
    control<BannerPanel>(Form1, "ColPanel1")->show();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->resize(kDesign);
    // Neighbours that touch by design may touch; no others.
    QSet<QString> touching;
    // Both loops run over the whole list, so each overlapping pair is stored in both orders and
    // the check further down can look it up in just one. intersects() needs at least one shared
    // pixel; controls that merely lie side by side do not count.
    const QList<std::pair<QString, QRect>> built = visibleBarControls();
    for (const auto& [name, place] : built)
        for (const auto& [other, otherPlace] : built)
            if (place.intersects(otherPlace))
                touching.insert(name + u' ' + other);
    Form1->resize(width, 400);
    // Makes sure the minimum size did not widen the window; otherwise the row would test another
    // width than the one it names.
    QCOMPARE(Form1->width(), width);
    const QList<std::pair<QString, QRect>> bar = visibleBarControls();
    // The same number of controls as at the design size: the bar may not make room by hiding one.
    // It also keeps the two lists comparable.
    QCOMPARE(bar.size(), built.size());
    for (qsizetype i = 0; i < bar.size(); ++i) {
        QVERIFY2(Form1->rect().contains(bar[i].second), qPrintable(bar[i].first));
        QVERIFY2(control<QFrame>(Form1, "Panel20")->geometry().contains(bar[i].second),
                 qPrintable(bar[i].first));
        for (qsizetype j = i + 1; j < bar.size(); ++j)
            QVERIFY2(!bar[i].second.intersects(bar[j].second) ||
                         touching.contains(bar[i].first + u' ' + bar[j].first),
                     qPrintable(bar[i].first + u' ' + bar[j].first));
    }
    // The message area starts right under the bar and ends above the bottom row.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->y(),
             control<QFrame>(Form1, "Panel20")->geometry().bottom());
    // The last row of the message area is 367, which leaves rows 368 to 399: the same 32 for the
    // bottom row as in the design, however many rows the bar takes.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->geometry().bottom(), 400 - 33);
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->height() > 40);
    // The bottom row: in the window, nothing over anything else.
    const QList<QWidget*> row = {
        control<BannerPanel>(Form1, "RelayPanel1"), control<StyledButton>(Form1, "Send1"),
        control<StyledButton>(Form1, "Close1"), control<StyledButton>(Form1, "Config2"),
        control<StyledButton>(Form1, "Config1")};
    for (qsizetype i = 0; i < row.size(); ++i) {
        QVERIFY(Form1->rect().contains(row[i]->geometry()));
        for (qsizetype j = i + 1; j < row.size(); ++j)
            QVERIFY2(!row[i]->geometry().intersects(row[j]->geometry()),
                     qPrintable(row[i]->objectName() + u' ' + row[j]->objectName()));
    }
    // The hint-only button stays out of sight below the bar.
    QVERIFY(!control<QFrame>(Form1, "Panel20")
                 ->rect()
                 .intersects(control<StyledButton>(Form1, "TorParametersBtn1")->geometry()));
}

void TestResizing::minimumSize() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Qt raises a requested size to the minimum, so asking for far too little ends exactly at the
    // minimum size.
    Form1->resize(100, 100);
    QCOMPARE(Form1->size(), Form1->minimumSize());
    QVERIFY(Form1->minimumWidth() <= 640 - 20); // fits a 1280-pixel screen at 2x
    QVERIFY(control<StyledButton>(Form1, "Send1")->isVisible());
    QVERIFY(Form1->rect().contains(control<StyledButton>(Form1, "Close1")->geometry()));
    // The button lies inside the bar, so its point is translated to window coordinates before it
    // is compared with the window's rectangle.
    QVERIFY(Form1->rect().contains(
        control<StyledButton>(Form1, "Margin1")->mapTo(Form1, QPoint(27, 17))));
}

void TestResizing::maximised() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->showMaximized();
    // The window system applies the state and the new size some time after the call, so both are
    // waited for; the 10 pixels below allow for a frame.
    QTRY_VERIFY(Form1->isMaximized());
    QTRY_VERIFY(Form1->width() >= freeArea().width() - 10);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->width(), Form1->width());
    QCOMPARE(control<StyledButton>(Form1, "Close1")->geometry().bottom(), Form1->height() - 4);
    // Closing is what saves the state, so the file is read only afterwards.
    QVERIFY(Form1->close());
    QCOMPARE(settingsFile().value(QStringLiteral("TApplication.Form1"),
                                  QStringLiteral("Form1_Maximized")),
             QStringLiteral("1"));

    destroyWindows();
    createWindows();
    // A plain show() on purpose: the maximised state must come from the settings file.
    Form1->show();
    QTRY_VERIFY(Form1->isMaximized());
}

void TestResizing::geometryKept() {
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Smaller than the design and off the corner of the free area, so that a window opened at its
    // default size cannot pass for a restored one.
    const QRect placed(freeArea().topLeft() + QPoint(20, 10), QSize(700, 450));
    Form1->resize(placed.size());
    Form1->move(placed.topLeft());
    // The move may take effect late; closing before it has would save the old place.
    QTRY_COMPARE(Form1->pos(), placed.topLeft());
    QVERIFY(Form1->close());
    const core::IniFile ini = settingsFile();
    const QString section = QStringLiteral("TApplication.Form1");
    QCOMPARE(ini.value(section, QStringLiteral("Form1_Width")), QStringLiteral("700"));
    QCOMPARE(ini.value(section, QStringLiteral("Form1_Height")), QStringLiteral("450"));
    QCOMPARE(ini.value(section, QStringLiteral("Form1_Maximized")), QStringLiteral("0"));

    destroyWindows();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->size(), placed.size());
    QTRY_COMPARE(Form1->pos(), placed.topLeft());
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->width(), 700);
}

void TestResizing::savedGeometryLargerThanTheScreen() {
    // write() takes a name relative to the folder, hence the last part of the path only. The file
    // has to be in place before createWindows(), and the test relies on destroyWindows() not
    // saving over it.
    m_folder->write(TIniPropStorage::IniFileName().section(u'/', -1),
                    "[TApplication.Form1]\r\nForm1_Left=-900\r\nForm1_Top=5000\r\n"
                    "Form1_Width=5000\r\nForm1_Height=4000\r\nForm1_Maximized=0\r\n");
    destroyWindows();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // frameGeometry() includes the title bar and borders, so the whole window has to be within
    // reach, not just its contents.
    QTRY_VERIFY2(freeArea().contains(Form1->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(Form1->x())
                                .arg(Form1->y())
                                .arg(Form1->width())
                                .arg(Form1->height())));
    // The size is cut down to the screen, not replaced by the design size; 20 pixels are allowed
    // for the frame.
    QVERIFY(Form1->width() >= freeArea().width() - 20);
    QVERIFY(Form1->rect().contains(control<StyledButton>(Form1, "Close1")->geometry()));
}

void TestResizing::fileWithoutGeometryOpensAsBuilt() {
    // A width that is no number, with the other keys absent, has to count as no saved geometry at
    // all: design size, centred.
    m_folder->write(TIniPropStorage::IniFileName().section(u'/', -1),
                    "[TApplication.Form1]\r\nForm1_Width=abc\r\n");
    destroyWindows();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // On a screen smaller than the design the window cannot open as built, so there only the last
    // check applies.
    if (freeArea().width() >= 943 && freeArea().height() >= 556) {
        QCOMPARE(Form1->size(), kDesign);
        const QPoint offCentre = Form1->frameGeometry().center() - freeArea().center();
        // Centres are whole pixels, so an even and an odd size can differ by one in each
        // direction; the sum of both may reach 2.
        QVERIFY(offCentre.manhattanLength() <= 2);
    }
    QVERIFY(freeArea().contains(Form1->frameGeometry()));
}

// Each row names a window, the text that takes the room, and a button of that window that keeps to
// the bottom. The names must match existing objects, as the test uses what it finds without a null
// check.
void TestResizing::dataWindowsFollowTheirSize_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("editor") << "Form3"
                            << "Memo1"
                            << "Cancel1";
    QTest::newRow("viewer") << "Form4"
                            << "Memo1"
                            << "Close1";
    QTest::newRow("help") << "Form5"
                          << "Memo3"
                          << "Close1";
    QTest::newRow("replacement pairs") << "Form2"
                                       << "F2Memo1"
                                       << "Close1";
}

void TestResizing::dataWindowsFollowTheirSize() {
    QFETCH(QString, window);
    QFETCH(QString, text);
    QFETCH(QString, button);
    // Reads the global pointer at each call, because createWindows() makes new windows and a
    // pointer fetched before is dangling afterwards.
    const auto find = [&]() -> QWidget* {
        if (window == QLatin1String("Form3"))
            return Form3;
        if (window == QLatin1String("Form4"))
            return Form4;
        if (window == QLatin1String("Form5"))
            return Form5;
        return Form2;
    };
    QWidget* shown = find();
    const QSize design = shown->size(); // as built, before a screen can narrow it
    auto* area = shown->findChild<QWidget*>(text);
    auto* press = shown->findChild<QWidget*>(button, Qt::FindDirectChildrenOnly);
    const QRect areaBuilt = area->geometry();
    const QRect pressBuilt = press->geometry();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QSize smaller = design - QSize(200, 150);
    shown->resize(smaller);
    // The exact differences below hold only if the minimum size did not stop the window on its way
    // down by 200x150.
    QCOMPARE(shown->size(), smaller);
    QCOMPARE(area->size(), areaBuilt.size() - QSize(200, 150));
    QCOMPARE(press->y(), pressBuilt.y() - 150);
    // Only the direction is checked, since how far a button moves sideways depends on which edge
    // or middle it keeps to.
    QVERIFY(press->x() < pressBuilt.x());
    QVERIFY(shown->rect().contains(press->geometry()));
    shown->resize(design);
    QCOMPARE(area->geometry(), areaBuilt);
    QCOMPARE(press->geometry(), pressBuilt);

    // Kept when it is hidden, given back when it is made again.
    const QSize chosen = (smaller - QSize(40, 30)).expandedTo(shown->minimumSize());
    shown->resize(chosen);
    // Hiding is enough to save these windows, where Form1 is closed in the tests above.
    shown->hide();
    QCOMPARE(settingsFile().value(QStringLiteral("TApplication.") + window,
                                  window + QStringLiteral("_Width")),
             QString::number(chosen.width()));
    destroyWindows();
    createWindows();
    // Fetched again: the old pointer, and "area" and "press" with it, went with destroyWindows().
    shown = find();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QCOMPARE(shown->size(), chosen);
    shown->hide();
}

QTEST_MAIN(TestResizing)
#include "tst_resizing.moc"
