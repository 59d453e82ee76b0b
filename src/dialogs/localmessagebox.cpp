#include "dialogs/localmessagebox.h"

TLocalMsgBxDlg1* LocalMsgBxDlg1 = nullptr;

TLocalMsgBxDlg1::TLocalMsgBxDlg1(QWidget* parent) : TMsgBxDlg1(parent) {
    setObjectName(QStringLiteral("LocalMsgBxDlg1"));
}
