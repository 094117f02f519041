#pragma once

#include "printing/print_outcome.h"

#include <QByteArray>
#include <QString>

#include <stop_token>

namespace printing {

// Sends a PDF to the default printer as libcups finds it (PRINTER, LPDEST,
// lpoptions, the server's default) and checks every answer on the way.
// Blocks for as long as the spooler takes: keep it off the GUI thread.
// A stop request ends it before the next step and cancels a job begun.
PrintOutcome printPdf(const QByteArray& pdf, const QString& jobName, std::stop_token stop = {});

} // namespace printing
