/*
 * Serves the web edition and a small JSON interface over HTTP, through libmicrohttpd, which is
 * loaded at run time. The daemon runs on the program's own event loop: a socket notifier on its
 * epoll descriptor and a single-shot timer set from its timeout both call work, which runs MHD_run
 * once. Each request reaches ServerCallbacks::request several times with one Exchange kept in its
 * context. start sorts the request into a site file, an outcome lookup or a posted character, and
 * every answer goes out through send. A posted character gets a random id whose outcome stays
 * Waiting until decide or close changes it.
 */
#include "table/table_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace table {

namespace {

// Every libmicrohttpd function the table calls, looked up when a table first
// starts: linked, it and the TLS libraries it needs would load at every start
// of the program.
// clang-format off
#define TOLEM_MHD_FUNCTIONS(X) \
    X(MHD_add_response_header) \
    X(MHD_create_response_from_buffer) \
    X(MHD_destroy_response) \
    X(MHD_get_connection_info) \
    X(MHD_get_connection_values) \
    X(MHD_get_daemon_info) \
    X(MHD_get_timeout) \
    X(MHD_lookup_connection_value) \
    X(MHD_queue_response) \
    X(MHD_run) \
    X(MHD_start_daemon) \
    X(MHD_stop_daemon)
// clang-format on

struct Microhttpd {
// Expands to one member per listed function. Each is a pointer of exactly the type the
// libmicrohttpd header declares for that function, so calls through it are checked as if the
// function were linked.
#define TOLEM_MHD_POINTER(name) decltype(&::name) name = nullptr;
    TOLEM_MHD_FUNCTIONS(TOLEM_MHD_POINTER)
#undef TOLEM_MHD_POINTER
    QString failure; // why it could not be loaded; then nothing above is set
};

// Opens the library and looks up each listed function. Any failure returns a Microhttpd whose
// pointers are all null and whose failure holds the loader's message, so one check of failure
// covers every call.
Microhttpd load()
{
    Microhttpd loaded;
    // Never unloaded: its functions are called until the program ends.
    void* library = ::dlopen("libmicrohttpd.so.12", RTLD_NOW | RTLD_LOCAL);
    // A missing libmicrohttpd ends here; listen turns this into the message that names the
    // package.
    if (!library) {
        loaded.failure = QString::fromLocal8Bit(::dlerror());
        return loaded;
    }
// On the first name dlsym cannot find, a fresh Microhttpd is returned rather than the partly
// filled one. That keeps the rule that when failure is set, no pointer is.
#define TOLEM_MHD_LOOKUP(name)                                                                                         \
    loaded.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                                        \
    if (!loaded.name) {                                                                                                \
        Microhttpd missing;                                                                                            \
        missing.failure = QString::fromLocal8Bit(::dlerror());                                                         \
        return missing;                                                                                                \
    }
    TOLEM_MHD_FUNCTIONS(TOLEM_MHD_LOOKUP)
#undef TOLEM_MHD_LOOKUP
    return loaded;
}

// Loaded on first use and kept for the rest of the program. A function-local static is initialised
// only once, even if two threads reach it together.
const Microhttpd& microhttpd()
{
    static const Microhttpd loaded = load();
    return loaded;
}

// Random bytes from the system generator, given as base64url without padding, so the text fits a
// URL fragment or a header as it stands. 16 bytes give 22 characters; 12 give 16.
QByteArray randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // The bytes are filled as bytes / 4 32-bit words. Both sizes passed in this file are multiples
    // of four, so every byte is covered.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A request header's value, or an empty array when it is absent. hasHeader tells an absent header
// from one sent empty.
QByteArray header(MHD_Connection* connection, const char* name)
{
    const char* value = microhttpd().MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? QByteArray(value) : QByteArray();
}

bool hasHeader(MHD_Connection* connection, const char* name)
{
    return microhttpd().MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name) != nullptr;
}

