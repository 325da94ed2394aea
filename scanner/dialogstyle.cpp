/*
 * Reads a sheet file word by word, rebuilds it with single line breaks and hands it to the window
 * together with a palette colour cut from that rebuilt text.
 */
#include "dialogstyle.h"

#include <QFile>
#include <QPalette>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

namespace kozu::scanner {

namespace {

// Where the style sheet's first colour sits in its joined text.
constexpr int kStyleColourAt = 20;
constexpr int kStyleColourLength = 7;

}  // namespace

bool loadDialogStyle(QWidget* window, QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    QStringList words;
    while (!in.atEnd()) {
        QString word;
        in >> word;
        // Blanks at the file's end yield one last empty word, which would add a trailing break.
        if (!word.isEmpty()) {
            words << word;
        }
    }
    // Indentation cannot shift the colour's index, but a longer word before it does.
    const QString sheet = words.join(QLatin1Char('\n'));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(sheet.mid(kStyleColourAt, kStyleColourLength)));
    window->setPalette(palette);
    window->setStyleSheet(sheet);
    return true;
}

}  // namespace kozu::scanner
