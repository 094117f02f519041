#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace sharing {

// The link window's words, which the page says too.
inline constexpr char linkTitle[] = "Odkaz na postavu";
inline constexpr char copyLinkCaption[] = "Kopírovat odkaz";

// A QR code drawn module by module, crisp at every device pixel ratio, with
// the quiet zone a reader needs around it.
class QrCodeView : public QWidget {
    Q_OBJECT

public:
    explicit QrCodeView(QWidget* parent = nullptr);

    // Error correction M at least (more when it fits in the same size).
    // False, with no code, for a text too long for any QR code.
    bool setText(const QString& text);
    // The code's modules, dark ones true, row by row; empty for no text.
    const std::vector<std::vector<bool>>& modules() const { return modules_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int modulePixels() const;

    std::vector<std::vector<bool>> modules_;
};

// A character's link to show and scan: its QR code, the link itself and a
// button that copies it. Modeless; one for the sheet, shown again for the
// next character.
class LinkWindow : public QWidget {
    Q_OBJECT

public:
    explicit LinkWindow(QWidget* parent = nullptr);

    void setLink(const QString& link, const QString& characterName);
    QString link() const;
    QrCodeView* code() const { return code_; }
    // Shown instead of the code when the link is too long for one.
    QLabel* note() const { return note_; }

private:
    QrCodeView* code_ = nullptr;
    QLabel* note_ = nullptr;
    QLineEdit* link_ = nullptr;
};

} // namespace sharing
