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

namespace {

std::vector<QStringView> viewsOf(const QStringList& lines) {
    return std::vector<QStringView>(lines.cbegin(), lines.cend());
}

QStringView trimmedView(QStringView line) {
    const TrimmedBounds b = trimmedBounds(line);
    return line.mid(b.begin, b.end - b.begin);
}

} // namespace

qsizetype emptyHeaderLine(const std::vector<QStringView>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QStringView t = trimmedView(lines[i]);
        if (t == u"To:" || t == u"Chain:" || t == u"Newsgroups:" || t == u"Subject:")
            return qsizetype(i);
    }
    return -1;
}

QString emptyHeaderFailure(const std::vector<QStringView>& lines) {
    const qsizetype line = emptyHeaderLine(lines);
    if (line < 0)
        return QString();
    const QStringView t = trimmedView(lines[std::size_t(line)]);
    if (t == u"To:")
        return QStringLiteral("C*'To: ' parameter invalid!  Fix and resend.");
    if (t == u"Chain:")
        return QStringLiteral("C*'Chain: ' invalid!  Fix and resend.");
    if (t == u"Newsgroups:")
        return QStringLiteral("C*'Newsgroups: ' invalid!  Fix and resend.");
    return QStringLiteral("C*'Subject: ' invalid!  Fix and resend.");
}

QString emptyHeaderFailure(const QStringList& lines) {
    return emptyHeaderFailure(viewsOf(lines));
}

qsizetype headerChainLine(const std::vector<QStringView>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only a line that is itself the header counts: "From: Supply Chain: Dept" is not.
        const QStringView t = trimmedView(lines[i]);
        if (t.isEmpty())
            break;
        const QStringView head = lines[i].mid(trimmedBounds(lines[i]).begin, 6);
        if (lowerAscii(head.toString()) == u"chain:")
            return qsizetype(i);
    }
    return -1;
}

