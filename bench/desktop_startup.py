"""Start-up of the real program under an X server, watched on the screen, and its resident
memory. Runs by hand, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/desktop_startup.py BUILD_DIR [ROUNDS]

A first run on a new profile makes the profile that the timed rounds use. Each round starts
BUILD_DIR/quorvel and watches four parts of the screen with BUILD_DIR/bench/screen_watch: the
title bar, the rail, a band of the page and the article preview. A part counts as drawn at the
first moment it shows what it shows once everything has settled. Then the round opens the
article page from the rail and times its first preview the same way, and once the program has
been idle with that page open, adds up the resident memory of the program's processes (the web
view's processes included). One more run on a new profile is timed for comparison.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from article_checks import test_env  # noqa: E402
from desktop_checks import main_window, run, wait  # noqa: E402

SCREEN_W, SCREEN_H = 1920, 1200
WIN_W, WIN_H = 1440, 1000
LEFT, TOP = (SCREEN_W - WIN_W) // 2, (SCREEN_H - WIN_H) // 2  # the window opens centred
# Window-relative rectangles: x, y, width, height.
PARTS = {
    "title bar": (0, 0, WIN_W, 34),
    "rail": (0, 36, 62, WIN_H - 36),
    "page": (64, 36, WIN_W - 64, 240),
    "preview": (780, 110, 600, 400),
}
ARTICLE_RAIL_ITEM = (31, 202)  # the third rail entry
SETTLE = 4.0  # seconds without a change in any part before a phase counts as finished
IDLE = 8.0  # seconds with the article page open before memory is read


class Watch:
    def __init__(self, binary, seconds):
        args = [binary, str(seconds)]
        for x, y, w, h in PARTS.values():
            args += [str(LEFT + x), str(TOP + y), str(w), str(h)]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("screen_watch did not start")

    def stop(self):
        """[(ms, part name, hash)] of every change seen."""
        self.process.stdin.close()
        out = self.process.stdout.read()
        self.process.wait(timeout=10)
        names = list(PARTS)
        changes = []
        for line in out.splitlines():
            ms, index, digest = line.split()
            changes.append((float(ms), names[int(index)], digest))
        return changes


def drawn_at(changes, part, since, until):
    """The first moment in [since, until] at which `part` showed the look it had at `until`."""
    seen = [(ms, h) for ms, p, h in changes if p == part and ms <= until]
    if not seen:
        return None
    final = seen[-1][1]
    for ms, h in seen:
        if h == final and ms >= since:
            return ms
    return None


def process_tree(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo += children.get(p, [])
    return tree


def memory_of(pid):
    """(RSS sum, PSS sum) in MB over the process and its descendants, and their names."""
    rss = pss = 0
    names = []
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
            with open(f"/proc/{p}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            continue
    return rss / 1024, pss / 1024, names


class Round:
    """One run of the program: start to drawn, then the article page to its first preview."""

    def __init__(self, build, env, log_path, open_article=True):
        self.figures = {}
        run("xdotool", "mousemove", "0", "0")  # no hover effects while it starts
        watch = Watch(os.path.join(build, "bench", "screen_watch"), 60)
        start = time.monotonic() * 1000
        log = open(log_path, "a")
        program = subprocess.Popen([os.path.join(build, "quorvel")], env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
        try:
            wid = wait(lambda: main_window(program.pid), timeout=30, step=0.05)
            if wid is None:
                raise RuntimeError("the window did not appear")
            time.sleep(SETTLE)
            click = None
            if open_article:
                run("xdotool", "mousemove", str(LEFT + ARTICLE_RAIL_ITEM[0]), str(TOP + ARTICLE_RAIL_ITEM[1]))
                click = time.monotonic() * 1000
                run("xdotool", "click", "1")
                time.sleep(IDLE)
                self.figures["memory"] = memory_of(program.pid)
            end = time.monotonic() * 1000
            changes = watch.stop()
            if os.environ.get("STARTUP_TRACE"):
                for ms, part, digest in changes:
                    print(f"  {ms - start:8.0f} {part} {digest}", file=sys.stderr)
            until = click if click is not None else end
            parts = {name: drawn_at(changes, name, start, until) for name in ("title bar", "rail", "page")}
            if None in parts.values():
                raise RuntimeError(f"a part was never drawn: {parts}")
            self.figures["parts"] = {name: ms - start for name, ms in parts.items()}
            self.figures["drawn"] = max(parts.values()) - start
            if click is not None:
                shown = drawn_at(changes, "preview", click, end)
                # None: no new preview within IDLE seconds.
                self.figures["preview"] = None if shown is None or shown == click else shown - click
            run("xdotool", "windowactivate", "--sync", wid)
            run("xdotool", "key", "alt+F4")
            program.wait(timeout=20)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            if watch.process.poll() is None:
                watch.process.kill()
            log.close()


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "none within the wait"
    return f"median {statistics.median(values):7.0f}  min {min(values):7.0f}  max {max(values):7.0f}"


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="quorvel-startup-")
    env = test_env(work)
    env["NO_AT_BRIDGE"] = "1"
    fresh_env = test_env(os.path.join(work, "fresh"))
    fresh_env["NO_AT_BRIDGE"] = "1"
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    log = os.path.join(work, "program.log")
    try:
        first = Round(build, env, log)
        used = [Round(build, env, log) for _ in range(rounds)]
        fresh = Round(build, fresh_env, log)
        print(f"rounds: {rounds} on a used profile; times in ms from the start of the process")
        print("start to a drawn interface (title bar, rail and page):")
        print("  used profile  ", summary([r.figures["drawn"] for r in used]))
        for part in ("title bar", "rail", "page"):
            print(f"    {part:<12}", summary([r.figures["parts"][part] for r in used]))
        print("  new profile   ", summary([fresh.figures["drawn"], first.figures["drawn"]]))
        print("the article page opened from the rail to its first preview:")
        print("  used profile  ", summary([r.figures["preview"] for r in used]))
        print("  new profile   ", summary([fresh.figures["preview"]]))
        rss = [r.figures["memory"][0] for r in used]
        pss = [r.figures["memory"][1] for r in used]
        names = sorted(used[-1].figures["memory"][2])
        print(f"resident memory, idle with the article page open, {len(names)} processes ({', '.join(names)}):")
        print(f"  RSS summed    median {statistics.median(rss):7.1f} MB  max {max(rss):7.1f} MB")
        print(f"  PSS summed    median {statistics.median(pss):7.1f} MB  max {max(pss):7.1f} MB")
    finally:
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
