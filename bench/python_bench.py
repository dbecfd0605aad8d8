"""Times the Python package quilem side by side with what a Python user would take otherwise.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py --cli build/cli/quilem-cli --work build

Rows, each the best of a few runs:
  * the dinucleotide shuffle of 10,000 one-hot records of 200 letters: quilem.shuffle, esl-shuffle -d
    (Debian's infernal) of the same records as a FASTA file, and a plain numpy reference written here;
  * quilem.letters(count=65000, length=100) against quilem-cli writing the same letters to a file;
  * one_hot of the same 10,000 records against numpy's table lookup.
A row whose program or function is missing says so and is left out. The figures are printed, never
checked: speed is measured here, not asserted in a test.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import quilem

ESL_SHUFFLE_PLACES = ["/usr/lib/x86_64-linux-gnu/infernal/examples/easel/miniapps/esl-shuffle"]


def Best(call, repeats=5):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def Row(name, seconds, against=None):
    line = f"  {name:<58} {seconds * 1000:10.1f} ms"
    if against is not None:
        line += f"   {against / seconds:7.1f} times as fast"
    print(line, flush=True)


def EslShuffle():
    found = shutil.which("esl-shuffle")
    if found:
        return found
    return next((p for p in ESL_SHUFFLE_PLACES if os.access(p, os.X_OK)), None)


# The numpy reference: the uniform shuffle that keeps every dinucleotide's count (Altschul and
# Erickson's), a sequence at a time. The last edge out of each letter but the last letter is drawn
# until they form a tree towards the last letter; the other edges out of each letter are put in a
# random order before it; the walk from the first letter then takes each letter's edges in turn.
def ReferenceDinucleotideShuffle(codes, rng):
    n = len(codes)
    if n < 3:
        return codes.copy()
    last = codes[-1]
    outs = [codes[1:][codes[:-1] == v] for v in range(4)]
    while True:
        lastEdge = {}
        for v in range(4):
            if v != last and len(outs[v]):
                lastEdge[v] = rng.integers(len(outs[v]))
        reaches = True
        for v in lastEdge:
            seen, u = set(), v
            while u != last:
                if u in seen:
                    reaches = False
                    break
                seen.add(u)
                u = outs[u][lastEdge[u]]
            if not reaches:
                break
        if reaches:
            break
    order = []
    for v in range(4):
        edges = outs[v]
        if v in lastEdge:
            keep = np.delete(edges, lastEdge[v])
            order.append(list(rng.permutation(keep)) + [edges[lastEdge[v]]])
        else:
            order.append(list(rng.permutation(edges)))
    out = np.empty(n, np.uint8)
    out[0] = u = codes[0]
    taken = [0, 0, 0, 0]
    for i in range(1, n):
        nxt = order[u][taken[u]]
        taken[u] += 1
        out[i] = u = nxt
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="quilem-cli")
    parser.add_argument("--work", default=None, help="folder for the files the rows write")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="python-bench.", dir=args.work)
    try:
        Bench(args, work)
    finally:
        shutil.rmtree(work)


def Bench(args, work):
    count, length = 10_000, 200
    rng = np.random.default_rng(1)
    letters = np.frombuffer(b"acgt", np.uint8)[rng.integers(0, 4, size=(count, length))]
    oneHot = quilem.one_hot(letters)
    print(f"quilem {quilem.__version__}, Python {sys.version.split()[0]}, numpy {np.__version__}")

    print(f"dinucleotide shuffle of {count:,} one-hot records of {length} letters:")
    fasta = os.path.join(work, "records.fa")
    with open(fasta, "wb") as f:
        for i, row in enumerate(letters):
            f.write(b">%d\n%s\n" % (i + 1, row.tobytes()))
    esl = EslShuffle()
    eslTime = None
    if esl:
        eslTime = Best(lambda: subprocess.run([esl, "-d", "--seed", "7", "-o", os.path.join(work, "esl.fa"), fasta],
                                              check=True, stdout=subprocess.DEVNULL))
        Row("esl-shuffle -d of the records as a FASTA file", eslTime)
    else:
        print("  esl-shuffle: not found (Debian's infernal), left out")
    table = np.full(256, 255, np.uint8)
    table[np.frombuffer(b"acgt", np.uint8)] = np.arange(4, dtype=np.uint8)

    def Reference():
        r = np.random.default_rng(7)
        codes = oneHot.argmax(axis=2).astype(np.uint8)
        out = np.stack([ReferenceDinucleotideShuffle(row, r) for row in codes])
        return np.eye(4, dtype=np.uint8)[out]

    referenceTime = Best(Reference, repeats=1)
    Row("numpy reference (one sequence at a time)", referenceTime)
    if hasattr(quilem, "shuffle"):
        shuffleTime = Best(lambda: quilem.shuffle(oneHot, k=2, seed=7))
        Row("quilem.shuffle(one_hot, k=2)", shuffleTime)
        if eslTime:
            Row("  against esl-shuffle -d", shuffleTime, against=eslTime)
        Row("  against the numpy reference", shuffleTime, against=referenceTime)
    else:
        print("  quilem.shuffle: not in this build, left out")

    print(f"one-hot of the same {count:,} records:")
    numpyTime = Best(lambda: np.eye(4, dtype=np.uint8)[table[letters]])
    Row("numpy table lookup", numpyTime)
    oneHotTime = Best(lambda: quilem.one_hot(letters))
    Row("quilem.one_hot", oneHotTime, against=numpyTime)

    print("65,000 records of 100 letters:")
    output = os.path.join(work, "letters.txt")
    cliTime = Best(lambda: subprocess.run([args.cli, "-q", "-s", "7", "-l", "100", "-n", "65000", "-o", output],
                                          check=True))
    Row("quilem-cli -l 100 -n 65000 -o FILE", cliTime)
    if hasattr(quilem, "letters"):
        lettersTime = Best(lambda: quilem.letters(count=65000, length=100, seed=7))
        Row("quilem.letters(count=65000, length=100)", lettersTime, against=cliTime)
    else:
        print("  quilem.letters: not in this build, left out")


if __name__ == "__main__":
    main()
