import errno
import os
import signal
import subprocess
import threading
import time

import numpy as np
import pytest

import quilem

CLI = os.environ["QUILEM_CLI"]


def Row(name, **fields):
    return pytest.param(fields, id=name)


def Cli(args, cwd):
    return subprocess.run([CLI, *args], cwd=cwd, capture_output=True)


def CliRecords(args, cwd):
    """The records quilem-cli writes for `args`, read back from its FASTA on one line, in lower case
    unless `args` ask for capitals."""
    case = [] if "--upper" in args else ["--lower"]
    done = Cli([*args, "-q", "--fasta", "-w", "0", *case, "-o", "-"], cwd)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.decode("ascii").split("\n")[:-1]
    return [(lines[i][1:], lines[i + 1]) for i in range(0, len(lines), 2)]


@pytest.fixture
def files(tmp_path):
    # A genome whose composition and words --like counts, and its shape: names and lengths.
    (tmp_path / "genome.fa").write_text(">chr1\n" + "acgtttgacca" * 40 + "\n>chr2\n" + "ggcgcgatat" * 25 + "\n")
    (tmp_path / "shape.txt").write_text("chrA\t30\nchrB\t1\nchrC\t7\n")
    (tmp_path / "even.txt").write_text("r1\t12\nr2\t12\n")
    return tmp_path


# Each row: the keywords, and the command line's options for the same run.
RUNS = [
    Row("defaults_with_a_seed", kw=dict(seed=0), args=["-s", "0"]),
    Row("length_and_count", kw=dict(length=5, count=2, seed=0), args=["-l", "5", "-n", "2", "-s", "0"]),
    Row("gc_content", kw=dict(length=40, count=9, gc=61, seed=7), args=["-l", "40", "-n", "9", "--gc", "61", "-s", "7"]),
    Row("named_letters_share_the_rest", kw=dict(length=33, count=4, a=10, t=50, seed=3),
        args=["-l", "33", "-n", "4", "-a", "10", "-t", "50", "-s", "3"]),
    Row("rna", kw=dict(length=20, count=3, rna=True, seed=9), args=["-l", "20", "-n", "3", "--rna", "-s", "9"]),
    Row("capitals", kw=dict(length=20, count=3, upper=True, seed=9), args=["-l", "20", "-n", "3", "--upper", "-s", "9"]),
    Row("slice_from_a_first_record", kw=dict(length=12, count=3, first_record=70000, seed=5),
        args=["-l", "12", "-n", "3", "--first-record", "70000", "-s", "5"]),
    Row("threads", kw=dict(length=50000, count=40, threads=3, seed=11),
        args=["-l", "50000", "-n", "40", "-j", "3", "-s", "11"]),
    Row("composition_like_a_file", kw=dict(length=60, count=5, like="genome.fa", seed=2),
        args=["-l", "60", "-n", "5", "--like", "genome.fa", "-s", "2"]),
    Row("markov_chain_of_order_2", kw=dict(length=60, count=5, like="genome.fa", order=2, seed=2),
        args=["-l", "60", "-n", "5", "--like", "genome.fa", "--order", "2", "-s", "2"]),
    Row("shaped_like_a_genome", kw=dict(shape="shape.txt", seed=4), args=["--shape", "shape.txt", "-s", "4"]),
    Row("length_0_writes_no_record", kw=dict(length=0, count=5, seed=1), args=["-l", "0", "-n", "5", "-s", "1"]),
]


@pytest.mark.parametrize("row", RUNS)
def TestGenerateGivesTheLettersOfTheCommandLine(row, files, monkeypatch):
    monkeypatch.chdir(files)
    assert quilem.generate(**row["kw"]) == CliRecords(row["args"], files)


@pytest.mark.parametrize("row", [r for r in RUNS if r.id != "shaped_like_a_genome"])
def TestLettersAreTheRowsOfGenerate(row, files, monkeypatch):
    monkeypatch.chdir(files)
    rows = quilem.letters(**row["kw"])
    records = CliRecords(row["args"], files)
    assert rows.dtype == np.uint8
    assert rows.shape == (len(records), len(records[0][1]) if records else 0)
    assert [bytes(r).decode("ascii") for r in rows] == [letters for _, letters in records]


