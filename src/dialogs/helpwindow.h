#pragma once

#include "widgets/ondemand.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QTabBar;
class StyledButton;

// The help window: a simple and a detailed picture of the main window, and the help text.
// Not modal; it keeps its selected tab between showings.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    void TabControl1Change();
    void Close1Click();

    QTabBar* TabControl1 = nullptr;
    QLabel* Image3 = nullptr; // "Simple"
    QLabel* Image2 = nullptr; // "Graphic"
    StyledButton* Close1 = nullptr;

    // The help text (read-only in its text area).
    static QString helpText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* Memo3 = nullptr; // the help text, on the "Text" tab
    // Made from the main window at the first showing, so that they match it.
    void makePictures();
    // A window smaller than the pictures shows them whole, scaled down.
    void fitPictures();
    QPixmap m_simplePicture;
    QPixmap m_graphicPicture;
    bool m_pictured = false;
    bool m_centred = false;
};

// Made at its first use.
extern OnDemand<TForm5> Form5;
