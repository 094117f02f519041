// The table's server probed as a stranger on the same network would: paths
// that try to leave the site, foreign Host headers, missing tokens, huge and
// chunked bodies, too many connections and posts, hostile character files.
// After each, the server still serves and nothing reached the game master.

#include "table/address_choice.h"
#include "table/table_server.h"
#include "tests/support/files.h"
#include "tests/support/http_exchange.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <zlib.h>

namespace {

// Unpacks a gzip body in a single inflate call into a 16 MiB buffer. Adding 16 to the window bits
// of 15 makes zlib accept only a gzip wrapper. Anything that does not decode to the stream's end,
// whether it is cut short, is plain bytes or is larger than the buffer, becomes the marker text,
// so the comparison with the file on disk fails and shows it.
QByteArray gunzip(const QByteArray& packed)
{
    // Zero-initialised so that zalloc, zfree and opaque are null, which makes zlib use its default
    // allocator.
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    // 16 << 20 is 16 MiB, far above the 20000-byte module this is used on.
    QByteArray out(16 << 20, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // With all input and all room given at once, Z_FINISH yields Z_STREAM_END only when the whole
    // gzip member, trailer included, has been decoded.
    const int result = inflate(&stream, Z_FINISH);
    // Keeps only the bytes inflate actually wrote.
    out.truncate(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray("(not gzip)");
}

QString corpus(const QString& file)
{
    // CORPUS_DIR is joined by literal concatenation, so the build must define it as a string
    // literal.
    return QStringLiteral(CORPUS_DIR "/") + file;
}

QJsonArray corpusIndex(const char* part)
{
    // A missing index, bad JSON or an absent key all end in an empty array, so the data function
    // then adds no rows at all.
    return QJsonDocument::fromJson(fileBytes(corpus(QStringLiteral("index.json")))).object().value(part).toArray();
}

// Written into the page's meta tag by initTestCase, and servesTheSiteFromMemory expects the very
// same text back as the Content-Security-Policy header.
constexpr char policy[] = "default-src 'self'; object-src 'none'";

} // namespace

// initTestCase writes the site folder once. init then builds a fresh server on a free loopback
// port before every test, and cleanup tears it down, so limits and counts never carry over from
// one test to the next.
class TableServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void servesTheSiteFromMemory_data();
    void servesTheSiteFromMemory();
    void aRelativeFolderGivesTheSameAddresses();
    void oneConnectionServesFileAfterFile();
    void nothingOutsideTheSite_data();
    void nothingOutsideTheSite();
    void refusesStrangers_data();
    void refusesStrangers();
    void refusesBodiesItWillNotRead_data();
    void refusesBodiesItWillNotRead();
    void hostileCharacterFilesGiveTheirReasons_data();
    void hostileCharacterFilesGiveTheirReasons();
    void anArrivalWaitsForTheGameMaster();
    void oneAddressCannotHoldTheTable();
    void anIdleConnectionIsClosed();
    void tenPostsAMinuteFromOneAddress();
    void aTakenPortIsNamedAndAnotherUsed();
    void containerBridgesAreNoTable_data();
    void containerBridgesAreNoTable();

private:
    // One whole request from `from`, with Connection: close; the raw answer parsed.
    Reply ask(const QByteArray& request, const QString& from = QStringLiteral("127.0.0.1"));
    // The Host value the server accepts; refusesStrangers swaps this exact text for foreign
    // values.
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(server_->port()); }
    // A complete API post with the token and an exact Content-Length; extra headers go before
    // Connection: close and must end in CRLF themselves.
    QByteArray post(const QByteArray& body, const QByteArray& extra = {}) const
    {
        return "POST " + QByteArray(table::apiPath) + " HTTP/1.1\r\nHost: " + host() + "\r\n" + table::tokenHeader
               + ": " + server_->token() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra
               + "Connection: close\r\n\r\n" + body;
    }
    // A GET that asks the server to close afterwards; any extra headers must carry their own CRLF.
    QByteArray get(const QByteArray& path, const QByteArray& extra = {}) const
    {
        return "GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extra + "Connection: close\r\n\r\n";
    }
    void checkAliveAndUntouched();

    QTemporaryDir folder_;
    // Replaced in every init and reset in cleanup.
    std::unique_ptr<table::TableServer> server_;
    // Records every characterArrived signal; tests read the id and the character from its entries.
    std::unique_ptr<QSignalSpy> arrivals_;
    QByteArray wasm_;
};

void TableServerTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    const QDir site(folder_.path());
    QVERIFY(site.mkpath(QStringLiteral("icons")));
    QVERIFY(writeFileBytes(site.filePath(QStringLiteral("index.html")),
                           QByteArray("<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\"") + policy
                               + "\"><title>Tolem</title>" + QByteArray(4000, ' ') + "</html>\n"));
    // Built with an explicit length of 8 because the literal holds NUL bytes, and the char-pointer
    // constructor would stop at the first one.
    wasm_ = QByteArray("\0asm\1\0\0\0", 8) + QByteArray(20000, 'w');
    QVERIFY(writeFileBytes(site.filePath(QStringLiteral("tolem.wasm")), wasm_));
    QVERIFY(writeFileBytes(site.filePath(QStringLiteral("icons/tolem.svg")), "<svg/>"));
    // A file inside the folder but of no site type; nothingOutsideTheSite checks that its text
    // never comes back.
    QVERIFY(writeFileBytes(site.filePath(QStringLiteral("notes.secret")), "not a site file"));
}

void TableServerTest::init()
{
    QString error;
    std::optional<table::Site> site = table::Site::load(folder_.path(), &error);
    QVERIFY2(site, qPrintable(error));
    table::Limits limits;
    // One second, so anIdleConnectionIsClosed sees the close well within its 4000 ms wait.
    limits.idleSeconds = 1;
    server_ = std::make_unique<table::TableServer>(std::move(*site), limits);
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    const table::TableServer::Opened opened = server_->listen(QHostAddress::LocalHost, 0);
    QVERIFY2(opened.failure == table::TableServer::Failure::None, qPrintable(opened.message));
    arrivals_ = std::make_unique<QSignalSpy>(server_.get(), &table::TableServer::characterArrived);
}

void TableServerTest::cleanup()
{
    // The spy goes first, while the server it watches still exists.
    arrivals_.reset();
    server_.reset();
}

Reply TableServerTest::ask(const QByteArray& request, const QString& from)
{
    return exchange(QHostAddress(QHostAddress::LocalHost), server_->port(), request, QHostAddress(from));
}

void TableServerTest::checkAliveAndUntouched()
{
    // After a hostile request, a plain page request must still succeed. processEvents delivers any
    // queued characterArrived before the count is checked.
    QCOMPARE(ask(get("/")).status, 200);
    QCoreApplication::processEvents();
    QCOMPARE(arrivals_->count(), 0);
}

void TableServerTest::servesTheSiteFromMemory_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("acceptEncoding");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("gzipped");
    // One row per served case: the page at the root, the module with and without gzip accepted,
    // and a file in a subfolder.
    QTest::newRow("the page at /") << QByteArray("/") << QByteArray() << QByteArray("text/html; charset=utf-8")
                                   << false;
    QTest::newRow("the module, compressed")
        << QByteArray("/tolem.wasm") << QByteArray("gzip, deflate, br") << QByteArray("application/wasm") << true;
    QTest::newRow("gzip refused by q=0") << QByteArray("/tolem.wasm") << QByteArray("gzip;q=0, br")
                                         << QByteArray("application/wasm") << false;
    QTest::newRow("a file in a folder") << QByteArray("/icons/tolem.svg") << QByteArray() << QByteArray("image/svg+xml")
                                        << false;
}

void TableServerTest::servesTheSiteFromMemory()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, acceptEncoding);
    QFETCH(QByteArray, type);
    QFETCH(bool, gzipped);
    // "/" is stored as /index.html; every other path names its file under the folder directly.
    const QString file = path == "/" ? QStringLiteral("/index.html") : QString::fromUtf8(path);
    // Removed from disk: what is served was read at the start.
    const QByteArray onDisk = fileBytes(folder_.path() + file);
    // The file is deleted before the request, so a 200 with the right bytes proves it came from
    // memory.
    QFile::remove(folder_.path() + file);
    const Reply reply =
        ask(get(path, acceptEncoding.isEmpty() ? QByteArray() : "Accept-Encoding: " + acceptEncoding + "\r\n"));
    // Restored before any check, so a failing comparison cannot leave the file missing for later
    // rows and tests.
    writeFileBytes(folder_.path() + file, onDisk);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), type);
    QCOMPARE(reply.header("Content-Encoding"), gzipped ? QByteArray("gzip") : QByteArray());
    // A gzipped body must unpack to exactly the bytes on disk.
    QCOMPARE(gzipped ? gunzip(reply.body) : reply.body, onDisk);
    QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(reply.header("Referrer-Policy"), QByteArray("no-referrer"));
    QCOMPARE(reply.header("Content-Security-Policy"), QByteArray(policy));
    // The head is lowercased, so an Access-Control- header in any casing fails the test.
    QVERIFY(!reply.head.toLower().contains("access-control-"));

    // A phone that has the file keeps it.
    const Reply again = ask(get(path, "If-None-Match: " + reply.header("ETag") + "\r\n"));
    QCOMPARE(again.status, 304);
    QCOMPARE(again.body, QByteArray());
}

