"""Key press to drawn character in the desktop program's text fields, beside a bare web view's
text area in the same run. Runs by hand, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24 -r" python3 bench/desktop_typing_latency.py BUILD_DIR
      [PROGRAM_BUILD_DIR] [KEYS] [CASES]

BUILD_DIR gives the helpers (bench/key_sender, bench/screen_watch, bench/webview_floor) and,
unless PROGRAM_BUILD_DIR gives another build, the program (quorvel-automation). KEYS (20) keys
are timed per field and case, in two blocks with the bare text area's between them, so that both
see the same machine load. CASES picks some of fresh,session,large (all by default).

The bare text area is timed twice, with the web view's accelerated compositing as its default and
without it: the program leaves compositing once its page is still when it paints on the CPU
(no GPU render node, as under Xvfb), and the two ways draw a key at different costs.

Each key is a real key event sent through the X server (XTest, bench/key_sender, which prints
the moment the press reached the server). The character counts as drawn at the first moment the
screen, read back by bench/screen_watch over the caret's line of the field, shows a look it did
not show since the previous key: what a writer sees, including the page's own work on the key,
its layout and paint, the web view's compositing and the window's update on the X server. A
timing inside the page (the input event and the animation frame after it) would leave out the
time the key waits behind a busy page thread and the frame's way to the screen, which are the
delays a writer notices. The caret does not blink (GTK's setting), and a look seen since the
previous key (the caret's other phase) does not count as the new character.

Cases, one program each time with a new profile (the settings point the local model server at
the fake model server of web/tests/fakes):
  fresh      the article editor, the settings dialog's Base URL, the chat composer and the card
             studio's title, a key every 100 ms;
  session    the same fields after a scripted long session: 50 page switches, 100 renders of
             the article, 20 chat answers, the settings dialog opened and closed 20 times;
  60 KB, 500 KB  the article editor holding an article of that size, a key every 420 ms, so that
             the render the page starts 350 ms after a key runs when the next key comes; beside
             bare text areas holding the same text, typed into on a new line at its end.
Across the session the page's live event listeners (by type, and those on nodes no longer in
the document), its live intervals, its element count and the web process's memory are read
before and after.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from desktop_preview_latency import (
    PAGE_PROBES,
    bench_article,
    percentile,
    web_process,
)  # noqa: E402
from desktop_startup import (
    FLOOR_MODES,
    Watch,
    gpu_render_node,
    memory_of,
    profile_env,
    start_floor,
)  # noqa: E402
from driver import ArticleDriver, geometry, visible_windows  # noqa: E402
from harness import FakeService, free_port_pair, run, scripted, wait  # noqa: E402

LETTERS = "thequickbrownfoxjumpsoverthelazydog"
PACE = 0.1  # seconds from key to key
RENDER_PACE = 0.42  # past the page's 350 ms pause before a render
DRAWN_TIMEOUT = 30.0
# The bare text area's first two lines (bench/webview_floor --text-area), window-relative, and
# its last two, where the caret stands in a text area holding an article.
BARE_BAND = (41, 41, 598, 56)
BARE_LAST_BAND = (41, 183, 598, 56)
REPLY = "## 灵感\n\n1. 从**读者的问题**出发\n2. 用一个故事开头"

# Counts what the page holds live from the moment it runs: listeners added and not removed on
# targets not yet collected, by type (a `once` listener counts until it runs; one with a signal
# until the signal aborts), those on nodes no longer in the document, and intervals not cleared.
# A target is held through a WeakRef, so one the page let go drops out once it is collected.
GROWTH_PROBE = """
if (window.__growth) return true;
const listeners = new WeakMap(), targets = [], intervals = new Set();
const key = (type, options) =>
  type + ((typeof options === 'boolean' ? options : !!(options && options.capture)) ? '/c' : '');
