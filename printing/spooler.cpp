#include "printing/spooler.h"

#include <cups/cups.h>

#include <memory>

namespace printing {

namespace {

using Result = PrintOutcome::Result;

// How long the spooler may take to accept the connection; one that has not
// by then counts as not running.
constexpr int connectionBoundMs = 30'000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

PrintOutcome failure(Result result, const QString& printer, const QString& detail = {})
{
    return {result, printer, detail};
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

// The administrator's reason for rejecting jobs (cupsreject -r), when given.
QString stateMessage(http_t* http, const cups_dest_t& dest)
{
    const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri)
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(http, request, "/"));
    if (!response)
        return {};
    ipp_attribute_t* message = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
    return message ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed() : QString();
}

} // namespace

PrintOutcome printPdf(const QByteArray& pdf, const QString& jobName, std::stop_token stop)
{
    // A connection of our own: this thread's, closed when done.
    const std::unique_ptr<http_t, HttpClose> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectionBoundMs, nullptr));
    if (!http)
        return failure(Result::ServiceDown, {}, QString::fromUtf8(cupsServer()));

    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return failure(Result::ServiceDown, {}, lastError());
        return noDefaultPrinter();
    }
    const QString printer = destinationName(*dest);
    if (stop.stop_requested())
        return failure(Result::Withdrawn, printer);

    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "true") != 0)
        return failure(Result::NotAccepting, printer, stateMessage(http.get(), *dest));

    const std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(http.get(), dest.get()));
    if (!info)
        return failure(Result::Refused, printer, lastError());
    if (stop.stop_requested())
        return failure(Result::Withdrawn, printer);

    const QByteArray title = jobName.toUtf8();
    int job = 0;
    if (cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, title.constData(), 0, nullptr)
        > IPP_STATUS_OK_CONFLICTING)
        return failure(cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? Result::NotAccepting : Result::Refused,
                       printer, lastError());

    // Once the job exists, a failure or a stop must not leave it in the queue.
    const auto abandon = [&](Result result) {
        const QString reason = lastError();
        cupsCancelDestJob(http.get(), dest.get(), job);
        return failure(result, printer, result == Result::Withdrawn ? QString() : reason);
    };
    if (stop.stop_requested())
        return abandon(Result::Withdrawn);
    if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job, title.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                              1)
        != HTTP_STATUS_CONTINUE)
        return abandon(Result::Refused);
    if (cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDestDocument(http.get(), dest.get(), info.get());
        return abandon(Result::Refused);
    }
    if (cupsFinishDestDocument(http.get(), dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
        return abandon(Result::Refused);
    return {};
}

} // namespace printing
