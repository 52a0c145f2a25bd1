"""Fast typing in the real program under an X server with openbox (run by scripts/test-desktop
inside xvfb-run), with keys in a real Secret Service (the check runs itself again inside a
private D-Bus session) and the shared fake model server on loopback.

Each text field gets real key events from the X server at 5 ms a key (xdotool type --delay 5),
and the same xdotool call clicks the next control at once: Test connection, the next field, the
send button, the rail. Then the check reads what the field shows, what was stored and what was
sent (the fake's request log): every key is there, in its own field.

Then the keys right after a click: a writer's sequences of clicks, select-all and typing with no
pause between them, each also typed into a bare web view in the same X server (the control: the
same events into WebKit's own fields), and no click held for events the page never reported (the
program's log says when one was).

  python3 typing_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import os
import subprocess
import sys
import time

import harness
from driver import ArticleDriver, geometry
from harness import check, run, scripted, wait

DELAY_MS = "5"
KEY = "sk-fast-typist-0123456789abcdef"
WEREAD_KEY = "wrk-fast0123456789abcdefghij"
ARTICLE_LINE = "fast typing, round 0: the quick brown fox jumps over the lazy dog. "
STORED_TEXT = (
    "return (() => { try { return JSON.parse(localStorage.getItem(arguments[0])).state; }"
    " catch (e) { return null; } })();"
)


class Typist(ArticleDriver):
    def focus_by_click(self, css):
        """A real click into the field; returns once the page has it focused."""
        x, y = self.point(css)
        run("xdotool", "mousemove", str(x), str(y), "click", "1")
        return self.s.wait_for(
            f"return document.activeElement === document.querySelector({json.dumps(css)});",
            timeout=10,
        )

    def type_then_click(self, text, target_css):
        """Types `text` with real key events and clicks `target_css` at once."""
        x, y = self.point(target_css)
        # The pointer waits over the target; `type` takes the rest of its command line as text,
        # so the click is the next xdotool call.
        run("xdotool", "mousemove", str(x), str(y))
        subprocess.run(["xdotool", "type", "--delay", DELAY_MS, text], timeout=60, check=True)
        subprocess.run(["xdotool", "click", "1"], timeout=30, check=True)

    def value(self, css):
        return self.js(
            "const e = document.querySelector(arguments[0]); return e ? e.value : null;",
            css,
        )

    def stored(self, key):
        return self.js(STORED_TEXT, key)


def settled(read, expected, timeout=10):
    """Waits for `read()` to equal `expected`; gives the last value read."""
    last = [None]

    def probe():
        last[0] = read()
        return last[0] == expected

    wait(probe, timeout=timeout, step=0.1)
    return last[0]


def close_settings(w):
    """Closes the settings dialog once its close button takes clicks: it is disabled while a key
    is being saved or checked, which under load outlasts the key's arrival in the keyring."""
    w.s.wait_for(
        "const b = document.querySelector('.settings-close'); return !!b && !b.disabled;",
        timeout=30,
    )
    w.click(".settings-close")
    w.s.wait_for("return !document.querySelector('.settings-panel');")


