/*
 * Asks for a file path with the program's own Czech file dialog and hands the answer to a
 * callback, or an empty path on cancel. FileDialog sets up a non-native Qt dialog from a
 * FileQuestion, shows its folder view through CzechFileView and, when saving, asks before
 * replacing the file that savePath's name would hit. askWithFileDialog brings a dialog already
 * shown for the window forward instead of opening another. It passes a saved path through savePath
 * again, so the answer names the file that was checked.
 */
#include "sharing/file_question.h"

#include "formkit/dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>

namespace sharing {

namespace {

const QLocale czech(QLocale::Czech, QLocale::Czechia);

// Qt's Czech text where its catalogue has one with an access key, ours where not.
QString qtOrOurs(const char* context, const char* source, const QString& ours)
{
    const QString translated = QCoreApplication::translate(context, source);
    // Qt's text is used only when it is translated, that is unlike the English source, and carries
    // an access key.
    return translated != QLatin1String(source) && translated.contains(u'&') ? translated : ours;
}

// The folder view in Czech whatever the machine's locale: Qt writes sizes and
// dates in that locale and calls every folder "Folder".
class CzechFileView : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only shown text changes, and only over a QFileSystemModel, whose columns 1 to 3 are
        // size, type and date.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            // Folders show no size.
            return info.isDir() ? QString() : czech.formattedDataSize(info.size());
        case 2:
            return info.isDir() ? QStringLiteral("Složka") : QIdentityProxyModel::data(index, role);
        case 3:
            return czech.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* window, const FileQuestion& question)
        : QFileDialog(window, question.title, question.startPath), suffix_(question.suffix)
    {
        setObjectName(question.kind == FileQuestion::Save ? "saveDialog" : "openDialog");
        // No owner deletes it: it goes when closed.
        setAttribute(Qt::WA_DeleteOnClose);
        // The same dialog on every desktop: a native one would take none of
        // the Czech below nor the question under the final name.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite); // asked in accept(), under the final name
        setNameFilters(question.filters);
        if (question.kind == FileQuestion::Save) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            setDefaultSuffix(question.suffix);
            setLabelText(QFileDialog::Accept, qtOrOurs("QFileDialog", "&Save", QStringLiteral("&Uložit")));
        } else {
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::ExistingFile);
            setLabelText(QFileDialog::Accept, qtOrOurs("QFileDialog", "&Open", QStringLiteral("&Otevřít")));
        }
        setLabelText(QFileDialog::FileName, qtOrOurs("QFileDialog", "File &name:", QStringLiteral("Název &souboru:")));
        // Qt's catalogue has these without access keys, and Qt gives them no buddy.
        setLabelText(QFileDialog::LookIn, qtOrOurs("QFileDialog", "Look in:", QStringLiteral("Hledat &v:")));
        setLabelText(QFileDialog::FileType,
                     qtOrOurs("QFileDialog", "Files of type:", QStringLiteral("Soubory &typu:")));
        // The access keys in these labels then move focus to their combo box; a label that Qt's
        // dialog does not have is skipped.
        for (const auto& [label, buddy] : {std::pair{"lookInLabel", "lookInCombo"}, {"fileTypeLabel", "fileTypeCombo"}})
            if (auto* caption = findChild<QLabel*>(label))
                caption->setBuddy(findChild<QComboBox*>(buddy));
        setProxyModel(new CzechFileView(this));
    }

protected:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // Opening, several names or a folder go straight to Qt's accept.
        if (acceptMode() != AcceptSave || chosen.size() != 1 || QFileInfo(chosen.constFirst()).isDir())
            return QFileDialog::accept();
        // Checked under the name that will be written: "hrdina" is checked as "hrdina.tolem".
        const QFileInfo target(savePath(chosen.constFirst(), suffix_));
        // isSymLink also catches a link whose target is gone, which exists() reports as missing.
        if (!target.exists() && !target.isSymLink())
            return QFileDialog::accept();
        auto* question =
            new QMessageBox(QMessageBox::Warning, windowTitle(),
                            QStringLiteral("Soubor „%1“ už existuje.\nChcete ho nahradit?").arg(target.fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
        question->setObjectName("replaceQuestion");
        question->setTextFormat(Qt::PlainText);
        // No is the default, so Enter does not replace the file.
        question->setDefaultButton(QMessageBox::No);
        question->setAttribute(Qt::WA_DeleteOnClose);
        connect(question, &QDialog::finished, this, [this, question] {
            // Only Yes accepts; otherwise the dialog stays open for another name.
            if (question->standardButton(question->clickedButton()) == QMessageBox::Yes)
                QFileDialog::accept();
        });
        formkit::openDialog(*question, *this, formkit::Blocking::Window);
    }

private:
    QString suffix_;
};

} // namespace

QString savePath(const QString& typed, const QString& suffix)
{
    // Only the file name counts, so a dot in a folder name is no extension.
    const QString name = QFileInfo(typed).fileName();
    // "hrdina.TOLEM" with the suffix "tolem" stays as typed, since the test ignores case.
    if (name.endsWith('.' + suffix, Qt::CaseInsensitive))
        return typed;
    // A name with an extension the MIME database recognises, such as "hrdina.txt", is kept; a bare
    // "hrdina" becomes "hrdina.tolem".
    if (!QFileInfo(name).suffix().isEmpty() && !QMimeDatabase().mimeTypesForFileName(name).isEmpty())
        return typed;
    return typed + '.' + suffix;
}

void askWithFileDialog(QWidget* window, const FileQuestion& question, Answer answer)
{
    const QString name =
        question.kind == FileQuestion::Save ? QStringLiteral("saveDialog") : QStringLiteral("openDialog");
    // A window that stays usable could ask twice: the dialog it has comes to the front.
    if (auto* shown = window->findChild<QFileDialog*>(name, Qt::FindDirectChildrenOnly); shown && shown->isVisible()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto* dialog = new FileDialog(window, question);
    formkit::openDialog(*dialog, *window,
                        question.blocksWindow ? formkit::Blocking::Window : formkit::Blocking::Nothing);
    const bool save = question.kind == FileQuestion::Save;
    // The connection belongs to the dialog and ends with it.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, save, suffix = question.suffix, answer = std::move(answer)](int result) {
                         const QStringList chosen = dialog->selectedFiles();
                         // Cancel, or an accept with nothing chosen, answers with an empty path.
                         if (result != QDialog::Accepted || chosen.isEmpty())
                             return answer({});
                         // A save's path goes through savePath again, so it matches the name the
                         // replace question checked.
                         answer(save ? savePath(chosen.constFirst(), suffix) : chosen.constFirst());
                     });
}

} // namespace sharing
