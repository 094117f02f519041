#include "printing/spooler.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <optional>

namespace printing {

namespace {

using Result = PrintOutcome::Result;
using Clock = std::chrono::steady_clock;

// Every libcups function the program calls, looked up at the first print:
// linked, libcups and the libraries it needs would load at every start.
// clang-format off
#define TOLEM_CUPS_FUNCTIONS(X) \
    X(httpConnect2) \
    X(httpClose) \
    X(httpSetTimeout) \
    X(cupsServer) \
    X(ippPort) \
    X(cupsEncryption) \
    X(cupsGetNamedDest) \
    X(cupsFreeDests) \
    X(cupsGetOption) \
    X(cupsLastError) \
    X(cupsLastErrorString) \
    X(cupsCopyDestInfo) \
    X(cupsFreeDestInfo) \
    X(cupsCreateDestJob) \
    X(cupsCancelDestJob) \
    X(cupsStartDestDocument) \
    X(cupsWriteRequestData) \
    X(cupsFinishDestDocument) \
    X(ippNewRequest) \
    X(ippAddString) \
    X(cupsDoRequest) \
    X(ippFindAttribute) \
    X(ippGetString) \
    X(ippDelete)
// clang-format on

struct Cups {
#define TOLEM_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    TOLEM_CUPS_FUNCTIONS(TOLEM_CUPS_POINTER)
#undef TOLEM_CUPS_POINTER
    QString failure; // why it could not be loaded; then nothing above is set
};

Cups load()
{
    Cups cups;
    // Never unloaded: a thread given up on may still be in it at the end.
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        cups.failure = QString::fromLocal8Bit(::dlerror());
        return cups;
    }
#define TOLEM_CUPS_LOOKUP(name)                                                                                        \
    cups.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                                          \
    if (!cups.name) {                                                                                                  \
        Cups missing;                                                                                                  \
        missing.failure = QString::fromLocal8Bit(::dlerror());                                                         \
        return missing;                                                                                                \
    }
    TOLEM_CUPS_FUNCTIONS(TOLEM_CUPS_LOOKUP)
#undef TOLEM_CUPS_LOOKUP
    return cups;
}

const Cups& cups()
{
    static const Cups loaded = load();
    return loaded;
}

// How long the spooler may take to accept the connection; one that has not
// by then counts as not running.
constexpr int connectionBoundMs = 30'000;

struct HttpClose {
    void operator()(http_t* http) const { cups().httpClose(http); }
};
struct DestFree {
    void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cups().cupsFreeDestInfo(info); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// How long a wait for the spooler may go on: the spooler's own pace until a
// stop is asked for, then a second more, enough for a job's cancellation to
// get through to a spooler that answers.
class Patience {
public:
    static constexpr auto afterStop = std::chrono::seconds(1);
    static constexpr auto atMost = std::chrono::minutes(2);

    explicit Patience(std::stop_token stop, Clock::duration limit = atMost) : stop_(std::move(stop)), limit_(limit) {}

    void apply(http_t* http) { cups().httpSetTimeout(http, 0.2, &Patience::keepWaiting, this); }

private:
    static int keepWaiting(http_t*, void* data)
    {
        auto& self = *static_cast<Patience*>(data);
        const Clock::time_point now = Clock::now();
        if (now - self.started_ > self.limit_)
            return 0;
        if (!self.stop_.stop_requested())
            return 1;
        if (!self.stopSeen_)
            self.stopSeen_ = now;
        return now - *self.stopSeen_ < afterStop ? 1 : 0;
    }

    std::stop_token stop_;
    Clock::duration limit_;
    Clock::time_point started_ = Clock::now();
    std::optional<Clock::time_point> stopSeen_;
};

Connection connectToPrintServer(Patience& patience, int timeoutMs)
{
    const Cups& c = cups();
    Connection http(
        c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(), 1, timeoutMs, nullptr));
    if (http)
        patience.apply(http.get());
    return http;
}

QString lastError()
{
    return QString::fromUtf8(cups().cupsLastErrorString());
}

PrintOutcome failure(Result result, const QString& printer, const QString& detail = {})
{
    return {result, printer, detail};
}

// The server is named only where someone chose it: this machine's own
// spooler means nothing to a player by its address.
QString chosenServer()
{
    const QString server = QString::fromUtf8(cups().cupsServer());
    for (const char* usual : {"localhost", "/run/cups/cups.sock", "/var/run/cups/cups.sock"})
        if (server == QLatin1String(usual))
            return {};
    return server;
}

// libcups looks at LPDEST first, then PRINTER unless it says "lp"; when the
// default it finds does not exist, the user is told which variable named it.
PrintOutcome noDefaultPrinter()
{
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty() && !(name == QLatin1String("lp") && qstrcmp(variable, "PRINTER") == 0))
            return failure(Result::NoDefaultPrinter, name, QStringLiteral("proměnná ") + QLatin1String(variable));
    }
    return failure(Result::NoDefaultPrinter, {});
}