const add = EventTarget.prototype.addEventListener;
const remove = EventTarget.prototype.removeEventListener;
const forget = (target, type, options, fn) => {
  const held = listeners.get(target), k = key(type, options);
  if (held && held.get(k)) held.get(k).delete(fn);
};
EventTarget.prototype.addEventListener = function (type, fn, options) {
  if (fn) {
    let held = listeners.get(this);
    if (!held) { listeners.set(this, held = new Map()); targets.push(new WeakRef(this)); }
    const k = key(type, options);
    if (!held.has(k)) held.set(k, new Set());
    if (!held.get(k).has(fn)) {
      held.get(k).add(fn);
      const target = this;
      if (options && options.once) {
        add.call(this, type, () => forget(target, type, options, fn), {once: true, capture: !!options.capture});
      }
      if (options && options.signal) {
        options.signal.addEventListener('abort', () => forget(target, type, options, fn));
      }
    }
  }
  return add.call(this, type, fn, options);
};
EventTarget.prototype.removeEventListener = function (type, fn, options) {
  forget(this, type, options, fn);
  return remove.call(this, type, fn, options);
};
const setInt = window.setInterval, clearInt = window.clearInterval;
window.setInterval = function () { const id = setInt.apply(window, arguments); intervals.add(id); return id; };
window.clearInterval = function (id) { intervals.delete(id); return clearInt.call(window, id); };
window.__growth = () => {
  const live = {}, detachedByNode = {};
  let detached = 0, detachedTargets = 0;
  for (const ref of targets) {
    const t = ref.deref();
    if (!t) continue;
    const gone = t instanceof Node && !t.isConnected;
    let n = 0;
    for (const [k, set] of listeners.get(t)) {
      if (!set.size) continue;
      const type = k.replace('/c', '');
      live[type] = (live[type] || 0) + set.size;
      n += set.size;
      if (gone) detachedByNode[t.nodeName + ':' + type] = (detachedByNode[t.nodeName + ':' + type] || 0) + set.size;
    }
    if (gone && n) { detached += n; detachedTargets += 1; }
  }
  return {listeners: live, detached, detachedTargets, detachedByNode, intervals: intervals.size,
          elements: document.getElementsByTagName('*').length,
          frames: document.querySelectorAll('iframe').length};
};
return true;
"""

# The caret's line of a field in the page's coordinates, [x, y, w, h]: the whole box of a
# one-line field or of a low text area, else a band over the caret's line and the next (where a
# wrapped character goes), found with a copy of the text area's text laid out the same way.
# The caret goes to the end of the text first.
CARET_BAND = """
const e = document.querySelector(arguments[0]);
if (!e) return null;
e.focus();
e.setSelectionRange(e.value.length, e.value.length);
e.scrollIntoView({block: 'nearest'});
if (e.tagName === 'TEXTAREA') e.scrollTop = e.scrollHeight;
const r = e.getBoundingClientRect();
if (e.tagName !== 'TEXTAREA' || r.height <= 120) return [r.left, r.top, r.width, r.height];
const style = getComputedStyle(e);
const copy = document.createElement('div');
for (const p of ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'letterSpacing', 'lineHeight',
                 'textTransform', 'wordSpacing', 'textIndent', 'tabSize', 'wordBreak',
                 'overflowWrap', 'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'])
  copy.style[p] = style[p];
Object.assign(copy.style, {position: 'absolute', visibility: 'hidden', whiteSpace: 'pre-wrap',
  boxSizing: 'border-box', border: '0', left: '0', top: '0', width: e.clientWidth + 'px'});
copy.textContent = e.value;
const caret = document.createElement('span');
caret.textContent = 'x';
copy.appendChild(caret);
document.body.appendChild(copy);
const line = caret.offsetTop - e.scrollTop, height = caret.offsetHeight;
copy.remove();
const top = Math.max(r.top + e.clientTop, r.top + e.clientTop + line - 4);
const bottom = Math.min(r.bottom - e.clientTop, top + 2 * height + 8);
return [r.left, top, r.width, bottom - top];
"""


class KeySender:
    """bench/key_sender: real key events through the X server."""

    def __init__(self, build):
        self.process = subprocess.Popen(
            [os.path.join(build, "bench", "key_sender")],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("key_sender did not start")

    def press(self, key):
        """Sends `key` and gives the moment its press reached the server (ms, monotonic)."""
        self.process.stdin.write(key + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline().strip()
        if not line or line.startswith("error"):
            raise RuntimeError(f"key_sender could not send {key!r}: {line!r}")
        return float(line)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def time_keys(build, sender, band, letters, pace):
    """ms from each key's press to its drawn character in `band` (x, y, w, h on the screen)."""
    watch = Watch(os.path.join(build, "bench", "screen_watch"), 600, {"band": band}, origin=(0, 0))
    try:
        if wait(lambda: watch.changes, timeout=10, step=0.01) is None:
            raise RuntimeError("screen_watch read nothing")
        watch.settle(0.3, 5)
        times = []
        since = len(watch.changes) - 1  # the looks since the previous key's character
        # The first key after the window took the focus is a warm-up: it is left out.
        for n, letter in enumerate(letters[-1] + letters):
            seen = {digest for _, _, digest in watch.changes[since:]}
            start = len(watch.changes)
            pressed = sender.press(letter)

            def drawn():
                for i in range(start, len(watch.changes)):
                    ms, _, digest = watch.changes[i]
                    if ms >= pressed and digest not in seen:
                        return i, ms
                return None

            found = wait(drawn, timeout=DRAWN_TIMEOUT, step=0.001)
            if found is None:
                raise RuntimeError(f"{letter!r} was not drawn within {DRAWN_TIMEOUT} s")
            since, ms = found
            if n:
                times.append(ms - pressed)
            rest = pace - (time.monotonic() * 1000 - pressed) / 1000
            if rest > 0:
                time.sleep(rest)
        return times
    finally:
        watch.stop()