// The request line and headers as they came, give or take their separators.
qsizetype headSize(MHD_Connection* connection, const char* url, const char* method, const char* version)
{
    // The request line counts with four bytes for its two spaces and its line end: GET / HTTP/1.1
    // comes to 3 + 1 + 8 + 4 = 16.
    qsizetype size = qsizetype(std::strlen(url) + std::strlen(method) + std::strlen(version) + 4);
    const auto add = [](void* total, MHD_ValueKind, const char* key, const char* value) {
        *static_cast<qsizetype*>(total) += qsizetype(std::strlen(key) + (value ? std::strlen(value) : 0) + 4);
        return MHD_YES;
    };
    // Headers and query arguments both count, each as its key, its value and four bytes for
    // separators. This holds a long query to the same limit as headers.
    microhttpd().MHD_get_connection_values(connection, MHD_ValueKind(MHD_HEADER_KIND | MHD_GET_ARGUMENT_KIND), add,
                                           &size);
    return size;
}

// The client's address as text, the key tooManyPosts counts posts by. It is empty when
// libmicrohttpd gives no address, so all such clients share one count.
QByteArray peerOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        microhttpd().MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    return QHostAddress(info->client_addr).toString().toLatin1();
}

// Only the first gzip item in the Accept-Encoding list decides. A q of zero or less refuses it,
// and a q that cannot be read counts as zero. Any other q, or none, accepts it. gzip;q=0.5 gives
// true, gzip;q=0 gives false, and a list with no gzip item, even just *, gives false.
bool acceptsGzip(const QByteArray& accepted)
{
    for (const QByteArray& item : accepted.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        if (parts.front().trimmed().toLower() != "gzip")
            continue;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed().toLower();
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0)
                return false;
        }
        return true;
    }
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %HH decoded in place, except %00, which would cut the path short and so
// name a site file the request did not name: kept as typed, it names none.
std::size_t unescape(void*, MHD_Connection*, char* text)
{
    // Reads and writes the same buffer. Each escape shrinks three characters to one, so the output
    // never runs ahead of the input. %41 becomes A, while %G1 or a %4 at the very end stays as
    // typed. hexDigit returns -1 on the terminating zero, so the look-ahead stops there instead of
    // passing the end.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        const int high = in[0] == '%' ? hexDigit(in[1]) : -1;
        const int low = high >= 0 ? hexDigit(in[2]) : -1;
        // (high | low) is zero only for %00.
        if (low >= 0 && (high | low) != 0) {
            *out++ = char(high * 16 + low);
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return std::size_t(out - text);
}

// Every error answer is a JSON object whose single key, chyba, holds the Czech message.
QByteArray errorBody(const QString& message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("chyba"), message}}).toJson(QJsonDocument::Compact);
}

} // namespace

// A request in progress: a post's body as it arrives.
struct TableServer::Exchange {
    // Read, answered at the next call: libmicrohttpd closes a connection
    // answered at the first, and the page would then pay a connection a file.
    bool headRead = false;
    // Set once start has accepted a post's headers. receive answers only an exchange with it set,
    // and clears it so the body is parsed only once.
    bool receiving = false;
    // The Content-Length the post announced, at most limits_.bodyBytes. request refuses any chunk
    // that would take the body past it.
    qint64 expected = 0;
    QByteArray body;
};

// What send turns into a response. Callers fill status, body, type and api by position, so the
// order of these fields matters.
struct TableServer::Answer {
    unsigned status = MHD_HTTP_OK;
    QByteArray body;
    QByteArray type = "application/json; charset=utf-8";
    bool api = true;                // Cache-Control: no-store
    const SiteFile* file = nullptr; // served from memory as it stands, without a copy
    bool gzipped = false;
};

