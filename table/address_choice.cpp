/*
 * Chooses the addresses a table can offer phones on the local network, and remembers its port
 * between runs. tableAddresses gathers the IPv4 addresses of interfaces that are up and running
 * and are not loopback, point-to-point or virtual, then orders them by rank. The source address of
 * the default route, learnt through a UDP probe that sends nothing, lifts its own entry. The port
 * is kept under the key port in tolem/stul.ini, in the user's configuration folder.
 */
#include "table/address_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSettings>
#include <QStandardPaths>
#include <QUdpSocket>

#include <algorithm>

namespace table {

namespace {

// Matched as name prefixes: br- needs its dash, so br0 is kept, and wg catches wg0 but not wlan0.
constexpr const char* virtualPrefixes[] = {"docker", "br-", "veth", "virbr", "tun", "tap", "wg", "tailscale", "zt"};

// The three private IPv4 ranges; any other address ranks as public.
bool isPrivate(const QHostAddress& address)
{
    for (const char* subnet : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"})
        if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet))))
            return true;
    return false;
}

// The source address of the default route: a UDP socket "connected" to a
// public address learns it without sending a packet.
QHostAddress defaultRouteSource()
{
    QUdpSocket probe;
    // Connecting a UDP socket sends nothing; it only makes the kernel pick a route and a source
    // address for it.
    probe.connectToHost(QHostAddress(QStringLiteral("192.0.2.1")), 9);
    // When the socket is not connected, as with no default route, a null address comes back, and
    // it matches no entry.
    return probe.waitForConnected(0) || probe.state() == QAbstractSocket::ConnectedState ? probe.localAddress()
                                                                                         : QHostAddress();
}

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tolem/stul.ini");
}

} // namespace

bool isVirtualName(const QString& interfaceName)
{
    return std::any_of(std::begin(virtualPrefixes), std::end(virtualPrefixes),
                       [&](const char* prefix) { return interfaceName.startsWith(QLatin1String(prefix)); });
}

QList<TableAddress> tableAddresses()
{
    QList<TableAddress> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Loopback and point-to-point links are skipped, as are interfaces Qt marks as virtual and
        // those whose names isVirtualName knows.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack) || flags.testFlag(QNetworkInterface::IsPointToPoint)
            || interface.type() == QNetworkInterface::Virtual || isVirtualName(interface.name()))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // An interface may hold several IPv4 addresses, and each becomes its own entry. IPv6
            // and 169.254 link-local addresses are left out.
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal())
                found.append({address, interface.name()});
        }
    }
    const QHostAddress route = defaultRouteSource();
    std::stable_sort(found.begin(), found.end(), [&](const TableAddress& a, const TableAddress& b) {
        const auto rank = [&](const TableAddress& entry) {
            // Ranks run from 0 to 3: private and the route's source is 0, private is 1, public and
            // the route's source is 2, public is 3. stable_sort keeps the interfaces' own order
            // within a rank.
            return (isPrivate(entry.address) ? 0 : 2) + (entry.address == route ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    return found;
}

QString noAddressMessage()
{
    return QStringLiteral("Počítač není připojen k žádné místní síti (Wi-Fi ani kabelem), telefony se k němu nemají "
                          "jak připojit. Připojte ho k síti, ve které jsou telefony, a zkuste to znovu.");
}

quint16 rememberedPort()
{
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    bool ok = false;
    const uint port = settings.value(QStringLiteral("port")).toUInt(&ok);
    // A missing, unreadable or privileged value gives firstPort: port=80 and port=abc both read
    // back as firstPort.
    return ok && port >= 1024 && port <= 65535 ? quint16(port) : firstPort;
}

void rememberPort(quint16 port)
{
    // The folder is made first so the file has somewhere to go; QSettings writes the file when
    // settings goes out of scope.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("port"), port);
}

} // namespace table
