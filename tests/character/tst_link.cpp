// Character links: every character fits the length promised, a link gives
// back exactly the bytes it was made from, and a damaged one says why.
#include "character/character_file.h"
#include "character/crc32.h"
#include "character/link.h"
#include "character/link_deflate.h"
#include "character/name.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "rules/vocabulary.h"

#include <QTest>

#include <zlib.h>

#include <random>
#include <string>

namespace {

// Encodes one code point as UTF-8 by choosing 1, 2, 3 or 4 bytes from its size. For example, 0x17F
// is below 0x800, so it becomes 0xC0|(0x17F>>6) = 0xC5 followed by 0x80|(0x17F&0x3F) = 0xBF. It
// does not check its input: nameOf never passes surrogates, and no caller passes a value above
// 0x10FFFF.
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
    // A fixed seed per row makes each name the same on every run, so a failing row can be
    // reproduced.
    std::mt19937 draw(seed);
    std::uniform_int_distribution<char32_t> pick(from, to);
    std::string name;
    for (int i = 0; i < 60; ++i) {
        char32_t c = pick(draw);
        // Surrogates cannot be encoded as UTF-8 characters, so they are drawn again. Of the ranges
        // used here, only 0x800–0xFFFD contains them.
        while (c >= 0xD800 && c <= 0xDFFF)
            c = pick(draw);
        name += utf8(c);
    }
    return name;
}

// An address as long as a link's address may be.
const std::string longestAddress = [] {
    // Pads the prefix with 'a' and a final '/' so the whole address is exactly linkAddressRoom
    // characters long. The "too long" row in addresses_data expects this address plus one more
    // letter to be refused.
    std::string address = "https://tolem.example.org/";
    address += std::string(character::linkAddressRoom - address.size() - 1, 'a') + "/";
    return address;
}();

std::string compactFile(const character::SavedCharacter& saved)
{
    return character::characterFile(saved, character::Layout::Compact);
}

// The 64 letters of base64url, each at the index equal to the sextet it encodes.
constexpr std::string_view linkAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The letter after `c` in the alphabet: the same high bits of its sextet, the lowest one set.
char alphabetAfter(char c)
{
    // Moves from index n to n+1: 'A' (0) becomes 'B' (1). The last letter of a canonical encoding
    // has its unused low bits clear, so this sets one of them while leaving the decoded bytes
    // unchanged.
    return linkAlphabet[linkAlphabet.find(c) + 1];
}

// The standard's base64url without padding, as Qt writes it.
std::string base64Url(const std::string& bytes)
{
    // Serves as the independent encoder for the version-1 link built in olderLinksOpen.
    return QByteArray::fromStdString(bytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

} // namespace

// Data-driven slots come in pairs: QtTest runs each X once per row added by X_data.
class TestLink : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterFits_data();
    void everyCharacterFits();
    void refusedLinks_data();
    void refusedLinks();
    void inflatingStopsAtTheCap();
    void everyChangeIsRefused();
    void olderLinksOpen();
    void linksAsPeoplePasteThem_data();
    void linksAsPeoplePasteThem();
    void checksumIsZlibs();
    void names_data();
    void names();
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
    // Per the row's name, these characters are escaped in the file, so the file takes more bytes
    // than the name.
    QTest::newRow("control characters, escaped") << QByteArray(nameOf(0x01, 0x1F, 5).c_str());
    // Sixty double quotes, each of which must be escaped inside the file.
    QTest::newRow("quotes and backslashes") << QByteArray(std::string(60, '"').c_str());
}

// The longest name the rules take with the longest address, for every race,
// profession, level and sub-profession.
void TestLink::everyCharacterFits()
{
    QFETCH(QByteArray, name);
    // Tracks the longest link across all combinations, so the length limit is checked against the
    // worst case rather than an average one.
    std::size_t longest = 0;
    // One source is shared by the whole loop. Each combination therefore gets a different draw,
    // but the whole sequence follows from seed 11.
    rules::MersenneSource random(11);
    for (const std::string_view race : rules::raceNames())
        for (const std::string_view profession : rules::professionNames())
            for (const std::string_view level : rules::levelNames()) {
                const auto pair = rules::subpovolaniFor(profession);
                // Both sub-professions of the pair are tried, so neither one is left unmeasured.
                for (const std::string_view sub : {pair->first, pair->second}) {
                    const rules::RunInput run{name.toStdString(), std::string(race), std::string(profession),
                                              std::string(level)};
                    const character::SavedCharacter saved{rules::runCharacter(run, sub, random).postava, run};
                    const std::string file = compactFile(saved);
                    const std::string link = character::deflatedLink(longestAddress, file);
                    longest = std::max(longest, link.size());
                    // The 1 MiB unpacking cap is far above any character file, so only a broken
                    // round trip could fail here.
                    const character::LinkContent back = character::linkContent(link, 1 << 20);
                    // An empty reason means the link was accepted.
                    QCOMPARE(back.reason, std::string());
                    QCOMPARE(back.bytes, file);
                }
            }
    // Printed so the margin under linkLongest shows in the test log.
    qInfo("longest link: %zu", longest);
    QVERIFY2(longest <= character::linkLongest, std::to_string(longest).c_str());
}