// Static functions that libmicrohttpd calls back. request gets the TableServer passed to
// MHD_start_daemon as its closure argument, and completed gets the same.
struct ServerCallbacks {
    static MHD_Result request(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char* version, const char* upload, std::size_t* uploadSize, void** context)
    {
        auto& server = *static_cast<TableServer*>(self);
        // libmicrohttpd keeps one void* per request and passes it back on every call. It is null
        // on the first call, which is how a new request is told apart.
        auto*& exchange = reinterpret_cast<TableServer::Exchange*&>(*context);
        if (!exchange) {
            exchange = new TableServer::Exchange;
            // The Exchange is made before this check, so completed frees it whatever this call
            // returns. The head size is checked only on the first call, and it applies whatever
            // the method.
            if (headSize(connection, url, method, version) > server.limits_.headBytes)
                return MHD_Result(
                    server.send(connection, {MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                                             errorBody(QStringLiteral("Požadavek má příliš dlouhou hlavičku."))}));
            const QByteArray verb(method);
            // GET and HEAD wait for the second call, as headRead's comment explains. Other methods
            // go to start at once; for a post, start only checks the headers and sets up the
            // Exchange.
            if (verb == MHD_HTTP_METHOD_GET || verb == MHD_HTTP_METHOD_HEAD) {
                exchange->headRead = true;
                return MHD_YES;
            }
            return MHD_Result(server.start(connection, QByteArray(url), verb, *exchange));
        }
        // The deferred call of a GET or HEAD. headRead is cleared first, so a further call does
        // not start the request again.
        if (exchange->headRead) {
            exchange->headRead = false;
            return MHD_Result(server.start(connection, QByteArray(url), QByteArray(method), *exchange));
        }
        // A chunk of a post's body. libmicrohttpd calls again while uploadSize is not zero, so
        // setting it to zero marks the chunk as taken.
        if (*uploadSize) {
            const qint64 room = exchange->expected - exchange->body.size();
            if (qint64(*uploadSize) > room) // more than Content-Length said: MHD would not let it, kept anyway
                return MHD_NO;
            exchange->body.append(upload, qsizetype(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        // The final call of a post, with no data left: the whole body is in hand, and receive
        // parses and answers it.
        return MHD_Result(server.receive(connection, *exchange));
    }

    // Called once a request ends, answered or not, to free its Exchange. Clearing the context
    // leaves no dangling pointer behind.
    static void completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode)
    {
        delete static_cast<TableServer::Exchange*>(*context);
        *context = nullptr;
    }
};

TableServer::TableServer(Site site, Limits limits, QObject* parent)
    : QObject(parent), site_(std::move(site)), limits_(limits)
{
    // Single-shot, because schedule re-arms it after each run with libmicrohttpd's next deadline.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TableServer::work);
}

TableServer::~TableServer()
{
    close();
}

// Replaces any running server: the old one is closed first. Each listen makes a new token, so a
// page address given out earlier no longer passes the token check.
TableServer::Opened TableServer::listen(const QHostAddress& address, quint16 port)
{
    close();
    if (!microhttpd().failure.isEmpty())
        return {Failure::Other, QStringLiteral("Webový server stolu nelze spustit: chybí knihovna libmicrohttpd "
                                               "(balíček libmicrohttpd12). %1")
                                    .arg(microhttpd().failure)};
    // Only IPv4 is taken, since the socket below is AF_INET. Any other address is reported as one
    // this computer cannot use.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return {Failure::AddressUnavailable,
                QStringLiteral("Adresa %1 není adresa IPv4 tohoto počítače.").arg(address.toString())};
    // Bound here rather than by libmicrohttpd, to tell a taken port from a foreign address.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return {Failure::Other, QStringLiteral("Síťové spojení nelze otevřít: %1.").arg(qt_error_string(errno))};
    // SO_REUSEADDR lets a port that a closed table just used be bound again while its old
    // connections still linger.
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(ipv4);
    // The socket allows a backlog of 64 pending connections. If bind or listen fails, errno is
    // saved before close, which may change it.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(socket, 64) != 0) {
        const int error = errno;
        ::close(socket);
        // Three errors are told apart because callers act on them differently. listenNear retries
        // only on PortTaken, and EACCES means a port below 1024.
        if (error == EADDRINUSE)
            return {Failure::PortTaken, QStringLiteral("Port %1 už používá jiný program.").arg(port)};
        if (error == EADDRNOTAVAIL)
            return {Failure::AddressUnavailable,
                    QStringLiteral("Adresa %1 nepatří tomuto počítači.").arg(address.toString())};
        if (error == EACCES)
            return {Failure::Other,
                    QStringLiteral("Port %1 smí používat jen správce systému; zvolte port nad 1023.").arg(port)};
        return {Failure::Other, QStringLiteral("Na adrese %1 a portu %2 nelze naslouchat: %3.")
                                    .arg(address.toString())
                                    .arg(port)
                                    .arg(qt_error_string(error))};
    }
    // Reads the port back. It differs from the one asked for only when port was 0 and the kernel
    // chose one.
    socklen_t length = sizeof where;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&where), &length);

    // The daemon gets the bound socket and no thread of its own, MHD_USE_EPOLL alone. Nothing in
    // it runs except inside MHD_run, which work calls on this thread. The limits come from
    // limits_, the per-connection memory limit is twice headBytes, and unescape decodes paths.
    daemon_ = microhttpd().MHD_start_daemon(
        MHD_USE_EPOLL, 0, nullptr, nullptr, &ServerCallbacks::request, this, MHD_OPTION_LISTEN_SOCKET, socket,
        MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::completed, this, MHD_OPTION_CONNECTION_LIMIT,
        unsigned(limits_.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(limits_.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        std::size_t(limits_.headBytes * 2), MHD_OPTION_UNESCAPE_CALLBACK, &unescape, nullptr, MHD_OPTION_END);
    if (!daemon_)
        return {Failure::Other, QStringLiteral("Webový server stolu se nespustil.")};
    // libmicrohttpd's epoll descriptor becomes readable whenever any of its sockets has work. One
    // notifier on it therefore stands for the listening socket and every connection.
    const MHD_DaemonInfo* epoll = microhttpd().MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    notifier_ = new QSocketNotifier(epoll->epoll_fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TableServer::work);
    address_ = address;
    port_ = ntohs(where.sin_port);
    // 16 random bytes, 22 characters. Every request to the interface must carry this token in
    // tokenHeader.
    token_ = randomText(16);
    host_ = address_.toString().toLatin1() + ':' + QByteArray::number(port_);
    // Arms the timer at once, so libmicrohttpd's timeouts run even before any socket activity.
    schedule();
    return {};
}

TableServer::Opened TableServer::listenNear(const QHostAddress& address, quint16 port, QString* notice)
{
    Opened opened = listen(address, port);
    // The next few ports first, so the address stays easy to type; then any free one.
    for (int step = 1; opened.failure == Failure::PortTaken && step <= 11; ++step) {
        // Past 65535, the next step asks for 0 at once: from 65530, step 6 goes straight to a port
        // the kernel chooses.
        const quint16 next = step <= 10 && port + step <= 65535 ? quint16(port + step) : 0;
        opened = listen(address, next);
    }
    // A fixed port that was asked for and not got is the only case that sets the notice. Port 0
    // asks for any port, so whatever comes back is what was asked.
    if (opened.failure == Failure::None && port != 0 && port_ != port)
        *notice = QStringLiteral("Port %1 už používá jiný program, stůl proto používá port %2.").arg(port).arg(port_);
    return opened;
}

void TableServer::close()
{
    // Every character still Waiting becomes Dropped, even when no server is running, so a later
    // decide on it changes nothing. outcomes_ itself is kept.
    for (Outcome& outcome : outcomes_)
        if (outcome == Outcome::Waiting)
            outcome = Outcome::Dropped;
    if (!daemon_)
        return;
    timer_.stop();
    // The notifier goes before MHD_stop_daemon closes the epoll descriptor it watches.
    delete notifier_;
    notifier_ = nullptr;
    microhttpd().MHD_stop_daemon(daemon_); // closes the listening socket too
    daemon_ = nullptr;
    // Post counts start afresh with the next listen.
    posts_.clear();
}

// The token goes after '#'. Browsers keep the fragment to the page and never send it in a request,
// so the token reaches the phone without appearing in any request line.
QString TableServer::pageAddress() const
{
    return QStringLiteral("http://%1/#%2%3")
        .arg(QString::fromLatin1(host_), QLatin1String(fragmentPrefix), QString::fromLatin1(token_));
}

// Only a Waiting outcome changes, so the first decision stands. An id the server never gave is
// ignored.
void TableServer::decide(const QByteArray& id, Outcome outcome)
{
    const auto found = outcomes_.find(id);
    if (found != outcomes_.end() && found.value() == Outcome::Waiting)
        found.value() = outcome;
}

void TableServer::work()
{
    // working_ makes a call that arrives while MHD_run is still running return at once, since
    // libmicrohttpd must not be re-entered. The schedule after the run picks up whatever is left.
    if (!daemon_ || working_)
        return;
    working_ = true;
    microhttpd().MHD_run(daemon_);
    working_ = false;
    schedule();
}

void TableServer::schedule()
{
    MHD_UNSIGNED_LONG_LONG wait = 0;
    // MHD_get_timeout gives the milliseconds until libmicrohttpd next needs running. The value is
    // clamped to INT_MAX because QTimer takes an int. With no deadline the timer stops, and only
    // the notifier wakes work.
    if (daemon_ && microhttpd().MHD_get_timeout(daemon_, &wait) == MHD_YES)
        timer_.start(int(std::min<MHD_UNSIGNED_LONG_LONG>(wait, INT_MAX)));
    else
        timer_.stop();
}

// A sliding window per client address. Times older than postWindow are dropped, and a post is
// refused once postsPerWindow times remain. With a limit of 3 and a 60-second window, posts at 0,
// 10 and 20 seconds pass and one at 30 is refused. Refused posts are not recorded, so at 61
// seconds a post goes through again.
bool TableServer::tooManyPosts(const QByteArray& from)
{
    const auto now = std::chrono::steady_clock::now();
    auto& times = posts_[from];
    while (!times.empty() && now - times.front() >= limits_.postWindow)
        times.pop_front();
    if (int(times.size()) >= limits_.postsPerWindow)
        return true;
    times.push_back(now);
    return false;
}

// Decides a request from its head alone. A wrong Host is refused first. Then GET and HEAD go to a
// site file, or under apiPath to an outcome; anything else must be a post to apiPath itself. For a
// post the checks run in the order rate, token, length, so a post with a wrong token still counts
// against its sender.
int TableServer::start(MHD_Connection* connection, const QByteArray& path, const QByteArray& method, Exchange& exchange)
{
    // A page of another site whose name was pointed at this address (DNS rebinding) sends its own name.
    const QByteArray host = header(connection, MHD_HTTP_HEADER_HOST);
    // A browser leaves the default port out of the Host header.
    if (host != host_ && !(port_ == 80 && host == address_.toString().toLatin1()))
        return send(connection, {MHD_HTTP_FORBIDDEN, errorBody(QStringLiteral("Neznámá adresa stolu."))});
    const QByteArray api(apiPath);
    // toApi holds for apiPath itself and for anything below it, but not for a path that merely
    // begins with the same letters: with an apiPath of /a, /a/x is in and /ax is not.
    const bool toApi = path == api || path.startsWith(api + '/');
    if (method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD) {
        if (!toApi)
            return answerFile(connection, path, method);
        // Reading an outcome needs the same token as posting.
        if (header(connection, tokenHeader) != token_)
            return send(connection, {MHD_HTTP_FORBIDDEN, errorBody(QStringLiteral("Neplatný klíč stolu."))});
        // The id is whatever follows apiPath and its slash. A GET of apiPath itself yields an
        // empty id, which answerOutcome does not find.
        return answerOutcome(connection, path.mid(api.size() + 1));
    }
    // A post anywhere else, or any other method: 405 under apiPath, 404 elsewhere.
    if (method != MHD_HTTP_METHOD_POST || path != api)
        return send(connection, {toApi ? unsigned(MHD_HTTP_METHOD_NOT_ALLOWED) : unsigned(MHD_HTTP_NOT_FOUND),
                                 errorBody(QStringLiteral("Sem nelze nic poslat."))});
    if (tooManyPosts(peerOf(connection)))
        return send(connection, {MHD_HTTP_TOO_MANY_REQUESTS,
                                 errorBody(QStringLiteral("Příliš mnoho postav najednou, zkuste to za chvíli."))});
    if (header(connection, tokenHeader) != token_)
        return send(connection, {MHD_HTTP_FORBIDDEN, errorBody(QStringLiteral("Neplatný klíč stolu."))});
    // The body must come with a Content-Length and without Transfer-Encoding. Its size is then
    // known before any of it is read, so limits_.bodyBytes can refuse it unread.
    if (hasHeader(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING)
        || !hasHeader(connection, MHD_HTTP_HEADER_CONTENT_LENGTH))
        return send(connection, {MHD_HTTP_LENGTH_REQUIRED,
                                 errorBody(QStringLiteral("Postava musí přijít najednou, s udanou délkou."))});
    bool number = false;
    const qint64 length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH).toLongLong(&number);
    // toLongLong rejects text that is not a whole number; a negative length is refused on its own.
    if (!number || length < 0)
        return send(connection, {MHD_HTTP_BAD_REQUEST, errorBody(QStringLiteral("Neplatná délka požadavku."))});
    if (length > limits_.bodyBytes)
        return send(connection,
                    {MHD_HTTP_CONTENT_TOO_LARGE, errorBody(QString::fromStdString(character::tooBig("postava")))});
    // From here, request collects the body into the Exchange and calls receive once it is all in.
    exchange.receiving = true;
    exchange.expected = length;
    return MHD_YES;
}

