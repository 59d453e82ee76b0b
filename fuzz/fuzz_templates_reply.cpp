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

// The lines of a reply's header block: up to its first empty line.
QStringList headerBlock(const QStringList& reply) {
    const qsizetype empty = reply.indexOf(QString());
    return reply.mid(0, empty < 0 ? reply.size() : empty);
}

qsizetype chainLines(const QStringList& lines) {
    qsizetype count = 0;
    for (const QString& line : lines)
        count += line.contains(u"chain", Qt::CaseInsensitive) ? 1 : 0;
    return count;
}

// Without conversion pairs the article's lines are as copied.
void checkReply(const QStringList& templateLines, const QString& clipboard,
                core::Attribution attribution) {
    const QList<core::CopiedLine> copied = core::copiedLines(clipboard);
    const core::ArticleParts parts = core::splitArticle(copied);
    const core::Reply reply = core::formatReply(templateLines, clipboard, {}, attribution);
    const QStringList& result = reply.lines;
    const core::TemplateParts templ = core::splitTemplate(templateLines);

    // The reply: its headers, one empty line, the attribution, the quoted body, and the
    // rest of the template after an empty line.
    const QString attributionLine = core::attributionLine(parts, attribution);
    const QStringList quoted = core::quoteLines(parts.body);
    const qsizetype tail = templ.rest.isEmpty() ? 0 : templ.rest.size() + 1;
    FUZZ_CHECK(result.size() >= quoted.size() + tail + 1);
    FUZZ_CHECK(result.mid(result.size() - tail) ==
               (tail ? QStringList{QString()} + templ.rest : QStringList{}));
    FUZZ_CHECK(result.mid(result.size() - tail - quoted.size(), quoted.size()) == quoted);
    FUZZ_CHECK(reply.caretLine == (tail ? result.size() - tail : -1));

    // Copied text never routes the reply: the header lines hold no more chain text than
    // the template's own, and never the article's Message-ID.
    const QStringList headers = result.mid(0, result.size() - tail - quoted.size() - 1 -
                                                  (attributionLine.isEmpty() ? 0 : 1));
    FUZZ_CHECK(result.at(headers.size()).isEmpty());
    FUZZ_CHECK(chainLines(headers) <= chainLines(templ.headers));
    for (const QString& header : headers) {
        if (isMessageIdLine(header) && !header.startsWith(u' ') && !header.startsWith(u'\t'))
            FUZZ_CHECK(templ.headers.contains(header));
    }
    // Without a Newsgroups line in the template, the reply names no group either.
    if (!core::isNewsTemplate(templ) || reply.byMailAsAsked) {
        for (const QString& header : headers)
            FUZZ_CHECK(!header.startsWith(u"newsgroups:", Qt::CaseInsensitive));
    }

    // No lost body line: the body is a run of the copied lines that reaches the end of the
    // text, or the signature delimiter (after empty lines) where the signature was cut.
    QStringList all;
    for (const core::CopiedLine& line : copied)
        all.append(line.text);
    const qsizetype n = parts.body.size();
    bool found = n == 0;
    for (qsizetype at = 0; at + n <= all.size() && !found; ++at) {
        if (all.mid(at, n) != parts.body)
            continue;
        qsizetype k = at + n;
        if (k == all.size()) {
            found = true;
            break;
        }
        while (k < all.size() && core::trimmed(all.at(k)).isEmpty())
            ++k;
        found = k < all.size() && (all.at(k) == u"-- " || all.at(k) == u"--");
    }
    FUZZ_CHECK(found);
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
    FUZZ_CHECK(converted.size() >= 1);
    return 0;
}