def settings_fields(w, fake):
    w.click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens", w.wait_css(".settings-panel .settings-base-url"))

    # Base URL, then Test connection at once: the listing goes to the whole address.
    address = fake.origin + "/v1"
    before = len(fake.requests("/v1/models"))
    w.focus_by_click(".settings-base-url")
    w.type_then_click(address, ".settings-test")
    listed = wait(lambda: len(fake.requests("/v1/models")) > before, timeout=15)
    check(
        "Test connection right after typing lists at the whole address",
        listed,
        f"field {w.value('.settings-base-url')!r}, requests {[r['path'] for r in fake.requests()][-3:]}",
    )
    check("the Base URL field shows every key", w.value(".settings-base-url") == address)
    stored_url = settled(
        lambda: (
            (w.stored("quorvel-config") or {}).get("providerConfigs", {}).get("custom") or {}
        ).get("baseUrl"),
        address,
    )
    check("the whole Base URL is stored", stored_url == address, repr(stored_url))

    # Model ID, then a click into the key field at once: no key lands in the key field.
    model = "vendor/quick-model-0123456789"
    w.focus_by_click(".settings-model-id")
    w.type_then_click(model, ".settings-key-area input")
    w.s.wait_for(
        "return document.activeElement === document.querySelector('.settings-key-area input');"
    )
    check(
        "the Model ID field shows every key",
        settled(lambda: w.value(".settings-model-id"), model) == model,
        repr(w.value(".settings-model-id")),
    )
    check(
        "no key of the Model ID went into the key field",
        w.value(".settings-key-area input") == "",
        repr(w.value(".settings-key-area input")),
    )
    stored_model = settled(
        lambda: (w.stored("quorvel-config") or {}).get("llmConfig", {}).get("model"),
        model,
    )
    check("the whole Model ID is stored", stored_model == model, repr(stored_model))

    # The key, then its save button at once: the whole key is kept and sent.
    w.type_then_click(KEY, ".settings-key-save")
    check("the key save reports success", w.wait_css(".settings-key-stored"))
    before = len(fake.requests("/v1/models"))
    w.click(".settings-test")
    wait(lambda: len(fake.requests("/v1/models")) > before, timeout=15)
    sent = fake.requests("/v1/models")
    check(
        "the whole key is saved and sent",
        len(sent) > before and sent[-1]["headers"].get("authorization") == f"Bearer {KEY}",
        str(sent[-1]["headers"].get("authorization") if sent else None),
    )

    # The WeChat Read key, then Connect at once.
    w.click("[data-tab='weread']")
    w.wait_css("input[name=weread-api-key]")
    w.focus_by_click("input[name=weread-api-key]")
    w.type_then_click(WEREAD_KEY, ".settings-weread-connect")
    saved = wait(
        lambda: WEREAD_KEY
        in subprocess.run(
            ["secret-tool", "search", "--all", "account", "weread-api-key"],
            capture_output=True,
            text=True,
            env=w.env,
            timeout=30,
        ).stdout,
        timeout=15,
    )
    check("the whole WeChat Read key is saved", saved)
    close_settings(w)


def article_editor(w):
    check("the article page opens", w.open_article_page())
    for round_ in range(2):
        before = w.value("textarea.article-markdown")
        w.focus_by_click("textarea.article-markdown")
        w.js(
            "const a = document.querySelector('textarea.article-markdown');"
            " a.setSelectionRange(a.value.length, a.value.length); return true;"
        )
        line = ARTICLE_LINE.replace("round 0", f"round {round_}")
        w.type_then_click(line + line, ".page-rail [data-page='card']")
        w.wait_css(".card-page", timeout=20)
        w.click(".page-rail [data-page='gzh']")
        w.wait_css("textarea.article-markdown")
        shown = w.value("textarea.article-markdown")
        check(
            f"typed text followed by a page switch is whole (round {round_})",
            shown == before + line + line,
            repr(shown[len(before) :] if shown and shown.startswith(before) else shown)[-200:],
        )


def theme_editor(w):
    """The theme editor's colour text, then the next colour's text at once."""
    w.click(".article-tabs [data-tab='theme']")
    first = ".theme-colors .color-field[data-field='primary'] input[type='text']"
    second = ".theme-colors .color-field[data-field='light_bg'] input[type='text']"
    check("the theme editor shows", w.wait_css(first, timeout=20))
    other = w.value(second)
    colour = "#12ab34"
    w.focus_by_click(first)
    w.js(f"document.querySelector({json.dumps(first)}).select(); return true;")
    w.type_then_click(colour, second)
    check(
        "the colour field shows every key",
        settled(lambda: w.value(first), colour) == colour,
        repr(w.value(first)),
    )
    check("no key of the colour went into the next field", w.value(second) == other)
    check(
        "the preview is rendered with the typed colour",
        w.wait_preview(lambda document: colour in document.lower(), timeout=20),
    )
    w.click(".article-tabs [data-tab='markdown']")


