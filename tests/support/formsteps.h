#pragma once

#include "app/tform1.h"

#include <utility>

// The steps of the main window's handlers that tests run one by one (a tunnel started, the
// settings saved, the relay list loaded...), where going through the controls would test
// more than the step. Each forwards to the window's own function of that name.
#define PELM_FORM1_STEP(name)                                                                      \
    template <typename... Args> static decltype(auto) name(TForm1& form, Args&&... args) {         \
        return form.name(std::forward<Args>(args)...);                                             \
    }

struct TForm1Steps {
    PELM_FORM1_STEP(WrapMessage)
    PELM_FORM1_STEP(SaveSentMessage)
    PELM_FORM1_STEP(StartTorTunnel)
    PELM_FORM1_STEP(TakeShownRoute)
    PELM_FORM1_STEP(ShowModeLooks)
    PELM_FORM1_STEP(MailBasicHerders1MouseDown)
    PELM_FORM1_STEP(RestoreSettings)
    PELM_FORM1_STEP(ValidateRelayList)
    PELM_FORM1_STEP(LoadRelayList)
    PELM_FORM1_STEP(RelayCB1Change)
    PELM_FORM1_STEP(GoToEmptyHeader)
    PELM_FORM1_STEP(FormActivate)
};

#undef PELM_FORM1_STEP
