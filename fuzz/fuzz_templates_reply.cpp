// The header template group rules and the reply re-formatting: no body line is lost, none
// ends up among the reply headers, and the article's Message-ID is never carried as one.
#include "core/quoting.h"
#include "core/reply.h"
#include "core/templates.h"
#include "core/textlines.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QStringList lines(const std::string& bytes) {
    return core::splitLines(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

bool holdsAny(const QString& line, const QStringList& names) {
    for (const QString& name : names) {
        if (line.contains(name))
            return true;
    }
    return false;
}

void checkGroups(const QStringList& file, const QString& name) {
    QStringList names;
    for (const QString& line : file) {
        if (line.contains(u'['))
            names.append(line);
    }
    FUZZ_CHECK(core::headerGroupNames(file) == names);

    const qsizetype start = core::groupBodyStart(file, name);
    FUZZ_CHECK(start == -1 || (start >= 1 && start <= file.size()));
    const qsizetype nameLine = start < 0 ? file.size() : start - 1;
    for (qsizetype i = 0; i < nameLine; ++i)
        FUZZ_CHECK(file.at(i).startsWith(u'#') || core::trimmed(file.at(i)) != core::trimmed(name));
    if (start < 0)
        return;
    FUZZ_CHECK(!file.at(nameLine).startsWith(u'#'));
    FUZZ_CHECK(core::trimmed(file.at(nameLine)) == core::trimmed(name));

    // The body: the lines up to the first that trims to nothing or to "[", unaltered.
    const QStringList body = core::groupBody(file, start);
    FUZZ_CHECK(body == file.mid(start, body.size()));
    for (const QString& line : body)
        FUZZ_CHECK(!core::trimmed(line).isEmpty() && core::trimmed(line) != u"[");
    const qsizetype after = start + body.size();
    if (after < file.size())
        FUZZ_CHECK(core::trimmed(file.at(after)).isEmpty() ||
                   core::trimmed(file.at(after)) == u"[");

    const qsizetype empty = core::firstEmptyHeaderLine(body);
    FUZZ_CHECK(empty >= -1 && empty < body.size());
    static const QStringList emptyHeaders = {u"From: "_qs, u"To: "_qs, u"Chain: "_qs,
                                             u"Newsgroups: "_qs, u"Subject: "_qs};
    for (qsizetype i = 0; i < (empty < 0 ? body.size() : empty); ++i)
        FUZZ_CHECK(!emptyHeaders.contains(body.at(i)));
    if (empty >= 0)
        FUZZ_CHECK(emptyHeaders.contains(body.at(empty)));
}

bool isMessageIdLine(const QString& line) {
    return core::trimmed(line).startsWith(u"message-id:", Qt::CaseInsensitive);
}

// Without conversion pairs the article's lines are as copied.
void checkReply(const QStringList& templateLines, const QString& clipboard,
                core::Attribution attribution) {
    const QList<core::CopiedLine> copied = core::copiedLines(clipboard);
    const core::ArticleParts parts = core::splitArticle(copied);
    const QStringList result = core::replyLines(templateLines, clipboard, {}, attribution);
    const QStringList kept = core::cleanedTemplate(templateLines);
    const QString attributionLine = core::attributionLine(parts, attribution);
    const qsizetype extra = attributionLine.isEmpty() ? 0 : 1;
    FUZZ_CHECK(result.size() ==
               kept.size() + parts.replyHeaders.size() + 1 + extra + parts.body.size());
    FUZZ_CHECK(result.mid(0, kept.size()) == kept);
    FUZZ_CHECK(result.mid(kept.size(), parts.replyHeaders.size()) == parts.replyHeaders);
    FUZZ_CHECK(result.at(kept.size() + parts.replyHeaders.size()).isEmpty());
    if (extra)
        FUZZ_CHECK(result.at(kept.size() + parts.replyHeaders.size() + 1) == attributionLine);
    FUZZ_CHECK(result.mid(result.size() - parts.body.size()) == core::quoteLines(parts.body));

    // Where the body begins: at the top when the first line that is not blank holds no
    // header name; otherwise after the blank line that ends the header block, or, when none
    // does, at the first line that is neither a header line nor a continuation.
    const QStringList& articleNames = core::articleHeaderNames();
    qsizetype begin = 0;
    while (begin < copied.size() && core::trimmed(copied.at(begin).text).isEmpty())
        ++begin;
    qsizetype bodyStart = 0;
    qsizetype headerEnd = 0;
    if (begin < copied.size() && holdsAny(copied.at(begin).text, articleNames)) {
        qsizetype end = begin + 1;
        while (end < copied.size() && !core::trimmed(copied.at(end).text).isEmpty())
            ++end;
        if (end < copied.size()) {
            bodyStart = end + 1;
            headerEnd = end;
        } else {
            end = begin + 1;
            while (end < copied.size() &&
                   (holdsAny(copied.at(end).text, articleNames) ||
                    copied.at(end).text.startsWith(u' ') || copied.at(end).text.startsWith(u'\t')))
                ++end;
            bodyStart = headerEnd = end;
        }
    } else {
        begin = copied.size();
    }
    // No lost body line: every line from there on is in the body, in order.
    FUZZ_CHECK(parts.body.size() == copied.size() - bodyStart);
    for (qsizetype i = bodyStart; i < copied.size(); ++i)
        FUZZ_CHECK(parts.body.at(i - bodyStart) == copied.at(i).text);
    // No body line among the reply headers: each is a line of the header block, or the
    // References line that carries the article's Message-ID; and no Message-ID line.
    const QString id = parts.messageId;
    for (const QString& header : parts.replyHeaders) {
        FUZZ_CHECK(!isMessageIdLine(header) || header.startsWith(u' ') || header.startsWith(u'\t'));
        if (!id.isEmpty() && header == QStringLiteral("References: ") + id)
            continue;
        bool found = false;
        for (qsizetype i = begin; i < headerEnd && !found; ++i) {
            const QString& text = copied.at(i).text;
            for (const QString& line : {text, u' ' + text}) {
                const QString withId = line.left(core::trimmedBounds(line).end) + u' ' + id;
                found = found || header == line || (!id.isEmpty() && header == withId);
            }
        }
        FUZZ_CHECK(found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QString name = QString::fromUtf8(input.ConsumeRandomLengthString(32).c_str());
    const QStringList groupFile = lines(input.ConsumeRandomLengthString(1024));
    const QStringList conversion = lines(input.ConsumeRandomLengthString(256));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString clipboard = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    checkGroups(groupFile, name);
    checkReply(groupFile, clipboard, core::Attribution(size % 3));
    // With conversion pairs the lines change, but the run must hold together.
    const QStringList converted = core::replyLines(groupFile, clipboard, conversion);
    FUZZ_CHECK(converted.size() >= core::cleanedTemplate(groupFile).size() + 1);
    return 0;
}
