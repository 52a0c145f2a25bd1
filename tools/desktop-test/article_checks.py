"""Checks of the article page in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run after desktop_checks.py). HOME and the XDG folders point at
a temporary folder.

A writer opens the page, types an article with every block kind, inserts a local picture, waits
for the preview, scrolls it and types on, copies the article, shrinks and maximizes the window,
collapses the preview, picks and edits a theme, types a last word and closes the window at once
from the title bar, and finds it after a restart, and the same with the window manager's close.
Then, in a window of its own, an article whose remote pictures sit on loopback HTTPS hosts that
answer late, fail late and never answer: the preview follows each edit all the same. Saves
screenshots: SCREENSHOT_DIR/article-page.png
(the text tab), article-theme.png (the theme tab), article-900.png (the window at its minimum
size) and article-collapsed.png (the collapsed preview strip).

  python3 article_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import base64
import os
import re
import subprocess
import sys

import harness
import picture_hosts
import webdriver
from driver import BACKSPACE, STATUS, ArticleDriver, keys, picture_png
from harness import check, policy_violations, run, wait

# The article before and after the picture; every block kind of the Markdown dialect.
ARTICLE_HEAD = [
    "# 桌面检查：一篇完整的文章",
    "",
    "> 导语：这一段是开篇的引言。",
    "",
    "## 第一章 排版的层次",
    "",
    "正文段落里有**加粗强调**、`inline_code`、==高亮词语==、++下划线词语++和~~标记词语~~，都在同一段里。",
    "",
    "### 小节 细节之处",
    "",
    "> 普通引用：写作是思考的延伸。",
    "",
    "```python",
    'print("desktop check")',
    "```",
    "",
    "",
]
ARTICLE_TAIL = [
    "",
    "- 无序第一项",
    "- 无序第二项",
    "",
    "1. 有序第一步",
    "2. 有序第二步",
    "",
    "| 表头甲 | 表头乙 |",
    "| --- | --- |",
    "| 单元格一 | 单元格二 |",
    "",
    "---",
    "",
    "结尾的段落到此为止。",
]
PICTURE_NAME = "桌面配图.png"
# Texts of the article in reading order, as the preview must show them.
READING_ORDER = [
    "桌面检查：一篇完整的文章",
    "导语：这一段是开篇的引言。",
    "第一章 排版的层次",
    "加粗强调",
    "inline_code",
    "高亮词语",
    "下划线词语",
    "标记词语",
    "小节 细节之处",
    "普通引用：写作是思考的延伸。",
    'print("desktop check")',
    "桌面配图",
    "无序第一项",
    "有序第二步",
    "表头甲",
    "单元格二",
    "结尾的段落到此为止",
]

# One entry per block kind: name, and a script over the preview's #content (`c`) that is true
# when the block is rendered as the article templates write it.
BLOCK_CHECKS = [
    ("title", "return leaf('桌面检查：一篇完整的文章').parentElement.matches('section > p');"),
    ("table of contents", "return text(c).includes('目录 / 导读');"),
    (
        "lead quote",
        "return /border-left:/.test(leaf('导语：这一段是开篇的引言。').closest('section').getAttribute('style'));",
    ),
    (
        "level-2 heading with its number",
        "const h = lastLeaf('第一章 排版的层次').closest('section');"
        " return h !== leaf('第一章 排版的层次').closest('section') && text(h).startsWith('01');",
    ),
    (
        "level-3 heading",
        "return /border-left:4px solid/.test(leaf('小节 细节之处').parentElement.getAttribute('style'));",
    ),
    ("bold", "return /font-weight:700/.test(leaf('加粗强调').getAttribute('style'));"),
    (
        "inline code",
        "const e = [...c.querySelectorAll('span')].find((s) => s.textContent === 'inline_code');"
        " return !!e && !e.hasAttribute('leaf') && /monospace/.test(e.getAttribute('style'));",
    ),
    ("highlight", "return /linear-gradient/.test(leaf('高亮词语').getAttribute('style'));"),
    ("underline", "return /border-bottom/.test(leaf('下划线词语').getAttribute('style'));"),
    (
        "mark",
        "const s = leaf('标记词语').getAttribute('style');"
        " return /border-bottom/.test(s) && /background/.test(s);",
    ),
    (
        "quote",
        "return /border-left/.test(leaf('普通引用：写作是思考的延伸。').closest('section').getAttribute('style'));",
    ),
    (
        "code fence with its language",
        "return /monospace/.test(leaf('print(\"desktop check\")').parentElement.getAttribute('style'))"
        " && !!leaf('python');",
    ),
    (
        "image, loaded from a data URL",
        "const i = c.querySelector('img');"
        " return !!i && i.getAttribute('src').startsWith('data:image/jpeg;base64,') && i.complete"
        " && i.naturalWidth === 320 && i.parentElement.hasAttribute('leaf') && !!leaf('桌面配图');",
    ),
    ("unordered list", "return text(leaf('无序第一项').parentElement).startsWith('• ');"),
    ("ordered list", "return text(leaf('有序第二步').parentElement).startsWith('2. ');"),
    (
        "table",
        "return /display:inline-block/.test(leaf('表头甲').parentElement.getAttribute('style'))"
        " && !!leaf('单元格二');",
    ),
    ("rule", "return !!c.querySelector('section > span[style*=\"width:40px;height:3px\"]');"),
    ("closing section", "return text(c).includes('我是 {作者名}，{一句话简介}');"),
]

FRAME_PRELUDE = """
const c = document.getElementById('content');
const text = (e) => e.textContent;
const leaves = (t) => [...c.querySelectorAll('span[leaf]')].filter((s) => s.textContent === t);
const leaf = (t) => leaves(t)[0];
const lastLeaf = (t) => leaves(t).at(-1);
"""


def hand_picture_to_chooser(a, png_base64, name=PICTURE_NAME, kind="image/png"):
    """A web view under automation answers every native file chooser with "cancel", so the next
    file input that the page opens gets the picture the way a chooser hands it over: as its
    files, followed by a change event. Everything after the pick runs as for a user."""
    a.s.execute(
        """
        const bytes = Uint8Array.from(atob(arguments[0]), (ch) => ch.charCodeAt(0));
        const file = new File([bytes], arguments[1], {type: arguments[2]});
        const original = HTMLInputElement.prototype.click;
        HTMLInputElement.prototype.click = function () {
          if (this.type !== 'file') return original.call(this);
          HTMLInputElement.prototype.click = original;
          const files = new DataTransfer();
          files.items.add(file);
          this.files = files.files;
          setTimeout(() => this.dispatchEvent(new Event('change')), 50);
        };
        return true;""",
        png_base64,
        name,
        kind,
    )


def type_article(a, work):
    area = "textarea.article-markdown"
    a.replace_text(area, "")
    check(
        "the text area can be emptied",
        a.s.execute(f"return document.querySelector('{area}').value;") == "",
    )
    a.type(area, keys("\n".join(ARTICLE_HEAD)))
    hand_picture_to_chooser(a, picture_png(work))
    a.click("[data-action='insertImage']")
    reference = re.compile(r"!\[桌面配图\]\(qv-image://([A-Za-z0-9-]+)\)")
    value = wait(
        lambda: reference.search(a.s.execute(f"return document.querySelector('{area}').value;")),
        timeout=15,
    )
    check("an inserted local picture is referenced as qv-image://", value is not None)
    stored = a.s.execute_async(
        """
        const db = await new Promise((ok, fail) => {
          const r = indexedDB.open('quorvel-images'); r.onsuccess = () => ok(r.result); r.onerror = fail;
        });
        try {
          return await new Promise((ok, fail) => {
            const r = db.transaction('images', 'readonly').objectStore('images').get(arguments[0]);
            r.onsuccess = () => ok(typeof r.result === 'string' ? r.result.slice(0, 23) : String(r.result));
            r.onerror = fail;
          });
        } finally { db.close(); }""",
        value.group(1) if value else "",
    )
    check(
        "the picture is kept in the quorvel-images database as a JPEG data URL",
        stored == "data:image/jpeg;base64,",
        str(stored),
    )
    # The insertion places the caret in an animation frame; type on once that has run.
    caret = a.s.execute_async(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
        f"const t = document.querySelector('{area}'); t.setSelectionRange(t.value.length, t.value.length);"
        " return t.selectionStart === t.value.length;"
    )
    check("the caret stands at the end of the text after the picture", caret is True, str(caret))
    a.type(area, keys("\n".join(ARTICLE_TAIL)))
    typed = a.s.execute(f"return document.querySelector('{area}').value;")
    # The insertion ends the picture's line itself.
    expected = (
        "\n".join(ARTICLE_HEAD) + (value.group(0) if value else "") + "\n" + "\n".join(ARTICLE_TAIL)
    )
    check("the typed article stands in the text area", typed == expected, repr(typed[-200:]))
    return typed


def preview_checks(a):
    # The last paragraph too: under load the page may render a part of the typing first.
    rendered = a.wait_preview(
        lambda doc: ">单元格二<" in doc and "data:image/jpeg" in doc and "结尾的段落" in doc
    )
    check("the preview follows the typed article", rendered, f"status {a.status()!r}")
    status = a.status() or ""
    match = STATUS.match(status)
    check(
        "the status line gives the leaf count, no errors and no warnings",
        match is not None
        and int(match.group(1)) > 0
        and match.group(2) == "0"
        and match.group(3) == "0",
        status,
    )
    check(
        "the preview frame has exactly the allow-scripts sandbox",
        a.s.execute(
            "return document.querySelector('.article-preview iframe').getAttribute('sandbox');"
        )
        == "allow-scripts",
    )
    isolation = a.in_frame(
        """
        let parentReadable = true;
        try { void window.parent.document.title; } catch (e) { parentReadable = false; }
        return {origin: window.origin, parentReadable, bridge: typeof window.__QUORVEL_BRIDGE__,
                title: document.title};"""
    )
    check(
        "the frame runs on an opaque origin without access to the app",
        isolation
        == {
            "origin": "null",
            "parentReadable": False,
            "bridge": "undefined",
            "title": "公众号文章预览 · 预览",
        },
        str(isolation),
    )
    blocks = a.in_frame(
        FRAME_PRELUDE
        + "const out = {};"
        + "".join(
            f"try {{ out[{name!r}] = (() => {{ {body} }})(); }} catch (e) {{ out[{name!r}] = String(e); }}"
            for name, body in BLOCK_CHECKS
        )
        + "return out;"
    )
    for name, _ in BLOCK_CHECKS:
        check(f"the preview shows the {name}", blocks.get(name) is True, str(blocks.get(name)))
    article = a.in_frame(
        FRAME_PRELUDE
        + """
        return {text: c.textContent, leaves: [...c.querySelectorAll('span[leaf]')].map(
          (s) => [s.textContent, s.style.cssText])};"""
    )
    full = article["text"]
    positions, at = [], 0
    for t in READING_ORDER:
        at = full.find(t, at)
        positions.append(at)
        if at < 0:
            break
    check(
        "the preview holds the texts in reading order",
        -1 not in positions,
        str(list(zip(READING_ORDER, positions))),
    )
    check(
        "the status line counts the preview's leaf spans",
        match is not None and int(match.group(1)) == len(article["leaves"]),
        f"{status} vs {len(article['leaves'])} spans",
    )
    return article


def clipboard(target):
    done = subprocess.run(
        ["xclip", "-selection", "clipboard", "-t", target, "-o"], capture_output=True, timeout=10
    )
    return done.stdout.decode("utf-8", errors="replace") if done.returncode == 0 else None


# What the page adds to the preview document before its closing body tag: the wrap rule for
# long runs and the scroll keeper.
SCROLL_KEEPER = re.compile(
    r"<style>body\{overflow-wrap:break-word\}</style>"
    r'<script src="/preview-scroll\.js" defer data-scroll-top="\d+" data-document="\d+"></script>(?=</body>)'
)


def article_html(preview_document):
    """The article HTML inside a preview document: what gzh_wrap_preview put into #content,
    without the page's scroll keeper."""
    body = SCROLL_KEEPER.sub("", preview_document)
    start = body.index('<div id="content">') + len('<div id="content">')
    return body[start : body.rindex("</div>\n</body>")]


