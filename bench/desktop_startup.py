"""Start-up of the real program under an X server, watched on the screen, and its resident
memory. Runs by hand, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/desktop_startup.py BUILD_DIR [ROUNDS]
      [OTHER_PROGRAM ...]

A first run on a new profile makes the profile that the timed rounds use. Each round starts
BUILD_DIR/quorvel and watches six parts of the screen with BUILD_DIR/bench/screen_watch: the
title bar, the rail, the page's own content in two parts (the band of its top buttons and hint,
and the home view's centre column with the heading, the prompt chips and the composer), a patch
of the page's background where nothing but the star field draws, and the article preview. A
part counts as drawn at the first moment it shows what it shows once everything has settled.
Then the round opens the article page from the rail and times its first preview the same way,
and once the program has been idle with that page open, adds up the resident memory of the
program's processes (the web view's processes included). One more run on a new profile is timed
for comparison.

The star field comes after the page's content, in a frame of its own. Each part of the page
counts as drawn when it first showed the look it had just before the field's frame (the frame in
which the background patch took its final look), provided that look came with the web view's
first frame of the title bar or later; otherwise, or when the part changed again after the
field, at its final look. The drawn interface is the title bar, the rail and the page's
content; the interface with the star field is timed too, from the page's final looks.

The profile asks for reduced motion (GTK's animations off, which the web view reports to the
page): the chat page's star field then draws one still frame instead of flying, so the page
settles and its drawing can be timed; the field's first frame costs the same either way.

For comparison, the platform's own share: BUILD_DIR/bench/webview_floor, a bare window with one
web view showing a line of text, with the web view's accelerated compositing as the program has
it and without, and painting on the CPU where the program does (no GPU render node). Each round
also starts it both ways and times it to its drawn frame (the band of its text line, watched the
same way); the run ends with its memory, idle as long as the program.

Further programs (other builds of quorvel, with their assets embedded) are timed in the same run,
round for round in turn with BUILD_DIR's, each on a profile of its own, so that the figures
compare under the same machine load.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from driver import main_window, process_tree  # noqa: E402
from harness import run, test_env, wait  # noqa: E402

SCREEN_W, SCREEN_H = 1920, 1200
WIN_W, WIN_H = 1440, 1000
LEFT, TOP = (SCREEN_W - WIN_W) // 2, (SCREEN_H - WIN_H) // 2  # the window opens centred
# Window-relative rectangles: x, y, width, height.
PARTS = {
    "title bar": (0, 0, WIN_W, 34),
    "rail": (0, 36, 62, WIN_H - 36),
    # The page's own content: the band of its top buttons and hint, and the home view's centre
    # column from the eyebrow to the composer's end.
    "page top": (64, 36, WIN_W - 64, 56),
    "page": (364, 330, 776, 424),
    "preview": (780, 110, 600, 400),
    # Below and left of the centre column: the home view's background and the star field only.
    "field": (80, 800, 280, 180),
}
# Changes of two parts at most this far apart in ms were one frame, seen in one pass over the
# parts or in two passes in a row.
SAME_FRAME = 40
# The bare web view's band with its line of text.
FLOOR_PARTS = {"page": (0, 0, WIN_W, 240)}
FLOOR_MODES = (
    ("with accelerated compositing", []),
    ("without accelerated compositing", ["--no-compositing"]),
)
ARTICLE_RAIL_ITEM = (31, 202)  # the third rail entry
SETTLE = 4.0  # seconds without a change in any part before a phase counts as finished
IDLE = 8.0  # seconds with the article page open before memory is read


class Watch:
    """BUILD_DIR/bench/screen_watch over `parts`, rectangles relative to `origin` on the screen
    (the centred window's corner); its lines are read as they come."""

    def __init__(self, binary, seconds, parts=PARTS, origin=(LEFT, TOP)):
        self.names = list(parts)
        args = [binary, str(seconds)]
        for x, y, w, h in parts.values():
            args += [str(origin[0] + x), str(origin[1] + y), str(w), str(h)]
        self.process = subprocess.Popen(
            args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True
        )
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("screen_watch did not start")
        self.changes = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            ms, index, digest = line.split()
            self.changes.append((float(ms), self.names[int(index)], digest))

    def settle(self, quiet, limit):
        """Waits until no part changed for `quiet` seconds, at most `limit` seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            last = self.changes[-1][0] / 1000 if self.changes else 0
            if time.monotonic() - last >= quiet:
                return
            time.sleep(0.1)

    def stop(self):
        """[(ms, part name, hash)] of every change seen."""
        self.process.stdin.close()
        self.reader.join(timeout=10)
        self.process.wait(timeout=10)
        return list(self.changes)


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


def content_drawn_at(changes, part, since, until, first_frame):
    """When a part of the page drew its content, before the star field's frame: the first moment
    at which it showed the look it had just before that frame, where that look came with the web
    view's first frame (`first_frame`, the title bar's) or later. The part's final look where the
    field did not come in a frame of its own after the content."""
    final = drawn_at(changes, part, since, until)
    field = drawn_at(changes, "field", since, until)
    if final is None or field is None:
        return final
    page = [(ms, h) for ms, p, h in changes if p == part and since <= ms <= until]
    frame = next((i for i, (ms, _) in enumerate(page) if ms >= field - SAME_FRAME), None)
    if frame is None or frame == 0 or page[frame][0] > field + SAME_FRAME:
        return final  # no change of the page with the field's frame
    if final > page[frame][0] + SAME_FRAME:
        return final  # the page's content changed after the field came
    before = drawn_at(changes, part, since, page[frame][0] - 0.001)
    if before is None or before < first_frame - SAME_FRAME:
        return final  # the look before the field was the window's, not the page's
    return before


PAGE_PRESENT = 1 << 63
PAGE_FRAME = (1 << 55) - 1


def resident_ranges(pid):
    """(start, end) of the process's mappings that have resident pages, from /proc/PID/smaps."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            field = line.split(None, 1)[0]
            if not field.endswith(":"):
                current = tuple(int(a, 16) for a in field.split("-"))
            elif field == "Rss:" and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


