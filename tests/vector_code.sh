#!/bin/sh
# The 32-bit x86 program runs on processors without SSE2. Of the core
# library's code only the vector forms that the program chooses when the
# processor has their instructions (named ...BySixteen, ...ByThirtyTwo and ...BySixtyFour)
# may use vector registers, and only they and the model check's form for
# the processors of the two fastest (...ByBitInstructions) the bit
# instructions: any other function that does would fail there.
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
# The same for the bit count and the bit instructions of BMI1 and BMI2,
# which the fastest forms and the model check's ...ByBitInstructions take.
# (tzcnt is left out: it is how GCC writes bsf, which every processor runs.)
found=$(echo "$code" | awk '
    /^[0-9a-f]+ </ { name = $0 }
    /\t(popcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|rorx|sarx|shlx|shrx|mulx|lzcnt) / &&
        name !~ /(BySixteen|ByThirtyTwo|BySixtyFour|ByBitInstructions)\(/ { print name }' | sort -u)
if [ -n "$found" ]; then
    echo "bit instructions outside the forms that take them:"
    echo "$found"
    exit 1
fi
vector=$(echo "$code" | grep -c '%[xyz]mm[0-9]')
if [ "$vector" -eq 0 ]; then
    echo "no vector forms found in $2"
    exit 1
fi
echo "vector instructions: $vector, all in the vector forms"
