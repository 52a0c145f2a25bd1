"""Memory of the real program left idle, page by page, beside a bare web view with and without
compositing. Runs by hand under an X server, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/desktop_idle_memory.py BUILD_DIR [ROUNDS]
      [OTHER_PROGRAM ...]

Each round starts BUILD_DIR/quorvel (and each OTHER_PROGRAM, another build of it) on a profile of
its own, opens the pages of the rail in turn (the inspiration page first, then materials, article
and cards) and, once a page has been idle for a while, reads the PSS summed over the program's
processes (the web view's included); BUILD_DIR/quorvel runs a second time with compositing
switched off in WebKit (WEBKIT_DISABLE_COMPOSITING_MODE), the program's own floor, where the
galleries' rings draw flat. The round ends with BUILD_DIR/bench/webview_floor, a bare
window with one web view showing a line of text, idle as long, with the web view's accelerated
compositing and without. Medians over the rounds and the load average are printed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from desktop_idle_cpu import RAIL, START, Program  # noqa: E402
from desktop_startup import LEFT, TOP, memory_of  # noqa: E402
from harness import run, test_env  # noqa: E402


def pages_memory(binary, env):
    """PSS in MB by page, each read once the page has been idle for START seconds."""
    program = Program([binary], env)
    figures = {}
    try:
        time.sleep(START)
        program.focus()
        figures["inspiration"] = memory_of(program.process.pid)[1]
        for page, (x, y) in RAIL.items():
            run("xdotool", "mousemove", str(LEFT + x), str(TOP + y))
            run("xdotool", "click", "1")
            run("xdotool", "mousemove", "0", "0")
            time.sleep(START)
            figures[page] = memory_of(program.process.pid)[1]
    finally:
        program.stop()
    return figures


def floor_memory(build, env, args):
    floor = Program([os.path.join(build, "bench", "webview_floor"), *args], env)
    try:
        time.sleep(START)
        return memory_of(floor.process.pid)[1]
    finally:
        floor.stop()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    programs = [os.path.join(build, "quorvel")] + [os.path.abspath(p) for p in sys.argv[3:]]
    never = "the program, compositing never entered"
    work = tempfile.mkdtemp(prefix="quorvel-memory-")
    env = test_env(os.path.join(work, "floor"))
    env["NO_AT_BRIDGE"] = "1"
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    figures = {p: [] for p in programs + [never]}
    floors = {"with compositing": [], "without compositing": []}
    loads = []
    try:
        for r in range(rounds):
            for i, p in enumerate(programs):
                profile = test_env(os.path.join(work, f"profile-{r}-{i}"))
                profile["NO_AT_BRIDGE"] = "1"
                figures[p].append(pages_memory(p, profile))
            profile = test_env(os.path.join(work, f"profile-{r}-never"))
            profile["NO_AT_BRIDGE"] = "1"
            profile["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
            figures[never].append(pages_memory(programs[0], profile))
            floors["with compositing"].append(floor_memory(build, env, []))
            floors["without compositing"].append(floor_memory(build, env, ["--no-compositing"]))
            with open("/proc/loadavg") as f:
                loads.append(f.read().split()[0])
    finally:
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)
    print(f"idle PSS summed over the processes, MB, median of {rounds}; load {', '.join(loads)}")
    for p in programs + [never]:
        print(p)
        for page in figures[p][0]:
            print(f"  {page:<12} {statistics.median(f[page] for f in figures[p]):7.1f}")
    for label, values in floors.items():
        print(f"bare web view {label:<20} {statistics.median(values):7.1f}")


if __name__ == "__main__":
    main()
