#pragma once

#include "printing/print_outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stop_token>

namespace printing {

// The steps of a print, in order. From Finishing on, the spooler may hold
// the whole page: a job withdrawn then may already be printing.
enum class PrintStage { Connecting, Asking, CreatingJob, SendingPage, Finishing };

// Sends a PDF to the default printer as libcups finds it (PRINTER, LPDEST,
// lpoptions, the server's default) and checks every answer on the way.
// Blocks for as long as the spooler takes: keep it off the GUI thread.
// A stop request ends it at the next step, withdrawing a job it created, and
// cuts short any wait for the spooler a second later. `reached` hears of each
// step as it begins. libcups is loaded at the first call.
PrintOutcome printPdf(const QByteArray& pdf, const QString& jobName, std::stop_token stop = {},
                      const std::function<void(PrintStage)>& reached = {});

} // namespace printing
