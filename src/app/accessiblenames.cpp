#include "app/tform1.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <utility>

void TForm1::nameMainWindowControls() {
    TForm1& f = *this;
    // Glyph captions ("R", "W", "?", a folder picture) and design names say nothing to a
    // listener; these names do. Controls whose caption is their meaning and changes with the
    // state (the chosen relay on RelayPanel1, the warning text) are announced by that caption.
    // A hint is read out as the description: the toolkit takes the tool tip for it.
    const std::pair<QWidget*, const char*> names[] = {
        {f.Panel20, "Tool bar"},
        {f.AddQuotePrefix1, "Add quote prefix"},
        {f.Sent1, "Sent messages"},
        {f.Clear1, "Clear message"},
        {f.NewsBasicHerders1, "News headers"},
        {f.MailBasicHerders1, "Mail headers"},
        {f.HeaderGroups1, "Header template list"},
        {f.HeaderGroupsPanel1, "Header templates"},
        {f.Image3, "Open header template list"},
        {f.UseTOR1, "Use Tor"},
        {f.UseTorLbl1, "Use Tor"},
        {f.PortLabel1, "Tor port"},
        {f.TorPort1, "Tor SOCKS port"},
        {f.OutfileSendTo1, "Send to outfile only"},
        {f.OutfileLbl1, "Send to outfile only"},
        {f.ColPanel1, "Caret column"},
        {f.FloatSpinEdit1, "Margin column"},
        {f.MarginOnOff1, "Wrap at margin"},
        {f.MarginOnOffLbl1, "Wrap at margin"},
        {f.Help1, "Help"},
        {f.ReplaceEdit1, "Edit re-format pairs"},
        {f.WordCheck1, "Edit flagged words"},
        {f.SaveMsgs1, "Save sent messages"},
        {f.Margin1, "Word wrap"},
        {f.TorParametersBtn1, "Tor port"},
        {f.Memo1, "Message"},
        {f.Panel1, "Margin wrap"},
        {f.RelayCB1, "Relay list"},
        {f.RelayPanel2, "Open relay list"},
        {f.Image2, "Open relay list"},
        {f.Build1, "Build number"},
        {f.Send1, "Send"},
        {f.Close1, "Close"},
        {f.SaveCaption1, "Saved caption"},
        {f.SocatIP1, "Tunnel address"},
        {f.SocatPort1, "Tunnel port"},
        {f.Config2, "Remailer documentation"},
        {f.Config1, "Edit remailer configuration"},
        {f.SendingPanel1, "Sending"},
        {f.TorSendingPanel1, "Sending with Tor"},
        {f.SelectRelay1, "Select a relay"},
        {f.Label3, "The relay list is below"},
        {f.WarningPanelL1, "Warning"},
    };
    for (const auto& [control, name] : names) {
        if (control)
            control->setAccessibleName(QString::fromUtf8(name));
    }

    // Hints for the controls the design left without one: a pointer resting on any button,
    // banner or check box says what it does (and a screen reader reads it as the
    // description). The design's own hints stay as they are.
    const std::pair<QWidget*, const char*> hints[] = {
        {f.AddQuotePrefix1, "Quote: put \"> \" before each line from the caret's line down"},
        {f.Sent1, "View or scrub the saved sent messages"},
        {f.Clear1, "Empty the message area (Ctrl+Z brings the text back)"},
        {f.NewsBasicHerders1, "Start a news message from the news template (right-click: edit it)"},
        {f.MailBasicHerders1, "Start a mail message from the mail template (right-click: edit it)"},
        {f.HeaderGroupsPanel1, "Insert a saved group of headers (right-click: edit the groups)"},
        {f.UseTOR1, "Send through your Tor client (right-click: Tor parameters)"},
        {f.UseTorLbl1, "Send through your Tor client (right-click the box: Tor parameters)"},
        {f.PortLabel1, "Tor's SOCKS port: click the box, or press Space on it, to change it"},
        {f.ColPanel1, "Column of the caret in the message"},
        {f.RelayPanel1, "Choose the relay that sends the message (right-click: edit the list)"},
        {f.RelayPanel2, "Choose the relay that sends the message (right-click: edit the list)"},
        {f.Send1, "Check the message and send it (Ctrl+Enter)"},
        {f.Close1, "End the program: offers to scrub the saved messages, saves the settings"},
        {f.Config2, "Open the remailer's documentation (Doc/pelm.html)"},
        {f.Config1, "Edit the remailer's configuration (pelm.cfg)"},
    };
    for (const auto& [control, hint] : hints) {
        if (control && control->toolTip().isEmpty())
            control->setToolTip(QString::fromUtf8(hint));
    }
}
