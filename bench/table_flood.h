#pragma once

// What the table's benchmarks share: a blocking exchange from a chosen
// loopback address, the resident memory and percentiles.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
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
