/*
 * Builds the two texts the command line prints instead of running a command: the usage help and
 * the version text. In parse.cpp, parse returns each of them as a PrintText when -h/--help or
 * -v/--version is on the line. The help is Czech, and its numbers and lists are filled in from the
 * rules, the table server's first port, the name length limit and the build's site address. The
 * same functions feed parse.cpp's refusals, so the limits the help shows are the ones the parser
 * enforces. Both texts come back as UTF-8 bytes.
 */
#include "cli/help_text.h"

#include "character/name.h"

#include "cli/names.h"
#include "cli/request.h"
#include "packaging/site_address.h"
#include "packaging/version.h"
#include "rules/dice_notation.h"
#include "rules/repetition.h"
#include "rules/vocabulary.h"
#include "table/address_choice.h"

#include <QString>

namespace cli {

// The usage help, built anew on each call. It is QString text so that arg() can fill the
// placeholders, and it is turned into UTF-8 bytes only at the end. Values that could drift from
// the code are not written as literals: maxDice, maxSides, the race, profession and level names,
// the count and seed ranges, and the longest allowed name all come from the definitions that the
// parser checks against.
QByteArray helpText()
{
    // arg() with several arguments replaces the lowest-numbered placeholders still in the text, in
    // the order given. The first call therefore fills %1 to %5 and the second %6 to %10, wherever
    // they stand in the text, and %10 is read as ten, not as %1 followed by 0. A new placeholder
    // needs the next free number, and its value must go in the matching position of one of the
    // calls. When the build has no site address, %5 gets " (tato není)"; otherwise it gets the
    // address in parentheses, read from UTF-8 with its explicit size. The leading space is part of
    // both.
    return QStringLiteral("Použití:\n"
                          "  tolem [SOUBOR.tolem]    otevře okna, případně s uloženou postavou\n"
                          "  tolem ODKAZ             otevře okna s postavou z odkazu (https://…#p2.…)\n"
                          "  tolem generuj --rasa R --povolani P --uroven U [volby]\n"
                          "  tolem export SOUBOR.tolem|ODKAZ|- [--format F] [--vystup SOUBOR] [--prehled]\n"
                          "  tolem odkaz SOUBOR.tolem|ODKAZ|- [--adresa URL]\n"
                          "  tolem kostka [VÝRAZ] [--pocet N] [--semeno N]\n"
                          "  tolem zivoty VITALITA [--pocet N] [--semeno N]\n"
                          "  tolem druzina [vypis] DRUZINA.tolem\n"
                          "  tolem druzina pridej DRUZINA.tolem POSTAVA.tolem|ODKAZ… [--aktualizuj]\n"
                          "  tolem druzina odeber DRUZINA.tolem ČÍSLO|ID|JMÉNO…\n"
                          "  tolem stul [--port N] [--adresa IP] [--druzina SOUBOR]\n"
                          "\n"
                          "Příkazy:\n"
                          "  generuj   vytvoří postavy stejně jako okna: hod, subpovolání, osobní deník\n"
                          "  export    převede uloženou postavu, družinu nebo odkaz do jiného formátu\n"
                          "            (družina do .tolem zůstane družinou); - čte standardní vstup\n"
                          "  odkaz     vypíše odkaz na postavu (na družinu odkaz na každou postavu);\n"
                          "            --adresa URL je adresa webové verze, bez volby ta ze sestavení%5\n"
                          "  kostka    hodí kostkami: 6, 10, 3k6, 2k10+1, k6-1 (nejvýš %1 kostek o nejvýš %2 stěnách;\n"
                          "            bez výrazu jedna šestistěnná)\n"
                          "  zivoty    životy nestvůry z její životaschopnosti (3, 2,5 i 2.5; ne záporné\n"
                          "            ani tak velké, že by výsledek nevyšel přesně)\n"
                          "  druzina   vypíše družinu (člen na řádek: číslo, jméno, životy, id, poznámka),\n"
                          "            přidá do ní postavy ze souborů či odkazů (soubor družiny založí,\n"
                          "            neexistuje-li; postavu, která už v družině je, přidá znovu, s volbou\n"
                          "            --aktualizuj ji aktualizuje a ponechá jí zranění i poznámku),\n"
                          "            nebo z ní odebere členy podle čísla, id nebo jména\n"
                          "            (soubor se vždy uloží celý, nebo vůbec)\n"
                          "  stul      hra u stolu bez internetu: pošle webovou verzi telefonům ve stejné\n"
                          "            síti (vypíše adresu a QR kód) a každou postavu, kterou pošlou, hned\n"
                          "            uloží do družiny; Ctrl+C ho ukončí\n"
                          "\n"
                          "Volby příkazu generuj:\n"
                          "  --rasa R           %3\n"
                          "  --povolani P       %4\n"
                          "  --uroven U         1, 6, 1.úroveň nebo 6.úroveň\n"
                          "  --jmeno J          jméno postavy, nejvýše %10 znaků (bez volby <Jméno>)\n"
                          "  --subpovolani S    na %6. úrovni; bez volby jedno ze dvou nabízených náhodně\n"
                          "  Na velikosti písmen a diakritice nezáleží (valecnik, KUDUK, Čaroděj).\n"
                          "\n"
                          "Volby příkazu stul:\n"
                          "  --port N           port od 1 do 65535; bez volby ten z minula (poprvé %7),\n"
                          "                     a je-li obsazený, volný port poblíž\n"
                          "  --adresa IP        adresa IPv4 tohoto počítače, na které stůl poslouchá; bez\n"
                          "                     volby jeho adresa v místní síti (127.0.0.1: jen pro tento\n"
                          "                     počítač)\n"
                          "  --druzina SOUBOR   soubor družiny, do kterého se postavy ukládají (bez volby\n"
                          "                     druzina.tolem); kde už je, přidají se k jejím postavám\n"
                          "\n"
                          "Společné volby:\n"
                          "  --pocet N          kolik postav nebo hodů (%8, bez volby 1)\n"
                          "  --semeno N         celé číslo %9: stejné semeno\n"
                          "                     dá vždy stejné výsledky; bez volby pokaždé jiné\n"
                          "  --format F         json (bez volby, není-li výstup .pdf nebo .txt; jeden řádek\n"
                          "                     na postavu, formát souboru .tolem; do souboru .tolem\n"
                          "                     víc postav jako družina, do 1 MiB),\n"
                          "                     text (jako \"Kopírovat jako text\", postavy oddělené znakem\n"
                          "                     nové stránky) nebo pdf (stránka na postavu, jen s --vystup)\n"
                          "  --vystup SOUBOR    zapíše výsledek do souboru; bez volby nebo se jménem -\n"
                          "                     na standardní výstup\n"
                          "  --prehled          (export) přehled družiny na jednu stránku: hodnoty, zranění\n"
                          "                     a poznámky všech členů, 8 na stránku; text, nebo PDF (.pdf)\n"
                          "  -h, --help         vypíše tuto nápovědu\n"
                          "  -v, --version      vypíše verzi programu\n"
                          "\n"
                          "Zprávy a text vypsaný na terminál jsou v kódování podle nastavení jazyka\n"
                          "(locale); do souboru a do roury jde vždy UTF-8.\n"
                          "\n"
                          "Návratový kód: 0 v pořádku, 1 soubor nejde přečíst nebo zapsat,\n"
                          "2 chybné zadání nebo žádná obrazovka pro okna.\n")
        .arg(QString::number(rules::maxDice), QString::number(rules::maxSides), listed(rules::raceNames()),
             listed(rules::professionNames()),
             tolem::siteAddress.empty() ? QStringLiteral(" (tato není)")
                                        : QStringLiteral(" (%1)").arg(QString::fromUtf8(
                                            tolem::siteAddress.data(), qsizetype(tolem::siteAddress.size()))))
        .arg(QString::number(rules::subprofessionLevel), QString::number(table::firstPort),
             QString::fromStdString(rules::countRange()), QString::fromStdString(rules::seedRange()),
             QString::number(character::longestName))
        .toUtf8();
}

QByteArray versionText()
{
    return QByteArrayLiteral("tolem ") + tolem::version
           + QStringLiteral("\nCopyright © 2026 autoři programu Tolem. Všechna práva vyhrazena.\n").toUtf8();
}

} // namespace cli
