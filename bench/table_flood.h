#pragma once

// What the table's benchmarks share: a small site, the requests they send,
// a blocking exchange from a chosen loopback address, one address's flood
// and the probing run beside it, the resident memory and percentiles.

#include "table/table_server.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace table_flood {

using Clock = std::chrono::steady_clock;

// One request from `from`, blocking, to its end; false when no answer came.
inline bool exchange(const char* from, quint16 port, const std::string& request, std::string* answer = nullptr)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{}, target{};
    source.sin_family = target.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    target.sin_port = htons(port);
    bool answered = false;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0
        && ::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0
        && ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        ssize_t got = 0;
        std::string all;
        while ((got = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
            all.append(buffer, std::size_t(got));
        answered = all.rfind("HTTP/1.1 ", 0) == 0;
        if (answer)
            *answer = all;
    }
    ::close(socket);
    return answered;
}

// A site of one page of about 30 kB in `folder`.
inline void writeSite(const QTemporaryDir& folder)
{
    QFile page(folder.filePath(QStringLiteral("index.html")));
    page.open(QIODevice::WriteOnly);
    page.write(QByteArray("<!doctype html><title>Tolem</title>") + QByteArray(30000, ' '));
}

// The character file the phones post (CHARACTER_FILE, from the build).
inline std::string characterFile()
{
    QFile file(QStringLiteral(CHARACTER_FILE));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

inline std::string hostHeader(quint16 port)
{
    return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// `body` posted as a phone posts a character, with the table's token.
inline std::string post(quint16 port, const QString& token, const std::string& body)
{
    return "POST " + std::string(table::apiPath) + " HTTP/1.1\r\n" + hostHeader(port) + table::tokenHeader + ": "
           + token.toStdString() + "\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

inline std::string pageRequest(quint16 port)
{
    return "GET / HTTP/1.1\r\n" + hostHeader(port) + "Connection: close\r\n\r\n";
}

// One address (127.0.0.2) flooding the table: `slow` connections that begin
// a head and never finish it, held until the flood ends, and `size` requests
// over six threads, request n being `request(n)`.
class Flood {
public:
    Flood(quint16 port, int slow, int size, std::function<const std::string&(int)> request)
    {
        for (int i = 0; i < slow; ++i)
            slow_.emplace_back([this, port] {
                while (flooding_)
                    exchange("127.0.0.2", port, "GET / HTTP/1.1\r\nHost: ");
            });
        for (int i = 0; i < 6; ++i)
            requests_.emplace_back([this, port, size, request, i] {
                for (int n = i; n < size; n += 6)
                    answered_ += exchange("127.0.0.2", port, request(n));
            });
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    ~Flood() { end(); }

    // Waits for every request, then lets the slow connections go.
    void end()
    {
        for (std::thread& thread : requests_)
            if (thread.joinable())
                thread.join();
        flooding_ = false;
        for (std::thread& thread : slow_)
            if (thread.joinable())
                thread.join();
    }

    int answered() const { return answered_; }

private:
    std::atomic<bool> flooding_{true};
    std::atomic<int> answered_{0};
    std::vector<std::thread> slow_, requests_;
};

// Runs `application` while `probe` runs on a thread of its own; when the
// probe is done, the flood is ended and the application quits.
inline void probeDuring(QCoreApplication& application, Flood& flood, const std::function<void()>& probe)
{
    std::thread prober([&] {
        probe();
        flood.end();
        QMetaObject::invokeMethod(&application, [] { QCoreApplication::quit(); });
    });
    application.exec();
    prober.join();
}

inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

} // namespace table_flood
