/*
 * Lets the game master run a table server that phones send characters to, and decide on each one.
 * open() ties the window to a party window, shows it, and starts the server if none is listening.
 * start() replaces any server, loads the site, listens near the chosen address and shows the page
 * address, its QR code and any messages. Each arrival is appended to arrived_, whose index is also
 * its row in the table, and moves from Waiting to Asking, then to Accepted or back to Waiting, or
 * to Refused or Dropped. settle() is the one place a state changes: it tells the server only of
 * Accepted and Refused, then redraws the row. Accepting goes to the tied party window, asking
 * fallback_ for one when none is tied.
 */
#include "hosting/table_window.h"

#include "character/link_deflate.h"
#include "character/party.h"
#include "character/party_file.h"
#include "character/shown_text.h"
#include "formkit/present_window.h"
#include "party/party_window.h"
#include "table/address_choice.h"
#include "table/site.h"
#include "table/table_server.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hosting {

namespace {

// The column order is shared by headings and by the values array in showRow; columnCount (5) sizes
// both.
enum Column { Name, Race, Profession, Level, Status, columnCount };

// clang-format off
constexpr const char* headings[columnCount] = {"Jméno", "Rasa", "Povolání", "Úroveň", "Stav"};
// clang-format on

QString shown(const std::string& text)
{
    return QString::fromStdString(character::shownText(text));
}

QString memberName(const character::SavedCharacter& character)
{
    const QString name = shown(character.postava.Jmeno);
    // A nameless character gets a placeholder, so neither the table nor the member list shows an
    // empty name.
    return name.isEmpty() ? QStringLiteral("(beze jména)") : name;
}

// A label with its own accessible name that a screen reader reaches with the keyboard.
QLabel* buddyLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // The label's access key (the letter after "&") moves the focus to the buddy.
    label->setBuddy(buddy);
    return label;
}

} // namespace