def TestLettersOfAShapeOfOneLength(files, monkeypatch):
    monkeypatch.chdir(files)
    rows = quilem.letters(shape="even.txt", seed=8)
    assert [bytes(r).decode() for r in rows] == [s for _, s in CliRecords(["--shape", "even.txt", "-s", "8"], files)]
    with pytest.raises(ValueError, match="letters: record chrB is 1 long and record chrA is 30"):
        quilem.letters(shape="shape.txt", seed=8)


def TestThreadsGiveTheSameBytes():
    # Long records are cut into pieces that the threads draw apart, and short ones into items.
    for length, count in [(300_000, 9), (90, 40_000)]:
        one = quilem.letters(length=length, count=count, seed=17, threads=1)
        for threads in [2, 3, 8]:
            assert np.array_equal(quilem.letters(length=length, count=count, seed=17, threads=threads), one), threads


# write(): the file the command line writes, byte for byte, with the files beside it.
WRITES = [
    Row("default_layout", kw=dict(length=30, count=4, seed=1), args=["-l", "30", "-n", "4", "-s", "1"], beside=[]),
    Row("fasta_with_its_index", kw=dict(length=130, count=5, seed=2, fasta=True, index=True),
        args=["-l", "130", "-n", "5", "-s", "2", "--fasta", "--index"], beside=[".fai"]),
    Row("fastq_with_a_quality", kw=dict(length=50, count=3, seed=3, fastq=True, quality="5"),
        args=["-l", "50", "-n", "3", "-s", "3", "--fastq", "--quality", "5"], beside=[]),
    Row("upper_case_prefix_and_width", kw=dict(length=25, count=3, seed=4, upper=True, prefix="read_", width=10),
        args=["-l", "25", "-n", "3", "-s", "4", "--upper", "--prefix", "read_", "-w", "10"], beside=[]),
    Row("fasta_in_lower_case", kw=dict(length=25, count=3, seed=4, fasta=True, lower=True),
        args=["-l", "25", "-n", "3", "-s", "4", "--fasta", "--lower"], beside=[]),
    Row("layout_by_the_name_of_a_fasta_file", file="reads.fa", kw=dict(length=90, count=3, seed=4),
        args=["-l", "90", "-n", "3", "-s", "4"], beside=[]),
    Row("desktop_layout_for_a_fasta_name", file="reads.fa", kw=dict(length=90, count=3, seed=4, desktop=True),
        args=["-l", "90", "-n", "3", "-s", "4", "--desktop"], beside=[]),
    Row("compressed_with_its_indexes", kw=dict(length=5000, count=20, seed=5, fasta=True, compress=True, index=True),
        args=["-l", "5000", "-n", "20", "-s", "5", "--fasta", "--compress", "--index"], beside=[".fai", ".gzi"]),
    Row("compressed_at_a_level", kw=dict(length=700, count=7, seed=6, compress=True, level=6),
        args=["-l", "700", "-n", "7", "-s", "6", "--compress", "--level", "6"], beside=[]),
]


@pytest.mark.parametrize("row", WRITES)
def TestWriteMakesTheFileOfTheCommandLine(row, tmp_path):
    # Both files have the same name in folders of their own, since the name may choose the layout.
    name = row.get("file", "records.out")
    (tmp_path / "py").mkdir()
    (tmp_path / "cli").mkdir()
    quilem.write(tmp_path / "py" / name, **row["kw"])
    done = Cli([*row["args"], "-q", "-o", name], tmp_path / "cli")
    assert done.returncode == 0, done.stderr
    for suffix in ["", *row["beside"]]:
        assert (tmp_path / "py" / (name + suffix)).read_bytes() == (tmp_path / "cli" / (name + suffix)).read_bytes()


