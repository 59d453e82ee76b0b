#pragma once

#include <QDialog>

#include "dialogs/helpwindow.h"
#include "dialogs/messagebox.h"

// Windows whose behaviour arrives with later work: created at start as empty shells.

// Data-file editor.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

// Replacement-pairs editor.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

// Tor port window.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

// A look-alike of the message box that is created but never shown.
class TLocalMsgBxDlg1 : public TMsgBxDlg1 {
    Q_OBJECT
public:
    explicit TLocalMsgBxDlg1(QWidget* parent = nullptr);
};

extern TForm3* Form3;
extern TForm2* Form2;
extern TForm6* Form6;
extern TLocalMsgBxDlg1* LocalMsgBxDlg1;
