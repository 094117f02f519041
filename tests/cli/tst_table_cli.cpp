// "tolem stul" as a game master runs it: the address and a QR code that
// reads as the address, characters posted by phones saved into the party file
// as they come (the same export as the files sent), Ctrl+C ending it cleanly,
// the port kept for the next evening, and plain refusals.
#include "tests/cli/tolem_process.h"
#include "tests/support/files.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

QString corpus(const QString& file)
{
    return QStringLiteral(CORPUS_DIR "/") + file;
}

quint16 freePort()
{
    // Listening on port 0 makes the system choose a free loopback port; the probe closes when the
    // function returns, so the port is free again for tolem.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Posted {
    // Stays 0, with an empty answer, when the connection fails.
    int status = 0;
    QJsonObject answer;
};

Posted post(quint16 port, const QByteArray& token, const QByteArray& body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    // A raw HTTP/1.1 request carrying the table's token in X-Tolem-Stul. "Connection: close" makes
    // the server close the socket, which ends the read loop below.
    socket.write("POST /stul/postava HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                 + "\r\nX-Tolem-Stul: " + token + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray raw;
    // Reads until the server closes the connection or nothing arrives for 5 seconds; the readAll
    // after the loop takes any bytes left.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        raw += socket.readAll();
    raw += socket.readAll();
    // In "HTTP/1.1 202 Accepted" the status starts at byte 9, after "HTTP/1.1 ". The body after
    // the blank line is read as JSON, and anything else gives an empty object.
    return {raw.mid(9, 3).toInt(), QJsonDocument::fromJson(raw.mid(raw.indexOf("\r\n\r\n") + 4)).object()};
}

// The half-block code of the output as a picture, a module 6 pixels wide.
QImage codePicture(const QString& output)
{
    QStringList rows;
    for (const QString& line : output.split(u'\n'))
        if (line.size() > 20 && line.contains(QRegularExpression(QStringLiteral("^[█▀▄ ]+$"))))
            rows.append(line);
    qsizetype width = 0;
    for (const QString& row : rows)
        width = std::max(width, row.size());
    constexpr int scale = 6;
    // Each text row holds two modules, an upper and a lower half, and 4 blank modules are added on
    // every side as a quiet zone, hence width + 8 and rows × 2 + 8.
    QImage picture(int(width + 8) * scale, int(rows.size() * 2 + 8) * scale, QImage::Format_Grayscale8);
    picture.fill(255);
    for (qsizetype y = 0; y < rows.size(); ++y)
        for (qsizetype x = 0; x < rows[y].size(); ++x) {
            const QChar c = rows[y][x];
            // "█" fills both halves, "▀" the upper, "▄" the lower and a space neither. For
            // example, "▀" at x = 0, y = 0 paints pixels 24 to 29 in both directions, because (0 +
            // 4) × 6 = 24.
            const bool top = c == u'█' || c == u'▀', bottom = c == u'█' || c == u'▄';
            for (int half = 0; half < 2; ++half)
                if (half == 0 ? top : bottom)
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            picture.setPixel(int(x + 4) * scale + dx, int(y * 2 + half + 4) * scale + dy,
                                             qRgb(0, 0, 0));
        }
    return picture;
}

QString decoded(const QImage& picture)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kod.png"));
    // An empty result on any failure makes the comparison with the address fail.
    if (!picture.save(path))
        return {};
    QProcess zbar;
    // zbarimg with --raw prints only the decoded content, and -q silences its summary.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(30000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TableCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void charactersArriveIntoTheParty();
    void aRefusedCharacterLeavesNoFile();
    void thePortIsKeptAndATakenOneNamed();
    void refusals_data();
    void refusals();

private:
    // A running "tolem stul"; its address once it prints one.
    struct Table {
        // Held by unique_ptr so that Table can be returned by value from start().
        std::unique_ptr<QProcess> process;
        // All standard output read so far; waitForOutput appends to it.
        QString output;
        // Port and token stay 0 and empty when start() never sees the address line.
        quint16 port = 0;
        QByteArray token;
    };
    Table start(const QStringList& arguments);
    bool waitForOutput(Table& table, const QString& text);
    QProcessEnvironment environment() const;

    // Holds the site folder, the config folder and the party files of every test in this class.
    QTemporaryDir folder_;
};

void TableCommandLineTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    QDir(folder_.path()).mkpath(QStringLiteral("site"));
    // A minimal site for TOLEM_SITE to point at; refusals checks that this page is never changed.
    QVERIFY(writeFileBytes(folder_.filePath(QStringLiteral("site/index.html")), "<!doctype html><title>Tolem</title>"));
}

