// The game master's "Stůl" window while its table is flooded: one address
// floods the server (page requests, bodies of 1 MiB refused as they come, its
// share of slow connections), others post characters. The server runs on
// the window's own event loop; prints how long the window takes to answer
// (a call queued to its thread, as a key press or a paint is), and how long a
// posted character takes to be listed. Runs offscreen.
// Usage: bench_table_window [flood requests, 10000] (README.md here, "The Stůl window").

#include "bench/table_flood.h"
#include "hosting/table_window.h"
#include "table/table_server.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using table_flood::Clock;
using table_flood::exchange;
using table_flood::percentile;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int floodSize = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir folder;
    table_flood::writeSite(folder);
    qputenv("TOLEM_SITE", folder.path().toUtf8());

    hosting::TableWindow window([] { return nullptr; });
    window.show();
    window.start(QHostAddress::LocalHost, 0);
    if (!window.server() || !window.server()->isListening()) {
        std::fprintf(stderr, "the table does not serve: %s\n", qPrintable(window.message()));
        return 1;
    }
    const quint16 port = window.server()->port();
    const QString token = window.server()->token();
    const std::string post = table_flood::post(port, token, table_flood::characterFile());
    // A body of 1 MiB, all of it sent: not a character, refused by the reader once read.
    const std::string bigPost = table_flood::post(port, token, std::string(1 << 20, ' '));
    const std::string get = table_flood::pageRequest(port);
    table_flood::Flood flood(port, 4, floodSize,
                             [&](int n) -> const std::string& { return n % 50 == 0 ? bigPost : get; });

    std::vector<double> answers, listed;
    table_flood::probeDuring(application, flood, [&] {
        for (int n = 0; n < 100; ++n) {
            // The window's answer: how long a call queued to its thread waits for the loop.
            auto start = Clock::now();
            QMetaObject::invokeMethod(
                &window, [] {}, Qt::BlockingQueuedConnection);
            answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // A character from another address, until its row is in the list.
            if (n % 4 == 0) {
                int rows = 0;
                QMetaObject::invokeMethod(
                    &window, [&] { rows = window.arrivals()->rowCount(); }, Qt::BlockingQueuedConnection);
                start = Clock::now();
                // Each from an address of its own: ten a minute is one address's share.
                const std::string from = "127.0.1." + std::to_string(10 + n / 4);
                exchange(from.c_str(), port, post);
                int now = rows;
                while (now == rows && Clock::now() - start < std::chrono::seconds(5))
                    QMetaObject::invokeMethod(
                        &window, [&] { now = window.arrivals()->rowCount(); }, Qt::BlockingQueuedConnection);
                listed.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("the window answers: median %.1f ms, 95th %.1f ms, worst %.1f ms (%zu probes)\n",
                percentile(answers, 0.5), percentile(answers, 0.95), percentile(answers, 1.0), answers.size());
    std::printf("a posted character listed: median %.1f ms, worst %.1f ms (%zu posts)\n", percentile(listed, 0.5),
                percentile(listed, 1.0), listed.size());
    return 0;
}
