#!/bin/sh
# Writes a database file with the program and reads it back with Palm::PDB
# (Debian's libpalm-pdb-perl), a reader written independently of this one.
# Usage: interop.sh PROGRAM, or EMULATOR... PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-interop-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

printf '%s\n' \
    '    10.5      MODEL-X      01/01/05' \
    '  1  0  -123.4       0.0       1.2       0.0' \
    '  1  1   -12.3     234.5       7.8      -9.1' \
    ' 10  0     4.5       0.0       0.0       0.0' \
    '999' \
    '999' > "$scratch/abc.cof"

before=$(date +%s)
(cd "$scratch" && echo abc | "$@" > /dev/null)
after=$(date +%s)
perl "$here/read_pdb.pl" "$scratch/abc.pdb" "$before" "$after"
