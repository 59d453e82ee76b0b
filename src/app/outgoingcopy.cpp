#include "app/tform1.h"

#include "core/outgoingcopy.h"
#include "core/wrap.h"
#include "dialogs/errorreport.h"
#include "dialogs/outgoingcopyview.h"
#include "widgets/typedtext.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>

// "Show outgoing copy" in the message area's menu: the copy a send would write, built the
// way the send builds it, shown without sending, writing or archiving anything.

void TForm1::AddShowOutgoingCopyItem() {
    ShowOutgoingCopy1 = PopupMenu2->addAction(QStringLiteral("Show outgoing copy"));
    ShowOutgoingCopy1->setObjectName(QStringLiteral("ShowOutgoingCopy1"));
    connectGuarded(ShowOutgoingCopy1, &QAction::triggered, this, &TForm1::ShowOutgoingCopy1Click);
}

QString TForm1::OutgoingCopyText() const {
    core::OutgoingCopy copy(typedText(Memo1));
    if (MarginOnOff1->isChecked())
        copy.wrapAt(core::marginFromText(FloatSpinEdit1->text()));
    return copy.lines().join(u'\n');
}

void TForm1::ShowOutgoingCopy1Click() {
    if (!m_outgoingCopyView)
        m_outgoingCopyView = new OutgoingCopyView(this);
    m_outgoingCopyView->showCopy(OutgoingCopyText(), Memo1->font());
}