def resident_frames(pid):
    """The physical page frames of the process's resident pages, from /proc/PID/pagemap; None
    where the frame numbers read as 0 (without CAP_SYS_ADMIN)."""
    frames = set()
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in resident_ranges(pid):
            pagemap.seek(start // 4096 * 8)
            data = pagemap.read((end - start) // 4096 * 8)
            for (entry,) in struct.iter_unpack("<Q", data):
                if entry & PAGE_PRESENT:
                    frames.add(entry & PAGE_FRAME)
    if frames and frames <= {0}:
        return None
    return frames


def memory_of(pid):
    """(RSS sum, PSS sum, resident pages of the whole tree with shared ones counted once) in MB
    over the process and its descendants, and their names. The last is None where the frame
    numbers cannot be read."""
    rss = pss = 0
    names = []
    frames = set()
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
            own = resident_frames(p) if frames is not None else None
            frames = frames | own if own is not None else None
        except OSError:
            continue
    tree = len(frames) * 4096 / 2**20 if frames is not None else None
    return rss / 1024, pss / 1024, tree, names


class Round:
    """One run of the program: start to drawn, then the article page to its first preview."""

    def __init__(self, build, program_path, env, log_path, open_article=True):
        self.figures = {}
        run("xdotool", "mousemove", "0", "0")  # no hover effects while it starts
        watch = Watch(os.path.join(build, "bench", "screen_watch"), 60)
        start = time.monotonic() * 1000
        log = open(log_path, "a")
        program = subprocess.Popen([program_path], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            wid = wait(lambda: main_window(program.pid), timeout=30, step=0.05)
            if wid is None:
                raise RuntimeError("the window did not appear")
            watch.settle(SETTLE, 40)
            click = None
            if open_article:
                run(
                    "xdotool",
                    "mousemove",
                    str(LEFT + ARTICLE_RAIL_ITEM[0]),
                    str(TOP + ARTICLE_RAIL_ITEM[1]),
                )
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
            parts = {
                name: drawn_at(changes, name, start, until)
                for name in ("title bar", "rail", "page top", "page", "field")
            }
            if None in parts.values():
                raise RuntimeError(f"a part was never drawn: {parts}")
            parts["page content"] = max(
                content_drawn_at(changes, name, start, until, parts["title bar"])
                for name in ("page top", "page")
            )
            self.figures["parts"] = {name: ms - start for name, ms in parts.items()}
            self.figures["drawn"] = (
                max(parts["title bar"], parts["rail"], parts["page content"]) - start
            )
            self.figures["with field"] = (
                max(parts["title bar"], parts["rail"], parts["page top"], parts["page"]) - start
            )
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


def start_floor(build, env, args):
    """bench/webview_floor started with ARGS, once its window has appeared."""
    floor = subprocess.Popen(
        [os.path.join(build, "bench", "webview_floor"), *args],
        env=env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    if wait(lambda: main_window(floor.pid), timeout=30, step=0.05) is None:
        floor.kill()
        floor.wait()
        raise RuntimeError("the bare web view's window did not appear")
    return floor


def floor_drawn(build, env, args):
    """ms from the start of bench/webview_floor to its drawn frame."""
    run("xdotool", "mousemove", "0", "0")
    watch = Watch(os.path.join(build, "bench", "screen_watch"), 60, FLOOR_PARTS)
    start = time.monotonic() * 1000
    floor = None
    try:
        floor = start_floor(build, env, args)
        watch.settle(SETTLE, 40)
        end = time.monotonic() * 1000
        shown = drawn_at(watch.stop(), "page", start, end)
        if shown is None:
            raise RuntimeError("the bare web view's page was never drawn")
        return shown - start
    finally:
        if floor is not None:
            floor.kill()
            floor.wait()
        if watch.process.poll() is None:
            watch.process.kill()


def floor_memory(build, env, args):
    """memory_of a bare web view (bench/webview_floor) once it has been idle as long as the
    program is before its memory is read."""
    floor = start_floor(build, env, args)
    try:
        time.sleep(SETTLE + IDLE)
        return memory_of(floor.pid)
    finally:
        floor.kill()
        floor.wait()


def memory_lines(memory):
    for label, index in (("RSS summed", 0), ("PSS summed", 1), ("pages, shared once", 2)):
        values = [m[index] for m in memory if m[index] is not None]
        if values:
            print(
                f"    {label:<18} median {statistics.median(values):7.1f} MB"
                f"  max {max(values):7.1f} MB"
            )


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "none within the wait"
    return (
        f"median {statistics.median(values):7.0f}  min {min(values):7.0f}  max {max(values):7.0f}"
    )


def profile_env(folder):
    """The test's HOME and XDG folders under `folder`, with GTK's animations off (the page's
    reduced-motion preference)."""
    env = test_env(folder)
    env["NO_AT_BRIDGE"] = "1"
    gtk = os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0")
    os.makedirs(gtk, exist_ok=True)
    with open(os.path.join(gtk, "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-enable-animations=false\n")
    return env


def gpu_render_node():
    """Whether the machine has a GPU render node, as the program checks at its start."""
    try:
        return any(name.startswith("renderD") for name in os.listdir("/dev/dri"))
    except OSError:
        return False


def report(program, first, used, fresh):
    print(program)
    print("  start to a drawn interface (title bar, rail and the page's content):")
    print("    used profile  ", summary([r.figures["drawn"] for r in used]))
    for part in ("title bar", "rail", "page content"):
        print(f"      {part:<12}", summary([r.figures["parts"][part] for r in used]))
    print("    new profile   ", summary([fresh.figures["drawn"], first.figures["drawn"]]))
    print("  start to the drawn interface with the star field (the page's final look):")
    print("    used profile  ", summary([r.figures["with field"] for r in used]))
    print("      star field  ", summary([r.figures["parts"]["field"] for r in used]))
    print("    new profile   ", summary([fresh.figures["with field"], first.figures["with field"]]))
    print("  the article page opened from the rail to its first preview:")
    print("    used profile  ", summary([r.figures["preview"] for r in used]))
    print("    new profile   ", summary([fresh.figures["preview"]]))
    memory = [r.figures["memory"] for r in used]
    names = sorted(memory[-1][3])
    print(
        f"  resident memory, idle with the article page open, {len(names)} processes"
        f" ({', '.join(names)}):"
    )
    memory_lines(memory)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    programs = [os.path.join(build, "quorvel")] + [os.path.abspath(p) for p in sys.argv[3:]]
    work = tempfile.mkdtemp(prefix="quorvel-startup-")
    envs = [profile_env(os.path.join(work, f"used-{i}")) for i in range(len(programs))]
    wm = subprocess.Popen(
        ["openbox"], env=envs[0], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    log = os.path.join(work, "program.log")
    try:
        first = [Round(build, p, env, log) for p, env in zip(programs, envs)]
        used = [[] for _ in programs]
        floor_env = profile_env(os.path.join(work, "floor"))
        if not gpu_render_node():  # the program then paints on the CPU (unless told otherwise)
            floor_env.setdefault("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")
        floor_times = {label: [] for label, _ in FLOOR_MODES}
        for label, args in FLOOR_MODES:  # the bare view's profile, as a used one
            floor_drawn(build, floor_env, args)
        for _ in range(rounds):
            for i, (p, env) in enumerate(zip(programs, envs)):
                used[i].append(Round(build, p, env, log))
            for label, args in FLOOR_MODES:
                floor_times[label].append(floor_drawn(build, floor_env, args))
        fresh = [
            Round(build, p, profile_env(os.path.join(work, f"fresh-{i}")), log)
            for i, p in enumerate(programs)
        ]
        floors = {label: floor_memory(build, floor_env, args) for label, args in FLOOR_MODES}
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        print(
            f"rounds: {rounds} on a used profile; times in ms from the start of the process;"
            f" load average at the end {load}"
        )
        for i, p in enumerate(programs):
            report(p, first[i], used[i], fresh[i])
            for figure, name in (("drawn", "drawn interface"), ("with field", "with the field")):
                drawn = statistics.median(r.figures[figure] for r in used[i])
                for label, times in floor_times.items():
                    print(
                        f"  {name} / the bare web view {label}:"
                        f" {drawn / statistics.median(times):.2f}x"
                    )
        painting = "on the CPU" if floor_env.get("WEBKIT_SKIA_ENABLE_CPU_RENDERING") else "by GL"
        for label, times in floor_times.items():
            print(
                f"a bare web view to its drawn frame, {label}, painting {painting}, used profile:"
            )
            print("    ", summary(times))
        for label, memory in floors.items():
            print(
                f"a bare web view showing a line of text, {label}, idle, {len(memory[3])} processes:"
            )
            memory_lines([memory])
    finally:
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
