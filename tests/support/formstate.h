#pragma once

#include "app/tform1.h"
#include "core/outgoingcopy.h"

#include <QStringList>

// The main window's working state that no control shows: tests set it up or look at it here,
// the one door they have to it. Everything a control shows is reached through the control.
struct TForm1State {
    // The start-up sequence has not run to its end yet.
    static bool& FirstActivation(TForm1& form) { return form.FirstActivation; }
    // The caret's display line and column in Memo1 as the window last counted them.
    static int& CaretLine(TForm1& form) { return form.CaretLine; }
    static int& CaretCol(TForm1& form) { return form.CaretCol; }
    static bool headerGroupsLoaded(const TForm1& form) { return form.headerGroupsLoaded; }
    // The hidden working lists: template groups, the outgoing copy, the conversion lines.
    static const QStringList& Memo2(const TForm1& form) { return form.Memo2; }
    static core::OutgoingCopy& Memo3(TForm1& form) { return form.Memo3; }
    static const QStringList& Memo4(const TForm1& form) { return form.Memo4; }
};
