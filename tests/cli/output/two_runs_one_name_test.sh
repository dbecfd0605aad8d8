#!/usr/bin/env bash
# Two runs at once on one name, many times over, each second run started at a random moment of
# the first (while it writes its records, its index or its report, or its second mates' file),
# and every file then checked against its neighbours: the file holds the bytes of one run alone,
# its index is that run's (as samtools made it from the run alone) and reads the run's letters
# through samtools faidx, and the report beside it passes --check against the file. A second run
# that is refused says that the name is locked; one that a signal stops leaves the first run's
# files as they were. Skipped (77) without samtools.
#
# usage: two_runs_one_name_test.sh QUILEM_CLI [TRIALS [SCALE]]
# SCALE divides the runs' sizes, for a build that runs slower (sanitizers); the moments at which
# the second runs start follow the time that the first run takes alone.
set -u
cli=$1
trials=${2:-40}
scale=${3:-1}
command -v samtools >/dev/null 2>&1 || { echo "samtools is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/two_runs_one_name.XXXXXX") || exit 1
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
trial=reference
kind=reference

fail() {
    echo "trial $trial ($kind): $*"
    for f in "$work"/t/*.err; do [ -s "$f" ] && echo "$(basename "$f"): $(cat "$f")"; done
    ls -la "$work/t"
    exit 1
}
md5() { md5sum "$1" | cut -c1-32; }
# A random pause of up to $1 thousandths of a second.
pause() { local ms=$((RANDOM * 32768 + RANDOM)); ms=$((ms % $1)); sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"; }
# Waits until the first run has opened its output (so that it holds every name it writes), or
# has ended.
opened() { until [ -e "$1" ] || ! kill -0 "$2" 2>/dev/null; do sleep 0.002; done; }
# A refused run names the lock, and nothing else.
refused() { grep -q 'Locked by another writer (I/O error 32)' "$1"; }

# The runs. A is long enough for B to land anywhere in it; an index takes most of its time.
A=(-q -s 1 -l 10 -n $((1000000 / scale)) --index)
B=(-q -s 2 -l 12 -n 1000 --fasta --index)
# The B that a signal stops is longer, so that the signal finds it writing when it runs after A.
S=(-q -s 5 -l 12 -n $((300000 / scale)) --fasta --index)
P=(-q -s 3 --fastq -l 150 -n $((200000 / scale)))
R=(-q -s 4 --fastq -l 150 -n $((20000 / scale)))

# Each run alone: its files, its index against the one samtools makes from the file, and how long
# A and P take, in thousandths of a second.
mkdir "$work/ref" && cd "$work/ref" || exit 1
since() { echo $((($(date +%s%N) - $1) / 1000000 + 1)); }
start=$(date +%s%N)
"$cli" "${A[@]}" -o a.fa || fail "a run alone failed"
a_ms=$(since $start)
start=$(date +%s%N)
"$cli" "${P[@]}" -o p1.fq --paired p2.fq || fail "a run alone failed"
p_ms=$(since $start)
"$cli" "${B[@]}" -o b.fa && "$cli" "${S[@]}" -o s.fa || fail "a run alone failed"
"$cli" "${R[@]}" -o r.fq || fail "a run alone failed"
for f in a.fa b.fa s.fa; do
    samtools faidx "$f" --fai-idx "$f.own" && cmp -s "$f.fai" "$f.own" || fail "$f.fai is not samtools' index"
    samtools faidx "$f" 5 > "$f.5" || fail "samtools faidx $f 5"
done
kind=setup

after=0 locked=0 stopped=0
mkdir "$work/t" && cd "$work/t" || exit 1
for ((trial = 1; trial <= trials; trial++)); do
    rm -rf "$work/t" && mkdir "$work/t" && cd "$work/t" || exit 1
    case $((trial % 4)) in
    0 | 1)
        # B on A's output and report while A writes them; every fourth trial a longer B is
        # stopped by a signal at a random moment.
        kind=index
        "$cli" "${A[@]}" -o s.fa --report r.json 2>a.err &
        a=$!
        opened s.fa $a
        # The B that is stopped starts later, often after A's end, and is stopped while it writes.
        pause $((trial % 4 == 1 ? a_ms * 2 : a_ms * 6 / 5))
        if ((trial % 4 == 1)); then
            kind=index_signal
            "$cli" "${S[@]}" -o s.fa --report r.json 2>b.err &
            b=$!
            pause $((a_ms / 3 + 1))
            kill -TERM $b 2>/dev/null
            wait $b
        else
            "$cli" "${B[@]}" -o s.fa --report r.json 2>b.err
        fi
        sb=$?
        wait $a || fail "A failed"
        # The run whose bytes s.fa holds: A's when B was refused; B's when B ran after A; and
        # when a signal stopped B, A's (B stopped before it opened the file), none (B stopped
        # while it wrote its records) or B's whole records (B stopped while it wrote its index or
        # its report, which it then leaves out).
        case $sb in
        0) runs=$([ $kind = index ] && echo b || echo s) ;;
        1) refused b.err || fail "B failed for another reason than the lock"; runs=a ;;
        143) runs="a s none" ;;
        *) fail "B ended with $sb" ;;
        esac
        ref=none
        for r in a b s; do [ -e s.fa ] && [ "$(md5 s.fa)" = "$(md5 ../ref/$r.fa)" ] && ref=$r; done
        [ -e s.fa ] && [ $ref = none ] && fail "s.fa holds the bytes of no run"
        case " $runs " in *" $ref "*) ;; *) fail "s.fa holds the bytes of run $ref, B ended with $sb" ;; esac
        if [ $ref = none ]; then
            [ ! -e s.fa.fai ] && [ ! -e r.json ] || fail "no s.fa, but its side files"
        else
            # A run that completed left both; a stopped one may have left either out.
            if [ $sb != 143 ] || [ $ref = a ]; then
                [ -e s.fa.fai ] && [ -e r.json ] || fail "a side file of run $ref is missing"
            fi
            [ ! -e s.fa.fai ] || cmp -s s.fa.fai ../ref/$ref.fa.fai || fail "s.fa.fai is not the index of run $ref"
            [ ! -e s.fa.fai ] || [ "$(samtools faidx s.fa 5)" = "$(cat ../ref/$ref.fa.5)" ] || fail "samtools faidx s.fa 5"
            [ ! -e r.json ] || "$cli" --check r.json 2>check.err || fail "--check r.json: $(cat check.err)"
        fi
        ;;
    2)
        # B writes as its output the file that A writes its second mates to.
        kind=paired_output
        "$cli" "${P[@]}" -o a.fq --paired b.fq --report ra.json 2>a.err &
        a=$!
        opened a.fq $a
        pause $((p_ms + 1))
        "$cli" "${R[@]}" -o b.fq --report rb.json 2>b.err
        sb=$?
        wait $a || fail "A failed"
        case $sb in
        0) [ "$(md5 b.fq)" = "$(md5 ../ref/r.fq)" ] || fail "B succeeded, but b.fq is not its file"
           "$cli" --check rb.json 2>check.err || fail "--check rb.json: $(cat check.err)" ;;
        1) refused b.err || fail "B failed for another reason than the lock"
           [ "$(md5 b.fq)" = "$(md5 ../ref/p2.fq)" ] || fail "b.fq is not A's second mates"
           "$cli" --check ra.json 2>check.err || fail "--check ra.json: $(cat check.err)" ;;
        *) fail "B ended with $sb" ;;
        esac
        ;;
    3)
        # Two runs name the same second mates' file.
        kind=paired_twice
        "$cli" "${P[@]}" -o a.fq --paired m.fq --report ra.json 2>a.err &
        a=$!
        opened a.fq $a
        pause $((p_ms + 1))
        "$cli" "${R[@]}" -o c.fq --paired m.fq --report rc.json 2>b.err
        sb=$?
        wait $a || fail "A failed"
        case $sb in
        0) "$cli" --check rc.json 2>check.err || fail "--check rc.json: $(cat check.err)" ;;
        1) refused b.err || fail "B failed for another reason than the lock"
           [ ! -e c.fq ] || fail "a refused B left c.fq"
           "$cli" --check ra.json 2>check.err || fail "--check ra.json: $(cat check.err)" ;;
        *) fail "B ended with $sb" ;;
        esac
        ;;
    esac
    # What B did, told at the end so that a reader sees where the trials landed.
    case $sb in 0) after=$((after + 1)) ;; 1) locked=$((locked + 1)) ;; *) stopped=$((stopped + 1)) ;; esac
    # No temporary file of either run is left.
    leftover=$(ls -A | grep '^\.')
    [ -z "$leftover" ] || fail "left $leftover"
done
echo "$trials trials: the second run refused in $locked, run after the first in $after, stopped in $stopped"
