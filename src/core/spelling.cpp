/*
 * Splits message lines into words and judges each word against one Hunspell dictionary plus the
 * user's own list. checkableWords yields ranges within a line, and Speller answers for the text of
 * a word. Speller::load has to succeed before words are really judged: until then isCorrect
 * accepts everything and suggestions returns nothing. Strings cross to Hunspell and back in the
 * dictionary's own encoding, chosen once in load and kept in m_latin1. Verdicts are cached in
 * m_known, which load empties and addToPersonal updates.
 */
#include "core/spelling.h"

#include "core/textfile.h"
#include "core/textlines.h"

#include <QDir>
#include <QFileInfo>

#ifdef PELM_HAVE_HUNSPELL
#include <hunspell.h>
#else
// Without the library no dictionary loads (spellingLanguages finds none), so these are never
// reached with a handle.
using Hunhandle = void;
namespace {
// The null handle makes Speller::load return false even when both dictionary files exist.
Hunhandle* Hunspell_create(const char*, const char*) {
    return nullptr;
}
void Hunspell_destroy(Hunhandle*) {}
const char* Hunspell_get_dic_encoding(Hunhandle*) {
    return "UTF-8";
}
int Hunspell_spell(Hunhandle*, const char*) {
    return 1;
}
int Hunspell_suggest(Hunhandle*, char***, const char*) {
    return 0;
}
void Hunspell_free_list(Hunhandle*, char***, int) {}
int Hunspell_add(Hunhandle*, const char*) {
    return 0;
}
} // namespace
#endif

namespace core {

// Owns the Hunspell handle, so resetting or replacing m_handle releases the dictionary. The header
// only declares this type, which keeps hunspell.h out of it.
struct SpellerHandle {
    Hunhandle* hunspell = nullptr;
    ~SpellerHandle() {
        if (hunspell)
            Hunspell_destroy(hunspell);
    }
};

QString systemDictionaryFolder() {
    return QStringLiteral("/usr/share/hunspell");
}

QStringList spellingLanguages(const QString& folder) {
    QStringList languages;
#ifndef PELM_HAVE_HUNSPELL
    Q_UNUSED(folder);
    return languages;
#endif
    const QDir dir(folder);
    for (const QString& dic : dir.entryList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name)) {
        // Drops the four characters of ".dic": "en_US.dic" gives "en_US", listed only if
        // "en_US.aff" is there too.
        const QString language = dic.chopped(4);
        if (dir.exists(language + QStringLiteral(".aff")))
            languages.append(language);
    }
    return languages;
}

namespace {

// Combining marks count, so a letter followed by a separate accent character stays one word.
bool isWordLetter(QChar c) {
    return c.isLetter() || c.isMark();
}

bool isLinkOrCode(QStringView run) {
    for (const QChar c : run) {
        if (c.isDigit() || c == u'@')
            return true;
    }
    return run.contains(u"://") || run.contains(u"www.", Qt::CaseInsensitive) ||
           run.contains(u"mailto:", Qt::CaseInsensitive);
}

} // namespace

// Works in two levels: blanks cut the line into runs, then each run that is no link or code is cut
// into words. Punctuation around a word is left out of its range.
std::vector<WordRange> checkableWords(QStringView line) {
    std::vector<WordRange> words;
    if (line.startsWith(u'>'))
        return words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < line.size() && !line.at(end).isSpace())
            ++end;
        const QStringView run = line.mid(i, end - i);
        if (!isLinkOrCode(run)) {
            for (qsizetype k = 0; k < run.size();) {
                if (!isWordLetter(run.at(k))) {
                    ++k;
                    continue;
                }
                qsizetype stop = k;
                // An apostrophe is taken only when a letter follows: "don't" is one word of length
                // 5, while "dogs'" ends after the "s" with length 4.
                while (stop < run.size() && (isWordLetter(run.at(stop)) ||
                                             (run.at(stop) == u'\'' && stop + 1 < run.size() &&
                                              isWordLetter(run.at(stop + 1)))))
                    ++stop;
                // k counts from the start of the run, so i is added to get a position in the line:
                // in "see (foo)" the second run starts at 4 and k is 1, giving start 5, length 3.
                words.push_back({i + k, stop - k});
                k = stop;
            }
        }
        i = end;
    }
    return words;
}

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// SpellerHandle to delete it.
Speller::Speller() = default;
Speller::~Speller() = default;

