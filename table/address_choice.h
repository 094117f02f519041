#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace table {

// The port a table offers first, until one has been used.
inline constexpr quint16 firstPort = 8737;

struct TableAddress {
    QHostAddress address;
    QString interfaceName;
};

// The addresses phones on the same network can reach, the best first: IPv4
// only, no loopback, link-local, point-to-point, virtual or container
// interface; private addresses before public ones, and among them the one
// the default route leaves from.
QList<TableAddress> tableAddresses();

// Whether an interface of this name is a container bridge, a tunnel or a VPN.
bool isVirtualName(const QString& interfaceName);

// The Czech message when no interface gives an address.
QString noAddressMessage();

// The port the last table used (remembered in the user's configuration folder), else firstPort.
quint16 rememberedPort();
void rememberPort(quint16 port);

} // namespace table