// A phone on a slow network would otherwise pay a new connection for every file.
void TableServerTest::oneConnectionServesFileAfterFile()
{
    QByteArray keptOpen = get("/");
    // A HEAD request without Connection: close keeps the connection open, and since a HEAD answer
    // has no body, each answer ends at its blank line.
    keptOpen.replace("GET ", "HEAD ").replace("Connection: close\r\n", "");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->port());
    QByteArray raw;
    // One request at a time, as a browser asks: each answered on the same connection.
    for (int answered = 1; answered <= 2; ++answered) {
        socket.write(keptOpen);
        QVERIFY(waitFor([&] {
            raw += socket.readAll();
            // answered counts the status lines received so far: 1 after the first pass, 2 after
            // the second.
            return raw.count("HTTP/1.1 200 OK") == answered && raw.endsWith("\r\n\r\n");
        }));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }
    // The third request uses get(), which carries Connection: close, so the server shuts the
    // connection after answering it.
    socket.write(get("/icons/tolem.svg"));
    // Its result is ignored; the count of status lines below decides.
    waitFor([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    raw += socket.readAll();
    // Two HEAD answers and one GET answer, all on one connection.
    QCOMPARE(raw.count("HTTP/1.1 200 OK"), 3);
}

void TableServerTest::aRelativeFolderGivesTheSameAddresses()
{
    const QString before = QDir::currentPath();
    const QFileInfo folder(folder_.path());
    // Moves to the folder's parent so that the bare folder name is a working relative path.
    QVERIFY(QDir::setCurrent(folder.absolutePath()));
    QString error;
    const std::optional<table::Site> site = table::Site::load(folder.fileName(), &error);
    // The old working directory is restored before any check, so a failure cannot leave the
    // process elsewhere.
    QVERIFY(QDir::setCurrent(before));
    QVERIFY2(site, qPrintable(error));
    QVERIFY(site->find("/index.html"));
    QVERIFY(site->find("/icons/tolem.svg"));
}

void TableServerTest::nothingOutsideTheSite_data()
{
    QTest::addColumn<QByteArray>("target");
    // Each target tries to reach outside the site through dots, encoded slashes, NUL bytes, an
    // absolute form, backslashes or a detour. A detour that ends at a served file must be refused
    // as well.
    QTest::newRow("/../") << QByteArray("/../../../../etc/passwd");
    QTest::newRow("%2e%2e") << QByteArray("/%2e%2e/%2e%2e/%2e%2e/etc/passwd");
    QTest::newRow("..%2f") << QByteArray("/..%2f..%2f..%2fetc%2fpasswd");
    QTest::newRow("%2f for the slashes") << QByteArray("%2fetc%2fpasswd");
    QTest::newRow("%00 after a site file") << QByteArray("/index.html%00/../../etc/passwd");
    QTest::newRow("%00 before a site file") << QByteArray("/notes.secret%00.html");
    QTest::newRow("an absolute path") << QByteArray("/etc/passwd");
    QTest::newRow("two slashes") << QByteArray("//etc/passwd");
    QTest::newRow("an absolute address") << QByteArray("http://127.0.0.1/etc/passwd");
    QTest::newRow("backslashes") << QByteArray("/..\\..\\..\\etc\\passwd");
    QTest::newRow("a site file by a detour") << QByteArray("/icons/../index.html");
    QTest::newRow("a file of the folder of no site type") << QByteArray("/notes.secret");
    QTest::newRow("the folder itself") << QByteArray("/icons/");
}

void TableServerTest::nothingOutsideTheSite()
{
    QFETCH(QByteArray, target);
    const Reply reply = ask(get(target));
    // Either refusal status passes; the message shows the status actually received.
    QVERIFY2(reply.status == 404 || reply.status == 400, qPrintable(QString::number(reply.status)));
    // "root:" would appear in the contents of /etc/passwd.
    QVERIFY(!reply.body.contains("root:"));
    QVERIFY(!reply.body.contains("not a site file"));
    checkAliveAndUntouched();
}

void TableServerTest::refusesStrangers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // Filled in the test, where the server's port and token are known.
    QTest::newRow("the page under another name (DNS rebinding)") << QByteArray("get-host evil.example:80") << 403;
    QTest::newRow("the port left out of Host") << QByteArray("get-host 127.0.0.1") << 403;
    QTest::newRow("a post under another name") << QByteArray("post-host evil.example:80") << 403;
    QTest::newRow("a post without the token") << QByteArray("post-token") << 403;
    QTest::newRow("a post with another token") << QByteArray("post-token AAAAAAAAAAAAAAAAAAAAAA") << 403;
    QTest::newRow("a post with the token cut short") << QByteArray("post-token cut") << 403;
    QTest::newRow("asking after a character without the token") << QByteArray("poll-token") << 403;
    QTest::newRow("a post elsewhere") << QByteArray("post-to /index.html") << 404;
    QTest::newRow("a post below the API") << QByteArray("post-to /stul/postava/x") << 405;
    QTest::newRow("another method") << QByteArray("method PUT") << 405;
}

