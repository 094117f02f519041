// The table under a flood: one address floods the server with requests
// (and holds its share of slow connections) while another posts characters;
// prints how long the other address waits for an answer, how long a post
// takes to reach the game master, and what the flood costs in memory.
// Usage: bench_table [flood requests, 10000] (README.md here, "The table").

#include "bench/table_flood.h"
#include "table/table_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using table_flood::Clock;
using table_flood::percentile;
using table_flood::residentKiB;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int floodSize = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir folder;
    table_flood::writeSite(folder);
    QString error;
    table::Limits limits;
    limits.postsPerWindow = 1'000'000; // the posts measured here are no flood
    table::TableServer server(*table::Site::load(folder.path(), &error), limits);
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.port();
    const std::string post = table_flood::post(port, server.token(), table_flood::characterFile());

    std::vector<Clock::time_point> sentAt;
    std::vector<double> toGameMaster;
    QObject::connect(&server, &table::TableServer::characterArrived, [&](const QByteArray&, const auto&) {
        toGameMaster.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt.back()).count());
    });

    const long before = residentKiB();
    long peak = before;
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    memory.start(50);
    // As many slow connections as the address may hold.
    const std::string get = table_flood::pageRequest(port);
    table_flood::Flood flood(port, 6, floodSize, [&](int) -> const std::string& { return get; });
    std::vector<double> otherAddress;
    table_flood::probeDuring(application, flood, [&] {
        for (int n = 0; n < 100; ++n) {
            const auto start = Clock::now();
            QMetaObject::invokeMethod(
                &server, [&, start] { sentAt.push_back(start); }, Qt::BlockingQueuedConnection);
            std::string answer;
            table_flood::exchange("127.0.0.3", port, post, &answer);
            otherAddress.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("flood: %d requests from one address, %d answered (the rest reset at its cap)\n", floodSize,
                flood.answered());
    std::printf("another address, a character posted: median %.1f ms, 95th %.1f ms, worst %.1f ms\n",
                percentile(otherAddress, 0.5), percentile(otherAddress, 0.95), percentile(otherAddress, 1.0));
    std::printf("post to the game master's signal: median %.1f ms, worst %.1f ms (%zu arrived)\n",
                percentile(toGameMaster, 0.5), percentile(toGameMaster, 1.0), toGameMaster.size());
    std::printf("resident memory: %ld KiB before, %ld KiB at the peak (+%ld KiB)\n", before, peak, peak - before);
    return 0;
}
