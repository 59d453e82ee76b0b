#include "core/sendrules.h"

#include "core/textlines.h"

#include <algorithm>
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
        // Only a line that is itself the header counts: "From: Supply Chain: Dept" is not.
        const qsizetype start = trimmedBounds(lines[i]).begin;
        if (lowerAscii(lines[i].mid(start, 6)) == u"chain:")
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
// pass over the text, one table look-up per character. The table has a column only for the
// code units that occur in some entry; every other code unit leads back to the root.
class EntryMatcher {
public:
    explicit EntryMatcher(const QStringList& patterns) {
        m_asciiClass.fill(0);
        for (const QString& p : patterns)
            for (QChar c : p)
                addClass(fold(c.unicode()));
        std::sort(m_otherCodes.begin(), m_otherCodes.end());
        m_otherCodes.erase(std::unique(m_otherCodes.begin(), m_otherCodes.end()),
                           m_otherCodes.end());
        m_width = m_asciiCount + 1 + int(m_otherCodes.size());

        newNode();
        m_patternNode.reserve(size_t(patterns.size()));
        for (const QString& p : patterns) {
            int node = 0;
            for (QChar c : p) {
                const size_t slot = size_t(node) * size_t(m_width) + size_t(classOf(c.unicode()));
                if (m_next[slot] < 0) {
                    const int created = newNode(); // may move m_next: index again below
                    m_next[slot] = created;
                }
                node = m_next[slot];
            }
            m_patternNode.push_back(node);
            m_terminal[size_t(node)] = true;
        }
        completeTransitions();
    }

    // For every node: was it reached by a match (directly or as a suffix of one)?
    std::vector<bool> scan(const QString& text) const {
        std::vector<bool> hit(m_terminal.size(), false);
        std::vector<bool> visited(m_terminal.size(), false);
        int state = 0;
        for (QChar qc : text) {
            state = m_next[size_t(state) * size_t(m_width) + size_t(classOf(qc.unicode()))];
            // Each output chain is walked once: a visited node's suffixes were visited too.
            for (int n = state; n > 0 && !visited[size_t(n)]; n = m_suffix[size_t(n)]) {
                visited[size_t(n)] = true;
                if (m_terminal[size_t(n)])
                    hit[size_t(n)] = true;
            }
        }
        return hit;
    }

    int patternNode(qsizetype i) const { return m_patternNode[size_t(i)]; }

private:
    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

    void addClass(char16_t c) {
        if (c < 128) {
            if (m_asciiClass[c] == 0)
                m_asciiClass[c] = ++m_asciiCount;
        } else {
            m_otherCodes.push_back(c);
        }
    }

    // Column of a code unit; 0 for one that occurs in no entry.
    int classOf(char16_t c) const {
        c = fold(c);
        if (c < 128)
            return m_asciiClass[c];
        const auto it = std::lower_bound(m_otherCodes.begin(), m_otherCodes.end(), c);
        if (it == m_otherCodes.end() || *it != c)
            return 0;
        return m_asciiCount + 1 + int(it - m_otherCodes.begin());
    }

    int newNode() {
        m_next.resize(m_next.size() + size_t(m_width), -1);
        m_suffix.push_back(0);
        m_terminal.push_back(false);
        return int(m_suffix.size()) - 1;
    }

    // Breadth first: a node's suffix link and its missing moves follow from its suffix's.
    void completeTransitions() {
        const size_t w = size_t(m_width);
        std::vector<int> queue;
        for (size_t c = 0; c < w; ++c) {
            int& move = m_next[c];
            if (move < 0) {
                move = 0;
            } else {
                m_suffix[size_t(move)] = 0;
                queue.push_back(move);
            }
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const size_t node = size_t(queue[head]);
            const size_t suffix = size_t(m_suffix[node]);
            for (size_t c = 0; c < w; ++c) {
                int& move = m_next[node * w + c];
                if (move < 0) {
                    move = m_next[suffix * w + c];
                } else {
                    m_suffix[size_t(move)] = m_next[suffix * w + c];
                    queue.push_back(move);
                }
            }
        }
    }

    std::array<int, 128> m_asciiClass{};
    int m_asciiCount = 0;
    std::vector<char16_t> m_otherCodes;
    int m_width = 1;
    std::vector<int> m_next; // node * width + column -> node
    std::vector<int> m_suffix;
    std::vector<bool> m_terminal;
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