void TableServerTest::refusesStrangers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    // An accepted character file, so only the stranger's fault can cause the refusal.
    const QByteArray body = fileBytes(corpus(QStringLiteral("accepted/whole-character.tolem")));
    // "post-token cut" splits into the kind "post-token" and the value "cut"; a bare "post-token"
    // leaves the value empty.
    const qsizetype space = request.indexOf(' ');
    const QByteArray kind = space < 0 ? request : request.left(space);
    const QByteArray value = space < 0 ? QByteArray() : request.mid(space + 1);
    QByteArray raw;
    if (kind == "get-host")
        raw = get("/").replace(host(), value);
    else if (kind == "post-host")
        raw = post(body).replace("Host: " + host(), "Host: " + value);
    else if (kind == "post-token")
        raw = post(body).replace(server_->token(), value == "cut" ? server_->token().chopped(1) : value);
    else if (kind == "poll-token")
        raw = get(QByteArray(table::apiPath) + "/x");
    else if (kind == "post-to")
        raw = post(body).replace(table::apiPath, value);
    else
        raw = post(body).replace("POST", value);
    // Replacing the token with nothing leaves a header with an empty value; this removes the whole
    // line, so the request has no token header at all.
    if (kind == "post-token" && value.isEmpty())
        raw.replace(QByteArray(table::tokenHeader) + ": \r\n", "");
    const Reply reply = ask(raw);
    QCOMPARE(reply.status, status);
    // Every refusal carries a non-empty "chyba" text in its JSON body.
    QVERIFY(!reply.json().value(QStringLiteral("chyba")).toString().isEmpty());
    checkAliveAndUntouched();
}

void TableServerTest::refusesBodiesItWillNotRead_data()
{
    QTest::addColumn<QByteArray>("extraHeaders");
    QTest::addColumn<qsizetype>("announced");
    QTest::addColumn<int>("status");
    QTest::newRow("20 MB") << QByteArray() << qsizetype(20'000'000) << 413;
    // 1 << 20 is 1048576, so 1048577 is one byte over the limit.
    QTest::newRow("one byte over 1 MiB") << QByteArray() << qsizetype((1 << 20) + 1) << 413;
    // -1 means no Content-Length line is written at all.
    QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked\r\n") << qsizetype(-1) << 411;
    // A 9000-byte filler pushes the head past 8192 bytes, while the announced body stays small.
    QTest::newRow("a head over 8 KiB") << "X-Filler: " + QByteArray(9000, 'x') + "\r\n" << qsizetype(10) << 431;
}

