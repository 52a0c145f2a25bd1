"""Undo and redo in the real program's editable fields under an X server with openbox (run by
scripts/test-desktop inside xvfb-run), with real key events: ctrl+z undoes, ctrl+shift+z and
ctrl+y redo, after typing, after a toolbar action of the article editor (one undo takes it back)
and after a paste, in the article editor, the settings dialog, the chat composer and the card
studio. A key the page handles itself, or one typed where nothing is editable, undoes nothing.
The article editor is checked with its preview shown, a render landing in the preview between
each edit and its undo (WebKit empties the page's whole undo history whenever a frame's document
is replaced, as the preview's is at every render), and again with the preview collapsed.

  python3 undo_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import subprocess
import sys

import harness
from driver import ArticleDriver
from harness import check, run, wait

EDITOR = "textarea.article-markdown"


class Editor(ArticleDriver):
    def real_click(self, css):
        x, y = self.point(css)
        run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def focus_by_click(self, css, at_end=True):
        """A real click into the field, its caret then at the end; True once the page has it
        focused."""
        self.real_click(css)
        focused = self.s.wait_for(
            f"return document.activeElement === document.querySelector({json.dumps(css)});",
            timeout=10,
        )
        if focused and at_end:
            run("xdotool", "key", "ctrl+End")
        return focused

    def value(self, css):
        return self.js(
            "const e = document.querySelector(arguments[0]); return e ? e.value : null;", css
        )

    def settles(self, css, expected, timeout=10):
        """Waits for the field to show `expected`; the last value read."""
        last = [None]

        def probe():
            last[0] = self.value(css)
            return last[0] == expected

        wait(probe, timeout=timeout, step=0.1)
        return last[0]


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], timeout=30, check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], timeout=60, check=True)


def undo_redo_round(w, css, label, typed):
    """Typing into the focused field, then undo, redo by both keys."""
    before = w.value(css)
    type_text(typed)
    after = before + typed
    check(f"{label}: the typed text shows", w.settles(css, after) == after, repr(w.value(css)))
    key("ctrl+z")
    shown = w.settles(css, before)
    check(f"{label}: ctrl+z takes the typing back", shown == before, repr(shown))
    key("ctrl+shift+z")
    shown = w.settles(css, after)
    check(f"{label}: ctrl+shift+z brings it again", shown == after, repr(shown))
    key("ctrl+z")
    w.settles(css, before)
    key("ctrl+y")
    shown = w.settles(css, after)
    check(f"{label}: ctrl+y brings it again", shown == after, repr(shown))
    return after


def in_preview(w, script, timeout=30):
    """Waits until `script` holds in the document the preview frame shows now (not only in the
    frame's srcdoc): the render has replaced the frame's document."""

    def probe():
        try:
            return bool(w.in_frame(script))
        except Exception:  # the frame is between two documents
            return False

    return wait(probe, timeout=timeout, step=0.1) is not None


def preview_has(words, present=True):
    """A script over the preview's document: true when its text holds `words` (or lacks them)."""
    has = f"document.body.textContent.includes({json.dumps(words)})"
    return f"return !!document.body && {has if present else '!' + has};"


def preview_bold(word, present=True):
    """A script over the preview's document: true when `word` shows in bold (or does not)."""
    bold = (
        "[...document.body.querySelectorAll('*')].some((e) =>"
        f" e.textContent === {json.dumps(word)} && Number(getComputedStyle(e).fontWeight) >= 700)"
    )
    return f"return !!document.body && {bold if present else '!' + bold};"


def selection(w):
    return w.js(
        "const a = document.querySelector(arguments[0]); return [a.selectionStart, a.selectionEnd];",
        EDITOR,
    )


def steps_across_renders(w, label, steps):
    """Each step: a name, a key (None: none), the text the editor then shows, a script over the
    preview's document that holds once the render of that text has landed, and the selection
    expected (None: any). Each key is sent only after the render of the step before has
    replaced the frame's document."""
    for name, press, text, landed, selected in steps:
        if press:
            key(press)
        shown = w.settles(EDITOR, text)
        check(f"{label}: {name}", shown == text, repr((shown or "")[-60:]))
        if selected is not None:
            at = selection(w)
            check(f"{label}: {name}, the selection at {selected}", at == selected, repr(at))
        check(f"{label}: {name}, then the preview renders it", in_preview(w, landed))


def article_editor_with_preview(w):
    check("the article page opens", w.open_article_page())
    check(
        "the preview shows a render",
        w.wait_preview(lambda doc: True, timeout=30) and in_preview(w, "return !!document.body;"),
    )
    check("the article editor takes the focus", w.focus_by_click(EDITOR))
    before = w.value(EDITOR)
    typed = " undo across renders"
    type_text(typed)
    text = before + typed
    end, start = len(text), len(before)
    words = typed.strip()
    steps_across_renders(
        w,
        "with the preview",
        [
            ("the typed text shows", None, text, preview_has(words), [end, end]),
            ("ctrl+z takes the typing back", "ctrl+z", before, preview_has(words, False), None),
            ("ctrl+shift+z brings it again", "ctrl+shift+z", text, preview_has(words), [end, end]),
            ("ctrl+z again", "ctrl+z", before, preview_has(words, False), [start, start]),
            ("ctrl+y brings it again", "ctrl+y", text, preview_has(words), [end, end]),
        ],
    )

    # A toolbar action, one undo step however many renders come between.
    w.js(
        "const a = document.querySelector(arguments[0]);"
        " a.setSelectionRange(a.value.length - 7, a.value.length); return true;",
        EDITOR,
    )
    w.real_click(".markdown-tool[aria-label='粗体']")
    bold = text[:-7] + "**renders**"
    steps_across_renders(
        w,
        "with the preview",
        [
            ("the bold tool wraps the word", None, bold, preview_bold("renders"), None),
            (
                "one ctrl+z takes the bold tool's edit back",
                "ctrl+z",
                text,
                preview_bold("renders", False),
                [end - 7, end],
            ),
            ("ctrl+y brings the bold edit again", "ctrl+y", bold, preview_bold("renders"), None),
            ("ctrl+z undoes the bold edit", "ctrl+z", text, preview_bold("renders", False), None),
            (
                "the typing before the toolbar action is undone next",
                "ctrl+z",
                before,
                preview_has(words, False),
                None,
            ),
            (
                "ctrl+shift+z brings the typing again",
                "ctrl+shift+z",
                text,
                preview_has(words),
                None,
            ),
        ],
    )

    # A paste: the last word copied, pasted at the end, undone and done again.
    w.js(
        "const a = document.querySelector(arguments[0]);"
        " a.setSelectionRange(a.value.length - 7, a.value.length); return true;",
        EDITOR,
    )
    key("ctrl+c")
    key("ctrl+End")
    key("ctrl+v")
    pasted = text + "renders"
    twice = "rendersrenders"
    steps_across_renders(
        w,
        "with the preview",
        [
            ("the paste lands at the end", None, pasted, preview_has(twice), None),
            ("ctrl+z takes the paste back", "ctrl+z", text, preview_has(twice, False), None),
            ("ctrl+shift+z brings the paste", "ctrl+shift+z", pasted, preview_has(twice), None),
        ],
    )

    # A new edit after an undo leaves nothing to redo: the paste undone stays undone.
    key("ctrl+z")
    w.settles(EDITOR, text)
    type_text("!")
    steps_across_renders(
        w,
        "with the preview",
        [("a new edit after an undo", None, text + "!", preview_has("renders!"), None)],
    )
    key("ctrl+y")
    # The next key reaches the page after ctrl+y was done with.
    type_text("?")
    steps_across_renders(
        w,
        "with the preview",
        [
            ("ctrl+y after it redoes nothing", None, text + "!?", preview_has("renders!?"), None),
            (
                "ctrl+z takes the new typing back",
                "ctrl+z",
                text,
                preview_has("renders!", False),
                None,
            ),
        ],
    )


def article_editor(w):
    w.click(".article-preview [data-action='collapse'], [data-action='collapse']")
    check(
        "the preview collapses",
        w.s.wait_for("return !document.querySelector('iframe[title=preview]');"),
    )
    check("the article editor takes the focus", w.focus_by_click(EDITOR))
    text = undo_redo_round(w, EDITOR, "article editor", " undo me please")

    # A toolbar action: the last word in bold, then one undo.
    w.js(
        "const a = document.querySelector(arguments[0]);"
        " a.setSelectionRange(a.value.length - 6, a.value.length); return true;",
        EDITOR,
    )
    w.real_click(".markdown-tool[aria-label='粗体']")
    bold = text[:-6] + "**please**"
    shown = w.settles(EDITOR, bold)
    check("the bold tool wraps the selected word", shown == bold, repr(shown[-40:]))
    key("ctrl+z")
    shown = w.settles(EDITOR, text)
    check("one ctrl+z takes the bold tool's edit back", shown == text, repr(shown[-40:]))
    key("ctrl+y")
    shown = w.settles(EDITOR, bold)
    check("ctrl+y brings the bold tool's edit again", shown == bold, repr(shown[-40:]))
    key("ctrl+z")
    shown = w.settles(EDITOR, text)
    key("ctrl+z")
    shown = w.settles(EDITOR, text[: -len(" undo me please")])
    check(
        "the typing before the toolbar action is undone next",
        shown == text[: -len(" undo me please")],
        repr(shown[-40:]),
    )
    key("ctrl+shift+z")
    w.settles(EDITOR, text)

    # A paste: the word copied, pasted at the end, then undone.
    w.js(
        "const a = document.querySelector(arguments[0]);"
        " a.setSelectionRange(a.value.length - 6, a.value.length); return true;",
        EDITOR,
    )
    key("ctrl+c")
    key("ctrl+End")
    key("ctrl+v")
    pasted = text + "please"
    shown = w.settles(EDITOR, pasted)
    check("the paste lands at the end", shown == pasted, repr(shown[-40:]))
    key("ctrl+z")
    shown = w.settles(EDITOR, text)
    check("ctrl+z takes the paste back", shown == text, repr(shown[-40:]))
    key("ctrl+shift+z")
    shown = w.settles(EDITOR, pasted)
    check("ctrl+shift+z brings the paste again", shown == pasted, repr(shown[-40:]))

    # A page that handles ctrl+z itself keeps it: nothing is undone.
    w.js(
        "window.__pageUndo = 0; const own = (e) => {"
        " if (e.ctrlKey && e.key === 'z') { e.preventDefault(); window.__pageUndo += 1;"
        " removeEventListener('keydown', own, true); } };"
        " addEventListener('keydown', own, true); return true;"
    )
    key("ctrl+z")
    check("the page's own handler has the key", w.s.wait_for("return window.__pageUndo === 1;"))
    # The next key reaches the page after the first was done with: an undo the shell ran for
    # the first would show by then.
    type_text("x")
    shown = w.settles(EDITOR, pasted + "x")
    check("a ctrl+z the page handled undoes nothing", shown == pasted + "x", repr(shown[-40:]))
    key("BackSpace")
    w.settles(EDITOR, pasted)

    # Where nothing is editable, ctrl+z leaves the article alone.
    w.real_click(".titlebar-drag span")
    check(
        "the focus leaves the editor",
        w.s.wait_for(f"return document.activeElement !== document.querySelector('{EDITOR}');"),
    )
    w.js(
        "window.__keys = 0; addEventListener('keydown', () => { window.__keys += 1; }, true);"
        " return true;"
    )
    key("ctrl+z")
    check("the page sees the ctrl+z", w.s.wait_for("return window.__keys >= 1;"))
    # A round trip to the page after the key: an undo sent for it would have run by then.
    w.focus_by_click(EDITOR)
    shown = w.value(EDITOR)
    check("ctrl+z outside a field undoes nothing", shown == pasted, repr(shown[-40:]))


def settings_fields(w):
    w.real_click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens", w.wait_css(".settings-panel .settings-base-url"))
    check("the Base URL field takes the focus", w.focus_by_click(".settings-base-url"))
    undo_redo_round(w, ".settings-base-url", "settings Base URL", "http://127.0.0.1:9/v1")
    w.click(".settings-close")
    w.s.wait_for("return !document.querySelector('.settings-panel');")


def chat_composer(w):
    w.click(".page-rail [data-page='inspiration']")
    check("the chat page opens", w.wait_css(".chat-input", timeout=20))
    check("the composer takes the focus", w.focus_by_click(".chat-input"))
    undo_redo_round(w, ".chat-input", "chat composer", "a question to undo")


def card_studio(w):
    w.click(".page-rail [data-page='card']")
    check("the card studio opens", w.wait_css(".manual-title", timeout=20))
    check("the card title takes the focus", w.focus_by_click(".manual-title"))
    undo_redo_round(w, ".manual-title", "card title", " undone")
    check("the card subtitle takes the focus", w.focus_by_click(".manual-subtitle"))
    undo_redo_round(w, ".manual-subtitle", "card subtitle", " undone too")


def undo_run(r):
    w = r.window(Editor, "undo")
    w.s.wait_for("return !!document.querySelector('.titlebar');", timeout=30)
    run("xdotool", "windowactivate", "--sync", w.wid)
    article_editor_with_preview(w)
    article_editor(w)
    settings_fields(w)
    chat_composer(w)
    card_studio(w)
    r.close_window(w, "while undoing")


if __name__ == "__main__":
    sys.exit(harness.main("undo", undo_run, secret_service=True))
