"""Preview latency of the article page in the desktop program, for a 50 KB article (or KB): the time
from the render request (the page's render timer, fired 350 ms after the last keystroke; that
wait is excluded) to the preview frame drawn with the new document, and from the last key to
that. Runs by hand, not as a test:

  xvfb-run -a python3 bench/desktop_preview_latency.py BUILD_DIR [ROUNDS] [KB] [pictures]

With `pictures` the article holds remote pictures on loopback HTTPS hosts that answer late,
fail late and never answer (tools/desktop-test/picture_hosts.py), a few per section.

The page's own path is timed inside the page: the render timer's callback (which sends
`gzh_render` at once), the page's marks around its two commands (when the build has them), the
preview frame getting its new document, and the page's mark of that document parsed and drawn
(never the frame's load event, which waits for every picture). The bridge calls are then timed on their own
through the same bridge, and on the command-line driver's pipe for comparison.
"""
import base64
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

import picture_hosts  # noqa: E402
from driver import STATUS, ArticleDriver, keys, picture_png  # noqa: E402
from harness import free_port_pair, test_env  # noqa: E402

PICTURE_DELAY_S = 12

TARGET_BYTES = 50 * 1024
WARM_UP = 3
PREVIEW_TITLE = "公众号文章预览"


def bench_article(target=TARGET_BYTES, hosts=()):
    """Every common block kind, section after section, up to `target` bytes of UTF-8; with a
    picture of each of `hosts` in every section."""
    parts = ["# 基准测试文章：五十千字节的排版", "> 这是一段导语，用来检验引言框的渲染。"]
    i = 0
    while len("\n\n".join(parts).encode()) < target:
        i += 1
        parts += [
            f"## 第 {i} 节 实践与思考",
            f"这是第 {i} 节的正文。我们在这里讨论**排版的节奏**与*阅读的体验*，并引用 `inline code` 作为对照，"
            "还有==高亮==、++下划线++和~~标记~~。段落里有足够多的中文字符，让关键词提取有事可做，也让全角标点的转换有机会发挥作用。",
            "### 小节",
            "- 第一个要点：清晰的层次\n- 第二个要点：统一的样式\n- 第三个要点：克制的强调",
            "1. 写下初稿\n2. 调整结构\n3. 复制发布",
            f"> 第 {i} 节的引用：好的工具让人专注于内容本身。",
            "```js\nconst section = " + str(i) + ";\nconsole.log(`section ${section}`);\n```",
            f"| 项目 | 说明 |\n| --- | --- |\n| 主题 | 第 {i} 套配色 |\n| 字号 | 十五像素 |",
            *(f"![配图 {i}]({host.url(f's{i}')})" for host in hosts),
            "---",
        ]
    parts += ["## 总结", "排版是阅读的邀请。"]
    return "\n\n".join(parts)


def render_args(markdown):
    """What the page sends for its default options (theme ruvo-green, rule-based keywords)."""
    return {
        "markdown": markdown,
        "theme_id": "ruvo-green",
        "keyword_mode": "heuristic",
        "author": "",
        "bio": "",
        "fullwidth_punct": True,
        "auto_number": True,
        "toc": True,
        "ai_keywords": [],
    }


PAGE_PROBES = """
window.__fired = []; window.__srcdoc = []; window.__loads = []; window.__drawn = [];
window.__keys = [];
window.addEventListener('keydown', () => window.__keys.push(performance.now()), true);
const setTimer = window.setTimeout;
window.setTimeout = function (callback, delay, ...rest) {
  if (delay !== 350 || typeof callback !== 'function') return setTimer.call(window, callback, delay, ...rest);
  return setTimer.call(window, function () { window.__fired.push(performance.now()); return callback.apply(this, arguments); }, delay, ...rest);
};
document.addEventListener('load', (e) => {
  if (!(e.target instanceof HTMLIFrameElement)) return;
  window.__loads.push(performance.now());
  requestAnimationFrame(() => requestAnimationFrame(() => window.__drawn.push(performance.now())));
}, true);
// A new document reaches the frame as a changed srcdoc or as a new frame that carries one.
new MutationObserver((records) => {
  const now = performance.now();
  for (const r of records) {
    const added = r.type === 'childList' && [...r.addedNodes].some((n) => n instanceof HTMLIFrameElement);
    if (added || (r.type === 'attributes' && r.target instanceof HTMLIFrameElement)) window.__srcdoc.push(now);
  }
}).observe(document.body, {subtree: true, childList: true, attributes: true, attributeFilter: ['srcdoc']});
return true;
"""