void TestLink::refusedLinks_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("reason");
    // Data whose last letter has unused bits, so that setting one is a row of its own.
    std::string content = "{\"format\":\"tolem-postava\"}";
    std::string good = character::deflatedLink("https://tolem.example.org/", content);
    while ((good.size() - good.find('.', good.find('#')) - 1) % 4 == 0)
        good = character::deflatedLink("https://tolem.example.org/", content += ' ');
    // The data starts after the first '.' following '#'.
    const std::string data = good.substr(good.find('.', good.find('#')) + 1);
    const std::string start = "https://tolem.example.org/#p2.";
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
    row("newer version", "https://tolem.example.org/#p3." + data,
        "je z novější verze programu (verze odkazu 3, tento program zná nejvýše 2)");
    // The expected message cuts the version to its first nine digits followed by an ellipsis.
    row("huge version", "https://tolem.example.org/#p123456789012345." + data,
        "je z novější verze programu (verze odkazu 123456789…, tento program zná nejvýše 2)");
    // Valid version-2 data read under version 1 must come out as damaged, not as some other
    // content.
    row("read as version 1", "https://tolem.example.org/#p1." + data, damaged);
    // "AAAA" decodes to just three zero bytes.
    row("no room for the checksum", start + "AAAA", damaged);
    row("padding bits set", start + data.substr(0, data.size() - 1) + alphabetAfter(data.back()), damaged);
    row("nothing after the version", start, damaged);
    row("a letter outside base64url", start + data.substr(0, 4) + "+" + data.substr(5), damaged);
    row("percent-encoded", start + "%41" + data.substr(3), damaged);
    // 4*(n/4)-3 leaves a length that is 1 modulo 4, which no base64 encoding produces. For
    // example, n=30 gives 25.
    row("cut to a length base64 cannot have", start + data.substr(0, 4 * (data.size() / 4) - 3), damaged);
    row("cut short", start + data.substr(0, data.size() / 2), damaged);
    row("more after the end", start + data + "AAAA", damaged);
    // The second-to-last letter is switched between 'A' and 'B', so it always changes and the
    // decoded length stays the same.
    row("another checksum",
        start + data.substr(0, data.size() - 2) + (data[data.size() - 2] == 'A' ? "B" : "A") + data.back(),
        "je poškozený (nesouhlasí jeho kontrolní součet)");
    // "____" decodes to three 0xFF bytes.
    row("not deflate", start + "____", damaged);
    // Three million letters, which decode to over 2 MiB, past the 1 MiB cap passed in
    // refusedLinks.
    row("too long to decode", start + std::string(3 * 1024 * 1024, 'A'), "je příliš dlouhý");
}

// The reason, as a message shows it after "Odkaz nelze otevřít: ".
void TestLink::refusedLinks()
{
    QFETCH(QByteArray, link);
    QFETCH(QString, reason);
    const character::LinkContent content = character::linkContent(link.toStdString(), 1 << 20);
    QCOMPARE(QString::fromStdString(content.reason), reason);
    // A refused link never hands back partial bytes.
    QVERIFY(content.bytes.empty());
}