def document_checks(a):
    """The frame gets gzh_wrap_preview's answer itself, with only the page's additions."""
    shown = a.preview_document() or ""
    wrapped = a.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('gzh_wrap_preview',"
        " {html: arguments[0], title: '公众号文章预览'});",
        article_html(shown),
    )
    check(
        "the preview document is the wrapped article byte for byte, plus the wrap rule for long"
        " runs and the scroll keeper",
        len(SCROLL_KEEPER.findall(shown)) == 1
        and wrapped.get("ok")
        and SCROLL_KEEPER.sub("", shown) == wrapped.get("value"),
        f"{len(shown)} characters shown, answer {str(wrapped)[:120]}",
    )


def copy_checks(a, article):
    a.click("[data-action='copy']")
    toast = wait(
        lambda: a.s.execute(
            "const t = document.querySelector('.article-toast');"
            " return t && t.textContent === '已复制，可粘贴到公众号' && t.dataset.error === 'false';"
        ),
        timeout=10,
    )
    check(
        "copying shows the copied toast",
        toast is not None,
        str(
            a.s.execute(
                "const t = document.querySelector('.article-toast'); return t && t.textContent;"
            )
        ),
    )
    targets = (clipboard("TARGETS") or "").split()
    check(
        "the clipboard offers an HTML and a plain-text item",
        "text/html" in targets and "text/plain;charset=utf-8" in targets,
        " ".join(targets),
    )
    for target in ("text/plain;charset=utf-8", "text/plain", "UTF8_STRING"):
        plain = clipboard(target)
        check(
            f"the {target} item is the article's text",
            plain == article["text"],
            repr((plain or "")[:120]),
        )
    html = clipboard("text/html") or ""
    expected = article_html(a.preview_document() or "")
    check(
        "the HTML item is the article HTML itself, byte for byte",
        html == expected and "桌面检查：一篇完整的文章" in html,
        f"{len(html.encode())} bytes against {len(expected.encode())}: "
        + next(
            (
                f"first difference at {i}: {html[i:i + 60]!r} / {expected[i:i + 60]!r}"
                for i in range(min(len(html), len(expected)))
                if html[i] != expected[i]
            ),
            "",
        ),
    )
    check(
        "the HTML item is the article, not the preview document",
        "<style" not in html
        and 'id="content"' not in html
        and "<title" not in html
        and "<script" not in html,
        html[:200],
    )
    return html


