#pragma once

#include "widgets/ondemand.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class StyledButton;
class TIniPropStorage;

// The Tor port window: a small tool window, opened without blocking from the
// main window's Tor port box, where the SOCKS port of the Tor client is
// changed. Once made it exists for the rest of the run, and keeps its own port text in
// its own settings section.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    // Placed over the parent window at its first showing.
    explicit TForm6(QWidget* parent = nullptr);

    void FormCreate();
    // Before each showing: the edit box starts from the port in use, which "Cancel" restores.
    void showForPort(const QString& portInUse);
    void Change1Click();
    void Cancel1Click();
    void FormCloseQuery();

    // The port kept in the window's own settings section, saved without a report: a failure
    // throws core::Failure (the program's end when nothing can be shown).
    void SaveSettings();

    QLabel* UseTorLbl1 = nullptr;
    QLineEdit* TorPort1 = nullptr;
    StyledButton* Change1 = nullptr;
    StyledButton* Cancel1 = nullptr;

    // Escape works as "Cancel".
    void reject() override;

signals:
    // "Change": the port to use from now on.
    void portChanged(const QString& port);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeOverOwner();
    TIniPropStorage* IniPropStorage1 = nullptr;
    QString m_portInUse;
    bool m_placed = false;
};

// Made at its first use.
extern OnDemand<TForm6> Form6;
