#include "dialogs/helpwindow.h"

#include "dialogs/errorreport.h"
#include "dialogs/helppictures.h"
#include "widgets/styledbutton.h"
#include "widgets/windowplacement.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>

// The help window: three tabs over two pictures of the main window and the help text.

TForm5* Form5 = nullptr;

namespace {

constexpr int kTabSimple = 0;
constexpr int kTabGraphic = 1;
constexpr int kTabText = 2;

QFont verdana(int pixels) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    return font;
}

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

QList<Callout> simpleCallouts() {
    return {
        {QStringLiteral("NewsBasicHerders1"), QStringLiteral("News: start a news message")},
        {QStringLiteral("MailBasicHerders1"), QStringLiteral("Mail: start a mail message")},
        {QStringLiteral("HeaderGroupsPanel1"),
         QStringLiteral("Templetes: insert a saved group of headers")},
        {QStringLiteral("Clear1"), QStringLiteral("Clear: empty the message area")},
        {QStringLiteral("UseTOR1"), QStringLiteral("Use TOR: send through your Tor client")},
        {QStringLiteral("Help1"), QStringLiteral("?: this help")},
        {QStringLiteral("Memo1"), QStringLiteral("Write the headers and the message here"),
         QPointF(0.85, 0.8)},
        {QStringLiteral("RelayPanel1"), QStringLiteral("Relays: choose the relay that sends")},
        {QStringLiteral("Send1"), QStringLiteral("Send: check and send the message")},
        {QStringLiteral("Close1"), QStringLiteral("Close: end the program")},
    };
}

QList<Callout> graphicCallouts() {
    return {
        {QStringLiteral("AddQuotePrefix1"),
         QStringLiteral("Quote: put \"> \" before every line from the caret's line down")},
        {QStringLiteral("Sent1"), QStringLiteral("Sent: view or scrub the saved messages")},
        {QStringLiteral("Clear1"), QStringLiteral("Clear: empty the message area (Ctrl+Z undoes)")},
        {QStringLiteral("NewsBasicHerders1"),
         QStringLiteral("News: news template (right-click: Edit...)")},
        {QStringLiteral("MailBasicHerders1"),
         QStringLiteral("Mail: mail template (right-click: Edit...)")},
        {QStringLiteral("HeaderGroupsPanel1"),
         QStringLiteral("Templetes: insert a header group (right-click: Edit...)")},
        {QStringLiteral("UseTOR1"),
         QStringLiteral("Use TOR: send through Tor (right-click: Tor parameters)")},
        {QStringLiteral("TorPort1"),
         QStringLiteral("(port): Tor SOCKS port, shown in Tor mode; click to change")},
        {QStringLiteral("OutfileSendTo1"),
         QStringLiteral("outfile: write to the pool only (shown from the bar's right-click menu)")},
        {QStringLiteral("Panel20"),
         QStringLiteral("Right-click the bar: Show outfile checkbox, Send Dummy Msgs upon Send"),
         QPointF(0.705, 0.5)},
        {QStringLiteral("ColPanel1"),
         QStringLiteral("Caret column, shown while you type in the message area")},
        {QStringLiteral("FloatSpinEdit1"), QStringLiteral("Margin: wrap width, 40 to 132")},
        {QStringLiteral("MarginOnOff1"), QStringLiteral("Margin on/off for sending")},
        {QStringLiteral("Help1"), QStringLiteral("?: this help")},
        {QStringLiteral("ReplaceEdit1"), QStringLiteral("R: edit the replacement pairs")},
        {QStringLiteral("WordCheck1"), QStringLiteral("W: edit the flagged words")},
        {QStringLiteral("SaveMsgs1"),
         QStringLiteral("Save post: keep sent messages (open folder)")},
        {QStringLiteral("Margin1"), QStringLiteral("Wordwrap of the message area on screen")},
        {QStringLiteral("Memo1"),
         QStringLiteral("Right-click: Re: Format (copied article into a reply), Add options"),
         QPointF(0.5, 0.75)},
        {QStringLiteral("RelayPanel1"),
         QStringLiteral("Relays: choose the relay (right-click: Edit...)")},
        {QStringLiteral("Send1"),
         QStringLiteral("Send: check headers, flagged words, save, run the remailer")},
        {QStringLiteral("Close1"),
         QStringLiteral("Close: offer to scrub saved messages, save settings, end")},
        {QStringLiteral("Config2"), QStringLiteral("cfg?: the remailer's documentation")},
        {QStringLiteral("Config1"), QStringLiteral("cfg: edit the remailer's pelm.cfg")},
    };
}

} // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Help"));
    // A title bar without buttons: the window closes through its own "Close" (or Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(959, 648);
    setModal(false);
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setFont(verdana(11));
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(false);
    for (const char* caption : {"Simple", "Graphic", "Text"})
        TabControl1->addTab(QString::fromLatin1(caption));
    TabControl1->setGeometry(0, 0, 959, 25);
    TabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 23px; padding: 0 12px; }"));

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(0, 26, 960, 591);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 26, 960, 591);
    Image2->hide();
    Memo3 = new QPlainTextEdit(helpText(), this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setGeometry(-1, 26, 962, 591);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo3->setFont(verdana(13));
    Memo3->hide();

    Close1 = new StyledButton(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(444, 621, 75, 24);

    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { runGuarded(this, [this] { TabControl1Change(); }); });
    connect(Close1, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Close1Click(); }); });
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_pictured)
        makePictures();
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
}

void TForm5::makePictures() {
    m_pictured = true;
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const QString area = QStringLiteral("Memo1");
    Image3->setPixmap(annotatedWindowPicture(mainWindow, area, kSimpleCover, simpleCallouts(),
                                             {Image3->size(), 0.66, 12, 170}));
    Image2->setPixmap(annotatedWindowPicture(mainWindow, area, kGraphicCover, graphicCallouts(),
                                             {Image2->size(), 0.6, 10, 150}));
}

void TForm5::TabControl1Change() {
    const int tab = TabControl1->currentIndex();
    Image3->setVisible(tab == kTabSimple);
    Image2->setVisible(tab == kTabGraphic);
    Memo3->setVisible(tab == kTabText);
}

void TForm5::Close1Click() {
    hide();
}