def scroll_checks(a):
    """The preview keeps the reading position when the next render replaces its document."""
    area = "textarea.article-markdown"
    shown = a.s.execute(
        "return document.querySelector('.article-preview-area').getBoundingClientRect().height;"
    )
    frame = a.in_frame("return innerHeight;")
    check(
        "the preview frame fills the preview area",
        abs(frame - shown) <= 1,
        f"frame {frame} px high in an area of {shown} px",
    )
    # The frame reports its position to the page a moment after the scroll.
    a.js(
        "window.__reportedTops = []; window.addEventListener('message', (e) =>"
        " window.__reportedTops.push(e.data && e.data.previewScrollTop)); return true;"
    )
    top = a.in_frame("window.scrollTo(0, 600); return Math.round(scrollY);")  # or as far as it goes
    check(
        "the frame reports its reading position to the page",
        a.s.wait_for(f"return window.__reportedTops.includes({int(top)});", timeout=20),
        str(a.js("return window.__reportedTops;")),
    )
    before = a.preview_document()
    a.s.execute(
        f"const t = document.querySelector('{area}'); t.focus();"
        " t.setSelectionRange(t.value.length, t.value.length); return true;"
    )
    a.type(area, "续")
    rendered = a.wait_preview(lambda doc: doc != before and "续" in article_html(doc))
    check(
        "typing on renders the preview again", rendered, repr((a.preview_document() or "")[-300:])
    )
    kept = wait(
        lambda: a.in_frame("return document.readyState === 'complete' && Math.round(scrollY);")
        == top,
        timeout=10,
    )
    check(
        "a new render keeps the preview's reading position",
        top > 200 and kept is not None,
        f"scrolled to {top}, after the render at {a.in_frame('return Math.round(scrollY);')}"
        f" (handed over: {re.findall(r'data-scroll-top=.[0-9]+.', a.preview_document() or '')})",
    )
    check(
        "the frame stays on an opaque origin without the bridge",
        a.in_frame("return [window.origin, typeof window.__QUORVEL_BRIDGE__];")
        == ["null", "undefined"],
    )
    a.type(area, BACKSPACE)
    check(
        "the preview drops the typed character again",
        a.wait_preview(lambda doc: "续" not in article_html(doc)),
    )


