"""Checks of the inspiration chat page in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). HOME and the XDG folders point at a temporary folder; the
shared fake model server (web/tests/fakes/fakeModelServer.mjs) plays the local model server.

A writer opens the program on the chat page at 900 x 600, sees the home view over the star field,
points the local model server at the fake, asks a question and watches the answer stream in,
starts ten new chats in a row, and looks at both views in both languages and colour themes.
Saves SCREENSHOT_DIR/chat-{home,conversation}-{zh,en}-{dark,light}.png and prints the web
process's CPU use while the home view idles.

  python3 chat_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import os
import subprocess
import sys
import time

import harness
from driver import ENTER, ArticleDriver, geometry
from harness import check, run, scripted, wait
from webdriver import WebDriverError

REPLY = "## 灵感清单\n\n1. 从**读者的问题**出发\n2. 用一个故事开头\n\n> 先写，再改。"
PROMPT = "你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。"

# A moving field draws into a WebGL canvas on the page; a still one shows its frame in a 2-D
# canvas (`drawn`: the share of its pixels that are not transparent).
FIELD = """
    const f = document.querySelector('.chat-home .deep-space-background');
    const c = f && f.querySelector('canvas');
    const two = c && c.getContext('2d', { willReadFrequently: true });
    const gl = c && !two && (c.getContext('webgl2') || c.getContext('webgl'));
    let drawn = null;
    if (two && c.width && c.height) {
      const d = two.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n += 1;
      drawn = n / (c.width * c.height);
    }
    return { field: f ? f.dataset.field : null, canvas: !!c, kind: two ? '2d' : gl ? 'webgl' : null,
             lost: gl ? gl.isContextLost() : null, drawn,
             width: c ? c.width : 0, height: c ? c.height : 0 };
"""


def field_drawn(field):
    """A live WebGL canvas, or a still frame drawn over most of a 2-D one."""
    if field.get("kind") == "webgl":
        return field.get("field") in ("on", "still") and field.get("lost") is False
    return field.get("kind") == "2d" and field.get("field") == "still" and field["drawn"] > 0.5


def wait_field(s, timeout):
    """FIELD once the field has drawn (a moving one once its shaders are ready), else its
    last reading after `timeout` seconds."""
    last = {}

    def drawn():
        last.update(s.execute(FIELD))
        return field_drawn(last)

    wait(drawn, timeout=timeout, step=0.2)
    return last


def web_process_ticks(pid):
    """CPU ticks of the program and its web processes."""
    total = 0
    for child in [str(pid)] + run("pgrep", "-P", str(pid)).split():
        try:
            with open(f"/proc/{child}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total


def cpu_share(pid, seconds=5.0):
    hz = os.sysconf("SC_CLK_TCK")
    before = web_process_ticks(pid)
    time.sleep(seconds)
    return (web_process_ticks(pid) - before) / hz / seconds * 100


def reloaded(s, script):
    """The value of `script`, or False while the page is still being replaced."""
    try:
        return s.execute(script)
    except WebDriverError:
        return False


MOTION = """
    const star = document.querySelector('.support-star');
    return { motion: document.documentElement.dataset.motion, field: document.querySelector(
               '.deep-space-background').dataset.field,
             still: !!document.querySelector('.support-star-layer.support-star-still'),
             state: star ? getComputedStyle(star).animationPlayState : null };
"""


def motion_checks(a):
    """Xvfb has no GPU: the field and the flying star stand still; animations pause while
    another window has the focus and run again when the window has it back."""
    s = a.s
    shown = s.execute(MOTION)
    check(
        "without a GPU the star field and the flying star stand still",
        shown.get("field") == "still" and shown.get("still"),
        str(shown),
    )
    check(
        "the focused window's animations run",
        shown.get("motion") == "on" and shown.get("state") == "running",
        str(shown),
    )
    other = subprocess.Popen(["xmessage", "-center", "elsewhere"])
    try:
        windows = wait(
            lambda: run("xdotool", "search", "--pid", str(other.pid)).split(), timeout=15
        )
        for wid in windows or []:
            run("xdotool", "windowactivate", wid)
        paused = s.wait_for(
            "return document.documentElement.dataset.motion === 'paused';", timeout=15
        )
        left = s.execute(MOTION)
        check(
            "with another window focused every animation is paused",
            paused and left.get("state") == "paused",
            str(left),
        )
    finally:
        other.kill()
        other.wait()
    run("xdotool", "windowactivate", a.wid)
    check(
        "the animations run again when the window has the focus back",
        s.wait_for("return document.documentElement.dataset.motion === 'on';", timeout=15),
        str(s.execute(MOTION)),
    )


# The part of the last question that shows (its bubble clipped by the scrolling column) and
# whether the top buttons overlap it.
LONG_QUESTION_LAYOUT = """
    const bubbles = document.querySelectorAll('.chat-message.user .chat-bubble');
    const bubble = bubbles[bubbles.length - 1].getBoundingClientRect();
    const scroll = document.querySelector('.chat-scroll').getBoundingClientRect();
    const b = document.querySelector('.chat-top-buttons').getBoundingClientRect();
    const shown = { top: Math.max(bubble.top, scroll.top), bottom: Math.min(bubble.bottom, scroll.bottom),
                    left: Math.max(bubble.left, scroll.left), right: Math.min(bubble.right, scroll.right) };
    const covered = shown.top < b.bottom && b.top < shown.bottom && shown.left < b.right && b.left < shown.right;
    return { shown, buttons: { top: b.top, bottom: b.bottom, left: b.left, right: b.right }, covered };
