#include "sharing/file_question.h"

#include <QFileDialog>

namespace sharing {

QString askWithFileDialog(QWidget* parent, const FileQuestion& question)
{
    QFileDialog dialog(parent, question.title, question.startPath);
    dialog.setObjectName(question.kind == FileQuestion::Save ? "saveDialog" : "openDialog");
    dialog.setNameFilters(question.filters);
    if (question.kind == FileQuestion::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(question.suffix);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Uložit"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Otevřít"));
    }
    // Qt's own dialog speaks English unless told otherwise; a native one ignores these.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Složka:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Název souboru:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Typ souboru:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Zrušit"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace sharing
