/*
 * Tests that printing a character sheet from its window reaches a private CUPS queue as one PDF
 * page, with the sheet's text kept as text and printed at life size, and that saving the client
 * area as a PDF gives that same page. Helpers run pdftotext -bbox on a file or on piped bytes and
 * parse its XML into page sizes and word boxes in points. Those positions are then compared with
 * where the words sit on a 96 dpi screen. Every test that needs the spooler skips unless
 * TOLEM_PRINT_PDF names the file the queue writes, and cleanup restores the queue and environment
 * after each test. The other tests drive sheet::sheetPdf and sheet::SheetPages directly: page
 * counts, embedded fonts, long names, memory over many pages, shrinking to small paper, devices
 * that fail, no focus or selection on paper, failure messages and a stopped scheduler.
 */
#include "app/fonts.h"
#include "printing/print_task.h"
#include "rules/postava.h"
#include "sheet/sheet_page.h"
#include "tests/support/files.h"
#include "tests/support/full_postava.h"
#include "tests/support/postava_compare.h"
#include "tests/support/private_cups.h"
#include "tests/support/process.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <signal.h>

namespace {

// A point is 1/72 inch, so one point is about 0.3528 mm.
constexpr double mmPerPoint = 25.4 / 72;
// The tests take the screen as 96 dpi, so one pixel is about 0.2646 mm; 400 px and 300 pt are both
// about 105.8 mm.
constexpr double mmPerScreenPixel = 25.4 / 96;

// One word as pdftotext reports it; the page index is zero-based.
struct Word {
    QString text;
    QRectF box; // points
    int page = 0;
};

// Pages are listed in document order. A non-empty error means the tool or the parse failed, and
// pages and words then hold only what was read before that.
struct PdfText {
    QList<QSizeF> pages; // points
    QList<Word> words;
    QString error;
};

// From a file, or "-" and the PDF itself.
PdfText readPdf(const QString& path, const QByteArray& pdf = {})
{
    // With path "-" pdftotext reads the PDF from standard input; the output "-" sends its XML to
    // standard output.
    PdfText result;
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // The bytes are written and the channel closed so the tool sees end of input; with empty bytes
    // nothing is written, so path must then name a file.
    if (!pdf.isEmpty()) {
        pdftotext.write(pdf);
        pdftotext.closeWriteChannel();
    }
    // A timeout or a non-zero exit leaves pages and words empty, with the tool's stderr appended
    // to the message.
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) {
        result.error = QStringLiteral("pdftotext failed: ") + pdftotext.errorString()
                       + QString::fromLocal8Bit(pdftotext.readAllStandardError());
        return result;
    }
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        // Only start elements matter; the attributes are read before readElementText, which moves
        // the reader past the word.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes at = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            result.pages << QSizeF(at.value("width").toDouble(), at.value("height").toDouble());
        } else if (xml.name() == QLatin1String("word")) {
            const QPointF topLeft(at.value("xMin").toDouble(), at.value("yMin").toDouble());
            const QPointF bottomRight(at.value("xMax").toDouble(), at.value("yMax").toDouble());
            // The page index is the number of pages seen so far minus one, so each word belongs to
            // the latest page element.
            result.words << Word{xml.readElementText(), QRectF(topLeft, bottomRight), int(result.pages.size()) - 1};
        }
    }
    // An XML error is recorded next to whatever was parsed up to that point.
    if (xml.hasError())
        result.error = QStringLiteral("unreadable pdftotext output: ") + xml.errorString();
    return result;
}

// In document order, duplicates kept.
QStringList textsOf(const PdfText& pdf)
{
    QStringList texts;
    for (const Word& word : pdf.words)
        texts << word.text;
    return texts;
}

// Returns the first exact match; the pointer is into pdf.words, so it lives only as long as pdf
// does.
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
    // The offset is the advance of the caption's text before the word's first occurrence plus half
    // the word's own advance. x() and y() are relative to the label's parent widget.
    const QFontMetricsF metrics(label->font());
    const QString caption = label->text();
    const double start = metrics.horizontalAdvance(caption.left(caption.indexOf(word)));
    return QPointF(label->x() + start + metrics.horizontalAdvance(word) / 2, label->y());
}

// Two labels named by object name, with one word of each caption, written in UTF-8.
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

// Zero distances with only text set mean the pair could not be measured.
struct Distance {
    double paperMm = 0, screenMm = 0; // screen at 96 dpi
    QString text;                     // for failure messages
};