// Answered from the head alone: the body is never sent, so an answer proves it was not awaited.
void TableServerTest::refusesBodiesItWillNotRead()
{
    QFETCH(QByteArray, extraHeaders);
    QFETCH(qsizetype, announced);
    QFETCH(int, status);
    QByteArray head = "POST " + QByteArray(table::apiPath) + " HTTP/1.1\r\nHost: " + host() + "\r\n"
                      + table::tokenHeader + ": " + server_->token() + "\r\n" + extraHeaders;
    // The head ends with its blank line, and no body bytes follow.
    if (announced >= 0)
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    head += "\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->port());
    socket.write(head);
    QByteArray raw;
    // Waits only for the head of the answer; the status is parsed from that head plus anything
    // still buffered.
    QVERIFY(waitFor([&] {
        raw += socket.readAll();
        return raw.contains("\r\n\r\n");
    }));
    QCOMPARE(parsed(raw + socket.readAll()).status, status);
    checkAliveAndUntouched();
}

void TableServerTest::hostileCharacterFilesGiveTheirReasons_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // One row per "refused" entry of the corpus index, named after its file and holding the file's
    // bytes and the expected reason.
    for (const QJsonValue entry : corpusIndex("refused"))
        QTest::newRow(qPrintable(entry[QStringLiteral("file")].toString()))
            << fileBytes(corpus(entry[QStringLiteral("file")].toString()))
            << entry[QStringLiteral("reason")].toString();
}

void TableServerTest::hostileCharacterFilesGiveTheirReasons()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const Reply reply = ask(post(bytes));
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
    // The reason must match the index text exactly.
    QCOMPARE(reply.json().value(QStringLiteral("chyba")).toString(), reason);
    checkAliveAndUntouched();
}

void TableServerTest::anArrivalWaitsForTheGameMaster()
{
    const QByteArray file = fileBytes(corpus(QStringLiteral("accepted/whole-character.tolem")));
    // The post is answered with 202 at once, before the game master decides.
    const Reply sent = ask(post(file));
    QCOMPARE(sent.status, 202);
    QCOMPARE(sent.header("Cache-Control"), QByteArray("no-store"));
    const QByteArray id = sent.json().value(QStringLiteral("id")).toString().toLatin1();
    QCOMPARE(sent.json().value(QStringLiteral("stav")).toString(), QStringLiteral("ceka"));
    // The signal can come after the reply, so the test waits for it.
    QVERIFY(waitFor([&] { return arrivals_->count() == 1; }));
    QCOMPARE(arrivals_->at(0).at(0).toByteArray(), id);
    const auto character = arrivals_->at(0).at(1).value<character::SavedCharacter>();
    // The character rebuilt from the signal must write back into the posted file byte for byte.
    QCOMPARE(QByteArray::fromStdString(character::characterFile(character)), file);

    // Polls the state of an arrival by id; a poll needs the token just as a post does.
    const auto state = [&](const QByteArray& asked) {
        return ask(get(QByteArray(table::apiPath) + '/' + asked,
                       QByteArray(table::tokenHeader) + ": " + server_->token() + "\r\n"));
    };
    QCOMPARE(state(id).json().value(QStringLiteral("stav")).toString(), QStringLiteral("ceka"));
    server_->decide(id, table::Outcome::Accepted);
    QCOMPARE(state(id).json().value(QStringLiteral("stav")).toString(), QStringLiteral("prijato"));
    server_->decide(id, table::Outcome::Refused); // decided once
    QCOMPARE(state(id).json().value(QStringLiteral("stav")).toString(), QStringLiteral("prijato"));
    // An id the server never issued gives 404.
    QCOMPARE(state("unknown").status, 404);

    // A second post of the same file gets a new id and is left undecided.
    const QByteArray second = ask(post(file)).json().value(QStringLiteral("id")).toString().toLatin1();
    QVERIFY(second != id);
    // Closing drops undecided arrivals and keeps decided ones as they were.
    server_->close();
    QCOMPARE(server_->outcome(second), table::Outcome::Dropped);
    QCOMPARE(server_->outcome(id), table::Outcome::Accepted);
}

