#pragma once

#include "character/character_file.h"
#include "formkit/on_demand_window.h"
#include "party/party_window.h"
#include "sharing/link_window.h"
#include "table/address_choice.h"

#include <QHostAddress>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace table {
class TableServer;
}

namespace hosting {

// "Stůl": the game master's table. Serves the web edition to the phones on
// the local network, shows its address as a large QR code and as text, lists
// the characters the phones send, and puts the accepted ones into a party;
// the phones learn the answer from the server. Closing it stops the server
// and drops what still waits.
class TableWindow : public QWidget {
    Q_OBJECT

public:
    // Where accepted characters go when the party the window was opened for has been closed.
    using PartyFallback = std::function<party::PartyWindow*()>;

    explicit TableWindow(PartyFallback fallback, QWidget* parent = nullptr);
    ~TableWindow() override;

    // Where the offered networks come from (the machine's interfaces unless told), for tests and pictures.
    using AddressSource = std::function<QList<table::TableAddress>()>;
    void setAddressSource(AddressSource source);

    // Shown for `party`; a table not yet serving starts on the best address.
    void open(party::PartyWindow* party);
    // Serves on `address` (a stopped table too); no port: the one remembered
    // from the last evening. A port held by another program gives a free one
    // near it, and the window says which.
    void start(const QHostAddress& address, std::optional<quint16> port = std::nullopt);
    // Stops serving; waiting characters are dropped and their phones told so.
    void stop();

    // The character in `row` goes into the party; the same one asks first.
    void accept(int row);
    void refuse(int row);
    // Every waiting character, each as a member of its own.
    void acceptAll();
    // The selected party member's link on the table's address, as a QR code.
    void showMemberLink();

    table::TableServer* server() const { return server_.get(); }
    QString pageAddress() const;
    // What the window says about the table (port, network, site, firewall).
    QString message() const;
    QTableWidget* arrivals() const { return list_; }
    sharing::QrCodeView* code() const { return code_; }
    sharing::LinkWindow* memberLinkWindow() const { return memberLink_->get(); }
    party::PartyWindow* party() const { return party_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class State { Waiting, Asking, Accepted, Refused, Dropped };
    struct Arrival {
        QByteArray id;
        character::SavedCharacter character;
        State state = State::Waiting;
    };

    void fillNetworks();
    void arrived(const QByteArray& id, const character::SavedCharacter& character);
    void showRow(int row);
    void settle(int row, State state);
    party::PartyWindow* targetParty();
    void fillMembers();
    void showServing(const QStringList& said);
    int currentRow() const;

    PartyFallback fallback_;
    AddressSource addresses_ = table::tableAddresses;
    QPointer<party::PartyWindow> party_;
    std::unique_ptr<table::TableServer> server_;
    std::vector<Arrival> arrived_;

    QComboBox* network_ = nullptr;
    sharing::QrCodeView* code_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* message_ = nullptr;
    QTableWidget* list_ = nullptr;
    QComboBox* members_ = nullptr;
    QPushButton* memberButton_ = nullptr;
    std::unique_ptr<formkit::OnDemandWindow<sharing::LinkWindow>> memberLink_;
};

} // namespace hosting
