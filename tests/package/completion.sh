#!/usr/bin/env bash
# Completes command lines with the built bash completion, as bash-completion
# would when the user presses Tab, and compares the offers with the expected
# ones. Usage: completion.sh COMPLETION_FILE
set -uo pipefail

completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir adresar stare.tolem
touch Bivoj.tolem Bivoj.pdf poznamky.txt

# Prints the offers for a command line that ends at the cursor, sorted, one
# line. Bash splits "--rasa=kud" into "--rasa", "=", "kud".
offers() {
    local line=$1 spaced
    spaced=${line//=/ = }
    # shellcheck disable=SC1090,SC1091
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        COMP_LINE=$2 COMP_POINT=${#2}
        read -ra COMP_WORDS <<< "$3"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _tolem tolem "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "
    ' _ "$completion" "$line" "$spaced"
}

failures=0
check() {
    local locale=$1 line=$2 expected=$3 got
    got=$(LC_ALL=$locale offers "$line")
    if [ "$got" != "$expected" ]; then
        echo "FAIL ($locale) '$line': offered '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

# locale | command line | expected offers, sorted byte-wise
while IFS='|' read -r locale line expected; do
    [ -z "$locale" ] || [ "${locale:0:1}" = "#" ] && continue
    check "$locale" "$line" "$expected"
done <<'CASES'
# The commands and saved characters, then the program's own options.
C.UTF-8|tolem |Bivoj.tolem adresar druzina export generuj kostka odkaz stare.tolem stul zivoty
C.UTF-8|tolem ge|generuj
C.UTF-8|tolem -|--help --version -h -v
# Names match whatever the case and marks of what was typed, in any locale.
C.UTF-8|tolem generuj --rasa |Barbar Elf Hobit Kroll Kudůk Trpaslík Člověk
C.UTF-8|tolem generuj --rasa kud|Kudůk
C.UTF-8|tolem generuj --rasa KUDŮ|Kudůk
C|tolem generuj --rasa clo|Člověk
C|tolem generuj --rasa ČLO|Člověk
C.UTF-8|tolem generuj --rasa=tr|Trpaslík
C.UTF-8|tolem generuj --rasa xy|
C.UTF-8|tolem generuj --povolani |Alchymista Hraničář Kouzelník Válečník Zloděj
C.UTF-8|tolem generuj --povolani hran|Hraničář
C.UTF-8|tolem generuj --uroven |1 1.úroveň 6 6.úroveň
C.UTF-8|tolem generuj --uroven 6|6 6.úroveň
# Sub-professions: the two of the profession on the line, else all of them.
C.UTF-8|tolem generuj --povolani kouzelnik --subpovolani |Mág Čaroděj
C.UTF-8|tolem generuj --povolani=Zloděj --subpovolani |Lupič Sicco
C.UTF-8|tolem generuj --subpovolani s|Sicco Šermíř
C|tolem generuj --povolani VALECNIK --subpovolani sermir|Šermíř
C.UTF-8|tolem generuj --format |json pdf text
C.UTF-8|tolem generuj --vystup B|Bivoj.pdf Bivoj.tolem
# Options not yet on the line; values that are the user's own get nothing.
C.UTF-8|tolem generuj --rasa Elf --|--format --help --jmeno --pocet --povolani --semeno --subpovolani --uroven --vystup
C.UTF-8|tolem generuj --rasa=Elf --uroven 6 |--format --help --jmeno --pocet --povolani --semeno --subpovolani --vystup
C.UTF-8|tolem generuj --jmeno |
C.UTF-8|tolem generuj --pocet |
C.UTF-8|tolem export |Bivoj.tolem adresar stare.tolem
C.UTF-8|tolem export Bivoj.tolem |--format --help --prehled --vystup
C.UTF-8|tolem export Bivoj.tolem --format pdf --|--help --prehled --vystup
C.UTF-8|tolem export --format |json pdf text
C.UTF-8|tolem odkaz |Bivoj.tolem adresar stare.tolem
C.UTF-8|tolem odkaz Bivoj.tolem |--adresa --help
C.UTF-8|tolem kostka |10 6
C.UTF-8|tolem kostka --|--help --pocet --semeno
C.UTF-8|tolem zivoty |
C.UTF-8|tolem zivoty 3 --s|--semeno
C.UTF-8|tolem stul |--adresa --druzina --help --port
C.UTF-8|tolem stul --port 9000 --|--adresa --druzina --help
C.UTF-8|tolem stul --druzina |Bivoj.tolem adresar stare.tolem
C.UTF-8|tolem stul --port |
C.UTF-8|tolem Bivoj.tolem |
# The party: its action, then the party file, then characters to add.
C.UTF-8|tolem druzina |Bivoj.tolem adresar odeber pridej stare.tolem vypis
C.UTF-8|tolem druzina p|pridej
C.UTF-8|tolem druzina pridej Bivoj.tolem |Bivoj.tolem adresar stare.tolem
C.UTF-8|tolem druzina pridej Bivoj.tolem --|--aktualizuj --help
C.UTF-8|tolem druzina odeber Bivoj.tolem |
CASES

[ "$failures" -eq 0 ] || { echo "$failures completions wrong" >&2; exit 1; }
echo "completions as expected"