class Bare:
    """The bare web view's text area (bench/webview_floor --text-area), with accelerated
    compositing as the web view's default or without (as the program draws once its page is
    still, when it paints on the CPU); empty, or holding the text of `text_file`, typed into on a
    new line at its end."""

    def __init__(self, build, env, sender, label, args, text_file=None):
        self.build, self.sender, self.label = build, sender, label
        self.holds_text = text_file is not None
        extra = ["--text-file", text_file] if self.holds_text else []
        self.process = start_floor(build, env, ["--text-area", *args, *extra])
        self.wid = wait(lambda: (visible_windows(self.process.pid) or [None])[0], timeout=30)

    def time(self, count, pace):
        run("xdotool", "windowactivate", "--sync", self.wid)
        if self.holds_text:
            self.sender.press("ctrl+End")
            self.sender.press("Return")
            left, top, width, height = BARE_LAST_BAND
        else:
            self.sender.press("ctrl+a")
            self.sender.press("BackSpace")
            left, top, width, height = BARE_BAND
        x, y, _, _ = geometry(self.wid)
        band = (x + left, y + top, width, height)
        return time_keys(self.build, self.sender, band, LETTERS[:count], pace)

    def close(self):
        self.process.kill()
        self.process.wait()


def field_band(a, css):
    """The caret's band of the field on the screen, with the window active and the field
    focused, its caret at the end."""
    run("xdotool", "windowactivate", "--sync", a.wid)
    box = a.js(CARET_BAND, css)
    if box is None:
        raise RuntimeError(f"no field {css}")
    if not a.s.wait_for(
        f"return document.activeElement === document.querySelector({json.dumps(css)});",
        timeout=10,
    ):
        raise RuntimeError(f"{css} did not take the focus")
    a.s.execute_async(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    )
    x, y, _, _ = geometry(a.wid)
    left, top, width, height = (int(v) for v in box)
    return (x + left + 1, y + top + 1, max(1, width - 2), max(1, height - 2))


def open_page(a, page, ready):
    a.click(f".page-rail [data-page='{page}']")
    shown = f".page-rail [data-page='{page}'][aria-current='page']"
    if not a.wait_css(shown, timeout=30) or not a.wait_css(ready, timeout=30):
        raise RuntimeError(f"the {page} page did not show {ready}")


def new_line(a, sender, css):
    """An empty last line in the text area, so that the caret's band holds only what is typed."""
    run("xdotool", "windowactivate", "--sync", a.wid)
    a.js(CARET_BAND, css)
    sender.press("Return")
    if not a.s.wait_for(
        f"return document.querySelector({json.dumps(css)}).value.endsWith('\\n');", timeout=30
    ):
        raise RuntimeError(f"{css} did not take the new line")


def article_editor(a, sender):
    open_page(a, "gzh", "textarea.article-markdown")
    new_line(a, sender, "textarea.article-markdown")
    return "textarea.article-markdown", None


def settings_field(a, sender):
    css = ".settings-panel .settings-base-url"
    a.click(".titlebar-button[data-action='settings']")
    if not a.wait_css(css):
        raise RuntimeError("the settings dialog did not show its Base URL")
    address = a.js(f"return document.querySelector({json.dumps(css)}).value;")

    def close():
        # The local model server's address back, for the chat answers that follow.
        a.js(
            "const e = document.querySelector(arguments[0]);"
            " Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, arguments[1]);"
            " e.dispatchEvent(new Event('input', {bubbles: true})); return true;",
            css,
            address,
        )
        a.s.wait_for(
            f"return document.querySelector({json.dumps(css)}).value === {json.dumps(address)};"
        )
        a.click(".settings-close")
        a.s.wait_for("return !document.querySelector('.settings-panel');")

    return css, close


def chat_composer(a, sender):
    open_page(a, "inspiration", ".chat-input")
    return ".chat-input", None


def card_title(a, sender):
    open_page(a, "card", ".manual-title")
    return ".manual-title", None


FIELDS = [
    ("article editor", article_editor),
    ("settings: Base URL", settings_field),
    ("chat composer", chat_composer),
    ("card studio: title", card_title),
]


