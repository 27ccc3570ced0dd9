#!/usr/bin/env bash
# The symbol work of the link direction check (cmake/CheckLinkLayers.cmake),
# which knows the layers and areas and gives each object its places.
#
#   link-calls.sh join OBJECTS RECORDS PAIRS PREEMPTIBLE
#       OBJECTS: "<object>\t<places>\t<sources>" lines (places and sources
#       comma-separated: a batch's object holds several files). Writes to
#       RECORDS each undefined symbol of an object that an object of no
#       place of its own defines, as "<object>\t<symbol>\t<defining objects>",
#       and to PAIRS every "<caller place>\t<defining place>" such calls make.
#       PREEMPTIBLE: symbols (one a line) that the program's global look-up
#       binds, whoever defines them (the global operator new and delete).
#   link-calls.sh refused OBJECTS RECORDS ALLOWED OUT
#       ALLOWED: the pairs that may call. Writes to OUT each record none of
#       whose pairs is allowed, as "<caller sources>\t<defining sources>\t
#       <demangled symbol>".
#
# Symbols that none of the objects defines (the system's, or those of the
# layers below a single layer's run) are not calls between places.
set -euo pipefail

mode="${1:?mode}"
objects="${2:?objects}"
records="${3:?records}"

case "$mode" in
join)
    pairs="${4:?pairs}"
    preemptible="${5:?preemptible}"
    # Global definitions (text, data, read-only, weak, unique) and undefined
    # symbols, as "<d|u> <object> <symbol>".
    cut -f1 "$objects" | tr '\n' '\0' |
        xargs -0 -r nm -A --no-sort 2>/dev/null |
        awk '{
                obj = $1; sub(/:[^:]*$/, "", obj)
                if (NF == 3 && $2 == "U") print "u", obj, $3
                else if (NF == 3 && $2 ~ /^[TDBRVWu]$/) print "d", obj, $3
             }' |
        # Definitions before uses, so that one pass sees every definer.
        sort -s -k1,1 |
        awk -v records="$records" -v pairs="$pairs" -F'\t' '
            FILENAME == ARGV[1] { places[$1] = $2; next }
            FILENAME == ARGV[2] { global[$1] = 1; next }
            {
                split($0, f, " ")
                kind = f[1]; obj = f[2]; sym = f[3]
                if (!(obj in places) || (sym in global)) next
                if (kind == "d") {
                    n = split(places[obj], ps, ",")
                    for (i = 1; i <= n; ++i)
                        if (!((sym, ps[i]) in definedAt)) {
                            definedAt[sym, ps[i]] = 1
                            defPlaces[sym] = defPlaces[sym] "," ps[i]
                        }
                    definers[sym] = definers[sym] "," obj
                    next
                }
                if (!(sym in definers)) next
                n = split(places[obj], cs, ",")
                for (i = 1; i <= n; ++i)
                    if ((sym, cs[i]) in definedAt) next
                print obj "\t" sym "\t" substr(definers[sym], 2) > records
                m = split(substr(defPlaces[sym], 2), ds, ",")
                for (i = 1; i <= n; ++i)
                    for (j = 1; j <= m; ++j)
                        if (!((cs[i], ds[j]) in seen)) {
                            seen[cs[i], ds[j]] = 1
                            print cs[i] "\t" ds[j] > pairs
                        }
            }' "$objects" "$preemptible" -
    touch "$records" "$pairs"
    ;;
refused)
    allowed="${4:?allowed}"
    out="${5:?out}"
    awk -F'\t' '
        FILENAME == ARGV[1] { places[$1] = $2; sources[$1] = $3; next }
        FILENAME == ARGV[2] { ok[$1, $2] = 1; next }
        {
            n = split(places[$1], cs, ",")
            m = split($3, defs, ",")
            defSources = ""
            for (k = 1; k <= m; ++k) {
                p = split(places[defs[k]], ds, ",")
                for (i = 1; i <= n; ++i)
                    for (j = 1; j <= p; ++j)
                        if ((cs[i], ds[j]) in ok) next
                defSources = defSources "," sources[defs[k]]
            }
            print sources[$1] "\t" substr(defSources, 2) "\t" $2
        }' "$objects" "$allowed" "$records" | c++filt > "$out"
    ;;
*)
    echo "link-calls.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