HEADER_CONTROLS = """
const header = document.querySelector('.article-preview-header');
const controls = [...header.querySelectorAll('button, .article-status')];
return {page: document.querySelector('.article-page').clientWidth, inner: innerWidth,
  editor: document.querySelector('.article-editor').getBoundingClientRect().width,
  preview: document.querySelector('.article-preview').getBoundingClientRect().width,
  controls: controls.map((e) => { const r = e.getBoundingClientRect();
    return [e.dataset.action || e.className, Math.round(r.left), Math.round(r.right), Math.round(r.height)]; })};"""


def window_size_checks(a, shots):
    """Shrinking the window to its minimum keeps every header control of the preview reachable;
    maximizing widens the editor with the page."""
    before = a.s.execute(HEADER_CONTROLS)
    share = before["editor"] / before["page"]
    run("xdotool", "windowsize", a.wid, "900", "600")
    # The page lays itself out again a moment after the window changed size.
    fitted = lambda m: m["inner"] == 900 and abs(m["editor"] - round(share * m["page"])) <= 1
    small = wait(
        lambda: (lambda m: m if fitted(m) else None)(a.s.execute(HEADER_CONTROLS)), timeout=10
    )
    small = small or a.s.execute(HEADER_CONTROLS)
    check("the window shrinks to 900 x 600", small["inner"] == 900, str(small["inner"]))
    check(
        "at 900 px the editor keeps its share of the page and the preview its room",
        abs(small["editor"] - round(share * small["page"])) <= 1 and small["preview"] >= 360,
        f"editor {small['editor']}, preview {small['preview']} of {small['page']}",
    )
    tallest = max(height for name, _, _, height in small["controls"] if name != "article-status")
    preview_left = small["inner"] - small["preview"]
    outside = [c for c in small["controls"] if c[1] < preview_left or c[2] > small["inner"]]
    check(
        "every header control stays inside the window on one line",
        not outside and tallest <= 32,
        str(outside or small["controls"]),
    )
    # A long link, word and inline code, each without a break opportunity, added to the
    # frame's article: they wrap at the frame's edge and the frame never scrolls sideways.
    runs = a.in_frame(
        """const p = document.createElement('p');
        p.innerHTML = 'https://example.com/' + 'a'.repeat(160) + ' ' + 'b'.repeat(120)
          + ' <span style="padding:1px 6px">' + 'c_'.repeat(70) + '</span>';
        document.querySelector('#content').append(p);
        const e = document.scrollingElement;
        const sizes = [e.scrollWidth, e.clientWidth, Math.round(p.getBoundingClientRect().right)];
        p.remove();
        return sizes;"""
    )
    check(
        "at 900 x 600 long runs in the preview wrap inside the frame, without a sideways scroll",
        runs[0] <= runs[1] and runs[2] <= runs[1],
        f"page width {runs[0]}, frame width {runs[1]}, paragraph's right edge {runs[2]}",
    )
    check(
        "a screenshot of the page at 900 x 600 is saved",
        a.screenshot(os.path.join(shots, "article-900.png")),
    )
    a.s.execute(
        "window.__QUORVEL_BRIDGE__.invoke('plugin:window|toggle_maximize', {}); return true;"
    )
    widened = (
        lambda m: m["inner"] > 1440 and abs(m["editor"] - min(1000, round(share * m["page"]))) <= 1
    )
    big = wait(
        lambda: (lambda m: m if widened(m) else None)(a.s.execute(HEADER_CONTROLS)), timeout=10
    )
    big = big or a.s.execute(HEADER_CONTROLS)
    check(
        "maximizing widens the editor with the page",
        widened(big) and big["editor"] > before["editor"],
        f"editor {big['editor']} of {big['page']}",
    )
    a.s.execute(
        "window.__QUORVEL_BRIDGE__.invoke('plugin:window|toggle_maximize', {}); return true;"
    )
    check(
        "restoring the window brings back 900 px",
        wait(lambda: a.s.execute("return innerWidth;") == 900, timeout=10),
    )
    run("xdotool", "windowsize", a.wid, "1440", "1000")
    check(
        "the window takes 1440 px again",
        wait(lambda: a.s.execute("return innerWidth;") == 1440, timeout=10),
    )