// How far apart the pair stands on paper and on screen. Distances do not care
// whether the page came out turned.
Distance measure(const ui::SheetWindow& sheet, const PdfText& pdf, const Pair& pair)
{
    // The labels are looked up by object name anywhere under the sheet.
    const auto* first = sheet.findChild<QLabel*>(QLatin1String(pair.firstLabel));
    const auto* second = sheet.findChild<QLabel*>(QLatin1String(pair.secondLabel));
    const QString firstWord = QString::fromUtf8(pair.firstWord);
    const QString secondWord = QString::fromUtf8(pair.secondWord);
    // Every printed word equal to either word counts. For a pair such as "Zbraň" and "Zbraň", both
    // hits come from the same list, so exactly two in all are needed.
    QList<QPointF> printed;
    for (const Word& word : pdf.words) {
        if (word.text == firstWord || word.text == secondWord)
            printed << word.box.center();
    }
    Distance distance;
    // Any count but two leaves both distances at zero, which the callers' screenMm > 80 check
    // rejects.
    if (printed.size() != 2) {
        distance.text =
            QStringLiteral("%1 and %2 printed %3 times in all").arg(firstWord, secondWord).arg(printed.size());
        return distance;
    }
    const QPointF onScreen = screenCentre(second, secondWord) - screenCentre(first, firstWord);
    // The printed order may differ from the screen order; only the length of the difference is
    // used, so the sign does not matter.
    const QPointF onPaper = printed[1] - printed[0];
    // For example, 400 px on screen gives about 105.8 mm, and 300 pt on paper gives about 105.8 mm
    // as well.
    distance.screenMm = std::hypot(onScreen.x(), onScreen.y()) * mmPerScreenPixel;
    distance.paperMm = std::hypot(onPaper.x(), onPaper.y()) * mmPerPoint;
    distance.text = QStringLiteral("%1 → %2: %3 mm on paper, %4 mm on screen")
                        .arg(firstWord, secondWord)
                        .arg(distance.paperMm, 0, 'f', 2)
                        .arg(distance.screenMm, 0, 'f', 2);
    return distance;
}

// Waits, a bounded time, until the queue is empty and the job's file is there.
bool waitForPrintedFile(const QString& path, QString* diagnosis)
{
    // The wait polls every 100 ms with qWait, which also keeps the event loop running.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Both must hold: the file has bytes and lpstat -o lists no pending job, so a file still
        // being written by an unfinished job is not read.
        if (QFileInfo(path).size() > 0
            && private_cups::says(QStringLiteral("lpstat"), {QStringLiteral("-o")}).isEmpty())
            return true;
        QTest::qWait(100);
    }
    // On timeout, diagnosis collects lpstat -t and the private scheduler's error log; diagnosis
    // must not be null.
    QFile log(private_cups::folder() + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    *diagnosis = QStringLiteral("no printed file after 20 s\n")
                 + private_cups::says(QStringLiteral("lpstat"), {QStringLiteral("-t")}) + u'\n'
                 + QString::fromLocal8Bit(log.readAll());
    return false;
}

// The words of every box and every caption of the sheet.
QStringList sheetWords(const ui::SheetWindow& sheet, const rules::Postava& record)
{
    // Fields 1 to fieldCount are split on spaces first, then every label under the client area;
    // empty fields add nothing because of SkipEmptyParts.
    QStringList words;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        words << QString::fromStdString(record.field(n)).split(' ', Qt::SkipEmptyParts);
    for (const QLabel* label : sheet.clientArea()->findChildren<QLabel*>())
        words << label->text().split(' ', Qt::SkipEmptyParts);
    return words;
}

// A word's centre on a portrait page, in points from the top left: a page
// that came out landscape is turned the way the test queue turns it.
QPointF portraitCentre(const Word& word, const QSizeF& page)
{
    const QPointF centre = word.box.center();
    // A landscape centre (x, y) maps to (y, width − x), a quarter turn. On an 842 × 595 pt page,
    // (100, 50) becomes (50, 742). Portrait pages pass through unchanged.
    return page.width() > page.height() ? QPointF(centre.y(), page.width() - centre.x()) : centre;
}

