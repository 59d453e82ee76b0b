#pragma once

#include "widgets/ondemand.h"

#include <QDialog>

class QPlainTextEdit;
class StyledButton;

// The replacement pairs ("System/Replacement.txt") in a window of their own. It has no
// cancel: "Close" saves. Not modal.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Loads the file when the window is about to be shown (not at every activation, which
    // would throw away edits after a look at another window). Throws when it cannot be read.
    void FormShow();
    void Close1Click();

    QPlainTextEdit* F2Memo1 = nullptr;
    StyledButton* Close1 = nullptr;

    // Escape: as "Close" (saves, then closes; a failed save keeps the window open).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_centred = false;
};

// Made at its first use.
extern OnDemand<TForm2> Form2;