STRIP_LABEL = """
const strip = document.querySelector('.article-preview-strip');
const label = strip && strip.querySelector('.article-preview-strip-label');
if (!label) return null;
const s = strip.getBoundingClientRect(), l = label.getBoundingClientRect(), style = getComputedStyle(label);
return {text: label.textContent, strip: [Math.round(s.width), Math.round(s.height)],
  label: [Math.round(l.left - s.left), Math.round(l.right - s.left), Math.round(l.width), Math.round(l.height)],
  mode: style.writingMode, spacing: style.letterSpacing};"""


def strip_checks(a, shots):
    """The collapsed preview shows its label in vertical writing inside the 28 px strip."""
    a.click("[data-action='collapse']")
    for lang, text in (("zh", "预览"), ("en", "Preview")):
        strip = wait(
            lambda: (lambda m: m if m and m["text"] == text else None)(a.s.execute(STRIP_LABEL)),
            timeout=10,
        )
        left, right, width, height = strip["label"] if strip else (0, 0, 0, 0)
        check(
            f"the collapsed strip shows {text} vertically inside it ({lang})",
            strip is not None
            and strip["strip"][0] == 28
            and strip["mode"] == "vertical-rl"
            and strip["spacing"] == "4px"
            and left >= 0
            and right <= 28
            and height > width,
            str(strip),
        )
        if lang == "zh":
            check(
                "a screenshot of the collapsed preview is saved",
                a.screenshot(os.path.join(shots, "article-collapsed.png")),
            )
        a.click(".titlebar-button[data-action='lang']")
    check(
        "the strip offers to expand the preview",
        a.s.wait_for("return document.querySelector('.article-preview-strip')?.title === '展开预览';"),
    )
    a.click(".article-preview-strip")
    check(
        "the strip expands the preview again",
        a.s.wait_for("return !!document.querySelector('.article-preview-header');"),
    )


