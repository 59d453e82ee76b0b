/*
 * Defines windows that do no more than take a parent and an object name; the global pointers start
 * null and must be set before use.
 */
#include "dialogs/shellwindows.h"

TForm3* Form3 = nullptr;
TForm2* Form2 = nullptr;
TForm6* Form6 = nullptr;
TLocalMsgBxDlg1* LocalMsgBxDlg1 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form3")); }
TForm2::TForm2(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form2")); }
TForm6::TForm6(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form6")); }
// The base constructor runs first, so this name is the one that stays.
TLocalMsgBxDlg1::TLocalMsgBxDlg1(QWidget* parent) : TMsgBxDlg1(parent) {
    setObjectName(QStringLiteral("LocalMsgBxDlg1"));
}