// "&Tisk" on the sheet, and the spooler's answer once it comes.
std::optional<printing::PrintOutcome> printFromMenu(ui::SheetWindow& sheet)
{
    // The sheet must have a PrintTask child and an action named mnuTisk.
    std::optional<printing::PrintOutcome> outcome;
    // The connection is made before the trigger so a finished signal emitted during trigger is not
    // missed.
    const QMetaObject::Connection connection =
        QObject::connect(sheet.findChild<printing::PrintTask*>(), &printing::PrintTask::finished,
                         [&outcome](const printing::PrintOutcome& answer) { outcome = answer; });
    sheet.findChild<QAction*>(QStringLiteral("mnuTisk"))->trigger();
    QDeadlineTimer deadline(20000);
    // Polls every 20 ms for up to 20 s; on timeout the result stays empty.
    while (!outcome && !deadline.hasExpired())
        QTest::qWait(20);
    // The lambda holds a reference to a local variable, so it is disconnected before returning.
    QObject::disconnect(connection);
    return outcome;
}

// Resident memory in KiB from the Linux proc file, or −1 when no VmRSS line is found.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Highlight blue: a focus frame or a selection. Everything else on the sheet is grey.
bool highlighted(const QImage& image)
{
    // Stops at the first pixel whose blue exceeds the larger of red and green by more than 40.
    // (40, 90, 200) gives 110 and counts; a grey (128, 128, 128) gives 0.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() - std::max(pixel.red(), pixel.green()) > 40)
                return true;
        }
    }
    return false;
}

} // namespace

// output_ is read from the environment when the test object is built. Empty means there is no
// private CUPS, and the spooler tests skip.
class SheetPrintTest : public QObject {
    Q_OBJECT

    QString output_ = qEnvironmentVariable("TOLEM_PRINT_PDF");

private slots:
    // Runs once before any test, so every sheet below is laid out after the substitutes are
    // registered.
    void initTestCase() { app::registerFontSubstitutes(); }

    // Whatever a test did to the scheduler or the environment is undone.
    void cleanup()
    {
        // A PRINTER set by a failure row is cleared even when there is no private CUPS.
        qunsetenv("PRINTER");
        if (output_.isEmpty())
            return;
        // The "no spooler" row points CUPS_SERVER elsewhere, so it goes back to the private socket
        // first. Then Tolem accepts jobs and is the default again, and the queues added by the
        // rows are deleted.
        qputenv("CUPS_SERVER", (private_cups::folder() + QStringLiteral("/cups.sock")).toLocal8Bit());
        private_cups::shell(
            QStringLiteral("cupsaccept Tolem; lpadmin -d Tolem; lpadmin -x '<b>X&amp;%1'; lpadmin -x Jina"));
    }

    // A real print through the menu: the outcome, the window afterwards and the file the queue
    // wrote.
    void printsTheSheetOnTheDefaultPrinter()
    {
        if (output_.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        // The old output is removed so the wait below sees only this job's file.
        QFile::remove(output_);

        ui::SheetWindow sheet;
        const rules::Postava record = fullPostava();
        sheet.showPostava(record);
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The spy is made before printing so it counts every printFailed from this print.
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);

        const std::optional<printing::PrintOutcome> outcome = printFromMenu(sheet);
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(outcome->message()));

        // A successful print reports no failure, and the window stays open with every box
        // unchanged.
        QCOMPARE(failures.size(), 0);
        QVERIFY(sheet.isVisible());
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            QCOMPARE(sheet.box(n)->text(), QString::fromStdString(record.field(n)));

        QString diagnosis;
        QVERIFY2(waitForPrintedFile(output_, &diagnosis), qPrintable(diagnosis));
        const PdfText pdf = readPdf(output_);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        // The whole sheet fits on a single page.
        QCOMPARE(pdf.pages.size(), 1);

        // Text stays text, diacritics and all: every box and every caption.
        const QStringList printed = textsOf(pdf);
        // Only presence is checked, not how often or in what order a word appears.
        for (const QString& word : sheetWords(sheet, record))
            QVERIFY2(printed.contains(word), qPrintable(QStringLiteral("\"%1\" is not printed").arg(word)));

        // The client area only: no caption, no menu.
        for (const char* absent : {"Vaše", "postava", "Tisk", "Zpět"})
            QVERIFY2(!find(pdf, QString::fromUtf8(absent)), absent);