def refusal_checks(a, shots):
    """In the English interface at 900 x 600, a file of a type the page refuses is named in a
    message box: the page's prefix in English, the reason in Chinese as in both languages."""
    check("the window takes 900 x 600", a.resize(900, 600))
    a.click(".titlebar-button[data-action='lang']")
    check(
        "the page speaks English",
        a.s.wait_for(
            "return document.querySelector(\"[data-action='insertImage']\")?.textContent.includes('Insert image');"
        ),
    )
    hand_picture_to_chooser(a, base64.b64encode(b"<svg/>").decode(), "drawing.svg", "image/svg+xml")
    a.click("[data-action='insertImage']")
    expected = "Failed to insert image: 不支持 image/svg+xml 格式，仅支持 PNG、JPEG、GIF 和 WebP"
    shown = wait(
        lambda: a.s.execute("return document.querySelector('#article-message-text')?.textContent;")
    )
    check(
        "a refused picture is named after the English prefix, its reason in Chinese",
        shown == expected,
        str(shown),
    )
    check(
        "a screenshot of the refusal in English is saved",
        a.screenshot(os.path.join(shots, "article-image-refused-en.png")),
    )
    a.click(".article-message-box button")
    a.click(".titlebar-button[data-action='lang']")


def theme_checks(a):
    a.click(".article-tabs [data-tab='theme']")
    check(
        "the theme tab shows the gallery with every theme",
        a.s.wait_for(
            "return document.querySelectorAll('.theme-gallery .theme-card').length === 22"
            " && !!document.querySelector('.color-field[data-field=\"primary\"]');"
        ),
    )
    before = a.preview_document()
    chosen = a.s.execute(
        "return document.querySelector('.theme-card[aria-pressed=\"true\"]').dataset.themeId;"
    )
    a.click(".theme-gallery-next")
    picked = wait(
        lambda: a.s.execute(
            "const c = document.querySelector('.theme-card[aria-pressed=\"true\"]'); return c && c.dataset.themeId;"
        )
        not in (None, chosen),
        timeout=10,
    )
    themes = a.s.execute_async(
        "return (await window.__QUORVEL_BRIDGE__.invoke('list_themes', {})).value;"
    )
    now = a.s.execute(
        "return document.querySelector('.theme-card[aria-pressed=\"true\"]').dataset.themeId;"
    )
    summary = next((t for t in themes if t["id"] == now), None)
    check(
        "the next arrow picks the next theme",
        picked is not None
        and summary is not None
        and themes.index(summary) == 1 + next(i for i, t in enumerate(themes) if t["id"] == chosen),
        now,
    )
    caption = a.s.execute(
        "return document.querySelector('.theme-gallery-caption span').textContent;"
    )
    check(
        "the gallery caption names the picked theme",
        summary is not None and caption == summary["name"],
        caption,
    )
    primary = summary["primary"] if summary else "?"
    changed = a.wait_preview(lambda doc: doc != before and f"background:{primary};" in doc)
    check("the preview changes to the picked theme's colours", changed, primary)

    field = ".color-field[data-field='primary'] input[type='text']"
    a.replace_text(field, "#C2185B")
    recoloured = a.wait_preview(
        lambda doc: "background:#C2185B;" in doc and f"background:{primary};" not in doc
    )
    cell = a.in_frame(
        FRAME_PRELUDE + "return getComputedStyle(leaf('表头甲').parentElement).backgroundColor;"
    )
    check(
        "editing the primary colour recolours the preview",
        recoloured and cell == "rgb(194, 24, 91)",
        str(cell),
    )
    a.click("select[data-field='h2_font_size'] option[value='22']")
    resized = a.wait_preview(lambda doc: True) and wait(
        lambda: a.in_frame(
            FRAME_PRELUDE + "return getComputedStyle(lastLeaf('第一章 排版的层次')).fontSize;"
        )
        == "22px",
        timeout=10,
    )
    check(
        "editing the level-2 heading size resizes it in the preview",
        bool(resized),
        str(a.in_frame(FRAME_PRELUDE + "return getComputedStyle(lastLeaf('第一章 排版的层次')).fontSize;")),
    )
    kept = a.wait_preview(lambda doc: "background:#C2185B;" in doc)
    check("the colour edit holds after the size edit", kept)


def last_typing_checks(r, a):
    """Text typed just before the title bar's close button is pressed is there after a restart
    (the working text is otherwise stored 300 ms after the last key). The typing and the press
    run in one script, so the press always comes first."""
    area = "textarea.article-markdown"
    a.click(".article-tabs [data-tab='markdown']")
    check("the editor is there", a.s.wait_for(f"return !!document.querySelector('{area}');"))
    violations = policy_violations(a.program.output())
    check("no policy violation on the article page", not violations, "; ".join(violations[:3]))
    typed = a.s.execute(f"return document.querySelector('{area}').value;") + "最后一刻"
    try:
        a.s.execute(
            f"const t = document.querySelector('{area}'); t.focus();"
            " t.setSelectionRange(t.value.length, t.value.length);"
            " document.execCommand('insertText', false, '最后一刻');"
            " document.querySelector(\".titlebar-button[data-action='close']\").click();"
            " return true;"
        )
    except webdriver.WebDriverError:
        pass  # the program may end before the script's answer is sent
    return restart_with(r, a, typed, "the title bar's close", "article-again")


