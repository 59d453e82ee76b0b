/*
 * Builds the spelling entries of the message area's menu and links them to a highlighter that asks
 * one shared speller about each word. The language lives in a hidden line edit: changing its text
 * marks the dictionary as stale and highlights again, and the next word checked loads the new one.
 * EnsureSpeller therefore comes before each use of the speller's answers. The language list and
 * the suggestions are rebuilt whenever their menu is about to open.
 */
#include "app/tform1.h"

#include "core/programfolder.h"
#include "core/spelling.h"
#include "dialogs/errorreport.h"
#include "widgets/spellhighlighter.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

// Spell checking while typing: misspelt words of the body underlined, suggestions and "Add to
// dictionary" in the message area's menu, the language chosen there and kept in the
// settings, a personal word list in the program folder, off with one item.

void TForm1::SetUpSpelling() {
    m_speller = std::make_shared<core::Speller>();
    SpellLanguage1 = new QLineEdit(this); // holds the chosen language for the settings
    SpellLanguage1->setObjectName(QStringLiteral("SpellLanguage1"));
    SpellLanguage1->setAccessibleName(QStringLiteral("Spelling language"));
    SpellLanguage1->hide();
    SpellMenu1 = PopupMenu2->addMenu(QStringLiteral("Spelling"));
    SpellMenu1->setObjectName(QStringLiteral("SpellMenu1"));
    SpellCheck1 = SpellMenu1->addAction(QStringLiteral("Check spelling"));
    SpellCheck1->setObjectName(QStringLiteral("SpellCheck1"));
    SpellCheck1->setCheckable(true);
    // Set before toggled is connected below, so this default does not reach the highlighter; later
    // changes do.
    SpellCheck1->setChecked(true);
    m_spellLanguages = SpellMenu1->addMenu(QStringLiteral("Language"));
    connectGuarded(m_spellLanguages, &QMenu::aboutToShow, this, &TForm1::ListSpellingLanguages);

    // The dictionary is loaded at the first word to check, after the settings have named it.
    m_spellHighlighter = new SpellHighlighter(Memo1, [this](const QString& word) {
        EnsureSpeller();
        return m_speller->isCorrect(word);
    });
    connect(SpellCheck1, &QAction::toggled, this,
            [this](bool on) { m_spellHighlighter->setChecking(on); });
    connect(SpellLanguage1, &QLineEdit::textChanged, this, [this] {
        // Cleared before highlighting again: the words checked then call EnsureSpeller, which
        // would otherwise keep the old dictionary.
        m_spellerLoaded = false;
        m_spellHighlighter->rehighlight();
    });
    connectGuarded(PopupMenu2, &QMenu::aboutToShow, this, &TForm1::AddSpellingSuggestions);
}

// Loads the dictionary unless the flag says it is current. The flag is set before the load, so a
// load that fails is not tried again for every word, only after the language text changes.
void TForm1::EnsureSpeller() {
    if (m_spellerLoaded)
        return;
    m_spellerLoaded = true;
    const QString folder = core::systemDictionaryFolder();
    QString language = SpellLanguage1->text();
    const QStringList languages = core::spellingLanguages(folder);
    // With de_DE and fr_FR installed, a setting of nl_NL loads de_DE; with nothing installed the
    // name is empty. The setting itself keeps its text.
    if (!languages.contains(language))
        language = languages.contains(QStringLiteral("en_US")) ? QStringLiteral("en_US")
                                                               : languages.value(0);
    m_speller->load(folder, language,
                    core::programPath(QString::fromUtf16(core::kPersonalWordsFile)));
}

void TForm1::ListSpellingLanguages() {
    m_spellLanguages->clear();
    // Loaded first, so that the tick below marks the language really in use, a fallback included.
    EnsureSpeller();
    auto* group = new QActionGroup(m_spellLanguages);
    for (const QString& language : core::spellingLanguages(core::systemDictionaryFolder())) {
        QAction* item = m_spellLanguages->addAction(language);
        item->setCheckable(true);
        item->setChecked(language == m_speller->language());
        group->addAction(item);
        connectGuarded(item, &QAction::triggered, this,
                       [this, language] { SpellLanguage1->setText(language); });
    }
    if (m_spellLanguages->isEmpty())
        m_spellLanguages->addAction(QStringLiteral("No dictionary installed"))->setEnabled(false);
}

void TForm1::AddSpellingSuggestions() {
    // Deleting the parent deletes the actions of the previous opening, which also takes them out
    // of the menu. A new parent follows at once, before any early return.
    delete m_spellingItems;
    m_spellingItems = new QObject(PopupMenu2);
    // The items go in before the menu's first action, so there must be one.
    if (!SpellCheck1->isChecked() || PopupMenu2->actions().isEmpty())
        return;
    // The word under the pointer, or at the caret when the menu came from the keyboard.
    const QPoint at = Memo1->viewport()->mapFromGlobal(QCursor::pos());
    const QTextCursor place =
        Memo1->viewport()->rect().contains(at) ? Memo1->cursorForPosition(at) : Memo1->textCursor();
    const QTextBlock block = place.block();
    // Only the body is checked: a block the highlighter counts among the headers is not.
    if (block.previous().isValid() ? block.previous().userState() != 1 : true)
        return;
    const QString text = block.text();
    const int column = place.positionInBlock();
    for (const core::WordRange& word : core::checkableWords(text)) {
        // Both ends count: a word at 4 of length 5 matches columns 4 to 9, so a caret just behind
        // the last letter still finds it.
        if (column < word.start || column > word.start + word.length)
            continue;
        const QString misspelt = text.mid(word.start, word.length);
        EnsureSpeller();
        if (m_speller->isCorrect(misspelt))
            return;
        // Fetched once, before anything is inserted: each new item lands just above it, so they
        // stay in the order they are added.
        QAction* first = PopupMenu2->actions().first();
        // A position in the whole document: a block starting at 120 with the word at 4 gives 124.
        const int start = block.position() + int(word.start);
        const QStringList suggestions = m_speller->suggestions(misspelt).mid(0, 6);
        for (const QString& suggestion : suggestions) {
            auto* item = new QAction(suggestion, m_spellingItems);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            connectGuarded(item, &QAction::triggered, this, [this, start, misspelt, suggestion] {
                QTextCursor cursor(Memo1->document());
                cursor.setPosition(start);
                cursor.setPosition(start + int(misspelt.size()), QTextCursor::KeepAnchor);
                // Replaces only if the same word still stands there; after a change to the text
                // the click does nothing.
                if (cursor.selectedText() == misspelt)
                    cursor.insertText(suggestion);
            });
            PopupMenu2->insertAction(first, item);
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(QStringLiteral("(no suggestions)"), m_spellingItems);
            none->setEnabled(false);
            PopupMenu2->insertAction(first, none);
        }
        auto* add = new QAction(QStringLiteral("Add to dictionary"), m_spellingItems);
        add->setObjectName(QStringLiteral("AddToDictionary1"));
        connectGuarded(add, &QAction::triggered, this, [this, misspelt] {
            m_speller->addToPersonal(misspelt);
            // Checks the whole text again, so that other occurrences of the added word lose their
            // underline too.
            m_spellHighlighter->rehighlight();
        });
        PopupMenu2->insertAction(first, add);
        auto* separator = new QAction(m_spellingItems);
        separator->setSeparator(true);
        PopupMenu2->insertAction(first, separator);
        return;
    }
}
