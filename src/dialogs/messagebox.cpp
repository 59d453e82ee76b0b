#include "dialogs/messagebox.h"

// Placeholder until the full message box lands.

TMsgBxDlg1* MsgBxDlg1 = nullptr;

TMsgBxDlg1::TMsgBxDlg1(QWidget* parent) : QDialog(parent) {}
bool TMsgBxDlg1::ButtonParams(const QString&, const QString&) { return true; }
void TMsgBxDlg1::CentralMessagesRtn(QString& answer, int mode, const QString& text) {
    m_pendingMode = mode;
    m_pendingMessage = text;
    m_result = exec();
    answer = m_answer;
}
int TMsgBxDlg1::MsgBxResult() const { return m_result; }
bool TMsgBxDlg1::MsgBoxParams(const QColor&, const QColor&) { return true; }
void TMsgBxDlg1::ResetBxBtn() {}
void TMsgBxDlg1::FormShow() {}
void TMsgBxDlg1::FormActivate() {}
void TMsgBxDlg1::FormClose() {}
void TMsgBxDlg1::Show1Click() {}
void TMsgBxDlg1::CentralMsgBxButtonOKClick() { done(1); }
void TMsgBxDlg1::CentralMsgBxButtonOK2Click() { done(1); }
void TMsgBxDlg1::CentralMsgBxButtonCancelClick() { done(2); }
void TMsgBxDlg1::CentralMsgBxButtonX1Click() { done(5); }

int askMessageBox(const QString& first, const QString& second, int mode, const QString& text) {
    QString answer;
    MsgBxDlg1->ButtonParams(first, second);
    MsgBxDlg1->CentralMessagesRtn(answer, mode, text);
    return MsgBxDlg1->MsgBxResult();
}