def restart_with(r, a, typed, how, name):
    """After `how` ended the program of `a`: it exited with 0, and the program started again as
    NAME opens with `typed` in the editor. Returns the new window."""
    code = a.program.exit_code()
    a.abandon()
    check(f"{how} ends the program with 0", code == 0, f"exit code {code}")
    b = r.window(ArticleDriver, name)
    check("the article page opens in the second window", b.open_article_page())
    value = b.s.execute("return document.querySelector('textarea.article-markdown').value;")
    check(
        f"the text typed just before {how} is there after a restart",
        value == typed,
        repr((value or "")[-60:]),
    )
    return b


def window_manager_close_checks(r, a):
    """The same for a close from the window manager (Alt+F4 under openbox), pressed right after
    the typing: the window goes once the page has stored."""
    area = "textarea.article-markdown"
    run("xdotool", "windowactivate", "--sync", a.wid)
    typed = a.s.execute(
        f"const t = document.querySelector('{area}'); t.focus();"
        " t.setSelectionRange(t.value.length, t.value.length);"
        " document.execCommand('insertText', false, '关窗之前');"
        " return t.value;"
    )
    run("xdotool", "key", "alt+F4")
    b = restart_with(r, a, typed, "the window manager's close", "article-third")
    r.close_window(b, "after the second restart")


# How long the picture hosts take before they answer or fail; the preview must follow the
# writer well within it (half of it), whatever the pictures do.
PICTURE_DELAY_S = 12
PICTURES_PER_HOST = 6

# In the page: the time of the last key typed, and of the preview drawn after it.
KEY_TO_DRAWN = """
const drawn = performance.getEntriesByName('preview-drawn', 'mark').at(-1);
return {key: window.__lastKey ?? null, drawn: drawn ? drawn.startTime : null};
"""


def pictured_article(hosts, answers):
    """About 30 KB of article with PICTURES_PER_HOST pictures on each host of `answers`, spread
    over its sections."""
    lines = ["# 远程配图的文章", ""]
    pictures = [hosts[answer].url(f"p{i}") for i in range(PICTURES_PER_HOST) for answer in answers]
    section = 0
    while len("\n".join(lines).encode()) < 30 * 1024:
        section += 1
        lines += [f"## 第 {section} 节", "", "这一节的正文讲写作与排版，" * 12, ""]
        if pictures:
            lines += [f"![配图 {section}]({pictures.pop()})", ""]
    return "\n".join(lines + [f"![配图]({url})" for url in pictures])


def type_and_follow(a, marker, what):
    """Types `marker` at the end of the text with key events; the preview must show it within
    half of the picture hosts' delay. Returns the key-to-drawn time in ms, or None."""
    area = "textarea.article-markdown"
    a.s.execute(
        f"const t = document.querySelector('{area}'); t.focus();"
        " t.setSelectionRange(t.value.length, t.value.length); return true;"
    )
    a.type(area, keys(f"\n\n{marker}"))
    followed = a.wait_preview(lambda doc: marker in doc, timeout=PICTURE_DELAY_S / 2) and wait(
        lambda: a.in_frame(
            "return document.getElementById('content')?.textContent.includes(arguments[0]);",
            marker,
        ),
        timeout=PICTURE_DELAY_S / 2,
    )
    check(
        f"the preview follows the writer while {what}",
        bool(followed),
        f"status {a.status()!r}, marker shown: {marker in (a.preview_document() or '')}",
    )
    times = wait(
        lambda: (lambda t: t if t["drawn"] and t["key"] and t["drawn"] > t["key"] else None)(
            a.js(KEY_TO_DRAWN)
        ),
        timeout=10,
    )
    return round(times["drawn"] - times["key"]) if times else None


