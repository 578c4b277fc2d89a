#!/bin/sh
# The 32-bit x86 program runs on processors without SSE2. Of the core
# library's code only the block reading's form files, each compiled for its
# instruction set and chosen (by src/block/dispatch.cpp) only where the
# processor has it, may use vector or mask registers: src/block/sse2.cpp,
# ssse3.cpp, avx2.cpp and avx512.cpp. The bit count and the bit
# instructions only the files of the two fastest forms and the model
# check's reading of a window for their processors (...ByBitInstructions):
# any other code that does would fail there.
# Usage: vector_code.sh OBJDUMP LIBRARY
objdump=$1
code=$("$objdump" -d -C "$2") || exit 1
# Each line of code named by its object file and its function.
named=$(echo "$code" | awk '
    /file format/ { object = $1; sub(/:$/, "", object) }
    /^[0-9a-f]+ </ { name = $0 }
    /^ *[0-9a-f]+:\t/ { print object "\t" name "\t" $0 }')
found=$(echo "$named" | awk -F '\t' '
    /%[xyz]mm[0-9]|%k[0-7]/ && $1 !~ /^(sse2|ssse3|avx2|avx512)\.cpp\.o(bj)?$/ { print $1 ": " $2 }' |
    sort -u)
if [ -n "$found" ]; then
    echo "vector registers outside the form files:"
    echo "$found"
    exit 1
fi
# (tzcnt is left out: it is how GCC writes bsf, which every processor runs.)
found=$(echo "$named" | awk -F '\t' '
    /\t(popcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|rorx|sarx|shlx|shrx|mulx|lzcnt) / &&
        $1 !~ /^(avx2|avx512)\.cpp\.o(bj)?$/ && $2 !~ /ByBitInstructions\(/ { print $1 ": " $2 }' |
    sort -u)
if [ -n "$found" ]; then
    echo "bit instructions outside the forms that take them:"
    echo "$found"
    exit 1
fi
for form in sse2 ssse3 avx2 avx512; do
    vector=$(echo "$named" | awk -F '\t' -v form="$form" '
        $1 ~ "^" form "\\.cpp\\.o(bj)?$" && /%[xyz]mm[0-9]/' | wc -l)
    if [ "$vector" -eq 0 ]; then
        echo "no vector code found in the $form form of $2"
        exit 1
    fi
done
vector=$(echo "$code" | grep -c '%[xyz]mm[0-9]')
echo "vector instructions: $vector, all in the form files"
