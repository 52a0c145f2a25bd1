"""The page driver that the desktop check files and the desktop benchmarks share: the program
as a process with the test's HOME and XDG folders, its windows as openbox shows them, a page
session over WebKitWebDriver, and `ArticleDriver`, the page's controls as a writer uses them.
"""
import base64
import json
import os
import re
import subprocess
import time

import webdriver
from harness import run, wait

STATUS = re.compile(r"^leaf (\d+) · 错误 (\d+) · 警告 (\d+)$")
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
ENTER, CTRL, BACKSPACE, NULL = "\uE007", "\uE009", "\uE003", "\uE000"


def visible_windows(pid):
    """The named windows of process `pid` that are shown. (Without --all xdotool matches any of
    the conditions, so a window of another program would count, such as that of the program
    just ended, which stays until the X server has seen it go.)"""
    out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ".")
    return [w for w in out.split() if w]


def main_window(pid):
    for wid in visible_windows(pid):
        if run("xdotool", "getwindowname", wid).strip() == "Quorvel":
            return wid
    return None


GEOMETRY_FIELDS = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")


def read_geometry(wid):
    """(x, y, width, height) of window `wid` as the X server has it and "", or None and what
    xwininfo said instead."""
    try:
        done = subprocess.run(
            ["xwininfo", "-id", str(wid)], capture_output=True, text=True, timeout=30
        )
    except subprocess.TimeoutExpired:
        return None, f"xwininfo -id {wid} did not answer in 30 s"
    values = []
    for key in GEOMETRY_FIELDS:
        match = re.search(re.escape(key) + r":\s+(-?\d+)", done.stdout)
        if match is None:
            said = " ".join((done.stderr or done.stdout).split())[:300]
            return None, f"xwininfo -id {wid} exited {done.returncode}: {said or 'nothing'}"
        values.append(int(match.group(1)))
    return tuple(values), ""


def geometry(wid):
    """(x, y, width, height) of window `wid`; each None when it cannot be read."""
    value, _ = read_geometry(wid)
    return value or (None, None, None, None)


def wait_geometry(wid, wanted, timeout=20):
    """Waits until `wanted((x, y, width, height))` holds for window `wid`: (True, the reading)
    or, when it times out, (False, the last reading or why none could be made)."""
    last = ["no reading"]

    def reached():
        value, error = read_geometry(wid)
        last[0] = str(value) if value else error
        return value is not None and wanted(value)

    return wait(reached, timeout=timeout) is not None, last[0]


def wait_size(wid, size, timeout=20):
    """Waits until window `wid` is `size` (width, height); see wait_geometry."""
    return wait_geometry(wid, lambda g: g[2:] == tuple(size), timeout)


def read_normal_hints(wid):
    """The WM_NORMAL_HINTS property of window `wid` as xprop prints it, or None and what xprop
    said instead."""
    try:
        done = subprocess.run(
            ["xprop", "-id", str(wid), "WM_NORMAL_HINTS"],
            capture_output=True,
            text=True,
            timeout=30,
        )
    except subprocess.TimeoutExpired:
        return None, f"xprop -id {wid} did not answer in 30 s"
    if done.returncode != 0 or "WM_NORMAL_HINTS(WM_SIZE_HINTS)" not in done.stdout:
        said = " ".join((done.stderr + done.stdout).split())[:300]
        return None, f"xprop -id {wid} exited {done.returncode}: {said or 'nothing'}"
    return done.stdout, ""


def wait_normal_hints(wid, wanted, timeout=20):
    """Waits until `wanted(hints text)` holds for window `wid`: (True, the hints) or (False, the
    last hints or why none could be read)."""
    last = ["no reading"]

    def reached():
        value, error = read_normal_hints(wid)
        last[0] = " ".join(value.split()) if value else error
        return value is not None and wanted(value)

    return wait(reached, timeout=timeout) is not None, last[0]


def process_tree(pid):
    """The process `pid` and every process below it (the program's web and network processes)."""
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


