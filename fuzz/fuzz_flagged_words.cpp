// The flagged-word scan equals a plain search of every entry: the input is the warnings
// file, a NUL byte, then the message.
#include "core/flaggedwords.h"
#include "core/textlines.h"
#include "fuzzsupport.h"

#include <QStringList>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t split = nul ? size_t(nul - data) : size;
    const QStringList entries = core::flaggedEntries(core::splitLines(fuzzText(data, split)));
    const QString text = nul ? fuzzText(nul + 1, size - split - 1) : QString();

    const QString lowerText = core::lowerAscii(text);
    QStringList expected;
    for (const QString& entry : entries)
        if (lowerText.contains(core::lowerAscii(entry)))
            expected.append(entry);
    FUZZ_CHECK(core::matchingFlaggedEntries(text, entries) == expected);
    return 0;
}
