#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace sharing {

// What the program asks the user when it needs a file's path.
struct FileQuestion {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString startPath;   // a folder, or a folder and a suggested file name
    QStringList filters; // "Postavy Tolem (*.tolem)", …; the first one is chosen
    QString suffix;      // saving: added when the user typed none
};

// The chosen path, or empty when the user gave up. Tests put their own answer here.
using AskForPath = std::function<QString(QWidget* parent, const FileQuestion& question)>;

// A modal file dialog in Czech.
QString askWithFileDialog(QWidget* parent, const FileQuestion& question);

} // namespace sharing