def card_form(w):
    """The studio's title, then its subtitle field at once; the subtitle, then the button that
    makes the cards at once."""
    w.click(".page-rail [data-page='card']")
    check("the card studio opens", w.wait_css(".manual-title", timeout=20))
    subtitle = w.value(".manual-subtitle")
    title = "Fast cards, typed at five milliseconds a key"
    w.focus_by_click(".manual-title")
    w.js("document.querySelector('.manual-title').select(); return true;")
    w.type_then_click(title, ".manual-subtitle")
    check(
        "the card title field shows every key",
        settled(lambda: w.value(".manual-title"), title) == title,
        repr(w.value(".manual-title")),
    )
    check(
        "no key of the title went into the subtitle",
        w.value(".manual-subtitle") == subtitle,
        repr(w.value(".manual-subtitle")),
    )

    # The subtitle, then the button that makes the cards of the form at once.
    subtitle = "and a subtitle typed as fast"
    # The click into the subtitle lands once the page has seen the title's keys; a selection
    # made before it would be undone by it.
    check(
        "the click after the title reaches the subtitle",
        w.s.wait_for(
            "return document.activeElement === document.querySelector('.manual-subtitle');",
            timeout=20,
        ),
    )
    w.js("document.querySelector('.manual-subtitle').select(); return true;")
    w.type_then_click(subtitle, ".card-main-button")

    def stored_copy():
        cards = (w.stored("quorvel-card-results") or {}).get("cards") or [{}]
        copy = cards[0].get("copy") or {}
        return copy.get("title"), copy.get("subtitle")

    stored = settled(stored_copy, (title, subtitle))
    check(
        "the cards made at once hold the whole title and subtitle",
        stored == (title, subtitle),
        repr(stored),
    )


def chat_composer(w, fake):
    """The chat composer, then the send button at once: the request holds every key."""
    w.click(".page-rail [data-page='inspiration']")
    check("the chat page opens", w.wait_css(".chat-input", timeout=20))
    before = len(fake.requests(method="POST"))
    message = "please write three titles about typing fast without losing a key"
    w.focus_by_click(".chat-input")
    w.type_then_click(message, ".chat-send")
    sent = wait(lambda: fake.requests(method="POST")[before:], timeout=20)
    body = json.dumps(sent[-1].get("body"), ensure_ascii=False) if sent else ""
    check("the message is sent whole", message in body, body[-300:])


# What the program's log says when the key gate handed held events on without the page having
# reported the keys and releases before them (key_order_gate.cpp).
HELD_FOR_NOTHING = "for events the page did not report"
BARE_PAGE = """<!doctype html><html><body style="margin:0;font:15px sans-serif">
<input id="a" style="position:absolute;left:40px;top:40px;width:400px;height:28px">
<input id="b" style="position:absolute;left:40px;top:90px;width:400px;height:28px">
<input id="c" type="password" style="position:absolute;left:40px;top:140px;width:400px;height:28px">
<textarea id="t" style="position:absolute;left:40px;top:190px;width:400px;height:120px"></textarea>
<button id="go" style="position:absolute;left:40px;top:330px;width:120px;height:30px">go</button>
<script>
let clicks = 0, timer = 0;
const ids = ['a', 'b', 'c', 't'];
const report = () => {
  const values = {clicks};
  for (const id of ids) values[id] = document.getElementById(id).value;
  document.title = 'V:' + JSON.stringify(values);
};
// The title follows a moment after the last event: a title per key would busy the window.
const later = () => { clearTimeout(timer); timer = setTimeout(report, 150); };
for (const id of ids) document.getElementById(id).addEventListener('input', later);
document.getElementById('go').addEventListener('click', () => { clicks += 1; later(); });
report();
</script></body></html>"""
# The middle of each field of BARE_PAGE, in the window.
BARE_POINTS = {"a": (240, 54), "b": (240, 104), "c": (240, 154), "t": (240, 250), "go": (100, 345)}


def xdo(*args):
    subprocess.run(["xdotool", *args], timeout=60, check=True)


