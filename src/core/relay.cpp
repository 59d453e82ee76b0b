#include "core/relay.h"

#include "core/textlines.h"

namespace core {

RelayAddress splitRelay(const QString& text) {
    constexpr qsizetype maxPortLength = 100;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {QString(), trimmed(text.left(maxPortLength))};
    return {trimmed(text.left(colon)), trimmed(text.mid(colon + 1, maxPortLength))};
}

} // namespace core