class Program:
    """One run of the program with the test's HOME and XDG folders."""

    def __init__(self, binary, env, log_path, automation_port=None, extra_args=()):
        args = [binary, *extra_args]
        env = dict(env)
        if automation_port:
            args.append("--automation")
            env["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{automation_port}"
        self.log = open(log_path, "w")
        self.log_path = log_path
        self.process = subprocess.Popen(args, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def window(self, step=0.2):
        return wait(lambda: main_window(self.process.pid), timeout=30, step=step)

    def exit_code(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None

    def output(self):
        self.log.flush()
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()


def page_session(
    build,
    env,
    work,
    port,
    name,
    extra_args=(),
    binary="quorvel-automation",
    on_map=None,
    capabilities=None,
):
    """The program under automation, logging to NAME.log, with a WebDriver session over port + 1:
    (program, window id, WebKitWebDriver process, session). `on_map(wid)` runs as soon as the
    window is seen, before the session starts; `capabilities` go into the session's request."""
    program = Program(
        os.path.join(build, binary),
        env,
        os.path.join(work, f"{name}.log"),
        automation_port=port,
        extra_args=extra_args,
    )
    wid = program.window(step=0.01 if on_map else 0.2)
    if on_map:
        on_map(wid)
    driver_port = port + 1
    driver = subprocess.Popen(
        ["WebKitWebDriver", f"--port={driver_port}", f"--target=127.0.0.1:{port}"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    session = webdriver.Session(
        driver_port,
        {"alwaysMatch": {"webkitgtk:browserOptions": {}, **(capabilities or {})}},
        alive=lambda: program.process.poll() is None and driver.poll() is None,
    )
    return program, wid, driver, session


def end_session(program, driver, session):
    """Ends a page session: the WebDriver session, its driver, and the program if still running."""
    session.close()
    driver.kill()
    driver.wait()
    if program.process.poll() is None:
        program.process.kill()
    program.process.wait()


def keys(text):
    """WebDriver key text for `text`: line feeds become the Enter key."""
    return text.replace("\n", ENTER)


class ArticleDriver:
    """The automation program with a WebDriver session, and the article page's controls."""

    def __init__(
        self,
        build,
        env,
        work,
        port,
        name,
        extra_args=(),
        binary="quorvel-automation",
        on_map=None,
        capabilities=None,
    ):
        self.program, self.wid, self.driver, self.s = page_session(
            build, env, work, port, name, extra_args, binary, on_map, capabilities
        )

    def element(self, css):
        return self.s.command("POST", "/element", {"using": "css selector", "value": css})[ELEMENT]

    def js(self, script, *args):
        return self.s.execute(script, *args)

    def text(self, css):
        return self.js(
            "const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", css
        )

    def exists(self, css):
        return self.js("return !!document.querySelector(arguments[0]);", css)

    def wait_css(self, css, timeout=15):
        return self.s.wait_for(
            f"return !!document.querySelector({json.dumps(css)});", timeout=timeout
        )

    def resize(self, width, height):
        run("xdotool", "windowsize", self.wid, str(width), str(height))
        return self.s.wait_for(
            f"return innerWidth === {width} && innerHeight === {height};", timeout=10
        )

    def point(self, css):
        """The middle of the element's box in screen coordinates, after scrolling it into view."""
        box = self.js(
            "const e = document.querySelector(arguments[0]);"
            " if (!e) return null;"
            " e.scrollIntoView({block: 'nearest'});"
            " const r = e.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2];",
            css,
        )
        if box is None:
            raise RuntimeError(f"no element {css}")
        x, y, _, _ = geometry(self.wid)
        return x + int(box[0]), y + int(box[1])

    def click(self, css):
        self.s.command("POST", f"/element/{self.element(css)}/click", {})

    def type(self, css, text):
        self.s.command("POST", f"/element/{self.element(css)}/value", {"text": text})

    def replace_text(self, css, text):
        self.click(css)
        self.type(css, CTRL + "a" + NULL + BACKSPACE)
        if text:
            self.type(css, keys(text))

    def in_frame(self, script, *args):
        """Runs `script` in the preview frame's document."""
        self.s.command("POST", "/frame", {"id": {ELEMENT: self.element(".article-preview iframe")}})
        try:
            return self.s.execute(script, *args)
        finally:
            self.s.command("POST", "/frame/parent", {})

    def status(self):
        return self.s.execute(
            "const e = document.querySelector('.article-status');"
            " return e ? e.textContent : null;"
        )

    def preview_document(self):
        return self.s.execute(
            "const f = document.querySelector('.article-preview iframe');"
            " return f ? f.getAttribute('srcdoc') : null;"
        )

    def wait_preview(self, predicate, timeout=20):
        """Waits until the status line is a finished render and `predicate(srcdoc)` holds."""

        def ready():
            status, document = self.status(), self.preview_document()
            return bool(status and STATUS.match(status) and document and predicate(document))

        return wait(ready, timeout=timeout, step=0.1) is not None

    def reload_with_config(self, config):
        """Stores `config` as the program's settings and loads the page again; returns once the
        new document has loaded (a reload asked by script may still show the old one a moment)."""
        self.js(
            "localStorage.setItem('quorvel-config', JSON.stringify({state: arguments[0], version: 0}));"
            " return true;",
            config,
        )
        self.s.command("POST", "/refresh", {})

    def open_article_page(self):
        if not self.s.wait_for(
            "return !!document.querySelector(\".page-rail [data-page='gzh']\");", timeout=30
        ):
            return False
        self.click(".page-rail [data-page='gzh']")
        return self.s.wait_for("return !!document.querySelector('textarea.article-markdown');")

    def screenshot(self, path):
        run("xdotool", "windowactivate", "--sync", self.wid)
        # The page has drawn its latest layout once two animation frames have passed.
        self.s.execute_async(
            "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
        )
        time.sleep(0.5)
        subprocess.run(["import", "-window", self.wid, path], timeout=30)
        return os.path.exists(path) and os.path.getsize(path) > 10000

    def shoot(self, path, pause=1.0):
        """A screenshot in up to three tries `pause` seconds apart: under Xvfb the X window shows
        the web view's frames with a delay, and the first capture of a fresh window may be blank."""
        for _ in range(3):
            time.sleep(pause)
            if self.screenshot(path):
                return True
        return False

    def close(self):
        self.s.execute(
            "setTimeout(() => window.__QUORVEL_BRIDGE__.invoke('plugin:window|close', {}), 200);"
            " return true;"
        )
        code = self.program.exit_code()
        self.abandon()
        return code

    def abandon(self):
        end_session(self.program, self.driver, self.s)


def picture_png(work):
    path = os.path.join(work, "picture.png")
    subprocess.run(
        ["convert", "-size", "320x200", "gradient:#2b6cb0-#f6ad55", path], check=True, timeout=30
    )
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()