"""


def ask(a, question):
    a.click(".chat-input")
    a.type(".chat-input", question + ENTER)


def chat_checks(a, shots, fake):
    s = a.s
    check("the title bar is there", s.wait_for("return !!document.querySelector('.titlebar');"))
    run("xdotool", "windowsize", a.wid, "900", "600")
    check(
        "the window takes 900 x 600",
        wait(lambda: geometry(a.wid)[2:] == (900, 600), timeout=10) is not None,
    )
    check(
        "the program opens on the chat page's home view",
        s.wait_for("return !!document.querySelector('.chat-home .chat-heading');"),
    )
    # The field's script comes after the first frame.
    check(
        "the star field's canvas is there",
        s.wait_for(
            "return !!document.querySelector('.chat-home .deep-space-background canvas');",
            timeout=30,
        ),
    )
    field = wait_field(s, timeout=30)
    check(
        "the star field draws into a live WebGL canvas, or shows its still frame",
        field_drawn(field),
        str(field),
    )
    check(
        "the drawing buffer follows the view's size",
        field.get("width", 0) > 500 and field.get("height", 0) > 400,
        str(field),
    )
    # A web view that draws too slowly (software GL under Xvfb) keeps a still frame after 2 s.
    time.sleep(3.0)
    mode = s.execute("return document.querySelector('.deep-space-background').dataset.field;")
    share = cpu_share(a.program.process.pid)
    print(
        f"INFO star field {mode}; CPU of the program and its web processes, home view idle: {share:.1f} %",
        flush=True,
    )
    # The flying star's layer animates by itself; the field is measured without it.
    s.execute(
        "const st = document.createElement('style'); st.id = 'no-star-layer';"
        " st.textContent = '.support-star-layer { display: none; }'; document.head.appendChild(st);"
    )
    time.sleep(1.0)
    field_share = cpu_share(a.program.process.pid)
    s.execute("document.getElementById('no-star-layer').remove();")
    print(f"INFO without the flying star's layer: {field_share:.1f} %", flush=True)
    # A moving field is capped in its frames and a still one draws nothing more: either way
    # the idle field stays light, and a field that moves on the CPU fails here.
    check(
        "the idle star field stays light on the CPU",
        field_share < 25,
        f"{mode}, {field_share:.1f} %",
    )
    motion_checks(a)

    # The local model server at the fake; the page reads the settings when it starts.
    s.execute(
        "localStorage.setItem('quorvel-config', JSON.stringify({ state: {"
        " llmConfig: { provider: 'ollama', baseUrl: arguments[0], model: 'fake-small' },"
        " providerConfigs: { ollama: { baseUrl: arguments[0], model: 'fake-small' } },"
        " fallbacks: [], theme: 'dark' }, version: 0 }));"
        " window.__beforeReload = true; location.reload();",
        fake.origin,
    )
    check(
        "the model selector offers the configured model after the reload",
        wait(
            lambda: reloaded(
                s,
                "return !window.__beforeReload"
                " && document.querySelector('.chat-model')?.value === 'ollama::fake-small';",
            )
        ),
    )
    check(
        "a screenshot of the home view (zh, dark)",
        a.shoot(os.path.join(shots, "chat-home-zh-dark.png"), pause=1.5),
    )

    ask(a, "帮我想一个公众号选题")
    streamed = s.wait_for(
        "return !!document.querySelector('.chat-message.assistant .chat-copy');", timeout=30
    )
    answer = s.execute(
        "const e = document.querySelector('.chat-message.assistant .chat-answer');"
        " return e ? { text: e.innerText, heading: e.querySelector('h2')?.textContent,"
        " strong: e.querySelector('strong')?.textContent } : null;"
    )
    check(
        "the answer streams in and renders as Markdown",
        streamed and answer and answer.get("heading") == "灵感清单" and answer.get("strong") == "读者的问题",
        str(answer),
    )
    chats = fake.requests("/api/chat")
    check(
        "the page asked the local model server with the bare system prompt",
        chats
        and chats[-1]["body"]["messages"]
        == [{"role": "system", "content": PROMPT}, {"role": "user", "content": "帮我想一个公众号选题"}],
        str(chats[-1]["body"] if chats else None)[:300],
    )
    stored = s.execute("return JSON.parse(localStorage.getItem('my-app-chat-history'));")
    check(
        "the session is stored",
        stored and stored["state"]["sessions"][0]["messages"][1]["content"] == REPLY,
        str(stored)[:300],
    )
    check(
        "a screenshot of the conversation (zh, dark)",
        a.shoot(os.path.join(shots, "chat-conversation-zh-dark.png"), pause=1.5),
    )

    kept = True
    for cycle in range(10):
        a.click(".chat-new")
        home = s.wait_for(
            "return !!document.querySelector('.chat-home .deep-space-background canvas');",
            timeout=10,
        )
        field = wait_field(s, timeout=10)
        kept = kept and home and field_drawn(field)
        if not kept:
            check(f"the star field is back after new chat {cycle + 1}", False, str(field))
            break
        ask(a, f"第 {cycle + 1} 个问题")
        if not s.wait_for(
            "return !!document.querySelector('.chat-message.assistant .chat-copy');", timeout=30
        ):
            kept = False
            check(f"answer {cycle + 1} arrives", False)
            break
    check("ten new chats in a row keep the star field", kept)
    sessions = s.execute(
        "return JSON.parse(localStorage.getItem('my-app-chat-history')).state.sessions.length;"
    )
    check("each chat is its own stored session", sessions == 11, str(sessions))

    # A long question in the last chat: once its answer is in and the end marker is in view,
    # the question's top has scrolled out of the conversation, which ends below the buttons.
    ask(a, "，".join(f"第 {i + 1} 句：一个很长的问题" for i in range(150)))
    check(
        "the long question is answered and its top has scrolled out of view",
        s.wait_for(
            "return document.querySelectorAll('.chat-message.assistant').length === 2"
            " && !!document.querySelector('.chat-message.assistant .chat-copy')"
            " && document.querySelectorAll('.chat-message.user .chat-bubble')[1]"
            ".getBoundingClientRect().top"
            " < document.querySelector('.chat-scroll').getBoundingClientRect().top - 100;",
            timeout=30,
        ),
    )
    layout = s.execute(LONG_QUESTION_LAYOUT)
    check(
        "the ◷ and ＋ buttons cover no part of the long question at 900 x 600",
        layout["shown"]["bottom"] > layout["shown"]["top"] and not layout["covered"],
        str(layout),
    )

    for lang, theme, toggles in (
        ("en", "dark", ["lang"]),
        ("en", "light", ["theme"]),
        ("zh", "light", ["lang"]),
    ):
        for action in toggles:
            a.click(f".titlebar-button[data-action='{action}']")
        time.sleep(0.5)
        check(
            f"a screenshot of the conversation ({lang}, {theme})",
            a.shoot(os.path.join(shots, f"chat-conversation-{lang}-{theme}.png"), pause=1.5),
        )
        a.click(".chat-new")
        check(
            f"a new chat opens the home view ({lang}, {theme})",
            s.wait_for(
                "return !!document.querySelector('.chat-home .deep-space-background canvas');",
                timeout=10,
            ),
        )
        check(
            f"a screenshot of the home view ({lang}, {theme})",
            a.shoot(os.path.join(shots, f"chat-home-{lang}-{theme}.png"), pause=1.5),
        )
        a.click(".chat-history-button")
        check(
            f"the history lists the chat ({lang}, {theme})",
            s.wait_for("return !!document.querySelector('.chat-history-row');"),
        )
        a.click(".chat-history-row")
        check(
            f"the chat opens from the history ({lang}, {theme})",
            s.wait_for("return !!document.querySelector('.chat-message.assistant');"),
        )

    check(
        "the light theme reaches the star field without a restart",
        s.execute("return document.documentElement.dataset.theme;") == "light",
    )
    overflow = s.execute("return document.documentElement.scrollWidth <= window.innerWidth;")
    check("nothing makes the window scroll sideways", overflow)


def chat_run(r):
    fake = r.fake("fakeModelServer.mjs", *scripted("*=" + json.dumps({"reply": REPLY})))
    a = r.window(ArticleDriver, "chat")
    chat_checks(a, r.shots, fake)
    r.close_window(a, "on the chat page")


if __name__ == "__main__":
    sys.exit(harness.main("chat", chat_run))