def measure(a, bare, sender, build, setup, count, pace):
    """(field's times, {bare mode: bare text area's times}, what the field lacks) in two blocks
    each, in turn."""
    field, bare_times, missing = [], {b.label: [] for b in bare}, []
    half = count // 2
    for block in (LETTERS[:half], LETTERS[half:count]):
        css, close = setup(a, sender)
        band = field_band(a, css)
        field += time_keys(build, sender, band, block, pace)
        # Every key timed is in the field (the warm-up key before them too).
        typed = block[-1] + block
        shown = (
            f"return document.querySelector({json.dumps(css)}).value.endsWith({json.dumps(typed)});"
        )
        if not a.s.wait_for(shown, timeout=10):
            missing.append(
                a.js(f"return document.querySelector({json.dumps(css)}).value.slice(-40);")
            )
        if close:
            close()
        for b in bare:
            bare_times[b.label] += b.time(len(block), pace)
    return field, bare_times, missing


def load():
    return os.getloadavg()[0]


def program(build, program_build, work, name, config=None, draft=None):
    """The automation program on a new profile, its page loaded with `config` and `draft`."""
    env = profile_env(os.path.join(work, name))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini"), "a") as f:
        f.write("gtk-cursor-blink=false\n")
    a = ArticleDriver(program_build, env, work, free_port_pair(), name)
    a.s.wait_for("return !!document.querySelector('.titlebar');", timeout=60)
    if config is not None:
        a.js(
            "localStorage.setItem('quorvel-config', JSON.stringify({state: arguments[0], version: 0}));"
            " window.__beforeReload = true; location.reload(); return true;",
            config,
        )
        ready = "return !window.__beforeReload && !!document.querySelector('.titlebar');"
        if wait(lambda: reloaded(a, ready), timeout=60) is None:
            raise RuntimeError("the page did not load again with the settings")
    if draft is not None:
        a.js("localStorage.setItem('quorvel-markdown-draft', arguments[0]); return true;", draft)
    return a


def reloaded(a, script):
    try:
        return a.s.execute(script)
    except Exception:  # the page is being replaced
        return False


def real_keys(a, sender, css, text):
    """Types `text` (letters, digits, "\n") into the field with real key events."""
    run("xdotool", "windowactivate", "--sync", a.wid)
    a.js(
        "const e = document.querySelector(arguments[0]); e.focus();"
        " e.setSelectionRange(e.value.length, e.value.length); return true;",
        css,
    )
    for char in text:
        sender.press({"\n": "Return", " ": "space"}.get(char, char))


def long_session(a, sender, fake):
    """50 page switches, 100 renders, 20 chat answers, the settings dialog 20 times; the text
    is typed with real key events."""
    switches = renders = answers = 0
    for cycle in range(20):
        open_page(a, "inspiration", ".chat-input")
        switches += 1
        if cycle % 5 == 0:
            a.click(".chat-new")
        before = a.js(
            "return document.querySelectorAll('.chat-message.assistant .chat-copy').length;"
        )
        a.wait_css(".chat-input:not([disabled])")
        real_keys(a, sender, ".chat-input", f"question {cycle} about a title\n")
        if not a.s.wait_for(
            "return document.querySelectorAll('.chat-message.assistant .chat-copy').length"
            f" > {before};",
            timeout=120,
        ):
            raise RuntimeError(f"chat answer {cycle + 1} did not come")
        answers += 1
        a.click(".titlebar-button[data-action='settings']")
        if not a.wait_css(".settings-panel"):
            raise RuntimeError("the settings dialog did not open")
        a.click(".settings-close")
        a.s.wait_for("return !document.querySelector('.settings-panel');")
        open_page(a, "gzh", "textarea.article-markdown")
        switches += 1
        for _ in range(5):
            renders += 1
            marker = f"qzsession{renders}x"
            real_keys(a, sender, "textarea.article-markdown", "\n\n" + marker)
            if not a.wait_preview(lambda doc, m=marker: m in doc, timeout=120):
                raise RuntimeError(f"render {renders} did not reach the preview")
        if cycle < 10:
            open_page(a, "card" if cycle % 2 else "materials", ".page-frame")
            switches += 1
    if len(fake.requests("/api/chat")) < answers:
        raise RuntimeError("the fake model server saw fewer chat requests than answers")
    return switches, renders, answers


def growth(a):
    web = web_process(a.program.process.pid)
    page = a.js("return window.__growth();")
    rss, pss, _, _ = memory_of(web) if web else (None, None, None, None)
    return page, rss, pss


def stats(values):
    return statistics.median(values), percentile(values, 95), max(values)


