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
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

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
    QFile page(folder.filePath(QStringLiteral("index.html")));
    page.open(QIODevice::WriteOnly);
    page.write(QByteArray("<!doctype html><title>Tolem</title>") + QByteArray(30000, ' '));
    page.close();
    qputenv("TOLEM_SITE", folder.path().toUtf8());

    hosting::TableWindow window([] { return nullptr; });
    window.show();
    window.start(QHostAddress::LocalHost, 0);
    if (!window.server() || !window.server()->isListening()) {
        std::fprintf(stderr, "the table does not serve: %s\n", qPrintable(window.message()));
        return 1;
    }
    const quint16 port = window.server()->port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string token = std::string(table::tokenHeader) + ": " + window.server()->token().toStdString() + "\r\n";
    const std::string character = [] {
        QFile file(QStringLiteral(CHARACTER_FILE));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }();
    const std::string post = "POST " + std::string(table::apiPath) + " HTTP/1.1\r\n" + host + token + "Content-Length: "
                             + std::to_string(character.size()) + "\r\nConnection: close\r\n\r\n" + character;
    // A body of 1 MiB, all of it sent: not a character, refused by the reader once read.
    const std::string big(1 << 20, ' ');
    const std::string bigPost = "POST " + std::string(table::apiPath) + " HTTP/1.1\r\n" + host + token
                                + "Content-Length: " + std::to_string(big.size()) + "\r\nConnection: close\r\n\r\n"
                                + big;

    std::atomic<bool> flooding{true};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            while (flooding)
                exchange("127.0.0.2", port, "GET / HTTP/1.1\r\nHost: ");
        });
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&, i] {
            const std::string get = "GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
            for (int n = i; n < floodSize; n += 6)
                exchange("127.0.0.2", port, n % 50 == 0 ? bigPost : get);
        });

    std::vector<double> answers, listed;
    std::thread prober([&] {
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
    std::thread ender([&] {
        prober.join();
        for (std::size_t i = 4; i < workers.size(); ++i)
            workers[i].join();
        flooding = false;
        for (std::size_t i = 0; i < 4; ++i)
            workers[i].join();
        QMetaObject::invokeMethod(&application, [] { QCoreApplication::quit(); });
    });
    application.exec();
    ender.join();

    std::printf("the window answers: median %.1f ms, 95th %.1f ms, worst %.1f ms (%zu probes)\n",
                percentile(answers, 0.5), percentile(answers, 0.95), percentile(answers, 1.0), answers.size());
    std::printf("a posted character listed: median %.1f ms, worst %.1f ms (%zu posts)\n", percentile(listed, 0.5),
                percentile(listed, 1.0), listed.size());
    return 0;
}
