#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;

namespace app {

// What a later start asks the running program to open.
struct Handover {
    std::optional<QString> file; // absolute, as the later start's folder resolves it
    std::optional<QString> link;
};

// One program per user and display: a later `tolem FILE` hands its file to the
// program already running, so that two processes never write the same party.
class SingleProgram : public QObject {
    Q_OBJECT

public:
    // `place` names the display; an empty one (no real screen) makes every
    // start a program of its own.
    explicit SingleProgram(QString place, QObject* parent = nullptr);
    ~SingleProgram() override;

    // The display this process shows its windows on, as `place` wants it.
    static QString currentPlace();

    // True when a running program took `what` (this start then ends); false
    // when this one is the first and listens from now on, or cannot tell.
    bool handOver(const Handover& what);
    bool isListening() const { return server_ != nullptr; }
    // Where it listens or would; empty when every start is a program of its own.
    QString socketPath() const { return socketPath_; }

signals:
    void handedOver(const app::Handover& what);

private:
    void answer();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

// The message a later start sends, and back.
QByteArray handoverMessage(const Handover& what);
std::optional<Handover> readHandover(const QByteArray& message);

} // namespace app
