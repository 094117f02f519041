// The table under a flood: one address floods the server with requests
// (and holds its share of slow connections) while another posts characters;
// prints how long the other address waits for an answer, how long a post
// takes to reach the game master, and what the flood costs in memory.
// Usage: bench_table [flood requests, 10000] (README.md here, "The table").

#include "bench/table_flood.h"
#include "table/table_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using table_flood::Clock;
using table_flood::exchange;
using table_flood::percentile;
using table_flood::residentKiB;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int floodSize = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("index.html")));
    page.open(QIODevice::WriteOnly);
    page.write(QByteArray("<!doctype html><title>Tolem</title>") + QByteArray(30000, ' '));
    page.close();
    QString error;
    table::Limits limits;
    limits.postsPerWindow = 1'000'000; // the posts measured here are no flood
    table::TableServer server(*table::Site::load(folder.path(), &error), limits);
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string character = [] {
        QFile file(QStringLiteral(CHARACTER_FILE));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }();
    const std::string post = "POST " + std::string(table::apiPath) + " HTTP/1.1\r\n" + host + table::tokenHeader + ": "
                             + server.token().toStdString() + "\r\nContent-Length: " + std::to_string(character.size())
                             + "\r\nConnection: close\r\n\r\n" + character;

    std::vector<Clock::time_point> sentAt;
    std::vector<double> toGameMaster;
    QObject::connect(&server, &table::TableServer::characterArrived, [&](const QByteArray&, const auto&) {
        toGameMaster.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt.back()).count());
    });

    const long before = residentKiB();
    std::atomic<bool> flooding{true};
    std::atomic<int> floodAnswered{0};
    std::vector<std::thread> workers;
    // Slow connections: a head begun and never finished, as many as the address may hold.
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&] {
            while (flooding)
                exchange("127.0.0.2", port, "GET / HTTP/1.1\r\nHost: ");
        });
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&, i] {
            const std::string get = "GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
            for (int n = i; n < floodSize; n += 6)
                floodAnswered += exchange("127.0.0.2", port, get);
        });
    std::vector<double> otherAddress;
    std::thread prober([&] {
        for (int n = 0; n < 100; ++n) {
            const auto start = Clock::now();
            QMetaObject::invokeMethod(
                &server, [&, start] { sentAt.push_back(start); }, Qt::BlockingQueuedConnection);
            std::string answer;
            exchange("127.0.0.3", port, post, &answer);
            otherAddress.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    long peak = before;
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    memory.start(50);
    std::thread ender([&] {
        prober.join();
        for (std::size_t i = 6; i < workers.size(); ++i)
            workers[i].join();
        flooding = false;
        for (std::size_t i = 0; i < 6; ++i)
            workers[i].join();
        QMetaObject::invokeMethod(&application, [] { QCoreApplication::quit(); });
    });
    application.exec();
    ender.join();

    std::printf("flood: %d requests from one address, %d answered (the rest reset at its cap)\n", floodSize,
                floodAnswered.load());
    std::printf("another address, a character posted: median %.1f ms, 95th %.1f ms, worst %.1f ms\n",
                percentile(otherAddress, 0.5), percentile(otherAddress, 0.95), percentile(otherAddress, 1.0));
    std::printf("post to the game master's signal: median %.1f ms, worst %.1f ms (%zu arrived)\n",
                percentile(toGameMaster, 0.5), percentile(toGameMaster, 1.0), toGameMaster.size());
    std::printf("resident memory: %ld KiB before, %ld KiB at the peak (+%ld KiB)\n", before, peak, peak - before);
    return 0;
}
