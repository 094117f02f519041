#include "app/fonts.h"
#include "rules/postava.h"
#include "tests/support/postava_compare.h"
#include "ui/sheet_printer.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

namespace {

constexpr double mmPerPoint = 25.4 / 72;
constexpr double mmPerScreenPixel = 25.4 / 96;

struct Word {
    QString text;
    QRectF box; // points
};

struct PdfText {
    QList<QSizeF> pages; // points
    QList<Word> words;
    QString error;
};

PdfText readPdf(const QString& path)
{
    PdfText result;
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) {
        result.error = QStringLiteral("pdftotext failed: ") + pdftotext.errorString()
                       + QString::fromLocal8Bit(pdftotext.readAllStandardError());
        return result;
    }
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes at = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            result.pages << QSizeF(at.value("width").toDouble(), at.value("height").toDouble());
        } else if (xml.name() == QLatin1String("word")) {
            const QPointF topLeft(at.value("xMin").toDouble(), at.value("yMin").toDouble());
            const QPointF bottomRight(at.value("xMax").toDouble(), at.value("yMax").toDouble());
            result.words << Word{xml.readElementText(), QRectF(topLeft, bottomRight)};
        }
    }
    if (xml.hasError())
        result.error = QStringLiteral("unreadable pdftotext output: ") + xml.errorString();
    return result;
}

QStringList textsOf(const PdfText& pdf)
{
    QStringList texts;
    for (const Word& word : pdf.words)
        texts << word.text;
    return texts;
}

const Word* find(const PdfText& pdf, const QString& text)
{
    for (const Word& word : pdf.words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

// Where a word of a label's caption has its centre on screen, along the
// caption's own axes. Labels of one font put their text at the same height,
// so only the run along the line needs measuring.
QPointF screenCentre(const QLabel* label, const QString& word)
{
    const QFontMetricsF metrics(label->font());
    const QString caption = label->text();
    const double start = metrics.horizontalAdvance(caption.left(caption.indexOf(word)));
    return QPointF(label->x() + start + metrics.horizontalAdvance(word) / 2, label->y());
}

struct Pair {
    const char* firstLabel;
    const char* firstWord;
    const char* secondLabel;
    const char* secondWord;
};

// Labels far apart, each pair in one font: across, down, and both.
constexpr Pair farApart[] = {
    {"Label1", "Jméno", "Label16", "Váha"},
    {"Label22", "Zbraň", "Label25", "Zbraň"},
    {"Label1", "Jméno", "Label21", "Nosnost"},
};

struct Distance {
    double paperMm = 0, screenMm = 0; // screen at 96 dpi
    QString text;                     // for failure messages
};

// How far apart the pair stands on paper and on screen. Distances do not care
// whether the page came out turned.
Distance measure(const ui::SheetWindow& sheet, const PdfText& pdf, const Pair& pair)
{
    const auto* first = sheet.findChild<QLabel*>(QLatin1String(pair.firstLabel));
    const auto* second = sheet.findChild<QLabel*>(QLatin1String(pair.secondLabel));
    const QString firstWord = QString::fromUtf8(pair.firstWord);
    const QString secondWord = QString::fromUtf8(pair.secondWord);
    QList<QPointF> printed;
    for (const Word& word : pdf.words) {
        if (word.text == firstWord || word.text == secondWord)
            printed << word.box.center();
    }
    Distance distance;
    if (printed.size() != 2) {
        distance.text = QStringLiteral("%1 and %2 printed %3 times in all").arg(firstWord, secondWord).arg(printed.size());
        return distance;
    }
    const QPointF onScreen = screenCentre(second, secondWord) - screenCentre(first, firstWord);
    const QPointF onPaper = printed[1] - printed[0];
    distance.screenMm = std::hypot(onScreen.x(), onScreen.y()) * mmPerScreenPixel;
    distance.paperMm = std::hypot(onPaper.x(), onPaper.y()) * mmPerPoint;
    distance.text = QStringLiteral("%1 → %2: %3 mm on paper, %4 mm on screen")
                        .arg(firstWord, secondWord)
                        .arg(distance.paperMm, 0, 'f', 2)
                        .arg(distance.screenMm, 0, 'f', 2);
    return distance;
}

// A realistic sixth-level character, diacritics wherever they fit.
rules::Postava hobbitWizard()
{
    return postavaWith({{1, "Šťovíček Úlehla"}, {2, "Kouzelník"}, {3, "Čaroděj"}, {4, "22"}, {5, "36"},
        {6, "8"}, {7, "-2"}, {8, "11"}, {9, "0"}, {10, "16"}, {11, "+2"}, {12, "Kudůk"}, {13, "IIIIII"},
        {14, "18"}, {15, "+3"}, {16, "12"}, {17, "0"}, {18, "14"}, {19, "+2"}, {20, "A"}, {21, "112"},
        {22, "49"}, {23, "10 750"}, {24, "91"}, {25, "240"}, {26, "3"}, {27, "14"}, {28, "+2"}, {29, "11"},
        {30, "0"}, {31, "8"}, {32, "-2"}, {33, "+3"}, {34, "42"}, {35, "+1"}, {36, "31"}});
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAll());
}

// Waits, a bounded time, until the queue is empty and the job's file is there.
bool waitForPrintedFile(const QString& path, QString* diagnosis)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (QFileInfo(path).size() > 0 && run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty())
            return true;
        QTest::qWait(100);
    }
    QFile log(qEnvironmentVariable("CUPS_SERVERROOT") + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    *diagnosis = QStringLiteral("no printed file after 20 s\n") + run(QStringLiteral("lpstat"), {QStringLiteral("-t")})
                 + QString::fromLocal8Bit(log.readAll());
    return false;
}

} // namespace

class SheetPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::registerFontSubstitutes(); }

    void printsTheSheetOnTheDefaultPrinter()
    {
        const QString output = qEnvironmentVariable("TOLEM_PRINT_PDF");
        if (output.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        QFile::remove(output);

        ui::SheetWindow sheet;
        const rules::Postava record = hobbitWizard();
        sheet.showPostava(record);
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);

        sheet.findChild<QAction*>(QStringLiteral("mnuTisk"))->trigger();

        QCOMPARE(failures.size(), 0);
        QVERIFY(sheet.isVisible());
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            QCOMPARE(sheet.box(n)->text(), QString::fromStdString(record.field(n)));

        QString diagnosis;
        QVERIFY2(waitForPrintedFile(output, &diagnosis), qPrintable(diagnosis));
        const PdfText pdf = readPdf(output);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 1);

        // Text stays text, diacritics and all: every box and every caption.
        const QStringList printed = textsOf(pdf);
        QStringList expected;
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            expected << QString::fromStdString(record.field(n)).split(' ', Qt::SkipEmptyParts);
        for (const QLabel* label : sheet.clientArea()->findChildren<QLabel*>())
            expected << label->text().split(' ', Qt::SkipEmptyParts);
        for (const QString& word : expected)
            QVERIFY2(printed.contains(word), qPrintable(QStringLiteral("\"%1\" is not printed").arg(word)));

        // The client area only: no caption, no menu.
        for (const char* absent : {"Vaše", "postava", "Tisk", "Zpět"})
            QVERIFY2(!find(pdf, QString::fromUtf8(absent)), absent);

        // Life size, whatever the printer's resolution.
        for (const Pair& pair : farApart) {
            const Distance distance = measure(sheet, pdf, pair);
            QVERIFY2(distance.screenMm > 80 && std::abs(distance.paperMm - distance.screenMm) <= 1.0,
                     qPrintable(distance.text));
        }
    }

    void shrinksOnlyWhenThePageIsTooSmall_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<double>("marginMm");
        QTest::addColumn<double>("scale");

        const double sheetHeightMm = 617 * mmPerScreenPixel;
        QTest::newRow("A4, narrow margins") << QPageSize::A4 << 3.0 << 1.0;
        QTest::newRow("A4, wide margins") << QPageSize::A4 << 10.0 << 1.0; // fits across the page
        QTest::newRow("A5") << QPageSize::A5 << 10.0 << (148 - 20) / sheetHeightMm;
    }

    void shrinksOnlyWhenThePageIsTooSmall()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(double, marginMm);
        QFETCH(double, scale);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(paper));
        printer.setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);

        ui::SheetWindow sheet;
        sheet.showPostava(hobbitWizard());
        const ui::PrintResult result = ui::printWidget(sheet.clientArea(), printer);
        QVERIFY2(result.ok, qPrintable(result.message()));

        const PdfText pdf = readPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 1);
        for (const Pair& pair : farApart) {
            const Distance distance = measure(sheet, pdf, pair);
            QVERIFY2(distance.screenMm > 80 && std::abs(distance.paperMm / distance.screenMm / scale - 1.0) < 0.01,
                     qPrintable(distance.text));
        }
        // Nothing falls off the page.
        const QRectF page(QPointF(0, 0), pdf.pages.first());
        for (const Word& word : pdf.words)
            QVERIFY2(page.contains(word.box), qPrintable(word.text));
    }

    void printerThatCannotStartIsAFailure()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("missing/sheet.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);

        ui::SheetWindow sheet;
        const ui::PrintResult result = ui::printWidget(sheet.clientArea(), printer);
        QVERIFY(!result.ok);
        QCOMPARE(result.message(), QStringLiteral("Tisk se nezdařil: tiskárnu „%1“ se nepodařilo otevřít.").arg(path));
    }

    void focusedBoxPrintsWithoutItsFocusFrame()
    {
        ui::SheetWindow sheet;
        sheet.showPostava(hobbitWizard());
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.box(1)->setFocus();
        QVERIFY(sheet.box(1)->hasFocus());
        // The frame is drawn in a blue of the highlight; everything else is grey.
        const auto highlighted = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.blue() - std::max(pixel.red(), pixel.green()) > 40)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(highlighted(sheet.clientArea()->grab().toImage())); // the check can see a frame

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
        QVERIFY(ui::printWidget(sheet.clientArea(), printer).ok);
        QVERIFY(sheet.box(1)->hasFocus()); // and the user keeps it

        const QString picture = dir.filePath(QStringLiteral("page"));
        const QString output = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
            QStringLiteral("-png"), QStringLiteral("-singlefile"), printer.outputFileName(), picture});
        QImage page;
        QVERIFY2(page.load(picture + QStringLiteral(".png")), qPrintable(output));
        QVERIFY(!highlighted(page));
    }
};

QTEST_MAIN(SheetPrintTest)
#include "tst_sheet_print.moc"
