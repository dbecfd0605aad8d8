#!/usr/bin/env bash
# The shuffles' bench: whole processes timed side by side in one run, best of REPEATS (3), each
# row against its peer: quilem-cli --shuffle against esl-shuffle -d (Debian's infernal) on the
# same input, a 5 Mb record shuffled 18 times and 10,000 records of 200 letters, both at k = 2;
# then k = 3..10 against k = 2 on the same inputs. Without esl-shuffle its rows say so and the
# rest goes on. Prints figures; never fails on them.
#   bench/shuffle_bench.sh QUILEM_CLI [FOLDER]
set -euo pipefail
cli=$1
dir=${2:-$(mktemp -d)}
repeats=${REPEATS:-3}
mkdir -p "$dir"
esl=$(command -v esl-shuffle || true)
[ -n "$esl" ] || esl=$(dpkg -L infernal 2>/dev/null | grep '/esl-shuffle$' | head -n 1 || true)

# The inputs, made by the program itself: one record of 5,000,000 letters, and 10,000 of 200.
"$cli" -q -s 1 -l 5000000 -n 1 --fasta -o "$dir/long.fa"
"$cli" -q -s 2 -l 200 -n 10000 --fasta -o "$dir/short.fa"

# The best wall time of a command, in seconds.
best() {
    local best_time= start end took
    for _ in $(seq "$repeats"); do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        if [ -z "$best_time" ] || [ "$(echo "$took < $best_time" | bc -l)" -eq 1 ]; then best_time=$took; fi
    done
    printf '%.4f' "$best_time"
}

row() { # name, ours, peer's, peer's name
    printf '%-34s %9s s %9s s %-16s %6.1fx\n' "$1" "$2" "$3" "$4" "$(echo "$3 / $2" | bc -l)"
}

printf '%-34s %11s %11s %-16s %7s\n' "row" "quilem-cli" "peer" "peer is" "ratio"
long=$(best "$cli" -q -s 7 --shuffle "$dir/long.fa" --shuffles 18 --fasta -o "$dir/out.fa")
short=$(best "$cli" -q -s 7 --shuffle "$dir/short.fa" --fasta -o "$dir/out.fa")
if [ -n "$esl" ]; then
    row "5 Mb x 18 shuffles, k = 2" "$long" "$(best "$esl" -d -N 18 --seed 7 -o "$dir/esl.fa" "$dir/long.fa")" "esl-shuffle -d"
    row "10,000 x 200 letters, k = 2" "$short" "$(best "$esl" -d --seed 7 -o "$dir/esl.fa" "$dir/short.fa")" "esl-shuffle -d"
else
    echo "esl-shuffle not found (Debian's infernal): its rows are left out"
fi
for k in 3 4 5 6 7 8 9 10; do
    row "5 Mb x 18 shuffles, k = $k" \
        "$(best "$cli" -q -s 7 --shuffle "$dir/long.fa" --shuffles 18 -k "$k" --fasta -o "$dir/out.fa")" "$long" "k = 2"
    row "10,000 x 200 letters, k = $k" \
        "$(best "$cli" -q -s 7 --shuffle "$dir/short.fa" -k "$k" --fasta -o "$dir/out.fa")" "$short" "k = 2"
done
