#include "app/tform1.h"

#include "dialogs/windowsettings.h"
#include "settings/inipropstorage.h"

#include <QScopedValueRollback>

// The main window's persisted settings.

namespace {

// The controls of the main window whose properties persist between runs. Three entries
// name controls the window does not have; they are skipped.
const QString kForm1Properties = QStringLiteral(
    "AddInArticleMenuItem1.Checked;AddInArticleMenuItem2.Checked;AddOnDateMenuItem1.Checked;"
    "AddOnDateMenuItem2.Checked;Build1.Text;FloatSpinEdit1.Value;FromAddressEB1.Text;"
    "MarginOnOff1.Checked;MarginOnOffLbl1.Caption;OutfileLbl1.Color;OutfileLbl1.Font;"
    "OutfileLbl1.Visible;OutfileSendTo1.Visible;OutfileShowCBx1.Checked;RecipientAddressEB1.Text;"
    "RelayCB1.Text;RelayPanel1.Caption;SaveMsgs1.Down;SendDummyMsgs1.Checked;SocatIP1.Text;"
    "TorExecutableEB1.Text;TorPort1.Text;UseTOR1.Checked;UseTorLbl1.Color;UseTorLbl1.Font;"
    "SaveCaption1.Text;SpellCheck1.Checked;SpellLanguage1.Text");

} // namespace

void TForm1::createSettingsStorage() {
    IniPropStorage1 = new TIniPropStorage(this, kForm1Properties);
    // Once more when the program ends, after the window has closed.
    IniPropStorage1->setSaveAtProgramEnd(true);
    IniPropStorage1->setKeepsGeometry(true);
    reportSettingsSaveFailures(this, IniPropStorage1);
}

void TForm1::RestoreSettings() {
    const QScopedValueRollback restoring(m_restoringSettings, true);
    restoreWindowSettings(this, IniPropStorage1);
}

void TForm1::SaveSettings() {
    IniPropStorage1->SaveReportingFailure();
}

bool TForm1::SavesSettingsAtProgramEnd() const {
    return IniPropStorage1->savesAtProgramEnd();
}