QString destinationName(const cups_dest_t& dest)
{
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    return name;
}

// The administrator's reason for rejecting or pausing jobs (cupsreject -r, cupsdisable -r), when given.
QString stateMessage(http_t* http, const cups_dest_t& dest)
{
    const Cups& c = cups();
    const char* uri = c.cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri)
        return {};
    ipp_t* request = c.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "printer-state-message");
    const std::unique_ptr<ipp_t, IppDelete> response(c.cupsDoRequest(http, request, "/"));
    if (!response)
        return {};
    ipp_attribute_t* message = c.ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
    return message ? QString::fromUtf8(c.ippGetString(message, 0, nullptr)).trimmed() : QString();
}

// On a connection of its own: the job's may be half-way through a request
// that was cut short. Bounded, as the program may be ending.
void cancelJob(cups_dest_t* dest, int job)
{
    Patience patience({}, std::chrono::seconds(1));
    if (const Connection http = connectToPrintServer(patience, 1000))
        cups().cupsCancelDestJob(http.get(), dest, job);
}

} // namespace

PrintOutcome printPdf(const QByteArray& pdf, const QString& jobName, std::stop_token stop,
                      const std::function<void(PrintStage)>& reached)
{
    const auto reach = [&reached](PrintStage stage) {
        if (reached)
            reached(stage);
    };
    reach(PrintStage::Connecting);
    const Cups& c = cups();
    if (!c.failure.isEmpty())
        return failure(Result::NoLibrary, {}, c.failure);

    // A connection of our own: this thread's, closed when done.
    Patience patience(stop);
    const Connection http = connectToPrintServer(patience, connectionBoundMs);
    if (!http)
        return failure(Result::ServiceDown, {}, chosenServer());

    reach(PrintStage::Asking);
    const std::unique_ptr<cups_dest_t, DestFree> dest(c.cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (stop.stop_requested())
        return failure(Result::Withdrawn, {});
    if (!dest) {
        if (c.cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return failure(Result::ServiceDown, {}, chosenServer());
        return noDefaultPrinter();
    }
    const QString printer = destinationName(*dest);

    const char* accepting = c.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "true") != 0)
        return failure(Result::NotAccepting, printer, stateMessage(http.get(), *dest));

    const std::unique_ptr<cups_dinfo_t, DestInfoFree> info(c.cupsCopyDestInfo(http.get(), dest.get()));
    if (stop.stop_requested())
        return failure(Result::Withdrawn, printer);
    if (!info)
        return failure(Result::Refused, printer, lastError());

    reach(PrintStage::CreatingJob);
    const QByteArray title = jobName.toUtf8();
    int job = 0;
    if (c.cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, title.constData(), 0, nullptr)
        > IPP_STATUS_OK_CONFLICTING) {
        if (stop.stop_requested())
            return failure(Result::Withdrawn, printer);
        return failure(c.cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? Result::NotAccepting
                                                                                : Result::Refused,
                       printer, lastError());
    }

    // Once the job exists, a failure or a stop must not leave it in the queue,
    // nor let its page print after the user was told it failed.
    const auto abandon = [&] {
        const bool withdrawn = stop.stop_requested();
        const QString reason = lastError();
        cancelJob(dest.get(), job);
        return withdrawn ? failure(Result::Withdrawn, printer) : failure(Result::Refused, printer, reason);
    };
    reach(PrintStage::SendingPage);
    if (stop.stop_requested()
        || c.cupsStartDestDocument(http.get(), dest.get(), info.get(), job, title.constData(), CUPS_FORMAT_PDF, 0,
                                   nullptr, 1)
               != HTTP_STATUS_CONTINUE
        || stop.stop_requested()
        || c.cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE)
        return abandon();
    reach(PrintStage::Finishing);
    if (stop.stop_requested()
        || c.cupsFinishDestDocument(http.get(), dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING
        || stop.stop_requested())
        return abandon();
    // Taken, but held: a stopped queue keeps the page until someone starts it.
    PrintOutcome printed;
    if (const char* state = c.cupsGetOption("printer-state", dest->num_options, dest->options);
        state && qstrcmp(state, "5") == 0) {
        printed.queuePaused = true;
        printed.printer = printer;
        printed.detail = stateMessage(http.get(), *dest);
    }
    return printed;
}

} // namespace printing
