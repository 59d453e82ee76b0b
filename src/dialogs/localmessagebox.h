#pragma once

#include "dialogs/messagebox.h"
#include "widgets/ondemand.h"

// A look-alike of the message box that is created with the other windows but never shown.
class TLocalMsgBxDlg1 : public TMsgBxDlg1 {
    Q_OBJECT
public:
    explicit TLocalMsgBxDlg1(QWidget* parent = nullptr);
};

// Made at its first use.
extern OnDemand<TLocalMsgBxDlg1> LocalMsgBxDlg1;
