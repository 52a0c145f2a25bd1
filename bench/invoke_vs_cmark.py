"""The driver as a whole process against `cmark-gfm -e table` on the same generated articles
(about 50 KB, 1 MB and 4 MB): wall time of one run each, interleaved round by round so that the
load of the machine falls on both alike. Each size is timed in a block of its own: a 50 KB run
that follows a 4 MB run is slowed by about half a millisecond, by different amounts for the two
programs, and in rounds that mixed the sizes the 50 KB driver run always followed cmark-gfm's
4 MB run. Prints the medians of wall time and of CPU time (user and system, of the process and
its threads), the ratio per size and how the driver's time grows with the input. On a busy
machine the CPU time is the steadier of the two: it leaves out the time spent waiting for a core.

  bench/setup-invoke-bench && python3 bench/invoke_vs_cmark.py BUILD_DIR [ROUNDS]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = [("50 KB", 50 * 1024), ("1 MB", 1_000_000), ("4 MB", 4_000_000)]


def render_line(markdown):
    args = {
        "markdown": markdown,
        "theme_id": "ruvo-green",
        "keyword_mode": "heuristic",
        "author": "作者",
        "bio": "简介",
        "fullwidth_punct": True,
        "auto_number": True,
        "toc": True,
        "ai_keywords": [],
    }
    return json.dumps({"cmd": "gzh_render", "args": {"args": args}}, ensure_ascii=False) + "\n"


def timed(argv, path):
    """Wall time and CPU time (user + system) of one run, in seconds."""
    with open(path, "rb") as source:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=source, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise subprocess.CalledProcessError(child.returncode, argv)
    return wall, usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: invoke_vs_cmark.py BUILD_DIR [ROUNDS]")
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    driver = os.path.join(build, "quorvel-invoke")
    generator = os.path.join(build, "bench", "article_text")
    with tempfile.TemporaryDirectory() as work:
        cases = []
        for label, size in SIZES:
            markdown = subprocess.run(
                [generator, str(size)], check=True, capture_output=True
            ).stdout.decode()
            md_path = os.path.join(work, f"{size}.md")
            line_path = os.path.join(work, f"{size}.jsonl")
            with open(md_path, "w", encoding="utf-8") as f:
                f.write(markdown)
            with open(line_path, "w", encoding="utf-8") as f:
                f.write(render_line(markdown))
            answer = subprocess.run(
                [driver], stdin=open(line_path, "rb"), check=True, capture_output=True
            ).stdout
            if not answer.startswith(b'{"ok":{"html":'):
                sys.exit(f"the driver did not render the {label} article: {answer[:200]!r}")
            cases.append((label, len(markdown.encode()), line_path, md_path))

        times = {(label, who): [] for label, *_ in cases for who in ("driver", "cmark")}
        for label, _, line_path, md_path in cases:
            for _ in range(rounds):
                times[(label, "driver")].append(timed([driver], line_path))
                times[(label, "cmark")].append(timed(["cmark-gfm", "-e", "table"], md_path))

        def median_ms(label, who, which):
            return statistics.median(run[which] for run in times[(label, who)]) * 1000

        print(
            f"{'article':>8} {'bytes':>9} {'driver ms':>10} {'cmark ms':>9} {'ratio':>6}"
            f" {'driver CPU':>11} {'cmark CPU':>10} {'ratio':>6}"
        )
        medians = {}
        for label, size, *_ in cases:
            d, c = median_ms(label, "driver", 0), median_ms(label, "cmark", 0)
            dc, cc = median_ms(label, "driver", 1), median_ms(label, "cmark", 1)
            medians[label] = (size, d)
            print(
                f"{label:>8} {size:>9} {d:>10.1f} {c:>9.1f} {d / c:>6.2f}"
                f" {dc:>11.1f} {cc:>10.1f} {dc / cc:>6.2f}"
            )
        (s1, t1), (s4, t4) = medians["1 MB"], medians["4 MB"]
        print(
            f"driver growth 1 MB -> 4 MB: time x{t4 / t1:.2f} for input x{s4 / s1:.2f} "
            f"(median of {rounds} interleaved rounds)"
        )


if __name__ == "__main__":
    main()
