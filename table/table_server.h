#pragma once

#include "character/character_file.h"
#include "table/site.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

class QSocketNotifier;
struct MHD_Daemon;
struct MHD_Connection;

namespace table {

// The one address phones post characters to and ask about them at (".../ID").
inline constexpr const char* apiPath = "/stul/postava";
// The header that carries the table's token; the page reads the token from
// its address's fragment, "#stul.TOKEN".
inline constexpr const char* tokenHeader = "X-Tolem-Stul";
inline constexpr const char* fragmentPrefix = "stul.";

// What keeps one stranger on the network from holding the table.
struct Limits {
    int connections = 64;
    int connectionsPerAddress = 12; // beyond these a new connection is reset
    unsigned idleSeconds = 10;      // a connection with nothing received for this long is closed
    qsizetype headBytes = 8 * 1024;
    qsizetype bodyBytes = qsizetype(character::largestFile);
    int postsPerWindow = 10; // from one address; more get 429
    std::chrono::milliseconds postWindow = std::chrono::minutes(1);
};

// What became of a character a phone sent, as the phone asks for it.
enum class Outcome { Waiting, Accepted, Refused, Dropped };
// Each outcome's name in the API's answers, in the order of Outcome.
inline constexpr const char* outcomeNames[] = {"ceka", "prijato", "odmitnuto", "zahozeno"};

// The table's web server: the site's files from memory, and one API address
// where phones post character files with the table's token. Runs on the Qt
// event loop of the thread it lives in, without threads of its own.
class TableServer : public QObject {
    Q_OBJECT
public:
    explicit TableServer(Site site, Limits limits = {}, QObject* parent = nullptr);
    ~TableServer() override;

    enum class Failure { None, PortTaken, AddressUnavailable, Other };
    struct Opened {
        Failure failure = Failure::None;
        QString message; // Czech; empty when listening
    };
    // Listens on `address` only (never on every address); a new token each time.
    Opened listen(const QHostAddress& address, quint16 port);
    // Listens on `port`, or when another program holds it, on a free one
    // near it; `notice` then says so in Czech.
    Opened listenNear(const QHostAddress& address, quint16 port, QString* notice);
    // Stops serving; characters still waiting are dropped.
    void close();

    bool isListening() const { return daemon_ != nullptr; }
    QHostAddress address() const { return address_; }
    quint16 port() const { return port_; }
    QByteArray token() const { return token_; }
    // What the phones open: http://IP:PORT/#stul.TOKEN
    QString pageAddress() const;

    // The game master's answer about an arrival; a phone learns it when it asks.
    void decide(const QByteArray& id, Outcome outcome);
    Outcome outcome(const QByteArray& id) const { return outcomes_.value(id, Outcome::Dropped); }

signals:
    // A character that passed the strict reader; it waits for decide().
    void characterArrived(const QByteArray& id, const character::SavedCharacter& character);

private:
    struct Exchange;
    struct Answer;
    friend struct ServerCallbacks;
    int start(MHD_Connection*, const QByteArray& path, const QByteArray& method, Exchange& exchange);
    int receive(MHD_Connection*, Exchange& exchange);
    int answerFile(MHD_Connection*, const QByteArray& path, const QByteArray& method);
    int answerOutcome(MHD_Connection*, const QByteArray& id);
    int send(MHD_Connection*, const Answer& answer);
    bool tooManyPosts(const QByteArray& from);
    void work();
    void schedule();

    Site site_;
    Limits limits_;
    MHD_Daemon* daemon_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer timer_;
    bool working_ = false;
    QHostAddress address_;
    quint16 port_ = 0;
    QByteArray token_;
    QByteArray host_; // the Host header every request must carry
    QHash<QByteArray, Outcome> outcomes_;
    QHash<QByteArray, std::deque<std::chrono::steady_clock::time_point>> posts_; // by address
};

} // namespace table