def TestWritePairsAndAReportThatTheCommandLineChecks(tmp_path):
    quilem.write(tmp_path / "r1.fq", length=100, count=6, seed=12, fastq=True, paired=tmp_path / "r2.fq",
                 report=tmp_path / "run.json")
    done = Cli(["-l", "100", "-n", "6", "-s", "12", "--fastq", "--paired", "c2.fq", "-q", "-o", "c1.fq"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "r1.fq").read_bytes() == (tmp_path / "c1.fq").read_bytes()
    assert (tmp_path / "r2.fq").read_bytes() == (tmp_path / "c2.fq").read_bytes()
    check = Cli(["--check", "run.json"], tmp_path)
    assert check.returncode == 0, check.stderr
    assert b"agrees with the report" in check.stderr


# Refusals in the command line's own words: the line it prints after its name, the options
# spelled long, as the keywords hand them over.
REFUSALS = [
    Row("length_not_a_number", kw=dict(length="x"), args=["--length", "x"]),
    Row("length_past_32_bits", kw=dict(length=2**32), args=["--length", str(2**32)]),
    Row("percents_past_100", kw=dict(a=60, c=60), args=["-a", "60", "-c", "60"]),
    Row("gc_past_100", kw=dict(gc=101), args=["--gc", "101"]),
    Row("percent_with_a_fraction", kw=dict(a=12.5), args=["-a", "12.5"]),
    Row("seed_too_large", kw=dict(seed=2**32), args=["--seed", str(2**32)]),
    Row("order_without_like", kw=dict(order=2), args=["--order", "2"]),
    Row("threads_too_many", kw=dict(threads=65), args=["--threads", "65"]),
    Row("shape_with_a_length", kw=dict(shape="shape.txt", length=5), args=["--shape", "shape.txt", "--length", "5"]),
    Row("like_a_file_that_is_no_fasta", kw=dict(like="shape.txt"), args=["--like", "shape.txt"]),
]


@pytest.mark.parametrize("row", REFUSALS)
def TestRefusalsAreValueErrorsInTheCommandLinesWords(row, files, monkeypatch):
    monkeypatch.chdir(files)
    done = Cli([*row["args"], "-o", "-"], files)
    assert done.returncode == 2
    words = "\n".join(line.removeprefix("quilem-cli: ") for line in done.stderr.decode().splitlines())
    with pytest.raises(ValueError) as raised:
        quilem.generate(**row["kw"])
    assert str(raised.value) == words


@pytest.mark.parametrize("row", [
    Row("folder_missing", call=lambda d: quilem.write(d / "no" / "x.fa", seed=1), errno=errno.ENOENT, file="no/x.fa"),
    Row("disk_full", call=lambda d: quilem.write("/dev/full", count=10000, seed=1), errno=errno.ENOSPC,
        file="/dev/full"),
    Row("output_is_a_folder", call=lambda d: quilem.write(d, seed=1), errno=errno.EISDIR, file=""),
    Row("like_missing", call=lambda d: quilem.generate(like=d / "none.fa"), errno=errno.ENOENT, file="none.fa"),
    Row("shape_missing", call=lambda d: quilem.letters(shape=d / "none.fai"), errno=errno.ENOENT, file="none.fai"),
])
def TestFileFailuresAreOSErrorsWithErrnoAndName(row, tmp_path):
    with pytest.raises(OSError) as raised:
        row["call"](tmp_path)
    assert raised.value.errno == row["errno"], raised.value
    assert str(raised.value.filename).endswith(row["file"]) or str(tmp_path) == str(raised.value.filename)


def TestAFailedWriteKeepsWholeRecordsAsTheCommandLineSays(tmp_path):
    with pytest.raises(OSError) as raised:
        quilem.write("/dev/full", length=50, count=100000, seed=1)
    assert "/dev/full: No space left on device" in str(raised.value)


# A run of about 10 TB into /dev/null: minutes of work, stopped at once by Ctrl-C.
HUGE = dict(length=100_000_000, count=100_000, seed=1, threads=2)


@pytest.mark.filterwarnings("ignore::RuntimeWarning")
def TestCtrlCStopsALongCall(tmp_path):
    timer = threading.Timer(0.3, lambda: signal.pthread_kill(threading.main_thread().ident, signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        quilem.write("/dev/null", **HUGE)
    assert time.monotonic() - start < 60


@pytest.mark.filterwarnings("ignore::RuntimeWarning")
def TestOtherThreadsRunDuringALongCall():
    # The call releases the interpreter's lock: this thread counts while the run goes on.
    ticks = 0
    stop = threading.Event()

    def Count():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1
            time.sleep(0.001)

    counter = threading.Thread(target=Count)
    counter.start()
    try:
        quilem.write("/dev/null", length=100_000_000, count=100, seed=1, threads=1)
    finally:
        stop.set()
        counter.join()
    assert ticks > 20