TableWindow::TableWindow(PartyFallback fallback, QWidget* parent)
    : QWidget(parent, Qt::Window), fallback_(std::move(fallback))
{
    setObjectName("frmStul");
    setWindowTitle(QStringLiteral("Stůl"));
    setAccessibleName(QStringLiteral("Stůl"));

    // Each item's data is its address as text, set in fillNetworks; start() finds the item again
    // by that text.
    network_ = new QComboBox(this);
    network_->setObjectName("cboSit");
    network_->setAccessibleName(QStringLiteral("Síť, ve které jsou telefony"));
    // Chosen by the game master only: filling the list must not restart the table.
    connect(network_, &QComboBox::activated, this,
            [this](int index) { start(QHostAddress(network_->itemData(index).toString())); });

    code_ = new sharing::QrCodeView(this);
    code_->setObjectName("qrStul");
    code_->setAccessibleName(QStringLiteral("Kód QR adresy stolu"));

    address_ = new QLineEdit(this);
    address_->setObjectName("txtAdresa");
    address_->setReadOnly(true);
    address_->setAccessibleName(QStringLiteral("Adresa pro telefony"));

    message_ = new QLabel(this);
    message_->setObjectName("lblZprava");
    message_->setAccessibleName(QStringLiteral("Zpráva stolu"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab focus lets a keyboard user reach the message and have it read.
    message_->setFocusPolicy(Qt::TabFocus);

    list_ = new QTableWidget(0, columnCount, this);
    list_->setObjectName("tblPostavy");
    list_->setAccessibleName(QStringLiteral("Postavy z telefonů"));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of moving from cell to cell.
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->setVisible(false);
    list_->setWordWrap(false);
    for (int column = 0; column < columnCount; ++column) {
        auto* heading = new QTableWidgetItem(QString::fromUtf8(headings[column]));
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list_->setHorizontalHeaderItem(column, heading);
    }
    list_->horizontalHeader()->setStretchLastSection(true);
    // accept() itself ignores a row that is not waiting, so double-clicking a decided row does
    // nothing.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { accept(row); });

    const auto button = [this](const char* name, const QString& caption, auto slot) {
        auto* pushButton = new QPushButton(caption, this);
        pushButton->setObjectName(name);
        pushButton->setAutoDefault(false);
        connect(pushButton, &QPushButton::clicked, this, slot);
        return pushButton;
    };
    // currentRow() is -1 with no selection, which accept and refuse both reject.
    QPushButton* acceptButton = button("cmdPrijmout", QStringLiteral("&Přijmout"), [this] { accept(currentRow()); });
    QPushButton* refuseButton = button("cmdOdmitnout", QStringLiteral("&Odmítnout"), [this] { refuse(currentRow()); });
    QPushButton* allButton = button("cmdPrijmoutVse", QStringLiteral("Přijmout &vše"), [this] { acceptAll(); });
    allButton->setAccessibleDescription(QStringLiteral("Každou čekající postavu přidá jako nového člena družiny."));

    members_ = new QComboBox(this);
    members_->setObjectName("cboClen");
    members_->setAccessibleName(QStringLiteral("Člen družiny"));
    memberButton_ = button("cmdOdkazClena", QStringLiteral("Od&kaz pro telefon"), [this] { showMemberLink(); });
    memberButton_->setAccessibleDescription(QStringLiteral("Ukáže odkaz na vybraného člena jako kód QR."));
    // The link window is made at its first use and destroyed when closed, so each use starts
    // afresh.
    memberLink_ = std::make_unique<formkit::OnDemandWindow<sharing::LinkWindow>>(
        formkit::Closing::Destroys, [this] { return new sharing::LinkWindow(this); });

    // The code and the address the phones need on the left, the game master's work on the right.
    auto* left = new QVBoxLayout;
    left->addWidget(code_, 0, Qt::AlignHCenter);
    left->addWidget(buddyLabel(QStringLiteral("&Adresa pro telefony:"), address_, this));
    left->addWidget(address_);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    auto* networkRow = new QHBoxLayout;
    networkRow->addWidget(buddyLabel(QStringLiteral("&Síť:"), network_, this));
    networkRow->addWidget(network_, 1);
    right->addLayout(networkRow);
    right->addWidget(message_);
    right->addWidget(buddyLabel(QStringLiteral("Postavy z &telefonů:"), list_, this));
    right->addWidget(list_, 1);
    auto* decisions = new QHBoxLayout;
    decisions->addWidget(acceptButton);
    decisions->addWidget(refuseButton);
    decisions->addWidget(allButton);
    decisions->addStretch(1);
    right->addLayout(decisions);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(buddyLabel(QStringLiteral("Č&len družiny:"), members_, this));
    linkRow->addWidget(members_, 1);
    linkRow->addWidget(memberButton_);
    right->addLayout(linkRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    resize(1040, 560);
}

TableWindow::~TableWindow()
{
    // This runs before QWidget's destructor deletes the children, so list_ still exists when
    // stop() redraws the dropped rows.
    stop();
}

void TableWindow::open(party::PartyWindow* party)
{
    // Rewiring happens only for a different party: the old one's signals to this window are cut,
    // so its changes no longer refill the member list.
    if (party_ != party) {
        if (party_)
            disconnect(party_, nullptr, this, nullptr);
        party_ = party;
        if (party_) {
            connect(party_, &party::PartyWindow::changed, this, &TableWindow::fillMembers);
            // A question the party was asking goes with it: its characters wait again.
            connect(party_, &QObject::destroyed, this, [this] {
                // Mid-destruction the guard must not be read: it is let go first.
                party_.clear();
                // settle() with Waiting sends nothing to the server: the row can simply be
                // accepted again.
                for (int row = 0; row < int(arrived_.size()); ++row)
                    if (arrived_[std::size_t(row)].state == State::Asking)
                        settle(row, State::Waiting);
                fillMembers();
            });
        }
    }
    fillMembers();
    formkit::presentWindow(*this);
    // A table already listening keeps its rows and address; otherwise the old rows go, the
    // networks are read again and the server starts on the first entry.
    if (!server_ || !server_->isListening()) {
        arrived_.clear();
        list_->setRowCount(0);
        fillNetworks();
        start(QHostAddress(network_->currentData().toString()));
    }
}

void TableWindow::setAddressSource(AddressSource source)
{
    // The list is refilled at once, so a new source shows even while the table is running.
    addresses_ = std::move(source);
    fillNetworks();
}

void TableWindow::fillNetworks()
{
    network_->clear();
    // Each offered address becomes "interface – address"; loopback is always added last, so two
    // offered interfaces give three entries and index 0 is the first interface.
    for (const table::TableAddress& offered : addresses_())
        network_->addItem(QStringLiteral("%1 – %2").arg(offered.interfaceName, offered.address.toString()),
                          offered.address.toString());
    const QHostAddress loopback(QHostAddress::LocalHost);
    network_->addItem(QStringLiteral("Jen tento počítač – %1").arg(loopback.toString()), loopback.toString());
    network_->setCurrentIndex(0);
}

void TableWindow::start(const QHostAddress& address, std::optional<quint16> port)
{
    // Stopping first keeps a single server and drops the rows the old one left undecided.
    stop();
    // The list must not be empty, or the address could not be selected below.
    if (network_->count() == 0)
        fillNetworks();
    // An address not in the list leaves the selection as it was.
    if (const int index = network_->findData(address.toString()); index >= 0)
        network_->setCurrentIndex(index);
    QStringList said;
    // Loopback as the only entry means no network was offered, so the table can serve only this
    // computer.
    if (address.isLoopback() && network_->count() <= 1)
        said << table::noAddressMessage()
                    + QStringLiteral(" Stůl zatím běží na adrese %1, jen pro tento počítač.").arg(address.toString());

    const QString folder = table::siteFolder();
    QString error;
    std::optional<table::Site> site = table::Site::load(folder, &error);
    // Without a site there is no server: the page address is empty, so the code hides and the link
    // button is disabled.
    if (!site) {
        showServing(said << error);
        return;
    }
    server_ = std::make_unique<table::TableServer>(std::move(*site));
    connect(server_.get(), &table::TableServer::characterArrived, this, &TableWindow::arrived);
    QString notice;
    const table::TableServer::Opened opened =
        server_->listenNear(address, port.value_or(table::rememberedPort()), &notice);
    // A failed listen drops the server, so pageAddress() is empty and only the messages show.
    if (opened.failure != table::TableServer::Failure::None) {
        server_.reset();
        showServing(said << opened.message);
        return;
    }
    // A call passing port 0 leaves the remembered port alone; any other call, including one with
    // no port, remembers the port the server got.
    if (!port || *port != 0)
        table::rememberPort(server_->port());
    if (!notice.isEmpty())
        said << notice;
    if (address.isLoopback() && network_->count() > 1)
        said << QStringLiteral("Adresa %1 je jen pro tento počítač: telefony se k ní nepřipojí.")
                    .arg(address.toString());
    if (!address.isLoopback())
        said << QStringLiteral("Když se telefony nepřipojí, port může blokovat firewall: povolte příchozí TCP na "
                               "portu %1 (například sudo ufw allow %1/tcp).")
                    .arg(server_->port());
    showServing(said);
}

void TableWindow::showServing(const QStringList& said)
{
    // An empty page (no listening server) hides the QR code and disables the member link button;
    // an empty list hides the message.
    const QString page = pageAddress();
    code_->setText(page);
    code_->setVisible(!page.isEmpty());
    address_->setText(page);
    address_->setCursorPosition(0);
    message_->setText(said.join(u'\n'));
    message_->setVisible(!said.isEmpty());
    memberButton_->setEnabled(!page.isEmpty());
}

void TableWindow::stop()
{
    // server_ is closed but not reset, so pageAddress() and open() test isListening() rather than
    // the pointer.
    if (!server_)
        return;
    server_->close();
    // Only undecided rows become Dropped, which tells the server nothing; accepted and refused
    // rows keep their state.
    for (int row = 0; row < int(arrived_.size()); ++row)
        if (arrived_[std::size_t(row)].state == State::Waiting || arrived_[std::size_t(row)].state == State::Asking)
            settle(row, State::Dropped);
}

QString TableWindow::pageAddress() const
{
    return server_ && server_->isListening() ? server_->pageAddress() : QString();
}

QString TableWindow::message() const
{
    return message_->text();
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    stop();
    showServing({});
    // The window is only hidden; the next open() finds the server closed and starts afresh with an
    // empty list.
    event->accept();
}

void TableWindow::arrived(const QByteArray& id, const character::SavedCharacter& character)
{
    // Told from the event loop: the server may have stopped since.
    if (!server_ || !server_->isListening() || server_->outcome(id) != table::Outcome::Waiting)
        return;
    arrived_.push_back({id, character, State::Waiting});
    const int row = int(arrived_.size()) - 1;
    list_->setRowCount(row + 1);
    showRow(row);
    // Selection jumps to the new row only when nothing is selected or the selected row is no
    // longer waiting: with row 0 waiting and selected, a new row 1 leaves it on row 0.
    if (list_->currentRow() < 0 || arrived_[std::size_t(list_->currentRow())].state != State::Waiting)
        list_->setCurrentCell(row, 0);
}

void TableWindow::showRow(int row)
{
    const Arrival& arrival = arrived_[std::size_t(row)];
    const rules::Postava& postava = arrival.character.postava;
    // Indexed by int(arrival.state), so this follows the order of State.
    static constexpr const char* states[] = {"Čeká", "Čeká na odpověď", "Přijata", "Odmítnuta", "Zahozena"};
    const QString values[columnCount] = {memberName(arrival.character), shown(postava.Rasa), shown(postava.Povolani),
                                         shown(arrival.character.run.level),
                                         QString::fromUtf8(states[int(arrival.state)])};
    for (int column = 0; column < columnCount; ++column) {
        auto* cell = new QTableWidgetItem(values[column]);
        // Cells are selectable but never editable.
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list_->setItem(row, column, cell);
    }
    list_->resizeColumnsToContents();
    // The last column stretches, so only the others get 16 px more: a 40-px column becomes 56.
    for (int column = 0; column + 1 < columnCount; ++column)
        list_->setColumnWidth(column, list_->columnWidth(column) + 16); // room to tell the columns apart
}

void TableWindow::settle(int row, State state)
{
    Arrival& arrival = arrived_[std::size_t(row)];
    arrival.state = state;
    // Waiting, Asking and Dropped only change the row; after stop() the closed server is still
    // told of decisions.
    if (server_) {
        if (state == State::Accepted)
            server_->decide(arrival.id, table::Outcome::Accepted);
        else if (state == State::Refused)
            server_->decide(arrival.id, table::Outcome::Refused);
    }
    showRow(row);
}

int TableWindow::currentRow() const
{
    const int row = list_->currentRow();
    // -1 also stands for a selection beyond arrived_.
    return row >= 0 && row < int(arrived_.size()) ? row : -1;
}

party::PartyWindow* TableWindow::targetParty()
{
    // open() ties the fallback's party and presents this window again; activateWindow keeps the
    // focus here. If the fallback gives no party, nullptr is returned and the caller gives up.
    if (!party_ && fallback_) {
        open(fallback_());
        activateWindow();
    }
    return party_;
}

void TableWindow::accept(int row)
{
    // Only a waiting row can be accepted, so a row already asking cannot start a second question.
    if (row < 0 || row >= int(arrived_.size()) || arrived_[std::size_t(row)].state != State::Waiting)
        return;
    party::PartyWindow* party = targetParty();
    if (!party)
        return;
    // The party asks whether to update the same character: its question must be seen.
    const character::SavedCharacter& character = arrived_[std::size_t(row)].character;
    // The party window is brought forward only when one of its members matches the arriving
    // character, which is when it asks.
    if (std::ranges::any_of(party->party().members, [&](const character::PartyMember& member) {
            return character::sameCharacter(member.character, character);
        }))
        formkit::presentWindow(*party);
    // Marked Asking before the question is put, so the row cannot be accepted or refused again
    // meanwhile.
    settle(row, State::Asking);
    // The id finds the row again: the question is answered later, the list may have grown.
    const QByteArray id = arrived_[std::size_t(row)].id;
    party->addCharacter(
        arrived_[std::size_t(row)].character, [this, self = QPointer<TableWindow>(this), id](bool taken) {
            // The answer may come after this window is gone, when nothing is done; taken makes the
            // row Accepted and tells the server, otherwise it waits again.
            if (!self)
                return;
            for (int row = 0; row < int(arrived_.size()); ++row)
                if (arrived_[std::size_t(row)].id == id && arrived_[std::size_t(row)].state == State::Asking)
                    settle(row, taken ? State::Accepted : State::Waiting);
        });
}

void TableWindow::refuse(int row)
{
    if (row >= 0 && row < int(arrived_.size()) && arrived_[std::size_t(row)].state == State::Waiting)
        settle(row, State::Refused);
}

void TableWindow::acceptAll()
{
    // With nothing waiting it returns before targetParty, so no fallback party is made.
    const bool anyWaiting = std::ranges::any_of(arrived_, [](const Arrival& a) { return a.state == State::Waiting; });
    if (!anyWaiting)
        return;
    party::PartyWindow* party = targetParty();
    if (!party)
        return;
    for (int row = 0; row < int(arrived_.size()); ++row)
        if (arrived_[std::size_t(row)].state == State::Waiting) {
            // addAsNewMember asks no question, so each waiting row becomes Accepted at once.
            party->addAsNewMember(arrived_[std::size_t(row)].character);
            settle(row, State::Accepted);
        }
}

void TableWindow::fillMembers()
{
    const int was = members_->currentIndex();
    members_->clear();
    if (party_)
        for (const character::PartyMember& member : party_->party().members)
            members_->addItem(QStringLiteral("%1 (%2, %3)")
                                  .arg(memberName(member.character), shown(member.character.postava.Rasa),
                                       shown(member.character.postava.Povolani)));
    // The previous index is kept within the new list: it was 3 with 2 members gives 1, -1 gives 0,
    // and an empty list gives -1.
    members_->setCurrentIndex(std::min(std::max(was, 0), members_->count() - 1));
}

void TableWindow::showMemberLink()
{
    const int index = members_->currentIndex();
    // A link needs a tied party, a listening server and a member chosen from the list.
    if (!party_ || !server_ || !server_->isListening() || index < 0 || index >= int(party_->party().members.size()))
        return;
    const character::SavedCharacter& member = party_->party().members[std::size_t(index)].character;
    // The link is built from the server's own address and port, not from the network list.
    const QString site = QStringLiteral("http://%1:%2/").arg(server_->address().toString()).arg(server_->port());
    // open() makes the link window if need be and presents it before the link is set.
    sharing::LinkWindow& window = memberLink_->open();
    window.setLink(QString::fromStdString(character::characterLink(site.toStdString(), member)),
                   QString::fromStdString(member.postava.Jmeno));
}

} // namespace hosting
