#!/bin/sh
# The workflow on 2 cores: 8 slices of a 200,000 x 150 run, joined, must be the single run; the
# same folder with another seed, length and options must make the slices and the join again;
# length 0 joins to the empty file of the single run; and 4 compressed slices joined are one BGZF
# file of the same run, once decompressed, and for length 0 the single run's file.
# slices_test.sh QUILEM_CLI WORKFLOW_FOLDER
set -eu
cli=$1
workflow=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# workflow SEED LENGTH COUNT OPTIONS: the joined file, then the single run beside it.
workflow() {
    snakemake --snakefile "$workflow/Snakefile" --directory "$folder" --cores 2 --quiet \
        --config cli="$cli" output=joined.fa seed="$1" length="$2" count="$3" slices=8 options="$4" threads=2
    # shellcheck disable=SC2086 # the options are words of their own, as in the workflow
    "$cli" -q -s "$1" -l "$2" -n "$3" $4 -o "$folder/single.fa"
    sha256sum "$folder/joined.fa" "$folder/single.fa"
    [ "$(sha256sum < "$folder/joined.fa")" = "$(sha256sum < "$folder/single.fa")" ]
    # The slices were temporary.
    [ ! -e "$folder/joined.fa.slices" ] || [ -z "$(ls "$folder/joined.fa.slices")" ]
}

workflow 42 150 200000 --fasta
first=$(sha256sum < "$folder/joined.fa")
workflow 43 150 200000 --fasta
[ "$(sha256sum < "$folder/joined.fa")" != "$first" ]
workflow 43 100 200000 "--fasta --rna"
workflow 42 0 200000 --fasta
[ ! -s "$folder/joined.fa" ]

# Compressed slices joined: one BGZF file of the same run.
cd "$folder"
snakemake --snakefile "$workflow/Snakefile" --directory "$folder" --cores 2 --quiet \
    --config cli="$cli" output=joined.fa.gz seed=42 length=150 count=200000 slices=4 options=--fasta
"$cli" -q -s 42 -l 150 -n 200000 --fasta -o single.fa
bgzip -t joined.fa.gz
[ "$(zcat joined.fa.gz | sha256sum)" = "$(sha256sum < single.fa)" ]
snakemake --snakefile "$workflow/Snakefile" --directory "$folder" --cores 2 --quiet \
    --config cli="$cli" output=empty.fa.gz seed=42 length=0 count=1000 slices=4 options=--fasta
"$cli" -q -s 42 -l 0 -n 1000 --fasta -o single.fa.gz
cmp empty.fa.gz single.fa.gz

# No layout option: the slices take the layout of the output's name, as the single run does.
workflow 44 30 1000 ""
head -c 3 "$folder/joined.fa" | grep -qx '>1' || { echo "joined.fa is not FASTA"; exit 1; }

# An output that the workflow did not make is made, not taken for done: one of an earlier
# command under the same name, and one written over after the workflow made it.
printf 'stale\n' > "$folder/joined.fa"
rm -f "$folder/joined.fa.run.json"
workflow 44 30 1000 ""
sleep 0.01
"$cli" -q -s 45 -l 30 -n 1000 -o "$folder/joined.fa"
workflow 44 30 1000 ""
