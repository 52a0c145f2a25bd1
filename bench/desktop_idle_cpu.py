"""CPU use of the real program left idle, page by page, beside a bare web view. Runs by hand under
an X server, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/desktop_idle_cpu.py BUILD_DIR [SECONDS]
      [OTHER_PROGRAM ...]

The profile keeps GTK's animations on, so the page animates as a user sees it. Each program starts
on a profile of its own and, once started, is measured for SECONDS (default 10) in each state: the
inspiration page with the window focused, then unfocused (another window takes the focus), then
minimised, and each other page of the rail with the window focused. The figure is the CPU time of
the program's process tree (the web view's processes included) in per cent of one core. The bare
web view (BUILD_DIR/bench/webview_floor) idles as long beside it. Further programs (other builds of
quorvel) are measured in the same run, one after the other.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from desktop_startup import LEFT, TOP  # noqa: E402
from driver import main_window, process_tree  # noqa: E402
from harness import run, test_env, wait  # noqa: E402

# Seconds after the window appears, and after each page opens, before its measurement: on a loaded
# machine the start-up's own work (the pages fetched ahead, the star field's set-up) and a page's
# first layout outlast 6 s, which then read as idle CPU.
START = 15.0
RAIL = {"materials": (31, 131), "article": (31, 202), "cards": (31, 273)}


def cpu_seconds(pid):
    hz = os.sysconf("SC_CLK_TCK")
    total = 0
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            continue
    return total / hz


def share(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds * 100


class Program:
    def __init__(self, args, env):
        self.process = subprocess.Popen(
            args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        self.wid = wait(lambda: main_window(self.process.pid), timeout=30, step=0.05)
        if self.wid is None:
            raise RuntimeError(f"{args[0]}: the window did not appear")

    def focus(self):
        run("xdotool", "windowactivate", "--sync", self.wid)

    def stop(self):
        self.process.kill()
        self.process.wait()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    programs = [os.path.join(build, "quorvel")] + [os.path.abspath(p) for p in sys.argv[3:]]
    work = tempfile.mkdtemp(prefix="quorvel-idle-")
    envs = []
    for i in range(len(programs)):
        env = test_env(os.path.join(work, f"profile-{i}"))
        env["NO_AT_BRIDGE"] = "1"
        envs.append(env)
    wm = subprocess.Popen(
        ["openbox"], env=envs[0], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    figures = {p: {} for p in programs}
    running = []
    try:
        run("xdotool", "mousemove", "0", "0")
        for p, env in zip(programs, envs):
            program = Program([p], env)
            running.append(program)
            time.sleep(START)
            program.focus()
            figures[p]["inspiration, focused"] = share(program.process.pid, seconds)
            other = subprocess.Popen(["xmessage", "-center", "focus elsewhere"], env=env)
            wait(lambda: run("xdotool", "search", "--pid", str(other.pid)).split(), timeout=10)
            for wid in run("xdotool", "search", "--pid", str(other.pid)).split():
                run("xdotool", "windowactivate", wid)
            time.sleep(1.0)
            figures[p]["inspiration, unfocused"] = share(program.process.pid, seconds)
            other.kill()
            other.wait()
            run("xdotool", "windowminimize", "--sync", program.wid)
            time.sleep(1.0)
            figures[p]["inspiration, minimised"] = share(program.process.pid, seconds)
            program.focus()
            for page, (x, y) in RAIL.items():
                run("xdotool", "mousemove", str(LEFT + x), str(TOP + y))
                run("xdotool", "click", "1")
                run("xdotool", "mousemove", "0", "0")
                time.sleep(START)
                figures[p][f"{page}, focused"] = share(program.process.pid, seconds)
            program.stop()
            running.remove(program)
        floor = Program([os.path.join(build, "bench", "webview_floor")], envs[0])
        running.append(floor)
        time.sleep(START)
        floor_share = share(floor.process.pid, seconds)
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        print(
            f"idle CPU in % of one core over {seconds:.0f} s per state; load average at the end {load}"
        )
        for p in programs:
            print(p)
            for state, value in figures[p].items():
                print(f"  {state:<24} {value:6.1f} %")
        print(f"a bare web view showing a line of text, idle: {floor_share:6.1f} %")
    finally:
        for program in running:
            program.stop()
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
