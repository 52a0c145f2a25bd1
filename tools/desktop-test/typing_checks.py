"""Fast typing in the real program under an X server with openbox (run by scripts/test-desktop
inside xvfb-run), with keys in a real Secret Service (the check runs itself again inside a
private D-Bus session) and the shared fake model server on loopback.

Each text field gets real key events from the X server at 5 ms a key (xdotool type --delay 5),
and the same xdotool call clicks the next control at once: Test connection, the next field, the
send button, the rail. Then the check reads what the field shows, what was stored and what was
sent (the fake's request log): every key is there, in its own field.

  python3 typing_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import subprocess
import sys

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
    w.click(".settings-close")
    w.s.wait_for("return !document.querySelector('.settings-panel');")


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
    r.close_window(w, "while typing")


if __name__ == "__main__":
    sys.exit(harness.main("typing", typing_run, secret_service=True))
