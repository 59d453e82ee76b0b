/*
 * Gives small dialogs a common frame and background, and builds the text area placed in them,
 * which belongs to the parent passed in.
 */
#include "widgets/fixeddialog.h"

#include <QDialog>
#include <QPlainTextEdit>

void setUpFixedDialog(QDialog* dialog, QSize size, const QColor& face) {
    // CustomizeWindowHint turns off the default title bar hints, so just the title named here
    // remains.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(size);
    dialog->setAutoFillBackground(true);
    QPalette colours = dialog->palette();
    colours.setColor(QPalette::Window, face);
    dialog->setPalette(colours);
}

QPlainTextEdit* newFileTextArea(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* area = new QPlainTextEdit(parent);
    area->setObjectName(name);
    area->setGeometry(geometry);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    // If Courier New is not installed, the hint makes Qt look for another typewriter face, which
    // keeps columns aligned.
    font.setStyleHint(QFont::TypeWriter);
    area->setFont(font);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(true);
    return area;
}