// A link well within the length a link may have that would inflate to 100 MB
// stops at the cap, refused for what it unpacks to.
void TestLink::inflatingStopsAtTheCap()
{
    // 100 MiB of spaces compresses to a small fraction of its size, which is what makes this a
    // decompression bomb.
    const std::string bomb = character::deflatedLink("https://tolem.example.org/", std::string(100 << 20, ' '));
    QVERIFY(bomb.size() < 200'000);
    // One byte over largestFile is enough to tell an oversized file apart from one of exactly the
    // largest allowed size.
    const std::size_t cap = character::largestFile + 1;
    const character::LinkContent content = character::linkContent(bomb, cap);
    QCOMPARE(content.reason, std::string(character::linkUnpackedTooBig()));
    // The bytes are kept up to the cap, which shows that inflating stopped there instead of
    // running to 100 MiB.
    QCOMPARE(content.bytes.size(), cap);
    const character::ReadResult read = character::readCharacterLink(bomb);
    QCOMPARE(read.reason, std::string(character::linkUnpackedTooBig()));
    // The user-facing error wraps the reason in the prefix and a full stop.
    QCOMPARE(read.error, "Odkaz nelze otevřít: " + read.reason + ".");
}

// Every single substitution after "#p", every swap of two neighbours and a
// thousand changes of two characters: none opens.
void TestLink::everyChangeIsRefused()
{
    const rules::RunInput run{"Hraničář Bořek", "Elf", "Hraničář", "6.úroveň"};
    rules::MersenneSource random(7);
    const std::string link =
        character::characterLink("https://tolem.example.org/", {rules::runCharacter(run, {}, random).postava, run});
    // The unchanged link has to open; otherwise every refusal below would prove nothing.
    QVERIFY(character::readCharacterLink(link).character);
    // Changes start right after "#p", so they cover the version, the separator and the data.
    const std::size_t from = link.find("#p") + 2;
    std::size_t tried = 0;
    QStringList opened;
    // Links that open are collected rather than failing at once, so a single run reports every one
    // of them.
    const auto expectRefused = [&](const std::string& changed, const char* what, std::size_t at) {
        ++tried;
        if (character::readCharacterLink(changed).character)
            opened << QStringLiteral("%1 at %2: %3").arg(what).arg(at).arg(QString::fromStdString(changed));
    };
    // Each position is replaced by each of the other 63 letters in turn.
    for (std::size_t at = from; at < link.size(); ++at)
        for (const char c : linkAlphabet)
            if (c != link[at]) {
                std::string changed = link;
                changed[at] = c;
                expectRefused(changed, "substitution", at);
            }
    for (std::size_t at = from; at + 1 < link.size(); ++at)
        if (link[at] != link[at + 1]) {
            std::string changed = link;
            std::swap(changed[at], changed[at + 1]);
            expectRefused(changed, "swap", at);
        }
    std::mt19937 draw(30);
    std::uniform_int_distribution<std::size_t> position(from, link.size() - 1);
    std::uniform_int_distribution<std::size_t> letter(0, linkAlphabet.size() - 1);
    for (int i = 0; i < 1000; ++i) {
        std::string changed = link;
        const std::size_t first = position(draw);
        std::size_t second = position(draw);
        // The two positions must differ, or this would be a single change.
        while (second == first)
            second = position(draw);
        for (const std::size_t at : {first, second})
            while (changed[at] == link[at])
                changed[at] = linkAlphabet[letter(draw)];
        expectRefused(changed, "two changes", first);
    }
    qInfo("changes tried: %zu", tried);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join('\n')));
}

