#!/bin/sh
# The field of the World Magnetic Model 2020, and of a model of degree 133
# drawn at random, at a few hundred random places and times, compared with
# MagneticField of Debian's geographiclib-tools, a calculator written
# independently of this one. Skipped (status 77) where it is missing.
# Usage: field_interop.sh FIELD_TOOL, or EMULATOR... FIELD_TOOL
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v MagneticField > /dev/null 2>&1; then
    echo "MagneticField (geographiclib-tools) is missing: skipped"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvmodel-field-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Random places from -1 to 850 km over the model's five years, the poles and
# the date line among them; each line "YEAR LAT LON HEIGHT_KM".
awk 'BEGIN {
    srand(24)
    print "2020.0 90 0 0"; print "2021.5 -90 45 850"; print "2024.9 89.9999 -60 -1"
    print "2022.0 12.5 180 100"; print "2022.0 12.5 -180 100"
    for (i = 0; i < 300; i++)
        printf "%.6f %.6f %.6f %.6f\n", 2020 + 5 * rand(), -90 + 180 * rand(),
            -180 + 360 * rand(), -1 + 851 * rand()
}' > "$scratch/places"
awk '{ printf "%s %s %s %.3f\n", $1, $2, $3, $4 * 1000 }' "$scratch/places" > "$scratch/places_m"

# Every intensity within a billionth of the field's size at the place (some
# 0.00006 nT in 56,000 nT), and of a year's change within that of its size;
# the inclination within 1e-8 degrees, and the declination within that over
# the horizontal field's share of the whole (a year's change alike). Both
# sides print more digits than that.
compare() {
    model=$1
    shift
    "$@" geographiclib "$scratch/$model.cof" "$scratch" "$model"
    MagneticField -d "$scratch" -n "$model" -r -p 8 < "$scratch/places_m" |
        paste -d ' ' - - > "$scratch/theirs"
    "$@" points "$scratch/$model.cof" < "$scratch/places" | tr -d '\r' > "$scratch/ours"
    paste -d ' ' "$scratch/ours" "$scratch/theirs" "$scratch/places" | awk -v model="$model" '
        function abs(v) { return v < 0 ? -v : v }
        function check(name, ours, theirs, tolerance) {
            if (abs(ours - theirs) > tolerance) {
                printf "%s, %s %s %s at %s km: %s is %.10g, MagneticField %.10g\n",
                    model, $29, $30, $31, $32, name, ours, theirs > "/dev/stderr"
                bad++
            }
        }
        BEGIN { split("D I H X Y Z F dD dI dH dX dY dZ dF", names, " ") }
        NF != 32 { print model ": line " NR " has " NF " fields" > "/dev/stderr"; bad++; next }
        {
            f = $7; h = $3
            for (k = 1; k <= 14; k++) {
                tolerance = 1e-9 * f + 1e-7
                if (k == 1 || k == 8) tolerance = 1e-8 * (h > 0 && f > h ? f / h : 1)
                if (k == 2 || k == 9) tolerance = 1e-8
                check(names[k], $k, $(k + 14), tolerance)
            }
        }
        END {
            if (NR != 305) { print model ": " NR " places compared, not 305" > "/dev/stderr"; bad++ }
            exit bad > 0
        }'
}

cp "$here/fixtures/WMM2020.COF" "$scratch/wmm2020.cof"
compare wmm2020 "$@"
"$@" random 133 24 | tr -d '\r' > "$scratch/random133.cof"
compare random133 "$@"
echo "305 places of WMM-2020 and of a model of degree 133 agree with MagneticField"
