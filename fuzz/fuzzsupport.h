#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that failed: print it and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Fuzz bytes as the text a user could hold in the editor: decoded as UTF-8, odd bytes
// replaced, as every text file of the client is read.
inline QString fuzzText(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The file cut into (text, end) pairs by a splitter written apart from the one under test.
struct Piece {
    QByteArray text;
    QByteArray end;
};

inline QList<Piece> pieces(const QByteArray& bytes) {
    QList<Piece> result;
    Piece current;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n') {
            current.end = "\n";
        } else if (c == '\r') {
            current.end = (i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ? "\r\n" : "\r";
            i += current.end.size() - 1;
        } else {
            current.text.append(c);
            continue;
        }
        result.append(current);
        current = {};
    }
    if (!current.text.isEmpty())
        result.append(current);
    return result;
}
