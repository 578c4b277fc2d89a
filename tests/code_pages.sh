#!/bin/sh
# The Windows program under the code pages of a Russian (1251) and a
# Japanese (932) Windows: names beyond ASCII are found and shown as they
# are, whatever the code page. Wine takes its code page from the locale, so
# each one is made with localedef into a folder of the test's own, and Wine
# gets a prefix of its own for it. Usage: code_pages.sh EMULATOR... PROGRAM
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-codepages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "code_pages: $*" >&2
    exit 1
}

if ! command -v localedef > /dev/null 2>&1 || [ ! -d /usr/share/i18n/locales ]; then
    echo "code_pages: skipped: no localedef and locale sources to make the locales with"
    exit 77
fi

model='2025.0 CP 01/01/25
  1  0  -1.5  0.0  0.1  0.0
  1  1  2.5  -3.5  0.0  0.1
9999'
names='Müller.cof Карта.cof 地図.cof'

mkdir "$scratch/locales"
for locale in ru_RU ja_JP; do
    localedef -i "$locale" -f UTF-8 "$scratch/locales/$locale.UTF-8" > /dev/null 2>&1 || true
    [ -d "$scratch/locales/$locale.UTF-8" ] || fail "could not make the locale $locale.UTF-8"
    # The emulator's words, with a Wine prefix of the locale's own.
    prefix="$scratch/wine-$locale"
    set -- "$@" --
    while [ "$1" != -- ]; do
        case $1 in
        WINEPREFIX=*) ;;
        *) set -- "$@" "$1" ;;
        esac
        shift
    done
    shift
    run() {
        (cd "$dir" && env LOCPATH="$scratch/locales" LANG="$locale.UTF-8" LC_ALL= \
            WINEPREFIX="$prefix" "$@")
    }
    dir="$scratch/$locale"
    mkdir -p "$dir/Café" "$dir/Cafe"
    printf '%s\n' "$model" > "$dir/Café/WMM.COF"
    printf '%s\n' "$model" > "$dir/Cafe/WMM.COF"
    printf '%s\n' "$model" > "$dir/x.cof"
    for name in $names; do
        : > "$dir/$name"
    done

    # An accented folder on the command line: that one, not its look-alike.
    run "$@" Café/WMM.COF < /dev/null > "$dir/out" 2> "$dir/err" ||
        fail "$locale: exit status $?: $(cat "$dir/err")"
    [ -f "$dir/Café/WMM.pdb" ] || fail "$locale: no Café/WMM.pdb"
    [ ! -e "$dir/Cafe/WMM.pdb" ] || fail "$locale: Cafe/WMM.pdb written in its place"
    grep -q 'install Café/WMM.pdb' "$dir/out" || fail "$locale: $(cat "$dir/out")"

    # The listing, in UTF-8 on redirected standard output.
    printf 'x\n' > "$dir/typed"
    run "$@" < "$dir/typed" > "$dir/out" 2> "$dir/err" ||
        fail "$locale: exit status $? of the dialogue: $(cat "$dir/err")"
    for name in $names; do
        grep -q "	$name" "$dir/out" || fail "$locale: $name not listed: $(cat "$dir/out")"
    done

    # A typed line that is not UTF-8, as cmd's echo and type write it to a
    # pipe (the console's input code page, here the OEM one: 866, 932) and
    # as Notepad saves it in a file (the ANSI code page: 1251, 932); and the
    # same line in UTF-8, which is taken as UTF-8 from either. Each is the
    # name WMM° (B0 in Windows-1252), a different byte in each code page.
    case $locale in
    ru_RU) ansi='WMM\260' oem='WMM\370' ;;
    ja_JP) ansi='WMM\201\213' oem='WMM\201\213' ;;
    esac
    printf '%s\n' "$model" > "$dir/WMM°.cof"
    # And UTF-16 with its mark (PowerShell's echo into a file, Notepad's
    # "Unicode"), little-endian and big-endian, whatever the code page.
    le='\377\376W\000M\000M\000\260\000\r\000\n\000'
    be='\376\377\000W\000M\000M\000\260\000\r\000\n'
    for typed in "file:$ansi\r\n" "pipe:$oem\r\n" 'file:WMM\302\260\r\n' 'pipe:WMM\302\260\r\n' \
        "file:$le" "pipe:$le" "file:$be" "pipe:$be"; do
        rm -f "$dir/WMM°.pdb"
        printf "${typed#*:}" > "$dir/typed"
        if [ "${typed%%:*}" = file ]; then
            run "$@" < "$dir/typed" > "$dir/out" 2> "$dir/err" ||
                fail "$locale: $typed typed: exit status $?: $(cat "$dir/err")"
        else
            cat "$dir/typed" | run "$@" > "$dir/out" 2> "$dir/err" ||
                fail "$locale: $typed typed: exit status $?: $(cat "$dir/err")"
        fi
        [ ! -s "$dir/err" ] || fail "$locale: $typed typed: $(cat "$dir/err")"
        grep -q 'install WMM°.pdb' "$dir/out" || fail "$locale: $typed typed: $(cat "$dir/out")"
        printf 'WMM\260\0' > "$dir/name"
        cmp -s -n 5 "$dir/name" "$dir/WMM°.pdb" || fail "$locale: $typed typed: not the name WMM°"
    done
    WINEPREFIX="$prefix" wineserver -k 2> /dev/null || true
done
echo "code_pages: names found and listed as they are under code pages 1251 and 932, typed lines read in the code page of their writer, or as UTF-16 after its mark"
