// The header checks, the chain line and its arguments, and the outgoing copy.
#include "core/chainarguments.h"
#include "core/headerchecks.h"
#include "core/outgoingcopy.h"
#include "core/remailercommand.h"
#include "core/textlines.h"
#include "fuzzsupport.h"
#include "support/oracles.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    const QStringList lines = core::splitLines(text);

    const bool allPresent =
        text.contains(u"To:") && text.contains(u"Chain:") && text.contains(u"Subject:");
    FUZZ_CHECK(core::missingHeadersFailure(text).isEmpty() == allPresent);
    const QString emptyHeader = oracle::emptyHeaderFailure(lines);
    FUZZ_CHECK(emptyHeader.isEmpty() || emptyHeader.startsWith(u"C*"));

    // The chain line is a line of the header block that begins with "chain:"; only it is
    // dropped from the outgoing copy.
    const qsizetype chain = oracle::headerChainLine(lines);
    qsizetype blockEnd = 0;
    while (blockEnd < lines.size() && !core::trimmed(lines.at(blockEnd)).isEmpty())
        ++blockEnd;
    FUZZ_CHECK(chain >= -1 && chain < blockEnd);
    if (chain >= 0)
        FUZZ_CHECK(core::lowerAscii(core::trimmed(lines.at(chain))).startsWith(u"chain:"));
    for (qsizetype k = 0; k < (chain >= 0 ? chain : blockEnd); ++k)
        FUZZ_CHECK(!core::lowerAscii(core::trimmed(lines.at(k))).startsWith(u"chain:"));
    QStringList expected = lines;
    if (chain >= 0)
        expected.removeAt(chain);
    FUZZ_CHECK(oracle::outgoingCopy(lines) == expected);

    // Whatever the chain line holds, the remailer still gets its fixed options first and
    // the message file last.
    const QString chainArgs = chain >= 0 ? core::chainArguments(lines.at(chain)) : QString();
    for (bool dummies : {false, true}) {
        const QStringList words = core::commandWords(core::remailerParameters(dummies, chainArgs));
        FUZZ_CHECK(words.size() >= 3);
        FUZZ_CHECK(words.at(0) == u"-mail" && words.at(1) == u"-send");
        FUZZ_CHECK(words.back() == u"sendmessage.txt");
    }
    return 0;
}
