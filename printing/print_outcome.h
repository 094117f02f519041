#pragma once

#include <QString>

namespace printing {

// How a print went, and what the user is told when it did not.
struct PrintOutcome {
    enum class Result {
        Printed,          // the spooler took the whole job
        NoDefaultPrinter, // none set, or the one named does not exist
        ServiceDown,      // no spooler to talk to
        NoLibrary,        // libcups cannot be loaded
        NotAccepting,     // the printer rejects jobs
        Refused,          // the spooler turned down a step of the job
        NoAnswer,         // the spooler did not answer in time
        Withdrawn,        // given up before it reached the spooler; nobody is told
    };

    Result result = Result::Printed;
    QString printer;            // the destination, once known
    QString detail;             // the spooler's own words, or the variable naming a missing printer
    bool mayStillPrint = false; // given up on after the spooler may have taken the whole page
    bool queuePaused = false;   // printed into a queue that holds its jobs until it is started again

    bool ok() const { return result == Result::Printed; }
    // "Tisk se nezdařil: …" in plain text; empty when printed.
    QString message() const;
    // What a user printing into a paused queue must know; empty otherwise.
    QString notice() const;
};

} // namespace printing
