"""Does a bare web view leave accelerated compositing once nothing on its page needs it? Runs by
hand, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/compositing_probe.py BUILD_DIR
      [--shots FOLDER] [--only NAME ...] [-- PROBE_ARGS ...]

For each variant the page of BUILD_DIR/bench/compositing_probe shows a line of text, then a box
turned in 3-D (which puts the view into compositing), then the variant's element, then the 3-D box
is taken away, and last the variant's element. After each step the view is left alone for a few
seconds and read: the web process's threads (compositing runs on threads of its own, which end
when the view leaves it) and the PSS over the probe's processes. With --shots each step is also
captured with WebKit's compositing borders drawn.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from compositing_checks import BORDER_ROWS, border_rows  # noqa: E402
from desktop_startup import memory_of, process_tree  # noqa: E402

PAGE = os.path.join(HERE, "compositing_probe.html")
SETTLE = float(os.environ.get("PROBE_SETTLE", "4"))  # seconds after a step before the view is read

# name: (probe arguments, the pin put in after the 3-D box)
VARIANTS = {
    "plain": ([], "none"),
    "will-change": ([], "willchange"),
    "backdrop-filter": ([], "backdrop"),
    "filter blur": ([], "filter_blur"),
    "WebGL live": ([], "webgl"),
    "WebGL canvas removed": ([], "webgl_removed"),
    "WebGL lost and removed": ([], "webgl_lost"),
    "WebGL never shown": ([], "webgl_offscreen"),
    "2-D canvas": ([], "canvas2d"),
    "2-D canvas accelerated": (["--setting", "enable-2d-canvas-acceleration=1"], "canvas2d"),
    "position fixed": ([], "fixed"),
    "overflow scroller": ([], "scroller"),
    "scroller, async off": (
        ["--feature", "AsyncOverflowScrolling=0", "--feature", "AsyncFrameScrolling=0"],
        "scroller",
    ),
    "iframe": ([], "iframe"),
    "iframe, async off": (
        ["--feature", "AsyncOverflowScrolling=0", "--feature", "AsyncFrameScrolling=0"],
        "iframe",
    ),
    "animated transform": ([], "anim_transform"),
    "animated opacity": ([], "anim_opacity"),
    "tall page": ([], "tall_page"),
}


class Probe:
    def __init__(self, build, args, env):
        self.process = subprocess.Popen(
            [os.path.join(build, "bench", "compositing_probe"), *args, PAGE],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
            env=env,
        )
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the probe's page did not load")

    def run(self, script):
        self.process.stdin.write(script + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer.startswith("="):
            raise RuntimeError(f"{script}: {answer}")
        return answer[2:]

    def web_process(self):
        for pid in process_tree(self.process.pid):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() == "WebKitWebProces":
                        return pid
            except OSError:
                continue
        return None

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            continue
    return sorted(names)


RELEASE = ["!setting enable-site-specific-quirks=0", "!setting enable-site-specific-quirks=1"]


def reading(probe, shots, label):
    """(composites, PSS in MB, the web process's thread names) once the view has settled."""
    time.sleep(SETTLE)
    threads = thread_names(probe.web_process())
    pss = memory_of(probe.process.pid)[1]
    path = os.path.join(shots, label + ".png")
    # The window is 1440 x 1000, centred on a 1920 x 1200 screen.
    subprocess.run(["import", "-window", "root", "-crop", "1440x1000+240+100", path], check=True)
    subprocess.run(["convert", path, "+repage", path], check=True)
    return border_rows(path) >= BORDER_ROWS, pss, threads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--shots", default=None)
    parser.add_argument("--only", nargs="*")
    argv = sys.argv[1:]
    probe_args = argv[argv.index("--") + 1 :] if "--" in argv else []
    options = parser.parse_args(argv[: len(argv) - len(probe_args) - (1 if probe_args else 0)])
    shots = options.shots or tempfile.mkdtemp(prefix="compositing-probe-")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    env["WEBKIT_SHOW_COMPOSITING_DEBUG_VISUALS"] = "1"
    steps = [
        ("text", None),
        ("3-D box", ["add3d()"]),
        ("+ element", None),
        ("- 3-D box", ["remove3d()"]),
        ("settings handed again", RELEASE),
        ("- element", ["unpin()"]),
    ]
    print(
        "| variant | "
        + " | ".join(name for name, _ in steps)
        + " |\n"
        + "|---" * (len(steps) + 1)
        + "|"
    )
    for name, (args, pin) in VARIANTS.items():
        if options.only and name not in options.only:
            continue
        for released_first in (True, False):
            probe = Probe(options.build, args + probe_args, env)
            cells = []
            try:
                slug = name.replace(" ", "_").replace(",", "")
                order = list(steps)
                if released_first:
                    # The settings handed again while the view composites, before anything goes.
                    order = [steps[0], steps[1], steps[2], steps[4], steps[3], steps[5]]
                for i, (step, scripts) in enumerate(order):
                    if step == "+ element":
                        scripts = [f"pin('{pin}')"]
                    for script in scripts or []:
                        probe.run(script)
                    composited, pss, _ = reading(probe, shots, f"{slug}-{int(released_first)}-{i}")
                    cells.append(f"{'**C**' if composited else 'flat'} {pss:.0f}")
            finally:
                probe.stop()
            label = name + (" (handed, then removed)" if released_first else "")
            names = [step for step, _ in order]
            print(
                f"| {label} | " + " | ".join(f"{n}: {c}" for n, c in zip(names, cells)) + " |",
                flush=True,
            )


if __name__ == "__main__":
    main()
