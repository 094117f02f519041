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
    QString startPath;        // a folder, or a folder and a suggested file name
    QStringList filters;      // "Postavy Tolem (*.tolem)", …; the first one is chosen
    QString suffix;           // saving: added when the user typed none
    bool blocksWindow = true; // false: the window stays usable while the dialog is up
};

// Gets the chosen path, or an empty one when the user gave up.
using Answer = std::function<void(const QString& path)>;
// Asks without waiting: the answer comes later. Tests put their own here.
using AskForPath = std::function<void(QWidget* window, const FileQuestion& question, Answer answer)>;

// Where a save goes: the typed path with the suffix added, unless its name
// already ends in it or in the suffix of another known file type
// ("Sv. Jiří" gets it, "jan.json" keeps its own).
QString savePath(const QString& typed, const QString& suffix);

// Qt's own file dialog in Czech, belonging to `window`. Saving, it asks
// before replacing a file under the name the save goes to.
void askWithFileDialog(QWidget* window, const FileQuestion& question, Answer answer);

} // namespace sharing
