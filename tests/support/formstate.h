#pragma once

#include "app/tform1.h"
#include "core/outgoingcopy.h"

#include <QStringList>

// The main window's working state that no control shows: tests set it up or look at it here,
// the one door they have to it. Everything a control, a file or a process shows is reached
// there instead.
struct TForm1State {
    // The start-up sequence has not run to its end yet: tests wait for the end of a start, and
    // set it for the start-up step they run on their own (formsteps.h).
    static bool& FirstActivation(TForm1& form) { return form.FirstActivation; }
    // The caret's display line and column in Memo1 as the window last counted them: the quote
    // button's memory of the line, which no control shows.
    static int& CaretLine(TForm1& form) { return form.CaretLine; }
    static int& CaretCol(TForm1& form) { return form.CaretCol; }
    // The template list was filled: an empty list and a list never filled look alike.
    static bool headerGroupsLoaded(const TForm1& form) { return form.headerGroupsLoaded; }
    // The hidden working lists: template groups, the outgoing copy, the conversion lines.
    static const QStringList& Memo2(const TForm1& form) { return form.Memo2; }
    static core::OutgoingCopy& Memo3(TForm1& form) { return form.Memo3; }
    static const QStringList& Memo4(const TForm1& form) { return form.Memo4; }
};
