"""Checks that nothing a file hands the real program holds its window, and that its stack-overflow
report works with the web view loaded (run by scripts/test-desktop inside xvfb-run, under
openbox). A pipe at the window-theme file: the window still shows. A picked picture replaced by a
pipe or by a link to another picture: refused, while the main thread goes on answering; put back,
it is read again. An overflow planted on the main thread and on a worker of the test program: the
report's line naming the thread, and the end by the fault; another fault planted on the main
thread ends the process by the fault with no report. The web view's process killed: the program's
log names its end. Saves no screenshot.

  python3 shell_guard_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import signal
import subprocess
import sys
import threading

import harness
import webdriver
from driver import ArticleDriver, process_tree, visible_windows
from harness import check, run, wait

HINT = os.path.join("com.quorvel.app", "window-theme")


def release_fifo(path):
    """Lets a reader held in the pipe's open go: a writer comes and goes, the reader reads the
    end of the file."""
    try:
        os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
    except OSError:
        pass


class Rescue:
    """Releases the pipe at `path` unless `done()` is called within `seconds`, so that a held
    program ends and the check fails instead of hanging."""

    def __init__(self, path, seconds=60):
        self.fired = False
        self._done = threading.Event()

        def watch():
            if not self._done.wait(seconds):
                self.fired = True
                release_fifo(path)

        self._thread = threading.Thread(target=watch, daemon=True)
        self._thread.start()

    def done(self):
        self._done.set()
        self._thread.join()
        return not self.fired


def pick_file(w, path):
    """Opens the page's open dialog and picks `path` in it by its location bar; the dialog's
    answer."""
    w.js(
        "window.__picked = window.__QUORVEL_BRIDGE__.invoke('plugin:dialog|open', "
        "{defaultPath: arguments[0], filters: []}); return true;",
        path,
    )
    pid = w.program.process.pid
    dialogs = wait(lambda: [d for d in visible_windows(pid) if d != w.wid], timeout=20)
    if not dialogs:
        return None
    # The keys go to the focused window: GTK ignores those sent to a window by name. A dialog
    # still settling may miss them, so they are typed again while it stays open.
    for _ in range(3):
        run("xdotool", "windowactivate", "--sync", dialogs[0])
        run("xdotool", "key", "ctrl+l")
        run("xdotool", "type", "--delay", "20", path)
        run("xdotool", "key", "Return")
        if wait(lambda: dialogs[0] not in visible_windows(pid), timeout=10):
            break
    return w.s.execute_async("return await window.__picked;")


def from_path(w, path):
    return w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:image|from_path', "
        "{path: arguments[0]});",
        path,
    )


def image_size(w, answer):
    if not answer or not answer.get("ok"):
        return None
    return w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:image|size', {rid: arguments[0]});",
        answer["value"],
    )


def theme_pipe_start(r):
    """A pipe at the theme file, nobody writing it: the window shows all the same. Returns the
    running window, or None."""
    hint = os.path.join(r.env["XDG_CONFIG_HOME"], HINT)
    os.makedirs(os.path.dirname(hint), mode=0o700, exist_ok=True)
    os.mkfifo(hint, 0o600)
    rescue = Rescue(hint)
    seen = []

    def on_map(wid):
        if wid:
            seen.append(rescue.done())

    try:
        w = r.window(ArticleDriver, "guard-pipe", on_map=on_map)
    finally:
        rescue.done()
    check("with a pipe at the window-theme file the window shows", seen == [True])
    check("the page loads", w.wait_css(".titlebar [data-action='theme']", timeout=30) is True)
    return w


def picked_picture_checks(r, w):
    picture = os.path.join(r.work, "picked.png")
    other = os.path.join(r.work, "other.png")
    kept = os.path.join(r.work, "kept.png")
    for path, size in ((picture, "320x200"), (other, "16x16")):
        subprocess.run(["convert", "-size", size, "xc:#2b6cb0", path], check=True, timeout=30)
    picked = pick_file(w, picture)
    check(
        "the open dialog returns the picked picture",
        picked == {"ok": True, "value": picture},
        str(picked),
    )
    first = from_path(w, picture)
    check(
        "the picked picture is read",
        image_size(w, first) == {"ok": True, "value": {"width": 320, "height": 200}},
        str(first),
    )

    # Replaced by a pipe: the command is refused and the main thread answers meanwhile.
    os.rename(picture, kept)
    os.mkfifo(picture, 0o600)
    rescue = Rescue(picture)
    try:
        both = w.s.execute_async(
            "const bridge = window.__QUORVEL_BRIDGE__;"
            "const held = bridge.invoke('plugin:image|from_path', {path: arguments[0]});"
            "const version = await bridge.invoke('plugin:app|version', {});"
            "return {version, picture: await held};",
            picture,
        )
    except Exception as error:  # the main thread held past the script's time-out
        both = {"error": repr(error)}
    free = rescue.done()
    check(
        "a pipe in the picked picture's place holds neither the command nor the window",
        free and both.get("version", {}).get("ok") is True,
        str(both),
    )
    check(
        "and the pipe is refused as not the picked file",
        both.get("picture") == {"ok": False, "error": "forbidden path: " + picture},
        str(both),
    )

    os.remove(picture)
    os.symlink(other, picture)
    linked = from_path(w, picture)
    check(
        "a link to another picture in its place is refused",
        linked == {"ok": False, "error": "forbidden path: " + picture},
        str(linked),
    )
    os.remove(picture)
    os.rename(kept, picture)
    back = from_path(w, picture)
    check(
        "the picked picture put back is read again",
        image_size(w, back) == {"ok": True, "value": {"width": 320, "height": 200}},
        str(back),
    )


def planted_fault_checks(r, fault, thread, line):
    """A fault planted by the test program's own command once the page has loaded and answered
    commands: the process ends by SIGSEGV, with `line` on standard error (None: no report)."""
    name = f"guard-{fault}-{thread}"
    w = r.window(ArticleDriver, name)
    w.wait_css(".titlebar [data-action='theme']", timeout=30)
    version = w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});"
    )
    check(
        f"before the {fault} on the {thread} thread the page answers",
        version.get("ok"),
        str(version),
    )
    try:
        w.js(
            "window.__QUORVEL_BRIDGE__.invoke('plant_fault', {fault: arguments[0], thread: arguments[1]});"
            " return true;",
            fault,
            thread,
        )
    except webdriver.WebDriverError:
        pass  # the program may end before the script's answer comes back
    code = w.program.exit_code(timeout=60)
    output = w.program.output()
    reports = [l for l in output.splitlines() if "has overflowed its stack" in l]
    check(
        f"the {fault} on the {thread} thread ends the process by the fault",
        code == -signal.SIGSEGV,
        f"exit {code}",
    )
    if line is None:
        check(
            f"the {fault} on the {thread} thread is not reported as an overflow",
            not reports,
            str(reports),
        )
    else:
        check(
            f"the overflow on the {thread} thread is reported in one line",
            reports == [line],
            str(reports),
        )
    w.abandon()


def web_process_end_checks(r):
    """The web view's process killed under the window: the program's error stream says so."""
    w = r.window(ArticleDriver, "guard-web-process")
    w.wait_css(".titlebar [data-action='theme']", timeout=30)

    def name(pid):
        try:
            with open(f"/proc/{pid}/comm") as f:
                return f.read().strip()
        except OSError:
            return ""

    web = [p for p in process_tree(w.program.process.pid) if name(p).startswith("WebKitWebProces")]
    check("the window has its web process", len(web) >= 1, str(web))
    for pid in web:
        os.kill(pid, signal.SIGKILL)
    line = "quorvel: the web view's process ended: it crashed"
    check(
        "a web process that ends is named in the program's log",
        wait(lambda: line in w.program.output(), timeout=30),
        w.program.output()[-500:],
    )
    w.abandon()


def guard_run(r):
    w = theme_pipe_start(r)
    picked_picture_checks(r, w)
    r.close_window(w, "after the pipes")
    planted_fault_checks(r, "overflow", "main", "quorvel: thread 'main' has overflowed its stack")
    planted_fault_checks(
        r, "overflow", "worker", "quorvel: thread 'task-worker' has overflowed its stack"
    )
    planted_fault_checks(r, "wild", "main", None)
    web_process_end_checks(r)


if __name__ == "__main__":
    sys.exit(harness.main("shell guard", guard_run))