int TableServer::receive(MHD_Connection* connection, Exchange& exchange)
{
    // Only a post that start accepted gets here; anything else ends the connection without an
    // answer.
    if (!exchange.receiving)
        return MHD_NO;
    exchange.receiving = false;
    character::ReadResult read = character::parseCharacter(
        std::string_view(exchange.body.constData(), std::size_t(exchange.body.size())), "postava");
    // The body is released as soon as it has been parsed.
    exchange.body = QByteArray();
    if (!read.character)
        return send(connection, {MHD_HTTP_UNPROCESSABLE_CONTENT,
                                 errorBody(QString::fromStdString(read.reason.empty() ? read.error : read.reason))});
    QByteArray id;
    // Ids are drawn until one that has not been given comes up, so ids stay unique even in the
    // unlikely case of a repeat among 12 random bytes.
    do
        id = randomText(12);
    while (outcomes_.contains(id));
    // Recorded as Waiting before the signal goes out, so a query arriving right after the 202
    // already finds it.
    outcomes_.insert(id, Outcome::Waiting);
    // Told from the event loop, not from inside libmicrohttpd, which must not be re-entered.
    QMetaObject::invokeMethod(
        this, [this, id, saved = std::move(*read.character)] { emit characterArrived(id, saved); },
        Qt::QueuedConnection);
    // 202 Accepted: the character is taken but not yet decided. Its state is then read with a GET
    // at apiPath/id.
    return send(connection,
                {MHD_HTTP_ACCEPTED, QJsonDocument(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                                              {QStringLiteral("stav"), QLatin1String(outcomeNames[0])}})
                                        .toJson(QJsonDocument::Compact)});
}

