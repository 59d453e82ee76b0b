#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// Spell checking of the message with the dictionaries installed on this machine (Hunspell);
// nothing leaves the machine. Only the body's own words are checked: not the header lines,
// quoted lines, links or addresses.
namespace core {

// The folder the system's dictionaries live in, each as <language>.aff and <language>.dic.
QString systemDictionaryFolder();

// The languages with both files in the folder ("en_US"), sorted.
QStringList spellingLanguages(const QString& folder);

// A word of a line: where it starts and how long it is.
struct WordRange {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The words of a line worth checking: runs of letters (an apostrophe inside a word belongs
// to it); a run of non-blank text holding a digit, "@", "://", "www." or "mailto:" (a link,
// an address, a code) is skipped whole. A line beginning with ">" (quoted) has none.
std::vector<WordRange> checkableWords(QStringView line);

// The personal word list in the program folder, one word a line.
inline constexpr char16_t kPersonalWordsFile[] = u"PersonalWords.txt";

struct SpellerHandle;

// One dictionary and the user's own words.
class Speller {
public:
    Speller();
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Loads the language's dictionary from the folder and the personal word list (a missing
    // list is an empty one). False when the dictionary is not there; the speller then holds
    // none and finds every word correct.
    bool load(const QString& folder, const QString& language, const QString& personalFile);
    bool isLoaded() const { return m_handle != nullptr; }
    QString language() const { return m_language; }

    bool isCorrect(const QString& word) const;
    QStringList suggestions(const QString& word) const;

    // Adds the word to the personal list (the file rewritten whole) and to the dictionary.
    void addToPersonal(const QString& word);

private:
    std::unique_ptr<SpellerHandle> m_handle;
    QString m_language;
    QString m_personalFile;
    QStringList m_personal;
    bool m_latin1 = false; // the dictionary's words are ISO 8859-1, else UTF-8
    mutable QHash<QString, bool> m_known;
};

} // namespace core
