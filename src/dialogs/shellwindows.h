#pragma once

#include <QDialog>

#include "dialogs/messagebox.h"

// Windows whose behaviour arrives with later work: created at start as empty shells.

// Help window.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

// A look-alike of the message box that is created but never shown.
class TLocalMsgBxDlg1 : public TMsgBxDlg1 {
    Q_OBJECT
public:
    explicit TLocalMsgBxDlg1(QWidget* parent = nullptr);
};

extern TForm5* Form5;
extern TLocalMsgBxDlg1* LocalMsgBxDlg1;