int TableServer::answerOutcome(MHD_Connection* connection, const QByteArray& id)
{
    // The outcome's name comes from outcomeNames, indexed by the enum's value.
    const auto found = outcomes_.constFind(id);
    if (found == outcomes_.constEnd())
        return send(connection, {MHD_HTTP_NOT_FOUND, errorBody(QStringLiteral("Takovou postavu stůl nezná."))});
    return send(connection,
                {MHD_HTTP_OK,
                 QJsonDocument(QJsonObject{{QStringLiteral("stav"), QLatin1String(outcomeNames[int(found.value())])}})
                     .toJson(QJsonDocument::Compact)});
}

// Serves a site file from memory. It answers 404 for a path Site::find does not know, and 304 when
// If-None-Match repeats the file's ETag. Otherwise it sends the file, compressed when a gzip form
// exists and the client accepts it.
int TableServer::answerFile(MHD_Connection* connection, const QByteArray& path, const QByteArray& method)
{
    Q_UNUSED(method);
    const SiteFile* file = site_.find(path);
    if (!file)
        return send(connection, {MHD_HTTP_NOT_FOUND, "Nenalezeno.\n", "text/plain; charset=utf-8", false});
    // Compared as one whole value: only a header holding exactly the quoted ETag matches. A list
    // of tags, or the weak W/ form, is answered with the full file.
    if (header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH) == file->etag) {
        // No type and no body. file is still set, so send adds ETag and Cache-Control.
        Answer unchanged{MHD_HTTP_NOT_MODIFIED, {}, {}, false};
        unchanged.file = file;
        return send(connection, unchanged);
    }
    Answer answer{MHD_HTTP_OK, {}, file->type, false};
    answer.file = file;
    // The gzip form is sent only when load kept one, which is when it came out smaller than the
    // file.
    answer.gzipped = !file->gzipped.isEmpty() && acceptsGzip(header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING));
    return send(connection, answer);
}