def report_line(case, field, times, bare, case_load, missing):
    fm, fp, fx = stats(times)
    print(
        f"  {case:8s} {field:20s} median {fm:6.1f}  p95 {fp:6.1f}  max {fx:7.1f}   load {case_load:.1f}",
        flush=True,
    )
    for label, values in bare.items():
        bm, bp, _ = stats(values)
        print(
            f"           bare text area {label:32s} median {bm:6.1f}  p95 {bp:6.1f}"
            f"   ratio median {fm / bm:4.2f}  p95 {fp / bp:4.2f}",
            flush=True,
        )
    for end in missing:
        print(f"           keys missing from the field, which ends {end!r}", flush=True)


def typing_cases(a, bare, sender, build, case, count, pace):
    for name, setup in FIELDS:
        case_load = load()
        times, bare_times, missing = measure(a, bare, sender, build, setup, count, pace)
        report_line(case, name, times, bare_times, case_load, missing)


def session_case(a, bare, sender, build, fake, count):
    """The fields after the long session, and what the page holds before and after it."""
    before = growth(a)
    t0 = time.monotonic()
    switches, renders, answers = long_session(a, sender, fake)
    session_s = time.monotonic() - t0
    after = growth(a)
    typing_cases(a, bare, sender, build, "session", count, PACE)
    print(
        f"long session: {switches} page switches, {renders} renders, {answers} chat answers,"
        f" the settings dialog 20 times, in {session_s:.0f} s",
        flush=True,
    )
    for label, (page, rss, pss) in (("before", before), ("after", after)):
        print(
            f"  {label:6s} web process RSS {rss:.0f} MB, PSS {pss:.0f} MB; page {json.dumps(page)}",
            flush=True,
        )


def large_article(build, program_build, work, env, sender, size, count):
    """The article editor holding an article of `size`, beside bare text areas holding the same
    text."""
    article = bench_article(size)
    text_file = os.path.join(work, f"article-{size // 1024}k.md")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write(article)
    bare, a = [], None
    try:
        for label, args in FLOOR_MODES:
            bare.append(Bare(build, env, sender, f"{label}, holding the article", args, text_file))
        a = program(build, program_build, work, f"article-{size // 1024}k", draft=article)
        a.js(PAGE_PROBES)
        if not a.open_article_page() or not a.wait_preview(lambda d: ">总结<" in d, timeout=300):
            raise RuntimeError(f"the {size // 1024} KB article was not previewed: {a.status()!r}")
        documents = a.js("return window.__srcdoc.length;")
        case_load = load()
        times, bare_times, missing = measure(
            a, bare, sender, build, article_editor, count, RENDER_PACE
        )
        rendered = a.js("return window.__srcdoc.length;") - documents
        label = f"{len(article.encode()) // 1024} KB"
        report_line(label, "article editor", times, bare_times, case_load, missing)
        print(f"           preview documents during its typing: {rendered}", flush=True)
        a.close()
        a = None
    finally:
        if a is not None:
            a.abandon()
        for b in bare:
            b.close()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
    program_build = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else build
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    cases = sys.argv[4].split(",") if len(sys.argv) > 4 else ["fresh", "session", "large"]
    work = tempfile.mkdtemp(prefix="quorvel-typing-")
    env = profile_env(os.path.join(work, "bare"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini"), "a") as f:
        f.write("gtk-cursor-blink=false\n")
    if not gpu_render_node():  # the program then paints on the CPU (unless told otherwise)
        env.setdefault("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    stops = [wm.kill]
    try:
        sender = KeySender(build)
        stops.append(sender.close)
        bare = []
        for label, args in FLOOR_MODES:
            bare.append(Bare(build, env, sender, label, args))
            stops.append(bare[-1].close)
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
        print(
            f"program {os.path.join(program_build, 'quorvel-automation')}; {count} keys per field"
            f" and case; times in ms from key press to drawn character; load is the 1-minute"
            f" average on {os.cpu_count()} cores",
            flush=True,
        )
        a = program(build, program_build, work, "session", config=config)
        stops.append(a.abandon)
        a.js(GROWTH_PROBE)
        if "fresh" in cases:
            typing_cases(a, bare, sender, build, "fresh", count, PACE)
        if "session" in cases:
            session_case(a, bare, sender, build, fake, count)
        a.close()
        stops.remove(a.abandon)
        for size in (60 * 1024, 500 * 1024) if "large" in cases else ():
            large_article(build, program_build, work, env, sender, size, count)
    finally:
        for stop in reversed(stops):
            try:
                stop()
            except Exception as error:  # the rest still stops
                print(f"stopping: {error!r}", file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