        // Life size, whatever the printer's resolution.
        for (const Pair& pair : farApart) {
            // screenMm > 80 rejects pairs that were not found and keeps the 1 mm tolerance near
            // one percent of the distance.
            const Distance distance = measure(sheet, pdf, pair);
            QVERIFY2(distance.screenMm > 80 && std::abs(distance.paperMm - distance.screenMm) <= 1.0,
                     qPrintable(distance.text));
        }
    }

    // What a saved PDF holds is what "&Tisk" sends, even from a sheet never shown.
    void pdfIsThePrintedPage()
    {
        if (output_.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        // The file is removed first so the wait finds this job's output.
        QFile::remove(output_);
        const rules::Postava record = fullPostava();
        ui::SheetWindow shown;
        shown.showPostava(record);
        shown.present();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        const std::optional<printing::PrintOutcome> outcome = printFromMenu(shown);
        QVERIFY(outcome && outcome->ok());
        QString diagnosis;
        QVERIFY2(waitForPrintedFile(output_, &diagnosis), qPrintable(diagnosis));
        const PdfText printed = readPdf(output_);
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));

        // This window is never presented; its PDF must still match the printed page.
        ui::SheetWindow hidden;
        hidden.showPostava(record);
        const PdfText saved =
            readPdf(QStringLiteral("-"), sheet::sheetPdf({hidden.clientArea()}, hidden.windowTitle()));
        QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
        QCOMPARE(saved.pages.size(), 1);
        // Making the PDF does not show the window.
        QVERIFY(!hidden.isVisible());

        // The same words, each at the same place on the paper.
        QStringList savedTexts = textsOf(saved), printedTexts = textsOf(printed);
        // Sorted so the order of words in the two outputs does not matter, only the multiset.
        savedTexts.sort();
        printedTexts.sort();
        QCOMPARE(savedTexts, printedTexts);
        // Each saved word is matched with the nearest printed word of the same text, after both
        // pages are brought to portrait, because the queue may turn the page.
        for (const Word& word : saved.words) {
            const QPointF there = portraitCentre(word, saved.pages.first());
            // The large start value means a word with no printed match fails the 1 mm check.
            double nearestMm = 1e9;
            for (const Word& candidate : printed.words) {
                if (candidate.text != word.text)
                    continue;
                const QPointF here = portraitCentre(candidate, printed.pages.first());
                nearestMm = std::min(nearestMm, std::hypot(there.x() - here.x(), there.y() - here.y()) * mmPerPoint);
            }
            QVERIFY2(
                nearestMm <= 1.0,
                qPrintable(
                    QStringLiteral("\"%1\" %2 mm from where it is printed").arg(word.text).arg(nearestMm, 0, 'f', 2)));
        }
    }

    void pdfHasAPagePerArea()
    {
        // Three records with different names in field 1, one per page.
        const rules::Postava records[] = {
            fullPostava(),
            postavaWith({{1, "Žofie Řeháková"}, {2, "Hraničář"}, {12, "Elf"}, {13, "I"}, {4, "9"}}),
            postavaWith({{1, "Ďábel Ťuk"}, {2, "Válečník"}, {12, "Kroll"}, {13, "I"}, {26, "7"}}),
        };
        // The unique_ptrs keep each window alive at a fixed address while areas points at their
        // client areas.
        std::vector<std::unique_ptr<ui::SheetWindow>> sheets;
        QList<QWidget*> areas;
        for (const rules::Postava& record : records) {
            sheets.push_back(std::make_unique<ui::SheetWindow>());
            sheets.back()->showPostava(record);
            areas << sheets.back()->clientArea();
        }
        // One page per area, in list order, as the loop below checks.
        const QByteArray bytes = sheet::sheetPdf(areas, QStringLiteral("Družina"));
        QVERIFY(bytes.startsWith("%PDF-"));
        const PdfText pdf = readPdf(QStringLiteral("-"), bytes);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 3);
        for (int page = 0; page < 3; ++page) {
            QStringList onPage;
            for (const Word& word : pdf.words) {
                if (word.page == page)
                    onPage << word.text;
            }
            for (const QString& word : sheetWords(*sheets[page], records[page]))
                QVERIFY2(onPage.contains(word),
                         qPrintable(QStringLiteral("\"%1\" not on page %2").arg(word).arg(page + 1)));
            // And nobody else's name.
            for (int other = 0; other < 3; ++other) {
                // The first word of each record's name must appear on that record's page and on no
                // other.
                const QString name = QString::fromStdString(records[other].field(1)).split(' ').first();
                QCOMPARE(onPage.contains(name), other == page);
            }
        }
        // Every font travels with the file.
        QProcess pdffonts;
        // pdffonts reads the PDF from standard input; its first two output lines are a header and
        // a rule, skipped by mid(2).
        pdffonts.start(QStringLiteral("pdffonts"), {QStringLiteral("-")});
        pdffonts.write(bytes);
        pdffonts.closeWriteChannel();
        QVERIFY(pdffonts.waitForFinished(20000));
        const QList<QByteArray> fonts = pdffonts.readAllStandardOutput().split('\n').mid(2);
        int embedded = 0;
        for (const QByteArray& font : fonts) {
            if (font.trimmed().isEmpty())
                continue;
            // name, type…, encoding, then emb sub uni object ID
            const QList<QByteArray> columns = font.simplified().split(' ');
            // The type can hold spaces, so columns are counted from the end. In "X+Font CID
            // TrueType Identity-H yes yes yes 12 0", the fifth from the end is the emb column.
            QVERIFY2(columns.size() >= 6 && columns[columns.size() - 5] == "yes", font.constData());
            ++embedded;
        }
        // At least one font is listed, so the check above ran at least once.
        QVERIFY(embedded > 0);

        // No areas give no bytes at all, not an empty document.
        QVERIFY(sheet::sheetPdf({}, QStringLiteral("Nic")).isEmpty());
    }

    // A name too long for its box prints whole, wrapped and smaller, between
    // its caption and the next ones, over no other word; the window still
    // shows it as it was.
    void longNamePrintsWholeInsideItsBox_data()
    {
        // The rows: a 32-character name, a 60-character one, and one 60-letter word with no place
        // to break.
        QTest::addColumn<QString>("name");
        QTest::newRow("32 characters") << QStringLiteral("Jaroslava Šťovíčková z Dolní Vsi");
        QTest::newRow("60, the limit") << QStringLiteral(
            "Bohumil Šťovíček Úlehla z Horní Dolní Lhoty nad Vltavou, ml.");
        QTest::newRow("one word of 60") << QString(60, u'W');
    }

    void longNamePrintsWholeInsideItsBox()
    {
        QFETCH(QString, name);
        ui::SheetWindow sheet;
        sheet.showPostava(postavaWith({{1, name.toStdString()}, {2, "Válečník"}, {12, "Trpaslík"}, {13, "I"}}));
        QLineEdit* box = sheet.clientArea()->box(1);
        // The caret is placed so the test can see that making the PDF leaves it where it was.
        box->setCursorPosition(5);
        const PdfText pdf = readPdf(QStringLiteral("-"), sheet::sheetPdf({sheet.clientArea()}, sheet.windowTitle()));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(box->text(), name);
        QCOMPARE(box->cursorPosition(), 5);

        const Word* caption = find(pdf, QStringLiteral("Jméno"));
        const Word* right = find(pdf, QStringLiteral("Rasa"));
        const Word* below = find(pdf, QStringLiteral("Povolání"));
        QVERIFY(caption && right && below);
        // The name's words are those between the three captions.
        QString printed;
        QList<const Word*> nameWords, others;
        for (const Word& word : pdf.words) {
            // The name's region lies right of the caption's right edge, ends at or before the left
            // edge of "Rasa", and has its bottom at or above the top of "Povolání".
            const bool between = word.box.left() > caption->box.right() && word.box.right() <= right->box.left()
                                 && word.box.bottom() <= below->box.top();
            (between ? nameWords : others) << &word;
            if (between)
                printed += word.text;
        }
        // pdftotext splits at spaces and line breaks, so spaces are dropped before comparing:
        // "Jaroslava Šťovíčková z Dolní Vsi" must print as "JaroslavaŠťovíčkovázDolníVsi", in
        // document order.
        QCOMPARE(printed, QString(name).remove(u' '));
        // No word of the name may overlap the box of any word outside the region.
        for (const Word* word : std::as_const(nameWords)) {
            for (const Word* other : std::as_const(others))
                QVERIFY2(!word->box.intersects(other->box),
                         qPrintable(QStringLiteral("\"%1\" covers \"%2\"").arg(word->text, other->text)));
        }
    }

    // The command line makes a hundred pages in a row; memory must not grow with them.
    void hundredPagesDoNotGrowMemory()
    {
        ui::SheetWindow sheet;
        sheet.showPostava(fullPostava());
        // The same client area a hundred times.
        const QList<QWidget*> hundred(100, sheet.clientArea());
        // The first run fills the caches, so the growth measured next comes only from repeated
        // work.
        QCOMPARE(pdfPageCount(sheet::sheetPdf(hundred, QString())), 100); // caches filled
        const long before = residentKiB();
        for (int round = 0; round < 3; ++round)
            QVERIFY(!sheet::sheetPdf(hundred, QString()).isEmpty());
        const long grown = residentKiB() - before;
        // The limit is 8 MiB over 300 pages, about 27 KiB a page.
        QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("%1 KiB more after 300 pages").arg(grown)));
    }

    void shrinksOnlyWhenThePageIsTooSmall_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<double>("marginMm");
        QTest::addColumn<double>("scale");

        // 617 px at 96 dpi is about 163.2 mm. A5's printable 148 − 2 × 10 = 128 mm over that gives
        // a scale of about 0.784, while both A4 rows expect 1.0.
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

        // The writer writes into this array through the buffer, with no file involved.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(paper));
        writer.setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);

        ui::SheetWindow sheet;
        sheet.showPostava(fullPostava());
        // add and finish must both succeed on a writer that can open its device.
        sheet::SheetPages pages(writer);
        QVERIFY(pages.add(sheet.clientArea()));
        QVERIFY(pages.finish());

        const PdfText pdf = readPdf(QStringLiteral("-"), bytes);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 1);
        for (const Pair& pair : farApart) {
            const Distance distance = measure(sheet, pdf, pair);
            // Paper distance over screen distance, divided by the row's scale, must be within one
            // percent of 1.
            QVERIFY2(distance.screenMm > 80 && std::abs(distance.paperMm / distance.screenMm / scale - 1.0) < 0.01,
                     qPrintable(distance.text));
        }
        // Nothing falls off the page.
        const QRectF page(QPointF(0, 0), pdf.pages.first());
        for (const Word& word : pdf.words)
            QVERIFY2(page.contains(word.box), qPrintable(word.text));
    }

    void deviceThatCannotStartIsAFailure()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The missing subfolder is never created, so the writer has no file it can open.
        QPdfWriter writer(dir.filePath(QStringLiteral("missing/sheet.pdf")));
        ui::SheetWindow sheet;
        sheet::SheetPages pages(writer);
        // Both steps report failure, finish included, after a failed add.
        QVERIFY(!pages.add(sheet.clientArea()));
        QVERIFY(!pages.finish());
    }

    void pageShowsNoFocusNorSelection_data()
    {
        QTest::addColumn<int>("selectIn"); // the box with the selection; the focus is in box 1
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length"); // negative: made leftwards, the caret at its start

        QTest::newRow("focus only") << 1 << 0 << 0;
        QTest::newRow("selection") << 1 << 2 << 6;
        // setSelection(9, −5) selects characters 4 to 8, with the caret at 4.
        QTest::newRow("selection made leftwards") << 1 << 9 << -5;
        QTest::newRow("selection in a box without focus") << 12 << 1 << 3;
    }

    // The user keeps focus, caret and selection; the paper shows none of them.
    void pageShowsNoFocusNorSelection()
    {
        QFETCH(int, selectIn);
        QFETCH(int, start);
        QFETCH(int, length);

        ui::SheetWindow sheet;
        sheet.showPostava(fullPostava());
        sheet.present();
        // The window must be active for the box to take focus and draw its focus frame.
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.box(1)->setFocus();
        QVERIFY(sheet.box(1)->hasFocus());
        QLineEdit* box = sheet.box(selectIn);
        // Rows of zero length make no selection and test the focus frame alone.
        if (length != 0)
            box->setSelection(start, length);
        const QString selected = box->selectedText();
        const int caret = box->cursorPosition();
        // The selected length equals |length|, so the row really made its selection.
        QCOMPARE(selected.size(), std::abs(length));
        // The grab shows the highlight before printing, so its absence on paper cannot come from a
        // check that sees nothing.
        QVERIFY(highlighted(sheet.clientArea()->grab().toImage())); // the check can see it

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdfPath = dir.filePath(QStringLiteral("sheet.pdf"));
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(sheet::sheetPdf({sheet.clientArea()}, sheet.windowTitle()));
        pdf.close();

        // After the PDF is made, the focus, the selection and the caret are as before.
        QVERIFY(sheet.box(1)->hasFocus());
        QCOMPARE(box->selectedText(), selected);
        QCOMPARE(box->cursorPosition(), caret);

        const QString picture = dir.filePath(QStringLiteral("page"));
        // pdftoppm rasterises at 96 dpi into page.png; -singlefile leaves the page number off the
        // name. Its stderr becomes the failure message if the image does not load.
        const ProcessRun said =
            runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                    QStringLiteral("-singlefile"), pdfPath, picture});
        QImage page;
        QVERIFY2(page.load(picture + QStringLiteral(".png")), said.err.constData());
        QVERIFY(!highlighted(page));
    }

    // clang-format off
    void failuresAreReportedPlainly_data()
    {
        // Columns: a shell command run first, an environment variable to set, its value, and the
        // expected message.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");

        const QString root = private_cups::folder();
        // %1 is the queue's name; the queue is enabled, writes to /dev/null with the private PPD,
        // and becomes the default.
        const QString addQueue = QStringLiteral("lpadmin -p '%1' -E -v file:///dev/null -P ") + root
                                 + QStringLiteral("/tolem.ppd && lpadmin -d '%1'");
        // Jina is made the default and then deleted, which leaves no default printer.
        QTest::newRow("no default printer")
            << addQueue.arg(QStringLiteral("Jina")) + QStringLiteral(" && lpadmin -x Jina") << QByteArray() << QString()
            << QStringLiteral("Tisk se nezdařil: není nastavena výchozí tiskárna.");
        QTest::newRow("PRINTER names no printer")
            << QString() << QByteArray("PRINTER") << QStringLiteral("Nikde")
            << QStringLiteral("Tisk se nezdařil: výchozí tiskárna „Nikde“ neexistuje (proměnná PRINTER).");
        QTest::newRow("printer rejects jobs")
            << QStringLiteral("cupsreject Tolem") << QByteArray() << QString()
            << QStringLiteral("Tisk se nezdařil: tiskárna „Tolem“ nepřijímá úlohy (Rejecting Jobs).");
        QTest::newRow("printer rejects jobs, saying why")
            << QStringLiteral("cupsreject -r 'Došel papír' Tolem") << QByteArray() << QString()
            << QStringLiteral("Tisk se nezdařil: tiskárna „Tolem“ nepřijímá úlohy (Došel papír).");
        // arg does not rescan what it inserts, so the queue's name keeps a literal %1 and the
        // reason a literal %2; the message expects the same literal text, markup included.
        QTest::newRow("markup in the printer's name")
            << addQueue.arg(QStringLiteral("<b>X&amp;%1")) + QStringLiteral(" && cupsreject -r '<i>%2</i>' '<b>X&amp;%1'")
            << QByteArray() << QString()
            << QStringLiteral("Tisk se nezdařil: tiskárna „<b>X&amp;%1“ nepřijímá úlohy (<i>%2</i>).");
        // CUPS_SERVER points at a socket that does not exist, and the message names that path.
        QTest::newRow("no spooler")
            << QString() << QByteArray("CUPS_SERVER") << root + QStringLiteral("/absent/cups.sock")
            << QStringLiteral("Tisk se nezdařil: tisková služba CUPS neběží (%1/absent/cups.sock).").arg(root);
    }
    // clang-format on

    void failuresAreReportedPlainly()
    {
        if (output_.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        QFETCH(QString, setup);
        QFETCH(QByteArray, variable);
        QFETCH(QString, value);
        QFETCH(QString, message);

        QString said;
        // The setup's output is shown if it fails.
        QVERIFY2(setup.isEmpty() || private_cups::shell(setup, &said) == 0, qPrintable(said));
        if (!variable.isEmpty())
            qputenv(variable.constData(), value.toLocal8Bit());
        // -W all also lists completed jobs, so comparing with this snapshot later shows that no
        // job was added.
        const QString jobsBefore = private_cups::says(
            QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});

        ui::SheetWindow sheet;
        const rules::Postava record = fullPostava();
        sheet.showPostava(record);
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);

        const std::optional<printing::PrintOutcome> outcome = printFromMenu(sheet);
        QVERIFY(outcome);
        QCOMPARE(outcome->message(), message);
        // Exactly one printFailed, carrying the same message as the outcome.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), message);

        auto* note = sheet.findChild<QMessageBox*>(QStringLiteral("printFailureBox"));
        QVERIFY(note);
        QVERIFY(note->isVisible());
        // Plain text, so markup in a printer's name or reason shows as written.
        QCOMPARE(note->textFormat(), Qt::PlainText);
        QCOMPARE(note->text(), message);
        QVERIFY(note->findChild<QPushButton*>(QStringLiteral("savePdfButton")));

        QVERIFY(sheet.isVisible());
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            QCOMPARE(sheet.box(n)->text(), QString::fromStdString(record.field(n)));
        // Nothing was left in or sent through the queue.
        QCOMPARE(private_cups::says(QStringLiteral("lpstat"),
                                    {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}),
                 jobsBefore);
    }

    // A hung spooler: the windows go on, the user is told within a few
    // seconds, and what the spooler does later changes nothing.
    void spoolerThatDoesNotAnswer()
    {
        if (output_.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        QFile::remove(output_);
        ui::SheetWindow sheet;
        sheet.showPostava(fullPostava());
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);
        const QStringList jobs{QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")};
        const QString jobsBefore = private_cups::says(QStringLiteral("lpstat"), jobs);

        // The scheduler must really be stopped, or the rest of the test proves nothing.
        private_cups::StoppedScheduler scheduler(private_cups::schedulerPid());
        QVERIFY(scheduler.stopped());

        // A 50 ms ticker counts how often the event loop ran while the print waited.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        QAction* print = sheet.findChild<QAction*>(QStringLiteral("mnuTisk"));
        print->trigger();
        // The second trigger comes while the first print is still busy.
        print->trigger(); // impatient: still one job, one note
        QVERIFY(sheet.findChild<printing::PrintTask*>()->busy());
        QVERIFY(failures.wait(15000));
        const qint64 waited = clock.elapsed();

        QCOMPARE(failures.first().first().toString(), QStringLiteral("Tisk se nezdařil: tisková služba neodpovídá."));
        // The failure must come within defaultPatience plus 5 s.
        QVERIFY2(waited <= printing::PrintTask::defaultPatience.count() + 5000, qPrintable(QString::number(waited)));
        // At least a quarter of the possible ticks: a wait of 4000 ms allows 80, so at least 20
        // are needed.
        QVERIFY2(ticks >= waited / 50 / 4, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(waited)));
        QCOMPARE(sheet.findChildren<QMessageBox*>().size(), 1);

        // Late answers are dropped, and the job never reaches the printer:
        // looked at once the print given up on has ended and anything it
        // posted has been delivered.
        scheduler.resume();
        // Waits up to 15 s for the abandoned print to end; processEvents then delivers anything it
        // posted before the counts are checked.
        QVERIFY(printing::PrintTask::settleAbandoned(std::chrono::seconds(15)));
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(sheet.findChildren<QMessageBox*>().size(), 1);
        // No output file appears, so the job never reached the printer.
        QVERIFY(!QFileInfo::exists(output_));
        QCOMPARE(private_cups::says(QStringLiteral("lpstat"), jobs), jobsBefore);

        // And the next print goes through.
        sheet.findChild<QMessageBox*>()->close();
        const std::optional<printing::PrintOutcome> outcome = printFromMenu(sheet);
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(outcome->message()));
    }

    // "Konec" while the spooler hangs: the program ends at once and cleanly,
    // leaving the stuck worker behind.
    void quitWhilePrintingEndsAtOnce()
    {
        if (output_.isEmpty())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        // The scheduler is stopped before the child program starts, so the child's print hangs.
        private_cups::StoppedScheduler scheduler(private_cups::schedulerPid());
        QVERIFY(scheduler.stopped());

        QProcess program;
        // QUIT_WHILE_PRINTING is a path given as a macro by the build; the child writes "printing"
        // on a line of its own to standard output.
        program.start(QStringLiteral(QUIT_WHILE_PRINTING), {});
        QByteArray said;
        // Reads until that line appears or 20 s pass with no output.
        while (!said.contains("printing\n") && program.waitForReadyRead(20000))
            said += program.readAllStandardOutput();
        QVERIFY2(said.contains("printing\n"), said.constData());
        // It quits as soon as its event loop runs: before the print would give up.
        const auto patience = printing::PrintTask::defaultPatience;
        // The wait is capped at defaultPatience, so a child that lingered until its print gave up
        // fails the test.
        const bool ended = program.waitForFinished(int(patience.count()));
        // A child that did not end is killed and reaped so it does not outlive the test.
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        said += program.readAllStandardOutput() + program.readAllStandardError();
        QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after quitting: ").arg(patience.count())
                                   + QString::fromLocal8Bit(said)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

// Builds the application object and runs every private slot in order, with cleanup after each one.
QTEST_MAIN(SheetPrintTest)
#include "tst_sheet_print.moc"