// Builds one response. A site file's bytes are handed to libmicrohttpd without a copy; anything
// else is copied, so an Answer made on the stack may go once send returns. Every response carries
// nosniff, no-referrer and the page's policy. Interface answers are never stored, and files are
// revalidated by their ETag.
int TableServer::send(MHD_Connection* connection, const Answer& answer)
{
    MHD_Response* response = nullptr;
    // Only a full file answer uses the file's bytes. A 304 carries the file just for its headers
    // and sends an empty body.
    if (answer.file && answer.status == MHD_HTTP_OK) {
        // The site outlives every connection: close() stops the server before the files go.
        const QByteArray& bytes = answer.gzipped ? answer.file->gzipped : answer.file->body;
        response = microhttpd().MHD_create_response_from_buffer(
            std::size_t(bytes.size()), const_cast<char*>(bytes.constData()), MHD_RESPMEM_PERSISTENT);
    } else {
        response = microhttpd().MHD_create_response_from_buffer(
            std::size_t(answer.body.size()), const_cast<char*>(answer.body.constData()), MHD_RESPMEM_MUST_COPY);
    }
    // Returning MHD_NO without a response tells libmicrohttpd to close the connection.
    if (!response)
        return MHD_NO;
    // A 304 has no type, so it sends no Content-Type.
    if (!answer.type.isEmpty())
        microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.type.constData());
    microhttpd().MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    microhttpd().MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    microhttpd().MHD_add_response_header(response, "Content-Security-Policy", site_.securityPolicy().constData());
    if (answer.api) {
        microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    } else if (answer.file) {
        microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, answer.file->etag.constData());
        // Vary goes with every answer for a file that has a gzip form, compressed or not, so a
        // cache keeps the two forms apart.
        if (!answer.file->gzipped.isEmpty())
            microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
        if (answer.gzipped)
            microhttpd().MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    }
    // Retry-After is given in whole seconds: the window's count divided by 1000 and rounded up, so
    // 1500 gives 2 and 60000 gives 60.
    if (answer.status == MHD_HTTP_TOO_MANY_REQUESTS)
        microhttpd().MHD_add_response_header(
            response, MHD_HTTP_HEADER_RETRY_AFTER,
            QByteArray::number(qint64(limits_.postWindow.count() + 999) / 1000).constData());
    const MHD_Result queued = microhttpd().MHD_queue_response(connection, answer.status, response);
    // Queueing keeps its own reference to the response, so this reference is released here whether
    // or not queueing succeeded.
    microhttpd().MHD_destroy_response(response);
    return queued;
}

} // namespace table
