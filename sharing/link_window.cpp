/*
 * Draws a link as a QR code and shows it in a small window with the link's text and a copy button.
 * QrCodeView encodes the text with qrcodegen into a grid of dark and light modules, then fixes its
 * own size to the grid plus the quiet zone, scaled to come close to targetPixels. LinkWindow
 * stacks the code, a note, a read-only line edit and the button. setLink hands the link to the
 * code view and uses its answer to show either the code or the note. The button copies whatever
 * the line edit holds, which is the last link set.
 */
#include "sharing/link_window.h"

#include "character/link.h"
#include "character/shown_text.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <qrcodegen.hpp>

#include <optional>

namespace sharing {

namespace {

// Counted on every side: modulePixels and sizeHint add it twice, and paintEvent shifts each module
// in by it.
constexpr int quietZone = 4; // modules of white around the code, as the standard asks
// A code of a 1 000-character link is about 110 modules; at this size it
// scans from a phone held at arm's length.
constexpr int targetPixels = 440;

} // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent)
{
    // Fixed, so the layout never stretches the code; setText sets the exact size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Kód QR odkazu na postavu"));
}

bool QrCodeView::setText(const QString& text)
{
    // Cleared first, so a text that cannot be encoded leaves no stale code behind.
    modules_.clear();
    std::optional<qrcodegen::QrCode> code;
    // An empty text, or one over character::qrLongestLink bytes, is not encoded at all.
    if (const QByteArray bytes = text.toUtf8();
        !bytes.isEmpty() && std::size_t(bytes.size()) <= character::qrLongestLink) {
        try {
            // qrcodegen throws data_too_long when no QR version can hold the bytes at this level.
            code = qrcodegen::QrCode::encodeText(bytes.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        } catch (const qrcodegen::data_too_long&) {
            // Left without a code, as a longer text is.
        }
    }
    if (code) {
        const int size = code->getSize();
        // Stored row by row, as modules_[y][x], while getModule takes x first.
        modules_.assign(std::size_t(size), std::vector<bool>(std::size_t(size)));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                modules_[std::size_t(y)][std::size_t(x)] = code->getModule(x, y);
    }
    // What the code says, for whoever cannot see it.
    setAccessibleDescription(code ? text : QString());
    // With the window's SetFixedSize layout, a new code resizes the whole window.
    setFixedSize(sizeHint());
    update();
    // An empty text counts as fitting: it leaves a blank white square 440 pixels wide, since 8
    // quiet modules at 55 pixels each make 440.
    return code || text.isEmpty();
}

int QrCodeView::modulePixels() const
{
    const int across = int(modules_.size()) + 2 * quietZone;
    // Whole pixels per module, rounded down. Example: a 25-module code is 33 modules across, 440 /
    // 33 gives 13 pixels, and the side is 429.
    return std::max(2, targetPixels / across);
}

QSize QrCodeView::sizeHint() const
{
    const int side = (int(modules_.size()) + 2 * quietZone) * modulePixels();
    return {side, side};
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The white fill is also the quiet zone. Each dark module becomes one square of whole pixels.
    painter.fillRect(rect(), Qt::white);
    const int pixels = modulePixels();
    for (std::size_t y = 0; y < modules_.size(); ++y)
        for (std::size_t x = 0; x < modules_[y].size(); ++x)
            if (modules_[y][x])
                painter.fillRect((int(x) + quietZone) * pixels, (int(y) + quietZone) * pixels, pixels, pixels,
                                 Qt::black);
}

// Qt::Window makes it a window of its own even when it has a parent.
LinkWindow::LinkWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("linkWindow");
    code_ = new QrCodeView(this);
    code_->setObjectName("qrCode");
    note_ = new QLabel(QString::fromUtf8(character::qrTooLong.data(), qsizetype(character::qrTooLong.size())), this);
    note_->setObjectName("lblPrilisDlouhy");
    note_->setWordWrap(true);
    note_->hide();
    link_ = new QLineEdit(this);
    link_->setObjectName("txtOdkaz");
    link_->setReadOnly(true);
    link_->setAccessibleName(QStringLiteral("Odkaz"));
    auto* copy = new QPushButton(QStringLiteral("&") + QString::fromUtf8(copyLinkCaption), this);
    copy->setObjectName("btnKopirovatOdkaz");
    // Enter presses Copy.
    copy->setDefault(true);
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(link()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code_, 0, Qt::AlignHCenter);
    layout->addWidget(note_);
    layout->addWidget(link_);
    layout->addWidget(copy, 0, Qt::AlignRight);
    // The window takes the layout's size and follows the code's fixed size as it changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    link_->setMinimumWidth(targetPixels);
    // Focusing the window focuses the Copy button.
    setFocusProxy(copy);
}

void LinkWindow::setLink(const QString& link, const QString& characterName)
{
    setWindowTitle(QStringLiteral("%1 – %2").arg(
        QString::fromUtf8(linkTitle), QString::fromStdString(character::shownPiece(characterName.toStdString()))));
    // When it does not fit, the note takes the code's place, and the link stays in the line edit
    // either way.
    const bool fits = code_->setText(link);
    code_->setVisible(fits);
    note_->setVisible(!fits);
    link_->setText(link);
    // A long link shows its beginning.
    link_->setCursorPosition(0);
}

QString LinkWindow::link() const
{
    return link_->text();
}

} // namespace sharing