QProcessEnvironment TableCommandLineTest::environment() const
{
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("TOLEM_SITE"), folder_.filePath(QStringLiteral("site")));
    // XDG_CONFIG_HOME inside the folder keeps whatever the program stores in its configuration out
    // of the real home and shared by the tests of this class, as thePortIsKeptAndATakenOneNamed
    // needs.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
    return environment;
}

TableCommandLineTest::Table TableCommandLineTest::start(const QStringList& arguments)
{
    Table table;
    table.process = std::make_unique<QProcess>();
    table.process->setProcessEnvironment(environment());
    // Relative paths given to the table resolve inside the temporary folder.
    table.process->setWorkingDirectory(folder_.path());
    table.process->start(QStringLiteral(TOLEM_BINARY), QStringList{QStringLiteral("stul")} + arguments);
    // The line mentioning Ctrl+C comes after the address and the code, so once it appears the
    // whole start-up output is in `output`.
    if (!waitForOutput(table, QStringLiteral("Ctrl+C")))
        return table;
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral(R"(http://127\.0\.0\.1:(\d+)/#stul\.([A-Za-z0-9_-]+))")).match(table.output);
    table.port = quint16(address.captured(1).toUInt());
    table.token = address.captured(2).toLatin1();
    return table;
}

bool TableCommandLineTest::waitForOutput(Table& table, const QString& text)
{
    while (!table.output.contains(text)) {
        // Returns false once 10 seconds pass without new output. Only standard output is read, so
        // standard error stays available for the check at the end.
        if (!table.process->waitForReadyRead(10000))
            return false;
        table.output += QString::fromUtf8(table.process->readAllStandardOutput());
    }
    return true;
}

