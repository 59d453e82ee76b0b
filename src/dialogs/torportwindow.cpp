#include "dialogs/torportwindow.h"

#include "core/textlines.h"
#include "core/tunnel.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "dialogs/windowsettings.h"
#include "settings/inipropstorage.h"
#include "widgets/designcolours.h"
#include "widgets/designfonts.h"
#include "widgets/styledbutton.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

// The Tor port window.

OnDemand<TForm6> Form6;

namespace {

using design::kNavy;
using design::kWindow;

} // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Change Tor port number"));
    // A tool window with a title bar but no buttons on it.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(183, 76);
    setModal(false);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kWindow);
    setPalette(colours);
    setFont(verdana(11, true));

    UseTorLbl1 = new QLabel(QStringLiteral("TOR port:"), this);
    UseTorLbl1->setObjectName(QStringLiteral("UseTorLbl1"));
    setTextColour(UseTorLbl1, kNavy);
    UseTorLbl1->move(42, 16);
    UseTorLbl1->adjustSize();

    TorPort1 = new QLineEdit(QStringLiteral("9050"), this);
    TorPort1->setObjectName(QStringLiteral("TorPort1"));
    TorPort1->setGeometry(99, 15, 41, 18);
    TorPort1->setAlignment(Qt::AlignCenter);
    TorPort1->setMaxLength(5);
    TorPort1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TorPort1));
    setTextColour(TorPort1, kNavy);
    TorPort1->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    TorPort1->setToolTip(QStringLiteral("Tor's SOCKS port (AdvOR = 9050; TBB = 9150)"));

    Change1 = new StyledButton(QStringLiteral("Change"), this);
    Change1->setObjectName(QStringLiteral("Change1"));
    Change1->setGeometry(26, 48, 64, 24);
    Change1->setDefault(true); // Enter in the port box changes it
    Cancel1 = new StyledButton(QStringLiteral("Cancel"), this);
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setGeometry(93, 48, 64, 24);
    Cancel1->setAutoDefault(false);
    Change1->setToolTip(QStringLiteral("Use this port (Enter)"));
    Cancel1->setToolTip(QStringLiteral("Keep the port as it was (Esc)"));

    connectGuarded(Change1, &QPushButton::clicked, this, [this] { Change1Click(); });
    connectGuarded(Cancel1, &QPushButton::clicked, this, [this] { Cancel1Click(); });

    // Saved when the window closes; the program also saves it when it ends (app/windows.cpp).
    IniPropStorage1 = new TIniPropStorage(this, QStringLiteral("TorPort1.Text"));
    reportSettingsSaveFailures(this, IniPropStorage1);
    FormCreate();
    {
        // The automatic restore after creation finds everything in place; a file that
        // cannot be read was reported just now.
        const SilencedFailures quiet;
        restoreWindowSettings(this, IniPropStorage1);
    }
    m_portInUse = TorPort1->text();
}

void TForm6::FormCreate() {
    restoreWindowSettings(this, IniPropStorage1);
}

// Left and top as the design computes them from the window it belongs to, at the first
// showing only (that window has its own place by then); afterwards it stays where the user
// left it.
void TForm6::placeOverOwner() {
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QRect outer = owner->frameGeometry();
    const int frameWidth = outer.width() - owner->width();
    const int ownWidth = width() + frameWidth;
    move(outer.left() + outer.width() / 2 - ownWidth / 2 + 23, outer.top() + 39);
}

void TForm6::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        placeOverOwner();
    }
    QDialog::showEvent(event);
    // The port is what the user came to change.
    TorPort1->setFocus(Qt::OtherFocusReason);
    TorPort1->selectAll();
}

void TForm6::Change1Click() {
    if (!core::isTunnelPort(core::trimmed(TorPort1->text()))) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1,
                      QStringLiteral("C*The Tor port must be a number from 1 to 65535."));
        TorPort1->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_portInUse = core::trimmed(TorPort1->text());
    emit portChanged(m_portInUse);
    close();
}

void TForm6::Cancel1Click() {
    TorPort1->setText(m_portInUse);
    close();
}

void TForm6::showForPort(const QString& portInUse) {
    m_portInUse = portInUse;
    TorPort1->setText(portInUse);
}

void TForm6::FormCloseQuery() {
    IniPropStorage1->SaveReportingFailure();
}

void TForm6::SaveSettings() {
    IniPropStorage1->Save();
}

void TForm6::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    event->accept();
}

void TForm6::reject() {
    runGuarded(this, [this] { Cancel1Click(); });
}
