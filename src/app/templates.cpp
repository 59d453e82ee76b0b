#include "app/tform1.h"

#include "app/mainwindowlook.h"
#include "app/messagetext.h"
#include "core/editorfiles.h"
#include "core/programfolder.h"
#include "core/templates.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextBlock>

// Header templates: "Mail", "News" and the "Templetes" list of named groups.

namespace {

QString groupFile() {
    return core::systemPath(QString::fromUtf16(core::kGroupTemplateFile));
}

} // namespace

void TForm1::GoToEmptyHeader() {
    Memo1->setFocus(Qt::OtherFocusReason);
    // Lines as the user sees them: a line broken with Shift+Enter is a line of its own.
    const QString text = typedText(Memo1);
    const std::vector<QStringView> lines = core::lineViews(text);
    const qsizetype target = core::firstEmptyHeaderLine(core::splitLines(text));
    if (target < 0)
        return;
    // The typed text has one character for every position of the area; the caret goes to
    // the end of the line, where the End key would put it.
    const QStringView line = lines[std::size_t(target)];
    QTextCursor cursor(Memo1->document());
    cursor.setPosition(int(line.data() - text.constData() + line.size()));
    Memo1->setTextCursor(cursor);
}

void TForm1::MailBasicHerders1Click() {
    // As the file holds it: a last empty line stays between the headers and the body.
    replaceMessageText(Memo1, core::readDataFileText(
                                  core::systemPath(QString::fromUtf16(core::kMailTemplateFile))));
    MarkMessageUntyped();
    GoToEmptyHeader();
}

void TForm1::NewsBasicHerders1Click() {
    replaceMessageText(Memo1, core::readDataFileText(
                                  core::systemPath(QString::fromUtf16(core::kNewsTemplateFile))));
    MarkMessageUntyped();
    GoToEmptyHeader();
}

void TForm1::HeaderGroups1Change() {
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Margin1->setDownState(false);
    Margin1->repaint();

    Memo2.clear();
    Memo2 = core::readDataFileLines(groupFile());
    const qsizetype bodyStart = core::groupBodyStart(Memo2, HeaderGroups1->currentText());
    if (bodyStart < 0)
        return;
    QStringList lines = core::groupBody(Memo2, bodyStart);
    lines.append(QString());
    // Every line ended, as in a file: the empty line stays between the headers and the body.
    replaceMessageText(Memo1, lines.join(u'\n') + u'\n');
    MarkMessageUntyped();
    Memo2.clear();
    GoToEmptyHeader();
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::LoadHeaderGroupNames() {
    const QStringList names = core::headerGroupNames(core::readDataFileLines(groupFile()));
    HeaderGroups1->clear();
    HeaderGroups1->addItems(names);
    HeaderGroups1->setCurrentIndex(-1);
    headerGroupsLoaded = true;
}

void TForm1::EditorFileSaved(const QString& path) {
    if (path == groupFile())
        LoadHeaderGroupNames();
    // "cfg" stays pressed while its file is open in the editor.
    if (const auto config = core::editorFileForCaption(core::kConfigCaption);
        config && path == core::programPath(config->relativePath)) {
        Config1->setDown(false);
        Config1->update();
        // The editor may hold a text from before the last change of the route.
        RouteAfterConfigSave();
    }
}

void TForm1::HeaderGroupsPanel1Click() {
    // Until start-up fills the list at the first activation, the first opening fills it.
    if (!headerGroupsLoaded)
        LoadHeaderGroupNames();
    // The banner covers the list's own box, so the list opens under the banner, or above it
    // when the screen has no room below.
    openDesignList(HeaderGroups1, HeaderGroupsPanel1);
}
