/*
 * Builds the Form5 dialog and switches its three overlapping pages, which share one area below a
 * tab bar. The constructor creates the widgets and layout rules, but the two picture labels stay
 * empty until the first showEvent, when makePictures draws the annotated pixmaps from the parent's
 * top-level window. Those pixmaps are kept at full size, and fitPictures derives what the labels
 * show from them, both after drawing and through the layout's custom rule. The "Close" button only
 * hides the window, so the pixmaps, the selected tab and the once-only flags outlast it.
 */
#include "dialogs/helpwindow.h"

#include "dialogs/errorreport.h"
#include "dialogs/helppictures.h"
#include "settings/windowgeometry.h"
#include "widgets/designcolours.h"
#include "widgets/designfonts.h"
#include "widgets/resizing.h"
#include "widgets/styledbutton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QWindow>

// The help window: three tabs over two pictures of the main window and the help text.

OnDemand<TForm5> Form5;

namespace {

// These are tab indexes, so they must match the order in which the constructor adds the captions:
// "Graphic" is added second and gets index 1.
constexpr int kTabSimple = 0;
constexpr int kTabGraphic = 1;
constexpr int kTabText = 2;

const QString kSimpleCover = QStringLiteral(
    "To write a news message: click \"News\". Type the group after \"Newsgroups: \" and the "
    "title after \"Subject: \", leave one blank line below the headers, then type your "
    "text.\n\n"
    "To write a mail message: click \"Mail\". Type the address after \"To: \" and the title "
    "after \"Subject: \", leave one blank line below the headers, then type your text.\n\n"
    "Choose a relay from \"Relays\" and press \"Send\". The remailer's report replaces the "
    "text; Ctrl+Z brings your message back.");

const QString kGraphicCover = QStringLiteral(
    "Message area: the headers (From:, To: or Newsgroups:, Chain:, Subject:), one blank "
    "line, then the text. Right-click it for \"Re: Format\" and \"Add options\".");

Callout callout(std::initializer_list<const char*> controls, const char* text,
                QPointF anchor = QPointF(0.5, 0.5)) {
    Callout result;
    for (const char* name : controls)
        result.controls.append(QString::fromLatin1(name));
    result.text = QString::fromUtf8(text);
    result.anchor = anchor;
    return result;
}

// The controls a new user needs.
QList<Callout> simpleCallouts() {
    // The strings in braces are object names, not captions, so renaming a control means changing
    // them here too. The anchor (0.97, 0.45) ends the Memo1 line near that control's right edge,
    // 97% across and 45% down.
    return {
        callout({"Clear1"}, "Clear: empty the message area"),
        callout({"NewsBasicHerders1"}, "News: start a news message"),
        callout({"MailBasicHerders1"}, "Mail: start a mail message"),
        callout({"HeaderGroupsPanel1"}, "Templetes: insert a saved group of headers"),
        callout({"UseTOR1"}, "Use TOR: send through your Tor client"),
        callout({"Help1"}, "?: this help"),
        callout({"Memo1"}, "Write the headers and the message here", QPointF(0.97, 0.45)),
        callout({"RelayPanel1"}, "Relays: choose the relay that sends"),
        callout({"Send1"}, "Send: check and send the message"),
        callout({"Close1"}, "Close: end the program"),
    };
}

// Every control, menu and option with its role; small neighbours share a label.
QList<Callout> graphicCallouts() {
    // Grouping brings 23 controls down to sixteen labels, which all need room in the same picture.
    return {
        callout({"AddQuotePrefix1"}, "Quote: \"> \" before each line from the caret's line down"),
        callout({"Sent1"}, "Sent: view or scrub the saved messages"),
        callout({"Clear1"}, "Clear: empty the message area (Ctrl+Z undoes)"),
        callout({"NewsBasicHerders1", "MailBasicHerders1"},
                "News, Mail: start from a template (right-click: Edit...)"),
        callout({"HeaderGroupsPanel1"}, "Templetes: insert a header group (right-click: Edit...)"),
        callout({"UseTOR1", "TorPort1"},
                "Use TOR: send through Tor; (port): Tor's SOCKS port, click to change "
                "(right-click: Tor parameters)"),
        callout({"OutfileSendTo1"},
                "outfile: write to the pool only; right-click the bar to show it or to send "
                "dummy messages"),
        callout({"ColPanel1"}, "Column of the caret while you type"),
        callout({"FloatSpinEdit1", "MarginOnOff1"}, "Margin: wrap sent text at 40 to 132, on/off"),
        callout({"Help1", "ReplaceEdit1", "WordCheck1"},
                "?: this help; R: replacement pairs; W: flagged words"),
        callout({"SaveMsgs1", "Margin1"},
                "Folder: save sent messages; \u21b5: word wrap of the message area"),
        callout({"Memo1"},
                "Message area. Right-click: Re: Format (a copied article into a reply), "
                "Add options",
                QPointF(0.03, 0.6)),
        callout({"RelayPanel1"}, "Relays: choose the relay (right-click: Edit...)"),
        callout({"Send1"}, "Send: check, ask about flagged words, save, run the remailer"),
        callout({"Close1"}, "Close: offer to scrub saved messages, save settings, end"),
        callout({"Config2", "Config1"}, "cfg?: remailer documentation; cfg: edit pelm.cfg"),
    };
}

} // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Help"));
    // A title bar without buttons: the window closes through its own "Close" (or Esc). A
    // plain window, not a dialog: it is larger than the main window and would hide it
    // wholly if the window manager kept it above; a click on the main window brings that up.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(959, 648);
    setModal(false);
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, design::kSilver);
    setPalette(silver);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setFont(verdana(11));
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(false);
    for (const char* caption : {"Simple", "Graphic", "Text"})
        TabControl1->addTab(QString::fromLatin1(caption));
    TabControl1->setGeometry(0, 0, 959, 25);
    TabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 25px; padding: 0 12px; }"));

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(0, 26, 960, 591);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 26, 960, 591);
    Image2->hide();
    // A larger window shows the pictures in its middle.
    Image3->setAlignment(Qt::AlignCenter);
    Image2->setAlignment(Qt::AlignCenter);
    Memo3 = new QPlainTextEdit(helpText(), this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    // The text area starts one pixel left of the window and ends two pixels past its 959-pixel
    // width, so its outermost columns are clipped.
    Memo3->setGeometry(-1, 26, 962, 591);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo3->setFont(verdana(13));
    // Read, selected and copied, never changed; Tab goes on to the next control.
    Memo3->setReadOnly(true);
    // Must follow setReadOnly, which replaces the interaction flags with its own set; in the other
    // order, selecting by keyboard would be lost.
    Memo3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo3->setTabChangesFocus(true);
    Memo3->hide();

    Close1 = new StyledButton(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(444, 621, 75, 24);
    Close1->setToolTip(QStringLiteral("Close the help (Esc)"));

    // Larger, the pictures and the text take the room; "Close" stays in the middle below.
    DesignLayout* layout = makeResizable(this, size(), QSize(400, 240));
    layout->follow(TabControl1, DesignLayout::Grow, DesignLayout::Stay);
    for (QWidget* page : std::initializer_list<QWidget*>{Image3, Image2, Memo3})
        layout->follow(page, DesignLayout::Grow, DesignLayout::Grow);
    layout->follow(Close1, DesignLayout::Centre, DesignLayout::Move);
    // The size argument is ignored because fitPictures reads the current size of each label.
    // Before the first showing the pixmaps are null and the rule changes nothing.
    layout->setCustomRule([this](QSize) { fitPictures(); });
    keepGeometryWhenHidden(this);

    // Connected only after the pages exist: adding the first tab already changes the current
    // index, and the handler uses all three page pointers. The starting state therefore comes from
    // the hide() calls above, which leave Image3 visible for tab 0.
    connectGuarded(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
    connectGuarded(Close1, &QPushButton::clicked, this, [this] { Close1Click(); });
}

// Runs at each showing, and also when the window is restored from being minimised, so the two
// flags limit the drawing and the first placement to one time each.
void TForm5::showEvent(QShowEvent* event) {
    // Owned by the main window, but not kept above it by the window manager (see above).
    if (QWindow* window = windowHandle())
        window->setTransientParent(nullptr);
    QDialog::showEvent(event);
    if (!m_pictured)
        makePictures();
    if (!m_centred) {
        m_centred = true;
        placeAtFirstShowing(this);
    }
}

void TForm5::makePictures() {
    // Set before the drawing, so a show event arriving meanwhile, or one after an exception, does
    // not start it again. Later changes to the main window do not reach the pictures.
    m_pictured = true;
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const QString area = QStringLiteral("Memo1");
    // Drawn at the pictures' design size, whatever the window's size is now.
    const QSize size(960, 591);
    // The layout values are picture size, image scale, font pixels and label width. Ten labels
    // leave room for a larger image and wider text here than the sixteen of the detailed picture,
    // which uses 0.6, 10 and 118.
    m_simplePicture = annotatedWindowPicture(mainWindow, area, kSimpleCover, simpleCallouts(),
                                             {size, 0.66, 12, 170});
    m_graphicPicture = annotatedWindowPicture(mainWindow, area, kGraphicCover, graphicCallouts(),
                                              {size, 0.6, 10, 118});
    // Any earlier resize found null pixmaps and set nothing, so the labels get their first images
    // here.
    fitPictures();
}

// Scales from the stored originals each time, so shrinking and enlarging the window repeatedly
// does not blur the result. Pictures are never enlarged: a 960 x 591 picture in a 640 x 591 label
// becomes 640 x 394, while in a larger label it keeps its size.
void TForm5::fitPictures() {
    const auto fit = [](QLabel* image, const QPixmap& picture) {
        if (picture.isNull())
            return;
        const QSize room = image->size();
        if (picture.width() <= room.width() && picture.height() <= room.height())
            image->setPixmap(picture);
        else
            image->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // Both labels are fitted, including the hidden one, so changing tabs needs no further scaling.
    fit(Image3, m_simplePicture);
    fit(Image2, m_graphicPicture);
}

// The pages overlap, so each change sets the visibility of all three and leaves just the one that
// matches the index.
void TForm5::TabControl1Change() {
    const int tab = TabControl1->currentIndex();
    Image3->setVisible(tab == kTabSimple);
    Image2->setVisible(tab == kTabGraphic);
    Memo3->setVisible(tab == kTabText);
}

// Hiding keeps the object alive, so the next showing reuses its pictures and selected tab.
void TForm5::Close1Click() {
    hide();
}
