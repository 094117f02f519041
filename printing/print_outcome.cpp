/*
 * Turns a PrintOutcome into the Czech text a user reads. message() puts "Tisk se nezdařil: "
 * before a reason chosen by result and adds a warning when the page may still print. notice()
 * speaks only for a successful print into a paused queue. Both build their text by plain
 * concatenation through quoted() and inParentheses().
 */
#include "printing/print_outcome.h"

namespace printing {

namespace {

// Names reach the note as they are: concatenated, never through arg(), where
// a "%1" in a queue's name would be taken for a place to fill.
QString quoted(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

// An empty detail adds nothing, so no stray " ()" appears before the final period; a detail "x"
// becomes " (x)".
QString inParentheses(const QString& detail)
{
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QStringLiteral(")");
}

// Printed gives an empty reason. Every other result gives a lowercase clause ending in a period,
// which message() puts after its own prefix.
QString reason(const PrintOutcome& outcome)
{
    using Result = PrintOutcome::Result;
    switch (outcome.result) {
    case Result::Printed:
        return {};
    case Result::NoDefaultPrinter:
        // A named printer means a default was found by name but does not exist, with the detail
        // possibly naming the variable that chose it. No name means no default is set at all.
        if (!outcome.printer.isEmpty())
            return QStringLiteral("výchozí tiskárna ") + quoted(outcome.printer) + QStringLiteral(" neexistuje")
                   + inParentheses(outcome.detail) + QLatin1Char('.');
        return QStringLiteral("není nastavena výchozí tiskárna.");
    case Result::ServiceDown:
        if (outcome.detail.isEmpty())
            return QStringLiteral("tisková služba CUPS na tomto počítači neběží.");
        return QStringLiteral("tisková služba CUPS neběží") + inParentheses(outcome.detail) + QLatin1Char('.');
    case Result::NoLibrary:
        return QStringLiteral("chybí tisková knihovna CUPS (balíček libcups2)") + inParentheses(outcome.detail)
               + QLatin1Char('.');
    case Result::NotAccepting:
        return QStringLiteral("tiskárna ") + quoted(outcome.printer) + QStringLiteral(" nepřijímá úlohy")
               + inParentheses(outcome.detail) + QLatin1Char('.');
    case Result::Refused:
        // With no printer known, the failure came before any destination was found.
        if (outcome.printer.isEmpty())
            return QStringLiteral("úlohu se nepodařilo předat tiskové službě") + inParentheses(outcome.detail)
                   + QLatin1Char('.');
        return QStringLiteral("tiskárna ") + quoted(outcome.printer) + QStringLiteral(" úlohu odmítla")
               + inParentheses(outcome.detail) + QLatin1Char('.');
    case Result::NoAnswer:
        return QStringLiteral("tisková služba neodpovídá.");
    case Result::Withdrawn:
        return QStringLiteral("tisk byl zrušen.");
    }
    // Reached only by a value outside the listed enumerators.
    return {};
}

} // namespace

QString PrintOutcome::message() const
{
    if (ok())
        return {};
    QString message = QStringLiteral("Tisk se nezdařil: ") + reason(*this);
    // Set when the print was given up on after the spooler may already hold the page, so the user
    // is asked to check the printer before retrying.
    if (mayStillPrint)
        message += QStringLiteral(" Stránka už byla odeslána a může se ještě vytisknout; než to zkusíte znovu, "
                                  "podívejte se do tiskárny.");
    return message;
}

QString PrintOutcome::notice() const
{
    // A failure or an unpaused queue gets no notice; failures speak only through message().
    if (!ok() || !queuePaused)
        return {};
    return QStringLiteral("Tiskárna ") + quoted(printer) + QStringLiteral(" je pozastavená") + inParentheses(detail)
           + QStringLiteral(": stránka čeká ve frontě a vytiskne se, až tiskárnu někdo znovu spustí (cupsenable).");
}

} // namespace printing
