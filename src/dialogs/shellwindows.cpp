#include "dialogs/shellwindows.h"

TForm3* Form3 = nullptr;
TForm5* Form5 = nullptr;
TForm2* Form2 = nullptr;
TLocalMsgBxDlg1* LocalMsgBxDlg1 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form3")); }
TForm5::TForm5(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form5")); }
TForm2::TForm2(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form2")); }
TLocalMsgBxDlg1::TLocalMsgBxDlg1(QWidget* parent) : TMsgBxDlg1(parent) {
    setObjectName(QStringLiteral("LocalMsgBxDlg1"));
}
