#!/bin/sh
# The workflow on 2 cores: 8 slices of a 200,000 x 150 run, joined, must be the single run; and
# 4 compressed slices joined, once decompressed.
# slices_test.sh QUILEM_CLI WORKFLOW_FOLDER
set -eu
cli=$1
workflow=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

snakemake --snakefile "$workflow/Snakefile" --directory "$folder" --cores 2 --quiet \
    --config cli="$cli" output=joined.fa seed=42 length=150 count=200000 slices=8 options=--fasta
"$cli" -q -s 42 -l 150 -n 200000 --fasta -o "$folder/single.fa"

cd "$folder"
sha256sum joined.fa single.fa
[ "$(sha256sum < joined.fa)" = "$(sha256sum < single.fa)" ]
# The slices were temporary.
[ ! -e joined.fa.slices ] || [ -z "$(ls joined.fa.slices)" ]

# Compressed slices joined: one BGZF file of the same run.
snakemake --snakefile "$workflow/Snakefile" --directory "$folder" --cores 2 --quiet \
    --config cli="$cli" output=joined.fa.gz seed=42 length=150 count=200000 slices=4 options=--fasta
bgzip -t joined.fa.gz
[ "$(zcat joined.fa.gz | sha256sum)" = "$(sha256sum < single.fa)" ]
