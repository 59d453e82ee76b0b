#include "core/sendrules.h"

#include "core/textlines.h"

#include <array>
#include <vector>

namespace core {

QString missingHeadersFailure(const QString& text) {
    if (!text.contains(u"To:") || !text.contains(u"Chain:") || !text.contains(u"Subject:"))
        return QString::fromUtf16(kMissingHeaders);
    return QString();
}

QString emptyHeaderFailure(const QStringList& lines) {
    for (const QString& line : lines) {
        const QString t = trimmed(line);
        if (t == u"To:")
            return QStringLiteral("C*'To: ' parameter invalid!  Fix and resend.");
        if (t == u"Chain:")
            return QStringLiteral("C*'Chain: ' invalid!  Fix and resend.");
        if (t == u"Newsgroups:")
            return QStringLiteral("C*'Newsgroups: ' invalid!  Fix and resend.");
        if (t == u"Subject:")
            return QStringLiteral("C*'Subject: ' invalid!  Fix and resend.");
    }
    return QString();
}

qsizetype headerChainLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lowerAscii(lines[i]).contains(u"chain:"))
            return i;
        if (trimmed(lines[i]).isEmpty())
            break;
    }
    return -1;
}

QString chainArguments(const QString& chainLine) {
    QString a = lowerAscii(chainLine);
    a.replace(u" ,"_qs, u","_qs);
    a.replace(u", "_qs, u","_qs);
    a.replace(u';', u' ');
    a.replace(u": "_qs, u"="_qs);
    a.replace(u"chain"_qs, u"--chain"_qs);
    a.replace(u"copies"_qs, u"--copies"_qs);
    return a;
}

QStringList outgoingCopy(const QStringList& lines) {
    QStringList copy = lines;
    const qsizetype chain = headerChainLine(lines);
    if (chain >= 0)
        copy.removeAt(chain);
    return copy;
}

QString remailerParameters(bool sendDummies, const QString& chainArgs) {
    return (sendDummies ? u" -mail -send "_qs : u" -mail -send -nodummy "_qs) + chainArgs +
           u" sendmessage.txt"_qs;
}

QStringList commandWords(const QString& commandLine) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= commandLine.size(); ++i) {
        const bool blank =
            i == commandLine.size() || commandLine[i] == u' ' || commandLine[i] == u'\t';
        if (blank && start >= 0) {
            words.append(commandLine.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

QStringList flaggedEntries(const QStringList& warningLines) {
    QStringList entries;
    for (const QString& line : warningLines) {
        const QString t = trimmed(line);
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        entries.append(line);
    }
    return entries;
}

namespace {

// Aho-Corasick automaton over lower-cased UTF-16 code units: every entry is found in one
// pass over the text. ASCII moves are a dense table; other code units a short list.
class EntryMatcher {
public:
    explicit EntryMatcher(const QStringList& patterns) {
        m_nodes.emplace_back();
        m_patternNode.reserve(size_t(patterns.size()));
        for (const QString& p : patterns) {
            int node = 0;
            for (QChar c : p)
                node = childOrNew(node, fold(c.unicode()));
            m_patternNode.push_back(node);
            m_nodes[size_t(node)].terminal = true;
        }
        buildSuffixLinks();
    }

    // For every node: was it reached by a match (directly or as a suffix of one)?
    std::vector<bool> scan(const QString& text) const {
        std::vector<bool> hit(m_nodes.size(), false);
        std::vector<bool> visited(m_nodes.size(), false);
        int state = 0;
        for (QChar qc : text) {
            state = move(state, fold(qc.unicode()));
            // Each output chain is walked once: a visited node's suffixes were visited too.
            for (int n = state; n > 0 && !visited[size_t(n)]; n = m_nodes[size_t(n)].suffix) {
                visited[size_t(n)] = true;
                if (m_nodes[size_t(n)].terminal)
                    hit[size_t(n)] = true;
            }
        }
        return hit;
    }

    int patternNode(qsizetype i) const { return m_patternNode[size_t(i)]; }

private:
    struct Node {
        std::array<int, 128> ascii;
        std::vector<std::pair<char16_t, int>> other;
        int suffix = 0;
        bool terminal = false;
        Node() { ascii.fill(-1); }
    };

    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

    int goTo(int node, char16_t c) const {
        const Node& n = m_nodes[size_t(node)];
        if (c < 128)
            return n.ascii[c];
        for (const auto& [code, next] : n.other)
            if (code == c)
                return next;
        return -1;
    }

    int childOrNew(int node, char16_t c) {
        const int existing = goTo(node, c);
        if (existing >= 0)
            return existing;
        const int created = int(m_nodes.size());
        m_nodes.emplace_back();
        if (c < 128)
            m_nodes[size_t(node)].ascii[c] = created;
        else
            m_nodes[size_t(node)].other.emplace_back(c, created);
        return created;
    }

    int move(int state, char16_t c) const {
        while (true) {
            const int next = goTo(state, c);
            if (next >= 0)
                return next;
            if (state == 0)
                return 0;
            state = m_nodes[size_t(state)].suffix;
        }
    }

    void buildSuffixLinks() {
        // Breadth first: a node's suffix link follows from its parent's.
        std::vector<int> queue{0};
        auto link = [&](int parent, char16_t c, int node) {
            m_nodes[size_t(node)].suffix =
                parent == 0 ? 0 : move(m_nodes[size_t(parent)].suffix, c);
            queue.push_back(node);
        };
        for (size_t head = 0; head < queue.size(); ++head) {
            const int parent = queue[head];
            for (char16_t c = 0; c < 128; ++c)
                if (const int node = m_nodes[size_t(parent)].ascii[c]; node >= 0)
                    link(parent, c, node);
            const auto other = m_nodes[size_t(parent)].other;
            for (const auto& [c, node] : other)
                link(parent, c, node);
        }
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_patternNode;
};

} // namespace

QStringList matchingFlaggedEntries(const QString& text, const QStringList& entries) {
    if (entries.isEmpty())
        return {};
    const EntryMatcher matcher(entries);
    const std::vector<bool> hit = matcher.scan(text);
    QStringList matches;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (hit[size_t(matcher.patternNode(i))])
            matches.append(entries[i]);
    return matches;
}

QString flaggedWordsQuestion(const QStringList& matches) {
    QString report = u"["_qs;
    for (const QString& m : matches)
        report += u' ' + m;
    return report + u"] in body! Send message?"_qs;
}

bool remailerOutputFailed(const QString& output) {
    const QString lower = lowerAscii(output);
    return lower.contains(u"error") || lower.contains(u"failed");
}

bool remailerOutputFailed(QByteArrayView output) {
    // Both words are ASCII, so a byte search over UTF-8 finds exactly what a text search does.
    const QByteArray lower = output.toByteArray().toLower();
    return lower.contains("error") || lower.contains("failed");
}

} // namespace core
