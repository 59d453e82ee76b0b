#include "dialogs/shellwindows.h"

TForm5* Form5 = nullptr;
TLocalMsgBxDlg1* LocalMsgBxDlg1 = nullptr;

TForm5::TForm5(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form5")); }
TLocalMsgBxDlg1::TLocalMsgBxDlg1(QWidget* parent) : TMsgBxDlg1(parent) {
    setObjectName(QStringLiteral("LocalMsgBxDlg1"));
}