// A link made before links had a checksum opens as it did.
void TestLink::olderLinksOpen()
{
    const rules::RunInput run{"Jan", "Elf", "Kouzelník", "1.úroveň"};
    rules::MersenneSource random(3);
    const character::SavedCharacter saved{rules::runCharacter(run, {}, random).postava, run};
    const std::string file = compactFile(saved);
    // Version 1: the raw deflate stream alone.
    z_stream stream{};
    // A window of -15 makes zlib write a raw deflate stream, with no zlib header or trailer.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound ensures that a single call with Z_FINISH has enough output room to end the
    // stream.
    std::string deflated(deflateBound(&stream, uLong(file.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
    stream.avail_in = uInt(file.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
    stream.avail_out = uInt(deflated.size());
    QCOMPARE(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes the stream actually wrote.
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
    const std::string version2 = character::deflatedLink("https://tolem.example.org/", file);
    // Keeps the address from a version-2 link and replaces everything from "#p2." with a version-1
    // fragment carrying only the raw stream.
    const std::string version1 = version2.substr(0, version2.find("#p2.")) + "#p1." + base64Url(deflated);
    const character::ReadResult read = character::readCharacterLink(version1);
    QVERIFY2(read.character, read.error.c_str());
    // Comparing the re-saved compact file proves nothing was lost in the round trip.
    QCOMPARE(compactFile(*read.character), file);
}

void TestLink::linksAsPeoplePasteThem_data()
{
    QTest::addColumn<QByteArray>("pasted");
    // The content "{}" is what every pasted form below must give back.
    const std::string link = character::deflatedLink("https://tolem.example.org/", "{}");
    const std::size_t data = link.find('.', link.find('#')) + 1;
    const auto row = [](const char* name, const std::string& pasted) {
        QTest::newRow(name) << QByteArray::fromStdString(pasted);
    };
    row("as made", link);
    // A line break is placed three letters into the data.
    row("wrapped by a mail program", link.substr(0, data + 3) + "\r\n" + link.substr(data + 3));
    // Whitespace is put both inside the address, at offset 10, and inside the data, after `data`
    // more characters.
    row("blanks and tabs inside", link.substr(0, 10) + " \t" + link.substr(10, data) + "\n  " + link.substr(10 + data));
    // Trailing punctuation, as a sentence or quotation would leave it.
    for (const char* end : {".", ",", ")", "]", ">", "\"", "'", ").", "\".\n"})
        row((std::string("followed by ") + end).c_str(), link + end);
    row("in angle brackets", "<" + link + ">");
    // Czech typographic quotes, which are multi-byte UTF-8 rather than ASCII.
    row("in quotes", "„" + link + "“");
    row("#P in capitals", link.substr(0, link.find('#') + 1) + "P" + link.substr(link.find('#') + 2));
    row("blank lines around", "\n\n  " + link + "  \n");
}

// The same content whatever a chat program or a sentence did around the link.
void TestLink::linksAsPeoplePasteThem()
{
    QFETCH(QByteArray, pasted);
    const character::LinkContent content = character::linkContent(pasted.toStdString(), 1 << 20);
    QCOMPARE(content.reason, std::string());
    QCOMPARE(content.bytes, std::string("{}"));
    QVERIFY(character::looksLikeCharacterLink(pasted.toStdString()));
}

// The page's table-driven CRC-32 gives zlib's values.
void TestLink::checksumIsZlibs()
{
    std::mt19937 draw(4);
    std::string bytes;
    // Length 0 checks that an empty input returns the initial value unchanged. Each length
    // overwrites every byte with new random data.
    for (int length : {0, 1, 3, 255, 4096}) {
        bytes.resize(std::size_t(length));
        for (char& byte : bytes)
            byte = static_cast<char>(draw());
        QCOMPARE(character::crc32ByTable(0, bytes), character::crc32(0, bytes));
        // A nonzero start value checks that a running CRC continues the same way in both
        // implementations.
        QCOMPARE(character::crc32ByTable(0x12345678u, bytes), character::crc32(0x12345678u, bytes));
    }
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    QCOMPARE(character::crc32ByTable(0, "123456789"), 0xCBF43926u);
}

void TestLink::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("problem");
    // An empty name is accepted.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("60 letters") << QByteArray(60, 'a') << QString();
    QTest::newRow("61 letters") << QByteArray(61, 'a')
                                << QStringLiteral("Jméno může mít nejvýše 60 znaků (toto jich má 61).");
    // Sixty four-byte characters take 240 bytes and 120 UTF-16 units, yet they are still within
    // the limit.
    QTest::newRow("60 of four bytes") << QByteArray(nameOf(0x10000, 0x10FFFF, 6).c_str()) << QString();
    // Appending one more four-byte character makes 61, which is refused.
    QTest::newRow("61 of four bytes") << QByteArray((nameOf(0x10000, 0x10FFFF, 6) + utf8(0x1F600)).c_str())
                                      << QStringLiteral("Jméno může mít nejvýše 60 znaků (toto jich má 61).");
    QTest::newRow("60 Czech letters") << QByteArray(nameOf(0xC0, 0x17F, 7).c_str()) << QString();
}

// Counted in characters, not in bytes or UTF-16 units.
void TestLink::names()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, problem);
    QCOMPARE(QString::fromStdString(character::nameProblem(name.toStdString())), problem);
}

void TestLink::addresses_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("problem");
    QTest::newRow("https") << QByteArray("https://tolem.example.org/") << QString();
    // Plain http, a port and a file path are all accepted.
    QTest::newRow("http, a port and a path") << QByteArray("http://127.0.0.1:8000/tolem/index.html") << QString();
    QTest::newRow("empty") << QByteArray() << QStringLiteral("je prázdná");
    QTest::newRow("another scheme") << QByteArray("ftp://tolem.example.org/")
                                    << QStringLiteral("nezačíná https:// ani http://");
    QTest::newRow("no host") << QByteArray("https:///tolem") << QStringLiteral("chybí v ní jméno serveru");
    // Any '#' is refused, since a link adds its own fragment after the address.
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

// Runs the tests without creating a QApplication.
QTEST_APPLESS_MAIN(TestLink)
#include "tst_link.moc"
