#pragma once

#include <QColor>

// The colours of the design that several windows share.
namespace design {

inline const QColor kWindow(0xE7, 0xDF, 0xAD); // the face of the windows and dialogs
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline const QColor kMaroon(0x80, 0x00, 0x00);
inline const QColor kRed(0xFF, 0x00, 0x00);
inline const QColor kSilver(0xC0, 0xC0, 0xC0);

} // namespace design
