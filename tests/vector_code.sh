#!/bin/sh
# The 32-bit x86 program runs on processors without SSE2. Of the core
# library's code only the vector forms that the program chooses when the
# processor has their instructions (named ...BySixteen, ...ByThirtyTwo and ...BySixtyFour)
# may use vector registers: any other function that does would fail there.
# Usage: vector_code.sh OBJDUMP LIBRARY
objdump=$1
code=$("$objdump" -d -C "$2") || exit 1
found=$(echo "$code" | awk '
    /^[0-9a-f]+ </ { name = $0 }
    /%[xyz]mm[0-9]|%k[0-7]/ && name !~ /(BySixteen|ByThirtyTwo|BySixtyFour)\(/ { print name }' | sort -u)
if [ -n "$found" ]; then
    echo "vector registers outside the vector forms:"
    echo "$found"
    exit 1
fi
vector=$(echo "$code" | grep -c '%[xyz]mm[0-9]')
if [ "$vector" -eq 0 ]; then
    echo "no vector forms found in $2"
    exit 1
fi
echo "vector instructions: $vector, all in the vector forms"