# The page's marks around its commands (see web/src/pages/article/previewRenderer.ts).
MARKS = ["preview-render-sent", "preview-rendered", "preview-wrapped"]

SPLIT_ROUND = """
const bridge = window.__QUORVEL_BRIDGE__;
const t0 = performance.now();
const rendered = await bridge.invoke('gzh_render', {args: arguments[0]});
const t1 = performance.now();
if (!rendered.ok) return {error: rendered.error};
const wrapped = await bridge.invoke('gzh_wrap_preview', {html: rendered.value.html, title: arguments[1]});
const t2 = performance.now();
if (!wrapped.ok) return {error: wrapped.error};
// The article HTML carried to the shell and refused there before any work (it has no token):
// the web view's message transport alone.
const t3 = performance.now();
await window.webkit.messageHandlers.quorvel.postMessage({cmd: 'gzh_validate', args: {html: rendered.value.html}});
const t4 = performance.now();
return {render: t1 - t0, wrap: t2 - t1, transport: t4 - t3, html: rendered.value.html.length,
        document: wrapped.value.length};
"""


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, -(-p * len(ordered) // 100) - 1))]


def summary(values):
    return (
        f"median {statistics.median(values):6.1f}  p95 {percentile(values, 95):6.1f}  "
        f"min {min(values):6.1f}  max {max(values):6.1f}"
    )


# Resolves once the preview frame has loaded and drawn a document holding the marker; it only
# waits on the page's events, so that no automation command runs while a round is being timed.
AWAIT_PREVIEW = """
const marker = arguments[0];
const frame = () => document.querySelector('.article-preview iframe');
const shows = () => { const f = frame(); return !!f && (f.getAttribute('srcdoc') || '').includes(marker); };
// The page marks each document drawn after its parse; the frame's load event waits for every
// picture and may never come.
const drawnMark = () => performance.getEntriesByName('preview-drawn', 'mark').at(-1)?.startTime ?? -1;
const since = drawnMark();
await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject('the preview never showed ' + marker), 120000);
  const poll = () => {
    if (drawnMark() > since && shows()) { clearTimeout(timer); resolve(); }
    else setTimeout(poll, 5);
  };
  poll();
});
const marks = {};
for (const name of arguments[1]) {
  const entries = performance.getEntriesByName(name, 'mark');
  if (entries.length) marks[name] = entries[entries.length - 1].startTime;
}
marks.drawn = drawnMark();
return [window.__fired, window.__srcdoc, window.__loads, window.__keys, marks];
"""

STAGES = [
    ("timer -> gzh_render sent", "fired", "preview-render-sent"),
    ("gzh_render round trip", "preview-render-sent", "preview-rendered"),
    ("result kept, gzh_wrap_preview round trip", "preview-rendered", "preview-wrapped"),
    ("wrapped -> frame has the new document", "preview-wrapped", "document"),
    ("new document -> parsed and drawn", "document", "drawn"),
]


def web_process(program_pid):
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == program_pid and name.startswith("WebKitWebProces"):
            return int(entry)
    return None


def cpu_ms(program_pid, web_pid):
    """CPU time so far of each thread of the program and of its web process, by (group, tid):
    the program, the web process's main thread and its other threads."""
    times = {}
    for pid, own in ((program_pid, "program"), (web_pid, None)):
        if pid is None:
            continue
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    ns = int(f.read().split()[0])
            except OSError:
                continue
            key = own or ("web main" if int(tid) == pid else "web others")
            times[(key, int(tid))] = ns / 1e6
    return times


def cpu_spent(before, after):
    """The CPU time each group spent between two readings; a thread that ended in between is
    left out (its last time is not known), one that started counts from zero."""
    spent = {"program": 0.0, "web main": 0.0, "web others": 0.0}
    for (key, tid), ms in after.items():
        spent[key] += ms - before.get((key, tid), 0.0)
    return spent


def page_rounds(a, rounds):
    area = "textarea.article-markdown"
    a.s.execute(
        f"const t = document.querySelector('{area}'); t.focus();"
        " t.setSelectionRange(t.value.length, t.value.length); return true;"
    )
    figures = {"drawn": [], "key": [], "to_document": []}
    stages = {name: [] for name, _, _ in STAGES}
    program_pid = a.program.process.pid
    web_pid = web_process(program_pid)
    cpu = {"program": [], "web main": [], "web others": []}
    extra_renders = 0
    for round_no in range(1, WARM_UP + rounds + 1):
        # Letters and digits only: no keyword emphasis or punctuation change splits it.
        marker = f"qzround{round_no}x"
        fired_before = a.s.execute("return window.__fired.length;")
        a.type(area, keys(f"\n\n{marker}"))
        time.sleep(0.15)  # the keystrokes drawn, the render timer not yet fired
        cpu_before = cpu_ms(program_pid, web_pid)
        result = a.s.execute_async(AWAIT_PREVIEW, marker, MARKS)
        cpu_after = cpu_ms(program_pid, web_pid)
        if isinstance(result, dict):
            raise RuntimeError(f"round {round_no}: {result}")
        fired, srcdoc, loads, key_times, marks = result
        if round_no <= WARM_UP:
            continue
        extra_renders += len(fired) - fired_before - 1
        spent = cpu_spent(cpu_before, cpu_after)
        for key in cpu:
            cpu[key].append(spent[key])
        times = {"fired": fired[-1], "document": srcdoc[-1], **marks}
        start = times["fired"]
        figures["drawn"].append(times["drawn"] - start)
        figures["key"].append(times["drawn"] - key_times[-1])
        figures["to_document"].append(times["document"] - start)
        for name, since, until in STAGES:
            if since in times and until in times:
                stages[name].append(times[until] - times[since])
    return figures, stages, cpu, extra_renders


def split_rounds(a, rounds):
    markdown = a.s.execute("return document.querySelector('textarea.article-markdown').value;")
    figures = {"render": [], "wrap": [], "transport": []}
    sizes = None
    for round_no in range(WARM_UP + rounds):
        result = a.s.execute_async(SPLIT_ROUND, render_args(markdown), PREVIEW_TITLE)
        if "error" in result or "thrown" in result:
            raise RuntimeError(str(result))
        sizes = (result["html"], result["document"])
        if round_no >= WARM_UP:
            for key in figures:
                figures[key].append(result[key])
    return figures, markdown, sizes


def pipe_rounds(build, markdown, rounds):
    """The same two commands on quorvel-invoke's pipe: the command layer without the bridge."""
    driver = subprocess.Popen(
        [os.path.join(build, "quorvel-invoke")],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
        encoding="utf-8",
    )
    figures = {"render": [], "wrap": []}
    try:
        for round_no in range(WARM_UP + rounds):
            t0 = time.perf_counter()
            driver.stdin.write(
                json.dumps({"cmd": "gzh_render", "args": {"args": render_args(markdown)}}) + "\n"
            )
            driver.stdin.flush()
            html = json.loads(driver.stdout.readline())["ok"]["html"]
            t1 = time.perf_counter()
            driver.stdin.write(
                json.dumps(
                    {
                        "cmd": "gzh_wrap_preview",
                        "args": {"html": html, "title": PREVIEW_TITLE},
                    }
                )
                + "\n"
            )
            driver.stdin.flush()
            json.loads(driver.stdout.readline())["ok"]
            t2 = time.perf_counter()
            if round_no >= WARM_UP:
                figures["render"].append((t1 - t0) * 1000)
                figures["wrap"].append((t2 - t1) * 1000)
    finally:
        driver.stdin.close()
        driver.wait(timeout=10)
    return figures


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    size = int(sys.argv[3]) * 1024 if len(sys.argv) > 3 else TARGET_BYTES
    with_pictures = len(sys.argv) > 4 and sys.argv[4] == "pictures"
    load_before = os.getloadavg()[0]
    work = tempfile.mkdtemp(prefix="quorvel-latency-")
    env = test_env(work)
    env["NO_AT_BRIDGE"] = "1"
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    a = None
    hosts = {}
    try:
        capabilities = None
        if with_pictures:
            hosts = picture_hosts.start_hosts(
                work,
                base64.b64decode(picture_png(work)),
                {"late": PICTURE_DELAY_S, "fails late": PICTURE_DELAY_S, "never": 0},
            )
            # The hosts' certificate is the run's own; no command waits for the frame's load.
            capabilities = {"acceptInsecureCerts": True, "pageLoadStrategy": "none"}
        a = ArticleDriver(build, env, work, free_port_pair(), "latency", capabilities=capabilities)
        # A round of a large article on a busy machine can outlast the default 30 s.
        a.s.command("POST", "/timeouts", {"script": 180000})
        article = bench_article(size, list(hosts.values()))
        a.s.execute(
            "localStorage.setItem('quorvel-markdown-draft', arguments[0]); return true;",
            article,
        )
        a.s.execute(PAGE_PROBES)
        if not a.open_article_page() or not a.wait_preview(lambda doc: ">总结<" in doc, timeout=300):
            raise RuntimeError(f"the article page did not show the draft: {a.status()!r}")
        page, stages, cpu, extra = page_rounds(a, rounds)
        status = a.status()
        split, markdown, (html_size, document_size) = split_rounds(a, rounds)
        pipe = pipe_rounds(build, markdown, rounds)
        print(
            f"article: {len(markdown.encode())} bytes of Markdown, {html_size} characters of article HTML, "
            f"{document_size} of preview document; status {status!r}"
        )
        print(
            f"machine load (1 min): {load_before:.1f} before, {os.getloadavg()[0]:.1f} after, on {os.cpu_count()} cores"
        )
        print(
            f"rounds: {rounds} (after {WARM_UP} warm-up rounds); times in ms; "
            f"{'with' if with_pictures else 'without'} slow pictures; "
            "target: drawn at a median of at most 70 and a p95 of at most 100"
        )
        print("desktop program, the page's own path:")
        print("  request -> preview frame drawn         ", summary(page["drawn"]))
        print("  last key -> preview frame drawn        ", summary(page["key"]))
        print("  request -> frame has the new document  ", summary(page["to_document"]))
        for name, _, _ in STAGES:
            values = stages[name]
            print(
                f"    {name:41s}",
                summary(values) if values else "(no marks in this build)",
            )
        print("  renders beyond one per pause:", extra)
        print("  CPU time per render (threads of the program and of its web process):")
        for key, values in cpu.items():
            print(f"    {key:41s}", summary(values))
        print("the bridge calls alone, from the page:")
        print("  gzh_render                             ", summary(split["render"]))
        print("  gzh_wrap_preview                       ", summary(split["wrap"]))
        print("  the article HTML to the shell, refused  ", summary(split["transport"]))
        print("the same commands on quorvel-invoke's pipe:")
        print("  gzh_render                             ", summary(pipe["render"]))
        print("  gzh_wrap_preview                       ", summary(pipe["wrap"]))
        if STATUS.match(status or "") is None:
            raise RuntimeError(f"the status line is not a finished render: {status!r}")
        a.close()
        a = None
    finally:
        if a is not None:
            a.abandon()
        for host in hosts.values():
            host.stop()
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