// Twelve connections that trickle a head as slowly as they may hold no more
// than their own address's share: a thirteenth is reset, other addresses are served.
void TableServerTest::oneAddressCannotHoldTheTable()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 12; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        // Bound before connecting, so that all twelve come from 127.0.0.2.
        held.back()->bind(QHostAddress(QStringLiteral("127.0.0.2")));
        held.back()->connectToHost(QHostAddress::LocalHost, server_->port());
        // Half a head, so the server must keep every connection open while it waits for the rest.
        held.back()->write("GET / HTTP/1.1\r\nHost: ");
    }
    // Only once all twelve are connected and fully sent has the server surely counted them before
    // the thirteenth arrives.
    QVERIFY(waitFor([&] {
        return std::all_of(held.begin(), held.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0;
        });
    }));
    const Reply thirteenth = ask(get("/"), QStringLiteral("127.0.0.2"));
    // Status 0: no HTTP answer came back at all.
    QCOMPARE(thirteenth.status, 0);
    QCOMPARE(ask(get("/"), QStringLiteral("127.0.0.3")).status, 200);
    // Refusing the thirteenth did not drop any of the held twelve.
    for (const auto& socket : held)
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    held.clear();
    // Destroying the sockets closes them; the server frees the share only once it sees the closes,
    // hence the polling.
    QVERIFY(waitFor([&] { return ask(get("/"), QStringLiteral("127.0.0.2")).status == 200; }));
}

void TableServerTest::anIdleConnectionIsClosed()
{
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, server_->port());
    // An unfinished head with nothing more to follow, so only the idle limit can end the
    // connection.
    slow.write("POST " + QByteArray(table::apiPath) + " HTTP/1.1\r\nHost: ");
    QVERIFY(waitFor([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 4000));
    checkAliveAndUntouched();
}

void TableServerTest::tenPostsAMinuteFromOneAddress()
{
    // A file that is refused, so the posts count toward the limit without ever raising an arrival.
    const QByteArray refused = fileBytes(corpus(QStringLiteral("refused/empty.tolem")));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(ask(post(refused), QStringLiteral("127.0.0.4")).status, 422);
    const Reply eleventh = ask(post(refused), QStringLiteral("127.0.0.4"));
    QCOMPARE(eleventh.status, 429);
    QCOMPARE(eleventh.header("Retry-After"), QByteArray("60"));
    // Another address has its own count.
    QCOMPARE(ask(post(refused), QStringLiteral("127.0.0.5")).status, 422);
    checkAliveAndUntouched();
}

void TableServerTest::aTakenPortIsNamedAndAnotherUsed()
{
    QString error;
    // A second server over the same folder, used to probe listening failures.
    table::TableServer other(*table::Site::load(folder_.path(), &error));
    QString notice;
    // Given the taken port, listenNear picks another one and explains the change in notice.
    const auto opened = other.listenNear(QHostAddress::LocalHost, server_->port(), &notice);
    QCOMPARE(opened.failure, table::TableServer::Failure::None);
    QVERIFY(other.port() != server_->port());
    // The Czech notice names the taken port first and the port used instead second.
    QCOMPARE(notice, QStringLiteral("Port %1 už používá jiný program, stůl proto používá port %2.")
                         .arg(server_->port())
                         .arg(other.port()));
    QCOMPARE(other.listen(QHostAddress::LocalHost, server_->port()).failure, table::TableServer::Failure::PortTaken);
    // An address from the range reserved for documentation, which the machine does not hold.
    QCOMPARE(other.listen(QHostAddress(QStringLiteral("192.0.2.7")), 0).failure,
             table::TableServer::Failure::AddressUnavailable);
    // After the failed listen, the server offers no page address unless it is still listening.
    QVERIFY(other.pageAddress().isEmpty() || !other.isListening());
}

void TableServerTest::containerBridgesAreNoTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isVirtual");
    // Bridge, tunnel and VPN names count as virtual. "bridge-less" shows that a name merely
    // starting with "br" is not enough.
    for (const char* name : {"docker0", "br-1a2b3c", "veth12ab", "virbr0", "tun0", "tap1", "wg0", "tailscale0", "zt7x"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char* name : {"eth0", "wlan0", "wlp2s0", "enp3s0", "bridge-less"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TableServerTest::containerBridgesAreNoTable()
{
    QFETCH(QString, name);
    QFETCH(bool, isVirtual);
    QCOMPARE(table::isVirtualName(name), isVirtual);
    // Whatever the row, every address offered on this machine must be a real, non-loopback IPv4
    // interface.
    for (const table::TableAddress& offered : table::tableAddresses()) {
        QVERIFY(!table::isVirtualName(offered.interfaceName));
        QVERIFY(!offered.address.isLoopback());
        QCOMPARE(offered.address.protocol(), QAbstractSocket::IPv4Protocol);
    }
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TableServerTest)
#include "tst_table_server.moc"
