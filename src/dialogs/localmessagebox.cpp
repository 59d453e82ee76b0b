/*
 * Builds a message box that differs only in its object name.
 */
#include "dialogs/localmessagebox.h"

OnDemand<TLocalMsgBxDlg1> LocalMsgBxDlg1;

TLocalMsgBxDlg1::TLocalMsgBxDlg1(QWidget* parent) : TMsgBxDlg1(parent) {
    setObjectName(QStringLiteral("LocalMsgBxDlg1"));
}
