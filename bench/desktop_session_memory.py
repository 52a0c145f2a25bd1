"""What the real program's page and web process keep across a long session. Runs by hand under
an X server, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/desktop_session_memory.py BUILD_DIR
      [PROGRAM_BUILD_DIR]

The session is bench/desktop_typing_latency.py's (50 page switches, 100 renders of the article,
20 chat answers against the fake model server, the settings dialog opened and closed 20 times,
the text typed with real key events). Read before and after it, and after the web process has
sat idle and collected its JavaScript garbage: the page's live event listeners (by type, those
on nodes no longer in the document), intervals, elements and frames; the web process's PSS split
into its kinds of mapping (unnamed anonymous memory, the malloc heap, shared memory, files).
The PSS read after the collection includes the garbage made to force it (some 60 MB), and freed
malloc memory stays in the process until it is trimmed: that reading is for the page's counts.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from desktop_preview_latency import web_process  # noqa: E402
from desktop_startup import gpu_render_node, profile_env  # noqa: E402
from desktop_typing_latency import (  # noqa: E402
    GROWTH_PROBE,
    REPLY,
    KeySender,
    long_session,
    open_page,
    program,
)
from harness import FakeService, scripted  # noqa: E402

IDLE_S = 20


def mappings(pid):
    """PSS in MB by kind of mapping of `pid`, from /proc/PID/smaps."""
    kinds = {}
    name = ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):  # a mapping's header
                path = " ".join(fields[5:])
                if path == "":
                    name = "anonymous"
                elif path == "[heap]":
                    name = "malloc heap"
                elif path.startswith("/memfd:") or path.startswith("/dev/shm"):
                    name = "shared memory " + path.split(" ")[0].split("/")[-1].split(":")[0]
                elif path.startswith("/dev/"):
                    name = "device " + path
                elif path.startswith("["):
                    name = path
                else:
                    name = "files"
            elif fields[0] == "Pss:":
                kinds[name] = kinds.get(name, 0) + int(fields[1]) / 1024
    return kinds


def reading(a, label):
    web = web_process(a.program.process.pid)
    page = a.js("return window.__growth();")
    kinds = mappings(web) if web else {}
    total = sum(kinds.values())
    split = ", ".join(f"{k} {v:.0f}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1]))
    print(f"{label}: web process PSS {total:.0f} MB ({split})", flush=True)
    print(f"  page {json.dumps(page)}", flush=True)
    return total, page


# Garbage made in the page until a canary that only a full collection frees is gone: the canary
# is held until a fresh object has been collected (an eden collection, after which the canary
# is old), then only through a WeakRef. Each step is a task of its own, since a WeakRef keeps
# what it deref'ed alive to the end of the task.
GARBAGE = """
const junk = [];
for (let i = 0; i < 100000; i++) junk.push({i, s: 'x' + i});
for (let i = 0; i < 8; i++) junk.push(new ArrayBuffer(8 << 20));
return window[arguments[0]].deref() === undefined;
"""


def collect(a):
    """A full garbage collection in the page."""
    a.js("window.__gcCanary = {held: [1, 2, 3]}; window.__gcYoung = new WeakRef({}); return true;")
    for step in ("__gcYoung", "__gcOld"):
        if step == "__gcOld":
            a.js("window.__gcOld = new WeakRef(window.__gcCanary); delete window.__gcCanary;")
        for _ in range(200):
            if a.js(GARBAGE, step):
                break
        else:
            raise RuntimeError(f"no garbage collection freed the canary {step}")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    program_build = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else build
    work = tempfile.mkdtemp(prefix="quorvel-session-memory-")
    env = profile_env(os.path.join(work, "wm"))
    if not gpu_render_node():
        env.setdefault("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    stops = [wm.kill]
    try:
        sender = KeySender(build)
        stops.append(sender.close)
        fake = FakeService(
            work, "fakeModelServer.mjs", *scripted("*=" + json.dumps({"reply": REPLY}))
        )
        stops.append(fake.stop)
        config = {
            "llmConfig": {"provider": "ollama", "baseUrl": fake.origin, "model": "fake-small"},
            "providerConfigs": {"ollama": {"baseUrl": fake.origin, "model": "fake-small"}},
            "fallbacks": [],
            "theme": "dark",
        }
        a = program(build, program_build, work, "session", config=config)
        stops.append(a.abandon)
        a.js(GROWTH_PROBE)
        for page, ready in (
            ("materials", ".page-frame"),
            ("gzh", "textarea.article-markdown"),
            ("card", ".page-frame"),
            ("inspiration", ".chat-input"),
        ):
            open_page(a, page, ready)
        time.sleep(IDLE_S)
        reading(a, "before, every page opened once, idle")
        collect(a)
        reading(a, "  the same, garbage collected")
        t0 = time.monotonic()
        switches, renders, answers = long_session(a, sender, fake)
        print(
            f"long session: {switches} page switches, {renders} renders, {answers} chat answers,"
            f" the settings dialog 20 times, in {time.monotonic() - t0:.0f} s;"
            f" load {os.getloadavg()[0]:.1f}",
            flush=True,
        )
        open_page(a, "inspiration", ".chat-input")
        reading(a, "after the session")
        time.sleep(IDLE_S)
        reading(a, "after it, idle")
        collect(a)
        reading(a, "  the same, garbage collected")
        a.close()
        stops.remove(a.abandon)
    finally:
        for stop in reversed(stops):
            try:
                stop()
            except Exception as error:  # the rest still stops
                print(f"stopping: {error!r}", file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