qsizetype headerChainLine(const QStringList& lines) {
    return headerChainLine(viewsOf(lines));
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
// pass over the text. ASCII moves sit in a complete table (one look-up per character), with
// a column only for the ASCII code units that occur in some entry. Other code units would
// make that table states x distinct characters wide (2,000 CJK words: hundreds of MB), so
// for them only the trie's own edges are kept, in a hash table, and a missing edge follows
// the suffix links as in the textbook automaton; both reach the same state.
class EntryMatcher {
public:
    explicit EntryMatcher(const QStringList& patterns) {
        m_asciiColumn.fill(0);
        size_t units = 0;
        size_t otherUnits = 0;
        for (const QString& p : patterns) {
            units += size_t(p.size());
            for (QChar c : p) {
                const char16_t u = fold(c.unicode());
                if (u < 128) {
                    if (m_asciiColumn[u] == 0)
                        m_asciiColumn[u] = ++m_asciiWidth;
                } else {
                    m_otherUsed[u >> 6] |= quint64(1) << (u & 63);
                    ++otherUnits;
                }
            }
        }
        ++m_asciiWidth; // column 0: an ASCII code unit that occurs in no entry
        for (char16_t u = u'A'; u <= u'Z'; ++u)
            m_asciiColumn[u] = m_asciiColumn[u + 32]; // the scan reads capitals as they are

        // Every code unit of an entry adds at most one node and one edge: reserved at that
        // bound, the tables are never copied while they grow.
        m_asciiNext.reserve((units + 1) * size_t(m_asciiWidth));
        m_suffix.reserve(units + 1);
        m_terminal.reserve(units + 1);
        m_hasEntry.reserve(units + 1);
        m_edges.reserve(otherUnits);
        std::vector<int> parent{0};
        std::vector<char16_t> via{0};
        std::vector<int> depth{0};
        parent.reserve(units + 1);
        via.reserve(units + 1);
        depth.reserve(units + 1);
        newNode();
        m_patternNode.reserve(size_t(patterns.size()));
        for (const QString& p : patterns) {
            int node = 0;
            for (QChar c : p) {
                const char16_t u = fold(c.unicode());
                int child = edge(node, u);
                if (child < 0) {
                    child = newNode();
                    parent.push_back(node);
                    via.push_back(u);
                    depth.push_back(depth[size_t(node)] + 1);
                    setEdge(node, u, child);
                }
                node = child;
            }
            m_patternNode.push_back(node);
            m_terminal[size_t(node)] = true;
        }
        completeTransitions(parent, via, depth);
    }

    // For every pattern: does it occur in the text?
    std::vector<bool> scan(const QString& text) const {
        // Nodes whose suffix chain holds an entry not yet seen. Most states have none, so
        // the usual step is one table look-up and one test; each chain is walked once, as a
        // node cleared here had its suffixes cleared too.
        std::vector<quint8> unseen = m_hasEntry;
        const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* const end = p + text.size();
        int state = 0;
        for (; p != end; ++p) {
            state = move(state, *p);
            if (unseen[size_t(state)]) {
                for (int n = state; n > 0 && unseen[size_t(n)]; n = m_suffix[size_t(n)])
                    unseen[size_t(n)] = 0;
            }
        }
        std::vector<bool> found(m_patternNode.size());
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = !unseen[size_t(m_patternNode[i])];
        return found;
    }

private:
    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

    // The automaton's move from a completed state on a code unit (ASCII capitals included).
    int move(int state, char16_t u) const {
        if (u < 128)
            return m_asciiNext[size_t(state) * size_t(m_asciiWidth) + size_t(m_asciiColumn[u])];
        if (!(m_otherUsed[u >> 6] >> (u & 63) & 1))
            return 0; // in no entry: no suffix of the text read so far is a trie node
        for (;;) {
            const int child = m_edges.find(state, u);
            if (child >= 0 || state == 0)
                return child >= 0 ? child : 0;
            state = m_suffix[size_t(state)];
        }
    }

    // A trie edge, or -1; ASCII edges only until their row is completed.
    int edge(int node, char16_t u) const {
        if (u < 128)
            return m_asciiNext[size_t(node) * size_t(m_asciiWidth) + size_t(m_asciiColumn[u])];
        return m_edges.find(node, u);
    }

    void setEdge(int node, char16_t u, int child) {
        if (u < 128)
            m_asciiNext[size_t(node) * size_t(m_asciiWidth) + size_t(m_asciiColumn[u])] = child;
        else
            m_edges.insert(node, u, child);
    }

    int newNode() {
        m_asciiNext.resize(m_asciiNext.size() + size_t(m_asciiWidth), -1);
        m_suffix.push_back(0);
        m_terminal.push_back(false);
        m_hasEntry.push_back(0);
        return int(m_suffix.size()) - 1;
    }

    // Nodes in order of depth: a node's suffix link is the move of its parent's suffix on
    // the edge's code unit, and its missing ASCII moves are those of its suffix; both refer
    // to shallower nodes only.
    void completeTransitions(const std::vector<int>& parent, const std::vector<char16_t>& via,
                             const std::vector<int>& depth) {
        const size_t count = m_suffix.size();
        std::vector<int> order(count);
        {
            const int deepest = *std::max_element(depth.begin(), depth.end());
            std::vector<int> start(size_t(deepest) + 2, 0);
            for (const int d : depth)
                ++start[size_t(d) + 1];
            for (size_t d = 1; d < start.size(); ++d)
                start[d] += start[d - 1];
            for (size_t n = 0; n < count; ++n)
                order[size_t(start[size_t(depth[n])]++)] = int(n);
        }
        const size_t w = size_t(m_asciiWidth);
        for (const int node : order) {
            const size_t n = size_t(node);
            if (depth[n] > 1)
                m_suffix[n] = move(m_suffix[size_t(parent[n])], via[n]);
            // The root stands for the empty entry, which is never reported.
            m_hasEntry[n] = node != 0 && (m_terminal[n] || m_hasEntry[size_t(m_suffix[n])]);
            const size_t suffixRow = size_t(m_suffix[n]) * w;
            for (size_t c = 0; c < w; ++c) {
                int& next = m_asciiNext[n * w + c];
                if (next < 0)
                    next = node == 0 ? 0 : m_asciiNext[suffixRow + c];
            }
        }
    }

    // Open addressing over (node, code unit) -> child, kept at most half full.
    class EdgeTable {
    public:
        void reserve(size_t edges) {
            size_t capacity = 16;
            while (capacity < 2 * edges)
                capacity *= 2;
            m_slots.assign(capacity, Slot{});
        }
        int find(int node, char16_t u) const {
            const quint64 key = keyOf(node, u);
            for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
                const Slot& s = m_slots[i];
                if (s.child < 0)
                    return -1;
                if (s.key == key)
                    return s.child;
            }
        }
        void insert(int node, char16_t u, int child) {
            const quint64 key = keyOf(node, u);
            size_t i = slotOf(key);
            while (m_slots[i].child >= 0)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = {key, child};
        }

    private:
        struct Slot {
            quint64 key = 0;
            int child = -1;
        };
        static quint64 keyOf(int node, char16_t u) { return quint64(uint(node)) << 16 | u; }
        size_t slotOf(quint64 key) const {
            return size_t((key * 0x9E3779B97F4A7C15ULL) >> 32) & (m_slots.size() - 1);
        }
        std::vector<Slot> m_slots;
    };

    std::array<int, 128> m_asciiColumn{};
    int m_asciiWidth = 0;
    std::array<quint64, 1024> m_otherUsed{}; // code units >= 128 that occur in some entry
    std::vector<int> m_asciiNext;            // node * ascii width + column -> node
    EdgeTable m_edges;
    std::vector<int> m_suffix;
    std::vector<bool> m_terminal;
    std::vector<quint8> m_hasEntry; // an entry ends here or at a node of the suffix chain
    std::vector<int> m_patternNode;
};

} // namespace

QStringList matchingFlaggedEntries(const QString& text, const QStringList& entries) {
    if (entries.isEmpty())
        return {};
    const EntryMatcher matcher(entries);
    const std::vector<bool> found = matcher.scan(text);
    QStringList matches;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (found[size_t(i)])
            matches.append(entries[i]);
    return matches;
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