bool Speller::load(const QString& folder, const QString& language, const QString& personalFile) {
    m_handle.reset();
    // Cached verdicts belong to the previous dictionary and would be wrong for the next one.
    m_known.clear();
    m_language = language;
    m_personalFile = personalFile;
    const QString aff = folder + u'/' + language + QStringLiteral(".aff");
    const QString dic = folder + u'/' + language + QStringLiteral(".dic");
    if (language.isEmpty() || !QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
        return false;
    auto handle = std::make_unique<SpellerHandle>();
    handle->hunspell =
        Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    if (!handle->hunspell)
        return false;
    const QString encoding = QString::fromLatin1(Hunspell_get_dic_encoding(handle->hunspell));
    m_latin1 = encoding.contains(QLatin1String("8859-1"));
    // The member is set only once Hunspell has returned a handle, so a non-null m_handle always
    // carries a usable dictionary.
    m_handle = std::move(handle);
    m_personal.clear();
    if (QFileInfo(personalFile).isFile()) {
        for (const QString& word : readDataFileLines(personalFile)) {
            const QString kept = trimmed(word);
            if (kept.isEmpty())
                continue;
            m_personal.append(kept);
            // Hunspell_add changes only the dictionary in memory, so the personal words are added
            // again at each load.
            Hunspell_add(m_handle->hunspell,
                         (m_latin1 ? kept.toLatin1() : kept.toUtf8()).constData());
        }
    }
    return true;
}

// Looks in the cache first and asks Hunspell only about words not seen since the last load. The
// cache is mutable, so this const method writes to it.
bool Speller::isCorrect(const QString& word) const {
    if (!m_handle)
        return true;
    if (const auto known = m_known.constFind(word); known != m_known.constEnd())
        return known.value();
    bool correct = true;
    // A word the dictionary's encoding cannot hold is not its to judge.
    const bool encodable = !m_latin1 || std::all_of(word.begin(), word.end(),
                                                    [](QChar c) { return c.unicode() < 256; });
    if (encodable) {
        const QByteArray bytes = m_latin1 ? word.toLatin1() : word.toUtf8();
        correct = Hunspell_spell(m_handle->hunspell, bytes.constData()) != 0;
    }
    m_known.insert(word, correct);
    return correct;
}

QStringList Speller::suggestions(const QString& word) const {
    QStringList result;
    if (!m_handle)
        return result;
    const QByteArray bytes = m_latin1 ? word.toLatin1() : word.toUtf8();
    // Hunspell allocates the list and its strings; they are copied into QStrings before
    // Hunspell_free_list releases them with the same count.
    char** list = nullptr;
    const int count = Hunspell_suggest(m_handle->hunspell, &list, bytes.constData());
    for (int i = 0; i < count; ++i)
        result.append(m_latin1 ? QString::fromLatin1(list[i]) : QString::fromUtf8(list[i]));
    if (list)
        Hunspell_free_list(m_handle->hunspell, &list, count);
    return result;
}

void Speller::addToPersonal(const QString& word) {
    const QString kept = trimmed(word);
    if (kept.isEmpty() || m_personal.contains(kept))
        return;
    QStringList words = m_personal;
    words.append(kept);
    writeTextLines(m_personalFile, words);
    m_personal = words;
    if (m_handle)
        Hunspell_add(m_handle->hunspell, (m_latin1 ? kept.toLatin1() : kept.toUtf8()).constData());
    // Overwrites an earlier "wrong" verdict, which isCorrect would otherwise keep returning from
    // the cache.
    m_known.insert(kept, true);
}

} // namespace core
