#pragma once

#include "widgets/ondemand.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QFrame;
class StyledButton;

// The system's own message box: every message, error and question goes through the one
// instance MsgBxDlg1. Call ButtonParams, then CentralMessagesRtn (blocks), then MsgBxResult.
// A text starting with "C*" shows on one centred line, "C>" on one left-aligned line.
class TMsgBxDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TMsgBxDlg1(QWidget* parent = nullptr);

    // Result codes.
    static constexpr int ResultFirst = 1;  // first button or Enter
    static constexpr int ResultSecond = 2; // second button or a close by the window system
    static constexpr int ResultX = 5;      // the red "X"

    bool ButtonParams(const QString& firstCaption, const QString& secondCaption);
    void CentralMessagesRtn(QString& answer, int mode, const QString& text);
    int MsgBxResult() const;
    bool MsgBoxParams(const QColor& background, const QColor& textColour);
    void ResetBxBtn();

    // Handlers of the box.
    void FormShow();
    void FormActivate();
    void FormClose();
    void Show1Click();
    void CentralMsgBxButtonOKClick();
    void CentralMsgBxButtonOK2Click();
    void CentralMsgBxButtonCancelClick();
    void CentralMsgBxButtonX1Click();

    QFrame* CentralMsgBxLabelPanel1 = nullptr;
    QFrame* CentralMsgBxLabelPanel2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* CentralMsgBxLabelLabelWarning = nullptr;
    QLabel* CentralMsgBxLabel = nullptr;
    QLineEdit* MsgBxMaskEdit1 = nullptr;
    QCheckBox* Show1 = nullptr;
    QLabel* ShowPanel1 = nullptr;
    QFrame* OkPanel = nullptr;
    StyledButton* CentralMsgBxButtonOK2 = nullptr;
    QFrame* OkCancelPanel = nullptr;
    StyledButton* CentralMsgBxButtonOK = nullptr;
    StyledButton* CentralMsgBxButtonCancel = nullptr;
    StyledButton* CentralMsgBxButtonX1 = nullptr;

    // A close by the window system or Escape: ends the box with the dismissal result (2 unless
    // the question asked for another) and keeps the captions.
    void reject() override;

    // The answer of Escape, of a close by the window system and of a question asked while the
    // program ends, for the next question only: a question whose second answer still lets
    // its action go on passes ResultX, so that nothing goes on by accident.
    void setDismissResult(int result) { m_dismissResult = result; }
    // The next question opens on its first answer: for one whose second answer cannot be
    // undone.
    void setStartOnFirst(bool first) { m_startOnFirst = first; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MsgBxMaskEdit1KeyPress(QKeyEvent* event, bool& handled);
    void CentralMsgBxLabelPanel2MouseDown(QMouseEvent* event);
    void setFieldColours(const QColor& background, const QColor& text);
    void takeFirstFocus();

    // The window that asked: it stays in front under the box and gets the focus back.
    QPointer<QWidget> m_asker;

    QColor m_fieldBackground;
    QColor m_fieldText;
    bool m_dragging = false; // a manual move when the window system cannot move the box
    QPoint m_dragOffset;
    int m_pendingMode = 0;
    QString m_pendingMessage;
    QString m_answer;
    bool m_firstActivation = true;
    int m_result = 0;
    int m_dismissResult = ResultSecond;
    bool m_startOnFirst = false;
};

// The one instance.
// Made at its first use.
extern OnDemand<TMsgBxDlg1> MsgBxDlg1;

// Characters of a message that the box shows at most; the rest is cut.
inline constexpr int kMessageBoxMaxShown = 255;

// Asks through MsgBxDlg1 and returns its result code: ButtonParams + CentralMessagesRtn +
// MsgBxResult in one call, for callers that need no typed answer. dismissResult is what
// Escape and a close of the box answer.
int askMessageBox(const QString& first, const QString& second, int mode, const QString& text,
                  int dismissResult = TMsgBxDlg1::ResultSecond);
