#include "core/flaggedwords.h"

#include "core/textlines.h"

#include <algorithm>
#include <array>
#include <vector>

namespace core {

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
        char16_t firstOther = 0xFFFF;
        char16_t lastOther = 0;
        for (const QString& p : patterns) {
            units += size_t(p.size());
            m_maxLength = std::max(m_maxLength, p.size());
            for (QChar c : p) {
                const char16_t u = fold(c.unicode());
                if (u < 128) {
                    if (m_asciiColumn[u] == 0)
                        m_asciiColumn[u] = ++m_asciiWidth;
                } else {
                    m_otherUsed[u >> 6] |= quint64(1) << (u & 63);
                    ++otherUnits;
                    firstOther = std::min(firstOther, u);
                    lastOther = std::max(lastOther, u);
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
        fillRootOther(firstOther, lastOther);
        completeTransitions(parent, via, depth);
        encodeAsciiMoves();
    }

    // For every pattern: does it occur in the text?
    std::vector<bool> scan(const QString& text) const {
        // Nodes whose suffix chain holds an entry not yet seen. Most states have none, so
        // the usual step is one table look-up and one test; each chain is walked once, as a
        // node cleared here had its suffixes cleared too (whichever stream clears it).
        std::vector<quint8> unseen = m_hasEntry;
        auto seen = [&](size_t node) {
            if (unseen[node]) {
                for (size_t n = node; n > 0 && unseen[n]; n = size_t(m_suffix[n]))
                    unseen[n] = 0;
            }
        };
        // Over ASCII the state is the row of its node in the ASCII table (node x width), so
        // that the next row is one look-up away; a row written negative (~row) has an entry on
        // its node's suffix chain, and the test for it rides on the value looked up. Elsewhere
        // (code units outside ASCII, which the trie's edges hold) the state is the node.
        const int* const asciiNext = m_asciiNext.data();
        const int* const column = m_asciiColumn.data();
        const int width = m_asciiWidth;
        auto rowStep = [&](int row, char16_t u) {
            int next = asciiNext[row + column[u]];
            if (next < 0) {
                next = ~next;
                seen(nodeOfRow(next));
            }
            return next;
        };
        auto nodeStep = [&](int node, char16_t u) {
            if (u < 128)
                return int(nodeOfRow(rowStep(node * width, u)));
            const int next = moveOther(node, u);
            seen(size_t(next));
            return next;
        };
        const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        // Each step waits for the previous one's look-up, so one stream runs at the memory's
        // latency. Several streams over parts of the text run side by side instead: the state
        // after any m_maxLength code units is the longest suffix of them that is a trie node,
        // whatever came before, so a stream that starts m_maxLength - 1 code units ahead of
        // its part from the root is in the true state from its part's first code unit on. The
        // lead-in finds only entries that do occur, so nothing is found that is not there.
        constexpr qsizetype kStreams = 4;
        const qsizetype leadIn = std::max<qsizetype>(m_maxLength - 1, 0);
        const qsizetype part = size / kStreams;
        if (part < 4 * leadIn || part < 4096) {
            int node = 0;
            for (const char16_t* p = begin; p != begin + size; ++p)
                node = nodeStep(node, *p);
        } else {
            std::array<const char16_t*, kStreams> from{};
            std::array<const char16_t*, kStreams> to{};
            for (qsizetype k = 0; k < kStreams; ++k) {
                from[size_t(k)] = begin + std::max<qsizetype>(k * part - leadIn, 0);
                to[size_t(k)] = begin + (k + 1 == kStreams ? size : (k + 1) * part);
            }
            // Rows; the root's row is 0, as the root is node 0.
            int s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            // The first stream's part is the shortest: all four run that many steps together,
            // over rows while all four code units are ASCII, and over nodes while one is not,
            // so that a text of either kind changes between the two only where it changes.
            const char16_t *p0 = from[0], *p1 = from[1], *p2 = from[2], *p3 = from[3];
            while (p0 != to[0]) {
                for (; p0 != to[0]; ++p0, ++p1, ++p2, ++p3) {
                    const char16_t u0 = *p0, u1 = *p1, u2 = *p2, u3 = *p3;
                    if ((u0 | u1 | u2 | u3) >= 128)
                        break;
                    s0 = rowStep(s0, u0);
                    s1 = rowStep(s1, u1);
                    s2 = rowStep(s2, u2);
                    s3 = rowStep(s3, u3);
                }
                if (p0 == to[0])
                    break;
                s0 = int(nodeOfRow(s0));
                s1 = int(nodeOfRow(s1));
                s2 = int(nodeOfRow(s2));
                s3 = int(nodeOfRow(s3));
                for (; p0 != to[0]; ++p0, ++p1, ++p2, ++p3) {
                    const char16_t u0 = *p0, u1 = *p1, u2 = *p2, u3 = *p3;
                    if ((u0 | u1 | u2 | u3) < 128)
                        break;
                    s0 = nodeStep(s0, u0);
                    s1 = nodeStep(s1, u1);
                    s2 = nodeStep(s2, u2);
                    s3 = nodeStep(s3, u3);
                }
                s0 *= width;
                s1 *= width;
                s2 *= width;
                s3 *= width;
            }
            s1 = int(nodeOfRow(s1));
            s2 = int(nodeOfRow(s2));
            s3 = int(nodeOfRow(s3));
            for (; p1 != to[1]; ++p1)
                s1 = nodeStep(s1, *p1);
            for (; p2 != to[2]; ++p2)
                s2 = nodeStep(s2, *p2);
            for (; p3 != to[3]; ++p3)
                s3 = nodeStep(s3, *p3);
        }
        std::vector<bool> found(m_patternNode.size());
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = !unseen[size_t(m_patternNode[i])];
        return found;
    }

private:
    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

    // The automaton's move from a completed state on a code unit (ASCII capitals included),
    // while the ASCII table still holds nodes.
    int move(int state, char16_t u) const {
        if (u < 128)
            return m_asciiNext[size_t(state) * size_t(m_asciiWidth) + size_t(m_asciiColumn[u])];
        return moveOther(state, u);
    }

    // The move on a code unit outside ASCII.
    int moveOther(int state, char16_t u) const {
        if (!(m_otherUsed[u >> 6] >> (u & 63) & 1))
            return 0; // in no entry: no suffix of the text read so far is a trie node
        for (;;) {
            if (state == 0 && !m_rootOther.empty()) {
                const size_t i = size_t(u) - size_t(m_rootOtherFirst);
                return i < m_rootOther.size() ? m_rootOther[i] : 0;
            }
            const int child = m_edges.find(state, u);
            if (child >= 0 || state == 0)
                return child >= 0 ? child : 0;
            state = m_suffix[size_t(state)];
        }
    }

    // Most missing edges fall back to the root: its moves on the entries' other code units
    // sit in a plain array when their range is small (the ideographs of one language).
    void fillRootOther(char16_t first, char16_t last) {
        if (first > last || size_t(last - first) >= 16384)
            return;
        m_rootOtherFirst = first;
        m_rootOther.resize(size_t(last - first) + 1);
        for (size_t i = 0; i < m_rootOther.size(); ++i)
            m_rootOther[i] = std::max(m_edges.find(0, char16_t(first + i)), 0);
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

    // The completed ASCII table from nodes to rows, each negative (~row) where an entry ends
    // on the node's suffix chain; and the multiplier that turns a row back into its node.
    void encodeAsciiMoves() {
        const size_t w = size_t(m_asciiWidth);
        for (int& next : m_asciiNext) {
            const int row = next * int(w);
            next = m_hasEntry[size_t(next)] ? ~row : row;
        }
        m_rowToNode = ((quint64(1) << 32) + w - 1) / w;
    }

    // row * ceil(2^32 / width) / 2^32 is row / width exactly while row < 2^31, as any row of
    // the table is: a multiplication in place of a division on every code unit outside ASCII.
    size_t nodeOfRow(int row) const { return size_t((quint64(row) * m_rowToNode) >> 32); }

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
    // node * ascii width + column -> node; once completed, -> row of that node (encoded)
    std::vector<int> m_asciiNext;
    quint64 m_rowToNode = 0; // see nodeOfRow
    EdgeTable m_edges;
    std::vector<int> m_rootOther; // code unit - m_rootOtherFirst -> child of the root, or 0
    char16_t m_rootOtherFirst = 0;
    std::vector<int> m_suffix;
    std::vector<bool> m_terminal;
    std::vector<quint8> m_hasEntry; // an entry ends here or at a node of the suffix chain
    std::vector<int> m_patternNode;
    qsizetype m_maxLength = 0; // code units of the longest entry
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

} // namespace core