def picture_host_run(r):
    """The article's remote pictures on loopback HTTPS hosts that answer late, fail late and
    never answer: the preview requests them (the content-security policy lets it, as for real
    https pictures) and follows the writer all the same."""
    png = base64.b64decode(picture_png(r.work))
    hosts = picture_hosts.start_hosts(
        r.work,
        png,
        {"late": PICTURE_DELAY_S, "fails late": PICTURE_DELAY_S, "never": 0},
    )
    for host in hosts.values():
        r.at_end(host.stop)
    # The hosts' certificate is the run's own, which the program takes only in this session. The
    # session's commands do not wait for the frame's load, which waits for every picture.
    a = r.window(
        ArticleDriver,
        "article-pictures",
        capabilities={"acceptInsecureCerts": True, "pageLoadStrategy": "none"},
    )
    # The draft, and no working text of an earlier window, which the page would open instead.
    a.s.execute(
        "localStorage.setItem('quorvel-markdown-draft', arguments[0]);"
        " localStorage.removeItem('quorvel-markdown-working'); return true;",
        pictured_article(hosts, ["late", "fails late"]),
    )
    a.s.execute(
        "window.addEventListener('keydown', () => { window.__lastKey = performance.now(); },"
        " true); return true;"
    )
    check("the article page opens with the pictured draft", a.open_article_page())
    check(
        "the first render fills the preview",
        a.wait_preview(lambda doc: "远程配图的文章" in doc, timeout=60),
        str(a.status()),
    )
    check(
        "the preview requests the pictures of both hosts",
        picture_hosts.wait_connections([hosts["late"], hosts["fails late"]], 1),
        str({k: h.connections for k, h in hosts.items()}),
    )
    # The frame's document is complete once every picture has come or failed.
    complete = wait(
        lambda: a.in_frame("return document.readyState;") == "complete",
        timeout=PICTURE_DELAY_S * 4,
    )
    late = a.in_frame(
        "return [...document.images].filter((i) => i.src.startsWith(arguments[0]))"
        ".map((i) => i.complete && i.naturalWidth);",
        f"https://127.0.0.1:{hosts['late'].port}/",
    )
    check(
        "the late host's pictures are drawn in the preview once they come",
        complete is not None and late == [320] * PICTURES_PER_HOST,
        f"document complete: {complete is not None}, widths {late}",
    )
    times = [type_and_follow(a, "qzlatefailx", "its pictures came and failed late the last time")]
    # Pictures on a host that never answers: the frame's document is never complete.
    a.type("textarea.article-markdown", keys(f"\n\n![静默]({hosts['never'].url('n0')})"))
    check(
        "the preview requests the picture of the silent host",
        picture_hosts.wait_connections([hosts["never"]], 1, timeout=30),
        str({k: h.connections for k, h in hosts.items()}),
    )
    times.append(type_and_follow(a, "qzneverx", "a picture never answers"))
    # The reading position carries over to a document that replaced one still loading pictures.
    a.js(
        "window.__reportedTops = []; window.addEventListener('message', (e) =>"
        " window.__reportedTops.push(e.data && e.data.previewScrollTop)); return true;"
    )
    top = a.in_frame("window.scrollTo(0, 1500); return Math.round(scrollY);")
    check(
        "the frame reports its reading position while its pictures load",
        top > 1000
        and a.s.wait_for(f"return window.__reportedTops.includes({int(top)});", timeout=20),
        f"scrolled to {top}, reported {a.js('return window.__reportedTops;')}",
    )
    times.append(type_and_follow(a, "qzagainx", "the pictures come late, fail late and never"))
    kept = wait(lambda: a.in_frame("return Math.round(scrollY);") == top, timeout=10)
    check(
        "the next document keeps the reading position while pictures are pending",
        kept is not None,
        f"scrolled to {top}, after the render at {a.in_frame('return Math.round(scrollY);')}",
    )
    print(f"  key to preview drawn with slow pictures: {times} ms", flush=True)
    r.close_window(a, "on the article page with remote pictures")


def article_run(r):
    a = r.window(ArticleDriver, "article")
    check(
        "the rail entry 图文 opens the article page",
        a.open_article_page()
        and a.s.execute(
            "return document.querySelector(\".page-rail [data-page='gzh']\").textContent.includes('图文');"
        ),
    )
    check(
        "the first render fills the preview",
        a.wait_preview(lambda doc: "<html" in doc),
        str(a.status()),
    )
    type_article(a, r.work)
    article = preview_checks(a)
    document_checks(a)
    scroll_checks(a)
    copy_checks(a, article)
    window_size_checks(a, r.shots)
    strip_checks(a, r.shots)
    theme_checks(a)
    check(
        "a screenshot of the theme tab is saved",
        a.screenshot(os.path.join(r.shots, "article-theme.png")),
    )
    a.click(".article-tabs [data-tab='markdown']")
    check(
        "the editor is there again",
        a.s.wait_for("return !!document.querySelector('textarea.article-markdown');"),
    )
    check(
        "a screenshot of the article page is saved",
        a.screenshot(os.path.join(r.shots, "article-page.png")),
    )
    refusal_checks(a, r.shots)
    check("no render failure in the log", "Article render failed" not in a.program.output())
    window_manager_close_checks(r, last_typing_checks(r, a))
    picture_host_run(r)


if __name__ == "__main__":
    sys.exit(harness.main("article", article_run))
