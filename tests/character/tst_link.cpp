// Character links: every character fits the length promised, a link gives
// back exactly the bytes it was made from, and a damaged one says why.
#include "character/character_file.h"
#include "character/link.h"
#include "character/link_deflate.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "rules/vocabulary.h"

#include <QTest>

#include <random>
#include <string>

namespace {

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// 60 characters drawn from [from, to], different in every position as far as
// the range allows, which compresses worst.
std::string nameOf(char32_t from, char32_t to, unsigned seed)
{
    std::mt19937 draw(seed);
    std::uniform_int_distribution<char32_t> pick(from, to);
    std::string name;
    for (int i = 0; i < 60; ++i) {
        char32_t c = pick(draw);
        while (c >= 0xD800 && c <= 0xDFFF)
            c = pick(draw);
        name += utf8(c);
    }
    return name;
}

// An address as long as a link's address may be.
const std::string longestAddress = [] {
    std::string address = "https://tolem.example.org/";
    address += std::string(character::linkAddressRoom - address.size() - 1, 'a') + "/";
    return address;
}();

std::string compactFile(const character::SavedCharacter& saved)
{
    return character::characterFile(saved, character::Layout::Compact);
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterFits_data();
    void everyCharacterFits();
    void refusedLinks_data();
    void refusedLinks();
    void inflatingStopsAtTheCap();
    void addresses_data();
    void addresses();
};

void TestLink::everyCharacterFits_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("ASCII") << QByteArray(nameOf('!', '~', 1).c_str());
    QTest::newRow("Czech letters, 2 bytes") << QByteArray(nameOf(0xC0, 0x17F, 2).c_str());
    QTest::newRow("3 bytes") << QByteArray(nameOf(0x800, 0xFFFD, 3).c_str());
    QTest::newRow("4 bytes") << QByteArray(nameOf(0x10000, 0x10FFFF, 4).c_str());
    QTest::newRow("control characters, escaped") << QByteArray(nameOf(0x01, 0x1F, 5).c_str());
    QTest::newRow("quotes and backslashes") << QByteArray(std::string(60, '"').c_str());
}

// The longest name the rules take with the longest address, for every race,
// profession, level and sub-profession.
void TestLink::everyCharacterFits()
{
    QFETCH(QByteArray, name);
    std::size_t longest = 0;
    rules::MersenneSource random(11);
    for (const std::string_view race : rules::raceNames())
        for (const std::string_view profession : rules::professionNames())
            for (const std::string_view level : rules::levelNames()) {
                const auto pair = rules::subpovolaniFor(profession);
                for (const std::string_view sub : {pair->first, pair->second}) {
                    const rules::RunInput run{name.toStdString(), std::string(race), std::string(profession),
                                              std::string(level)};
                    const character::SavedCharacter saved{rules::runCharacter(run, sub, random).postava, run};
                    const std::string file = compactFile(saved);
                    const std::string link = character::deflatedLink(longestAddress, file);
                    longest = std::max(longest, link.size());
                    const character::LinkContent back = character::linkContent(link, 1 << 20);
                    QCOMPARE(back.reason, std::string());
                    QCOMPARE(back.bytes, file);
                }
            }
    qInfo("longest link: %zu", longest);
    QVERIFY2(longest <= character::linkLongest, std::to_string(longest).c_str());
}

void TestLink::refusedLinks_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("reason");
    const std::string good = character::deflatedLink("https://tolem.example.org/", "{\"format\":\"tolem-postava\"}");
    const std::string data = good.substr(good.find('.', good.find('#')) + 1);
    const std::string start = "https://tolem.example.org/#p1.";
    const auto row = [](const char* name, const std::string& link, const char* reason) {
        QTest::newRow(name) << QByteArray::fromStdString(link) << QString::fromUtf8(reason);
    };
    const char* foreign = "není to odkaz na postavu";
    const char* damaged = "je poškozený nebo neúplný";
    row("no fragment", "https://tolem.example.org/", foreign);
    row("another page's fragment", "https://tolem.example.org/#napoveda", foreign);
    row("no version", "https://tolem.example.org/#p." + data, foreign);
    row("no separator", "https://tolem.example.org/#p1" + data, foreign);
    row("version not a number", "https://tolem.example.org/#pz." + data, foreign);
    row("version 0", "https://tolem.example.org/#p0." + data, "neplatná verze odkazu");
    row("newer version", "https://tolem.example.org/#p2." + data,
        "je z novější verze programu (verze odkazu 2, tento program zná nejvýše 1)");
    row("huge version", "https://tolem.example.org/#p123456789012345." + data,
        "je z novější verze programu (verze odkazu 123456789…, tento program zná nejvýše 1)");
    row("nothing after the version", start, damaged);
    row("a letter outside base64url", start + data.substr(0, 4) + "+" + data.substr(5), damaged);
    row("percent-encoded", start + "%41" + data.substr(3), damaged);
    row("cut to a length base64 cannot have", start + data.substr(0, 4 * (data.size() / 4) - 3), damaged);
    row("cut short", start + data.substr(0, data.size() / 2), damaged);
    row("more after the end", start + data + "AAAA", damaged);
    row("not deflate", start + "____", damaged);
    row("too long to decode", start + std::string(3 * 1024 * 1024, 'A'), "je příliš dlouhý");
}

// The reason, as a message shows it after "Odkaz nelze otevřít: ".
void TestLink::refusedLinks()
{
    QFETCH(QByteArray, link);
    QFETCH(QString, reason);
    const character::LinkContent content = character::linkContent(link.toStdString(), 1 << 20);
    QCOMPARE(QString::fromStdString(content.reason), reason);
    QVERIFY(content.bytes.empty());
}

// A few hundred bytes of link that would inflate to 100 MB stop at the cap,
// where the reader refuses them for their size.
void TestLink::inflatingStopsAtTheCap()
{
    const std::string bomb = character::deflatedLink("https://tolem.example.org/", std::string(100 << 20, ' '));
    QVERIFY(bomb.size() < 200'000);
    const std::size_t cap = (1 << 20) + 1;
    const character::LinkContent content = character::linkContent(bomb, cap);
    QCOMPARE(content.reason, std::string());
    QCOMPARE(content.bytes.size(), cap);
}

void TestLink::addresses_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("problem");
    QTest::newRow("https") << QByteArray("https://tolem.example.org/") << QString();
    QTest::newRow("http, a port and a path") << QByteArray("http://127.0.0.1:8000/tolem/index.html") << QString();
    QTest::newRow("empty") << QByteArray() << QStringLiteral("je prázdná");
    QTest::newRow("another scheme") << QByteArray("ftp://tolem.example.org/")
                                    << QStringLiteral("nezačíná https:// ani http://");
    QTest::newRow("no host") << QByteArray("https:///tolem") << QStringLiteral("chybí v ní jméno serveru");
    QTest::newRow("a fragment") << QByteArray("https://tolem.example.org/#p1.") << QStringLiteral("obsahuje znak #");
    QTest::newRow("a space") << QByteArray("https://tolem.example.org/a b")
                             << QStringLiteral("obsahuje mezeru, uvozovky nebo jiný znak, který do adresy "
                                               "nepatří");
    QTest::newRow("too long") << QByteArray::fromStdString(longestAddress + "a")
                              << QStringLiteral("je delší než 100 znaků");
}

// Every address a link may begin with keeps the promised length (above); others are refused.
void TestLink::addresses()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, problem);
    QCOMPARE(QString::fromStdString(character::addressProblem(address.toStdString())), problem);
}

QTEST_APPLESS_MAIN(TestLink)
#include "tst_link.moc"
