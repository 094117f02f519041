#pragma once

// Talking to a server that runs on this thread's event loop: waiting on the
// loop, one request sent whole and its answer read to the end.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

// Runs the event loop (the server's too) until `done` or a few seconds pass.
template <typename Done>
bool waitFor(Done done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct Reply {
    int status = 0; // 0: the connection ended without an answer
    QByteArray head, body;

    QByteArray header(const char* name) const
    {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(QByteArray(name).toLower() + ':'))
                return line.mid(qsizetype(qstrlen(name)) + 1).trimmed();
        return {};
    }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

inline Reply parsed(const QByteArray& raw)
{
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || end < 0)
        return reply;
    reply.head = raw.left(end);
    reply.body = raw.mid(end + 4);
    reply.status = raw.mid(9, 3).toInt();
    return reply;
}

// `request` sent from `from` to `to`:`port`, and what came back until the server closed.
inline Reply exchange(const QHostAddress& to, quint16 port, const QByteArray& request,
                      const QHostAddress& from = QHostAddress(QHostAddress::LocalHost))
{
    QTcpSocket socket;
    socket.bind(from);
    socket.connectToHost(to, port);
    socket.write(request);
    QByteArray raw;
    waitFor([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    raw += socket.readAll();
    return parsed(raw);
}