void TableCommandLineTest::charactersArriveIntoTheParty()
{
    const QString party = folder_.filePath(QStringLiteral("druzina.tolem"));
    const quint16 port = freePort();
    Table table = start({QStringLiteral("--adresa"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(port), QStringLiteral("--druzina"), party});
    // The port asked for is the port used.
    QCOMPARE(table.port, port);
    QCOMPARE(table.token.size(), 22); // 128 bits
    // The QR code in the terminal must decode to exactly the printed address.
    QCOMPARE(decoded(codePicture(table.output)),
             QStringLiteral("http://127.0.0.1:%1/#stul.%2").arg(port).arg(QString::fromLatin1(table.token)));

    const QString sent = corpus(QStringLiteral("accepted/whole-character.tolem"));
    QCOMPARE(post(port, table.token, fileBytes(sent)).status, 202);
    // The line ending with "(1. v družině)" appears only after the character is accepted, and it
    // gives the member's place in the party.
    QVERIFY(waitForOutput(table, QStringLiteral("(1. v družině)")));
    QVERIFY(table.output.contains(QStringLiteral("Přišla postava „Bořek „Kladivo“ \\ Stavitel“ (Trpaslík, Válečník)")));
    // Saved as it arrived, while the table still runs.
    QCOMPARE(tolem({QStringLiteral("export"), party}).out, tolem({QStringLiteral("export"), sent}).out);

    const Posted again = post(port, table.token, fileBytes(sent));
    // Posting the same character again is also accepted, and it is added as a second member rather
    // than updating the first.
    QCOMPARE(again.status, 202);
    QVERIFY(waitForOutput(table, QStringLiteral("(2. v družině)")));
    QVERIFY(table.output.contains(QStringLiteral("stejnou už družina má, přidána jako další člen")));

    ::kill(pid_t(table.process->processId()), SIGINT);
    // SIGINT is what Ctrl+C sends; the table must end normally with code 0, a closing line and
    // nothing on standard error.
    QVERIFY(table.process->waitForFinished(10000));
    table.output += QString::fromUtf8(table.process->readAllStandardOutput());
    QCOMPARE(table.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(table.process->exitCode(), 0);
    QVERIFY(table.output.endsWith(QStringLiteral("Stůl ukončen.\n")));
    QCOMPARE(table.process->readAllStandardError(), QByteArray());
    const QByteArray one = tolem({QStringLiteral("export"), sent}).out;
    // Two identical members, so the export of the party is the single export twice in a row.
    QCOMPARE(tolem({QStringLiteral("export"), party}).out, one + one);
}

void TableCommandLineTest::aRefusedCharacterLeavesNoFile()
{
    const QString party = folder_.filePath(QStringLiteral("nikdo.tolem"));
    Table table = start({QStringLiteral("--adresa"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(freePort()), QStringLiteral("--druzina"), party});
    QVERIFY(table.port);
    const Posted refused =
        post(table.port, table.token, fileBytes(corpus(QStringLiteral("refused/key-given-twice.tolem"))));
    // A corpus file the reader refuses gets 422 and a JSON answer whose "chyba" holds the reason.
    QCOMPARE(refused.status, 422);
    QVERIFY(!refused.answer.value(QStringLiteral("chyba")).toString().isEmpty());
    table.process->terminate();
    QVERIFY(table.process->waitForFinished(10000));
    QCOMPARE(table.process->exitCode(), 0);
    // Nothing was accepted, so the party file is never created, and SIGTERM from terminate() also
    // ends with code 0.
    QVERIFY(!QFileInfo::exists(party));
}

void TableCommandLineTest::thePortIsKeptAndATakenOneNamed()
{
    const quint16 port = freePort();
    const QStringList arguments{QStringLiteral("--adresa"), QStringLiteral("127.0.0.1"), QStringLiteral("--druzina"),
                                folder_.filePath(QStringLiteral("porty.tolem"))};
    Table first = start(arguments + QStringList{QStringLiteral("--port"), QString::number(port)});
    QCOMPARE(first.port, port);
    first.process->terminate();
    QVERIFY(first.process->waitForFinished(10000));

    Table second = start(arguments);
    // Started without --port, the table uses the port of the previous run, kept in the
    // configuration folder.
    QCOMPARE(second.port, port);
    // Held by another program the next evening: a port near it, and a line that says so.
    second.process->terminate();
    QVERIFY(second.process->waitForFinished(10000));
    QTcpServer holder;
    // The port is now held on loopback by this process, so the table has to take another one.
    QVERIFY(holder.listen(QHostAddress::LocalHost, port));
    Table third = start(arguments);
    QVERIFY(third.port != 0 && third.port != port);
    // The first line of output names both the taken port and the one used instead.
    QVERIFY2(
        third.output.startsWith(
            QStringLiteral("Port %1 už používá jiný program, stůl proto používá port %2.\n").arg(port).arg(third.port)),
        qPrintable(third.output));
    third.process->terminate();
    QVERIFY(third.process->waitForFinished(10000));

    // Asked for by number, a taken port is an error.
    const TolemRun taken = tolem({QStringLiteral("stul"), QStringLiteral("--adresa"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--port"), QString::number(port)},
                                 environment());
    // A port asked for by number is not replaced: the table exits with code 1 and names the port.
    QCOMPARE(taken.code, 1);
    QCOMPARE(QString::fromUtf8(taken.err), QStringLiteral("tolem: Port %1 už používá jiný program.\n").arg(port));
}

void TableCommandLineTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty value keeps the site from environment(); a path replaces TOLEM_SITE for that row.
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("no site") << QStringList{"--adresa", local} << "/nonexistent/site" << 1
                             << "chybí (hledána ve složce „/nonexistent/site“). Nainstalujte balíček tolem znovu, "
                                "nebo ji ve zdrojích programu sestavte příkazem scripts/web --build-only.";
    // The path is relative to the working directory, which is the temporary folder. An HTML page
    // is not a party, and refusals checks that it stays unchanged.
    QTest::newRow("a party file that is no party") << QStringList{"--adresa", local, "--druzina", "site/index.html"}
                                                   << QString() << 1 << "Stůl do ní postavy neukládá";
    // Argument errors give code 2, while an address, port or site that cannot be used when
    // starting gives 1.
    QTest::newRow("a port out of range") << QStringList{"--port", "70000"} << QString() << 2
                                         << "Port „70000“ není celé číslo od 1 do 65535.";
    QTest::newRow("a name, not an address")
        << QStringList{"--adresa", "stul.local"} << QString() << 2 << "Adresa „stul.local“ není adresa IPv4";
    // A valid IPv4 address that no interface of this machine has is refused with code 1.
    QTest::newRow("an address of no interface here")
        << QStringList{"--adresa", "192.0.2.7"} << QString() << 1 << "Adresa 192.0.2.7 nepatří tomuto počítači.";
    QTest::newRow("an extra argument") << QStringList{"navic"} << QString() << 2 << "Nadbytečný argument „navic“.";
}

void TableCommandLineTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, site);
    QFETCH(int, code);
    QFETCH(QString, message);
    QProcessEnvironment environment = this->environment();
    if (!site.isEmpty())
        environment.insert(QStringLiteral("TOLEM_SITE"), site);
    const QByteArray page = fileBytes(folder_.filePath(QStringLiteral("site/index.html")));
    // The working directory is the temporary folder, so the relative "site/index.html" in the
    // party row names the real page.
    const TolemRun run = tolem(QStringList{QStringLiteral("stul")} + arguments, environment, {}, folder_.path());
    QCOMPARE(run.code, code);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // Every refusal comes before any address or code is printed.
    QCOMPARE(run.out, QByteArray());
    // The page must be unchanged, so a refused party file is never written over.
    QCOMPARE(fileBytes(folder_.filePath(QStringLiteral("site/index.html"))), page);
}

QTEST_GUILESS_MAIN(TableCommandLineTest)
#include "tst_table_cli.moc"
