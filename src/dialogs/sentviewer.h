#pragma once

#include "widgets/ondemand.h"

#include <QDialog>

class QPlainTextEdit;
class StyledButton;

// The sent-message viewer: a snapshot of the archive, with "Scrub" and "Close".
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    void Scrub1Click();
    void Close1Click();
    void ScrubFile(const QString& fileName);

    QPlainTextEdit* Memo1 = nullptr;
    StyledButton* Scrub1 = nullptr;
    StyledButton* Close1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};

// Made at its first use.
extern OnDemand<TForm4> Form4;