class BareView:
    """The control: tools/desktop-test/bare_view.cpp showing BARE_PAGE."""

    def __init__(self, r):
        path = os.path.join(r.work, "bare.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(BARE_PAGE)
        self.process = subprocess.Popen(
            [os.path.join(r.build, "quorvel-bare-view"), "file://" + path],
            env=r.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        r.at_end(self.process.kill)
        self.wid = wait(
            lambda: (
                run(
                    "xdotool",
                    "search",
                    "--all",
                    "--onlyvisible",
                    "--pid",
                    str(self.process.pid),
                    "--name",
                    "^V:",
                ).split()
                or [None]
            )[0],
            timeout=30,
        )
        if self.wid is None:
            raise RuntimeError("the bare web view shows no window")

    def activate(self):
        run("xdotool", "windowactivate", "--sync", self.wid)

    def point(self, name):
        x, y, _, _ = geometry(self.wid)
        return x + BARE_POINTS[name][0], y + BARE_POINTS[name][1]

    def values(self):
        title = run("xdotool", "getwindowname", self.wid).strip()
        try:
            return json.loads(title[2:]) if title.startswith("V:") else {}
        except ValueError:
            return {}

    def settled(self, wanted):
        """Waits until the fields hold `wanted` (a dict of some of them); gives the last read."""
        last = [{}]

        def probe():
            last[0] = self.values()
            return all(last[0].get(k) == v for k, v in wanted.items())

        wait(probe, timeout=10, step=0.1)
        return {k: last[0].get(k) for k in wanted}


def at(point):
    return ["mousemove", str(point[0]), str(point[1])]


def stored_llm_key(w, provider):
    done = subprocess.run(
        ["secret-tool", "lookup", "account", f"llm-key-{provider}"],
        capture_output=True,
        text=True,
        env=w.env,
        timeout=30,
    )
    return done.stdout


def key_after_fields(w, bare, fake):
    """Base URL, Model ID and the key, each clicked, selected and typed with no pause, then Save
    at once: the key saved holds its first character."""
    w.click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens again", w.wait_css(".settings-panel .settings-base-url"))
    # The dialog learns the key's state from the keyring after it opens: where a key is stored,
    # wait for its remove button rather than reading the area before the answer came.
    if stored_llm_key(w, "custom"):
        check("the stored key shows its remove button", w.wait_css(".settings-key-remove"))
        w.click(".settings-key-remove")
    check(
        "the stored key is removed",
        w.s.wait_for("return !document.querySelector('.settings-key-stored');", timeout=15),
    )
    address, model, key = fake.origin + "/v1", "vendor/model-after-click", "sk-h1-secret-key-123456"
    steps = [
        [*at(w.point(".settings-base-url")), "click", "1", "key", "ctrl+a"],
        ["type", "--delay", DELAY_MS, address],
        [*at(w.point(".settings-model-id")), "click", "1", "key", "ctrl+a"],
        ["type", "--delay", DELAY_MS, model],
        [*at(w.point(".settings-key-area input")), "click", "1"],
        ["type", "--delay", DELAY_MS, key],
        [*at(w.point(".settings-key-save")), "click", "1"],
    ]
    for step in steps:
        xdo(*step)
    saved = w.wait_css(".settings-key-stored", timeout=20)
    stored = stored_llm_key(w, "custom")
    check(
        "the key typed right after a click is saved whole",
        saved and stored == key,
        f"stored {stored!r}, fields {w.value('.settings-base-url')!r} {w.value('.settings-model-id')!r}",
    )
    check("the Base URL typed after select-all", w.value(".settings-base-url") == address)
    check("the Model ID typed after select-all", w.value(".settings-model-id") == model)

    # The control waits for each field's text before the next click: a bare web view lets a click
    # overtake the keys before it, which is what the program's key gate mends.
    bare.activate()
    wanted = {}
    for name, keys, text in (
        ("a", ["key", "ctrl+a"], address),
        ("b", ["key", "ctrl+a"], model),
        ("c", [], key),
    ):
        xdo(*at(bare.point(name)), "click", "1", *keys)
        xdo("type", "--delay", DELAY_MS, text)
        wanted[name] = text
        bare.settled(wanted)
    xdo(*at(bare.point("go")), "click", "1")
    got = bare.settled(wanted)
    check(
        "the key typed right after a click is whole (bare web view, the control)",
        got == wanted,
        repr(got),
    )
    run("xdotool", "windowactivate", "--sync", w.wid)


def select_all_after_test(w, bare, fake):
    """Three rounds of: click Base URL, select all, delete, type an address, Test connection."""
    for round_ in range(1, 4):
        address = f"{fake.origin}/v1/{round_}"
        w.s.wait_for("return !document.querySelector('.settings-test').disabled;", timeout=20)
        xdo(*at(w.point(".settings-base-url")), "click", "1", "key", "ctrl+a", "BackSpace")
        xdo("type", "--delay", DELAY_MS, address)
        xdo(*at(w.point(".settings-test")), "click", "1")
        check(
            f"select-all after the connection test replaces the field (round {round_})",
            settled(lambda: w.value(".settings-base-url"), address) == address,
            repr(w.value(".settings-base-url")),
        )
    close_settings(w)

    bare.activate()
    for round_ in range(1, 4):
        address = f"{fake.origin}/v1/{round_}"
        xdo(*at(bare.point("a")), "click", "1", "key", "ctrl+a", "BackSpace")
        xdo("type", "--delay", DELAY_MS, address)
        bare.settled({"a": address})
        xdo(*at(bare.point("go")), "click", "1")
        got = bare.settled({"a": address, "clicks": 1 + round_})
        check(
            f"select-all then a click replaces the field (round {round_}, bare web view, the control)",
            got == {"a": address, "clicks": 1 + round_},
            repr(got),
        )
    run("xdotool", "windowactivate", "--sync", w.wid)


def keys_before_page_switch(w, bare):
    """The article editor clicked, ctrl+End, a sentence typed at once, then the card page."""
    check("the article page opens for the page switch", w.open_article_page())
    for round_ in range(3):
        w.click(".page-rail [data-page='card']")
        w.wait_css(".card-page", timeout=20)
        w.click(".page-rail [data-page='gzh']")
        w.wait_css("textarea.article-markdown", timeout=20)
        before = w.value("textarea.article-markdown")
        sentence = f" Typed right before the page switch, round {round_}."
        xdo(*at(w.point("textarea.article-markdown")), "click", "1", "key", "ctrl+End")
        time.sleep(0.3)  # the writer's pause, part of the sequence
        xdo("type", "--delay", DELAY_MS, sentence)
        xdo(*at(w.point(".page-rail [data-page='card']")), "click", "1")
        w.wait_css(".card-page", timeout=20)
        w.click(".page-rail [data-page='gzh']")
        w.wait_css("textarea.article-markdown", timeout=20)
        shown = w.value("textarea.article-markdown") or ""
        check(
            f"a sentence typed right after a click is kept over a page switch (round {round_})",
            shown == before + sentence,
            repr(shown[-120:]),
        )

    bare.activate()
    typed = ""
    for round_ in range(3):
        sentence = f" Typed right before the page switch, round {round_}."
        typed += sentence
        xdo(*at(bare.point("t")), "click", "1", "key", "ctrl+End")
        time.sleep(0.3)
        xdo("type", "--delay", DELAY_MS, sentence)
        got = bare.settled({"t": typed})
        xdo(*at(bare.point("go")), "click", "1")
        check(
            f"a sentence typed right after a click is kept (round {round_}, bare web view, the control)",
            got == {"t": typed},
            repr(got),
        )
    run("xdotool", "windowactivate", "--sync", w.wid)


REMAPPED = "第一行新会话的问题，写给慢慢读完的人。"
# xdotool types a character outside the keymap by mapping a spare keycode to it just before its
# key event and away again after it, as on-screen keyboards and text expanders do. GDK reads such
# a key as the keycode means when the window's thread reads the event: at this pace the mapping
# lasts about 10 ms, which a busy moment of the thread overran (a character dropped or changed)
# until the shell read each key as its keycode meant at the key's time (keycode_watch.cpp).
REMAPPED_DELAY_MS = "20"


def remapped_keycodes(w, bare):
    """Characters outside the keymap, typed right after a click into the chat composer."""
    w.click(".page-rail [data-page='inspiration']")
    check("the chat page opens for remapped keys", w.wait_css(".chat-input", timeout=20))
    w.js("document.querySelector('.chat-input').blur(); return true;")
    typed = w.value(".chat-input") or ""
    for round_ in range(3):
        typed += REMAPPED
        # Each click at a point of its own: two at one point would make a double click.
        x, y = w.point(".chat-input")
        xdo(*at((x + 40 * (round_ - 1), y)), "click", "1")
        xdo("type", "--delay", REMAPPED_DELAY_MS, REMAPPED)
        check(
            f"characters of remapped keycodes arrive as typed (round {round_})",
            settled(lambda: w.value(".chat-input"), typed) == typed,
            repr(w.value(".chat-input")),
        )

    bare.activate()
    typed = bare.values().get("t", "")
    for round_ in range(3):
        typed += REMAPPED
        x, y = bare.point("t")
        xdo(*at((x + 40 * (round_ - 1), y)), "click", "1")
        xdo("type", "--delay", REMAPPED_DELAY_MS, REMAPPED)
        got = bare.settled({"t": typed})
        # Printed, not counted: a bare web view reads such keys late now and then and loses them
        # (what the program's keycode watcher mends), so it cannot pass or fail this run.
        print(
            f"NOTE the bare web view kept the remapped keys of round {round_}: "
            f"{got == {'t': typed}}" + ("" if got == {"t": typed} else f" ({got['t']!r})"),
            flush=True,
        )
        typed = got["t"] if got["t"] is not None else typed
    run("xdotool", "windowactivate", "--sync", w.wid)


def click_after_shifted_keys(w):
    """Shifted characters typed, then a click once the field shows them: the gate has nothing to
    hold the click for (shift presses the page leaves unhandled come back to the view)."""
    w.click(".titlebar-button[data-action='settings']")
    check(
        "the settings dialog opens for the clicks", w.wait_css(".settings-panel .settings-base-url")
    )
    for text in ("http://x/1", "ABC", "a:b", "abc", "A\\B|C?D~E"):
        w.focus_by_click(".settings-base-url")
        w.js("document.querySelector('.settings-base-url').select(); return true;")
        xdo("type", "--delay", "20", text)
        settled(lambda: w.value(".settings-base-url"), text)
        w.focus_by_click(".settings-model-id")
    log = w.program.output()
    held = [line for line in log.splitlines() if HELD_FOR_NOTHING in line]
    check("no click is held for keys the page never reported", not held, "; ".join(held[:3]))
    close_settings(w)


def typing_run(r):
    fake = r.fake("fakeModelServer.mjs", *scripted('*={"reply":"fast answer"}'))
    w = r.window(Typist, "typing")
    w.env = r.env
    w.s.wait_for("return !!document.querySelector('.titlebar');", timeout=30)
    config = {
        "llmConfig": {"provider": "custom", "baseUrl": "", "model": ""},
        "providerConfigs": {
            "custom": {},
            "ollama": {"baseUrl": fake.origin, "model": "fake-small"},
        },
        "fallbacks": [],
        "theme": "dark",
    }
    w.reload_with_config(config)
    w.s.wait_for("return !!document.querySelector('.titlebar');", timeout=30)
    run("xdotool", "windowactivate", "--sync", w.wid)
    settings_fields(w, fake)
    article_editor(w)
    theme_editor(w)
    card_form(w)
    chat_composer(w, fake)

    bare = BareView(r)
    run("xdotool", "windowactivate", "--sync", w.wid)
    click_after_shifted_keys(w)
    key_after_fields(w, bare, fake)
    select_all_after_test(w, bare, fake)
    keys_before_page_switch(w, bare)
    remapped_keycodes(w, bare)
    held = [line for line in w.program.output().splitlines() if HELD_FOR_NOTHING in line]
    check("no event was held for events the page never reported", not held, "; ".join(held[:3]))
    r.close_window(w, "while typing")


if __name__ == "__main__":
    sys.exit(harness.main("typing", typing_run, secret_service=True))
