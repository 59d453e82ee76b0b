#pragma once

#include "app/tform1.h"

#include <utility>

// The steps of the main window's handlers that tests run on their own. Tests drive the
// window as its user does (controls, keys, menus, showing, activating, closing) and look at
// the files and processes; a step is here only where going through the controls would test
// more than the step. Each forwards to the window's own function of that name.
#define PELM_FORM1_STEP(name)                                                                      \
    template <typename... Args> static decltype(auto) name(TForm1& form, Args&&... args) {         \
        return form.name(std::forward<Args>(args)...);                                             \
    }

struct TForm1Steps {
    // The margin wrap of an outgoing copy the test chose, and its failure leaving the copy as
    // it was; a send wraps only after its checks and among its other steps.
    PELM_FORM1_STEP(WrapMessage)
    // Archive entries of texts the test chose; a send appends one only after its checks and
    // the remailer's run.
    PELM_FORM1_STEP(SaveSentMessage)
    // The failure that names the missing tunnel program's path: through the controls the
    // route refuses earlier, when no socat is found.
    PELM_FORM1_STEP(StartTorTunnel)
    // The route taken for a window set up quietly, its refusal as the return value; through a
    // control the refusal is a box and the control's change is undone (tst_route, tst_relays
    // go that way).
    PELM_FORM1_STEP(TakeShownRoute)
    // The looks of a window as a start leaves it, for each pair of switch states, without
    // running the switches' handlers.
    PELM_FORM1_STEP(ShowModeLooks)
    // RelayPanel2 is covered whole by its arrow picture Image2: no press reaches the panel.
    PELM_FORM1_STEP(MailBasicHerders1MouseDown)
    // The automatic second restore over a window already in place (its tunnel running): it
    // runs only inside the window's creation.
    PELM_FORM1_STEP(RestoreSettings)
    // The message of a misconfigured relay list: through the start-up the program ends at
    // once (tst_startup runs that in a process of its own).
    PELM_FORM1_STEP(ValidateRelayList)
    // The start's relay steps for tst_relays without the route taking that follows them,
    // which would rewrite the pelm.cfg those tests compare byte for byte.
    PELM_FORM1_STEP(LoadRelayList)
    // The start-up's own run of the relay handler: the start-up takes the route right after
    // it, which would hide what this run leaves alone.
    PELM_FORM1_STEP(RelayCB1Change)
    // The empty header of a text typed with Shift+Enter: every control that runs the step
    // first replaces the text with a template's.
    PELM_FORM1_STEP(GoToEmptyHeader)
    // The start-up sequence run at once: tst_route restarts the window dozens of times a seed
    // and looks right after each start, and tst_settings runs it a second time on one window,
    // as a start tried again does. Showing and activating runs it from a timer after the
    // activation (tst_startup goes that way); in tst_route it made the model tests half again
    // as slow and their waits depend on the machine's load.
    PELM_FORM1_STEP(FormActivate)
};

#undef PELM_FORM1_STEP
