#!/bin/sh
# Writes the worked example's database file with the program and reads it
# back with Palm::PDB (Debian's libpalm-pdb-perl), a reader written
# independently of this one.
# Usage: interop.sh PROGRAM, or EMULATOR... PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-interop-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cp "$here/fixtures/worked.cof" "$scratch/abc.cof"

# The run's time lies between the two readings whichever clock the program
# reads: time() (Perl's too) may lag the exact clock, which date reads, by a
# few milliseconds past a second's turn, so the one comes before the run
# and the other after it.
before=$(perl -e 'print time')
(cd "$scratch" && echo abc | "$@" > /dev/null)
after=$(date +%s)
perl "$here/read_pdb.pl" "$scratch/abc.pdb" "$before" "$after" "$here/fixtures/worked.record"
