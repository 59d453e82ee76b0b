#pragma once

#include <QString>

// The remailer options that the "Chain:" line of a message gives.
namespace core {

// The remailer options derived from a "Chain:" line: "Chain: *,*,*;copies=1;" gives
// "--chain=*,*,* --copies=1 " (used as it is, blanks included).
QString chainArguments(const QString& chainLine);

// The message box text when the chain line yields anything but the remailer's "--chain="
// with a list of remailer names (each a name, "*" or the remailer's short forms: no blank,
// no control or invisible character, none beginning with "-") and "--copies=" with a whole
// number; empty when every word of chainArguments(chainLine) is one of those. Anything else
// would reach the remailer as an option of its own ("--outfile=...").
QString chainArgumentsFailure(const QString& chainLine);

} // namespace core
