/*
 * Lets a later start of the program pass a file or link to the instance already running for the
 * same user and display, and makes the first start the listener. The constructor derives a socket
 * path from the display name and a folder only this user owns; an empty path turns the mechanism
 * off. `handOver` either connects and sends one line of compact JSON, or removes any leftover
 * socket and listens. The listener reads that line in `answer`, replies with one byte and emits
 * `handedOver`. Callers check `isListening` after `handOver` returns false.
 */
#include "app/single_program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Used as the limit for the lock, the connect, the write and the reply, and as the time after
// which the listener drops an open connection.
constexpr int patienceMs = 5000;
// A link is at most a few kilobytes and a path a few hundred bytes.
constexpr qsizetype largestMessage = 1 << 20;
// The reply meaning the message was accepted; any other reply, or none, is read as refused.
const QByteArray taken = QByteArrayLiteral("1");

// Only this user may reach the socket: the session's runtime folder, or a
// private folder of our own in the temporary one.
QString privateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime);
    // For example, a temporary path of /tmp and uid 1000 give /tmp/tolem-1000.
    const QString folder = QDir::tempPath() + QStringLiteral("/tolem-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
    // mkdir may fail because the folder already exists, so lstat checks it instead: it must be a
    // real directory, not a symlink, owned by this user, with no group or other permission bits.
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 077) != 0)
        return {};
    return folder;
}

} // namespace

QByteArray handoverMessage(const Handover& what)
{
    QJsonObject message;
    if (what.file)
        message.insert(QStringLiteral("soubor"), *what.file);
    if (what.link)
        message.insert(QStringLiteral("odkaz"), *what.link);
    // The newline ends the message; the listener waits for a whole line before reading.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Handover> readHandover(const QByteArray& message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject())
        return std::nullopt;
    Handover what;
    const QJsonObject object = document.object();
    // Each key may be absent or a string; any other value refuses the whole message. An empty
    // object gives a Handover with both fields empty.
    for (const auto& [key, into] :
         {std::pair{QStringLiteral("soubor"), &what.file}, {QStringLiteral("odkaz"), &what.link}}) {
        const QJsonValue value = object.value(key);
        if (value.isString())
            *into = value.toString();
        else if (!value.isUndefined())
            return std::nullopt;
    }
    return what;
}

SingleProgram::SingleProgram(QString place, QObject* parent) : QObject(parent)
{
    if (place.isEmpty())
        return;
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return;
    // The place is hashed to 16 hex characters, so any display name gives a short socket name of
    // fixed length.
    const QByteArray digest = QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    socketPath_ = folder + QStringLiteral("/tolem-") + QString::fromLatin1(digest);
}

SingleProgram::~SingleProgram() = default;

QString SingleProgram::currentPlace()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return QStringLiteral("x11 ") + QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland ") + QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
    // Offscreen and the like show nothing a user could come back to.
    return {};
}

bool SingleProgram::handOver(const Handover& what)
{
    if (socketPath_.isEmpty())
        return false;
    // Two starts at once: one listens, the other hands over to it.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    // Without the lock within the time limit, this start neither hands over nor listens.
    if (!lock.tryLock(patienceMs))
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(patienceMs)) {
        // A server already answers, so the lock is no longer needed for the exchange.
        lock.unlock();
        socket.write(handoverMessage(what));
        if (!socket.waitForBytesWritten(patienceMs))
            return false;
        // Waits until at least one byte of the reply arrives, or a wait fails.
        while (socket.bytesAvailable() == 0 && socket.waitForReadyRead(patienceMs)) {
        }
        return socket.read(1) == taken;
    }
    // Left by a program that ended without a word.
    QLocalServer::removeServer(socketPath_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleProgram::answer);
    // Returns false even after listening starts; the lock is released when it goes out of scope,
    // after the server is up.
    return false;
}

void SingleProgram::answer()
{
    // Takes every pending connection, not just one.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer is dropped if the socket is deleted
        // first.
        QTimer::singleShot(patienceMs, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // No full line yet, so only abort once more than the limit is buffered.
                if (socket->bytesAvailable() > largestMessage)
                    socket->abort();
                return;
            }
            const std::optional<Handover> what = readHandover(socket->readLine(largestMessage));
            socket->write(what ? taken : QByteArrayLiteral("0"));
            socket->disconnectFromServer();
            // The handover is emitted only after the reply is written.
            if (what)
                emit handedOver(*what);
        });
    }
}

} // namespace app
