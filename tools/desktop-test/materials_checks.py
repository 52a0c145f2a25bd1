"""Checks of the materials page in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). It runs itself again inside a private D-Bus session with an
unlocked gnome-keyring, so that the WeChat Read key goes to a real Secret Service; HOME and the
XDG folders point at a temporary folder. The test build sends its gateway calls to the shared fake
WeChat Read gateway (web/tests/fakes/fakeWereadGateway.mjs) on a free loopback port.

A writer at 900 x 600 opens the materials page without a key and reads the notice, saves the key,
opens the page again, finds the notebooks, opens one, picks every note, looks at it in both
languages and colour themes, sends it to the article editor and finds the Markdown there, then
comes back, finds the picks restored and sends them to the cards. Saves
SCREENSHOT_DIR/materials-*.png.

  python3 materials_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import os
import sys

import harness
from driver import ArticleDriver, geometry
from harness import check, run, wait

RIVER_MARKDOWN = "\n".join(
    [
        "# 河流的记忆：划线与笔记",
        "",
        "作者：林远",
        "",
        "## 第一部 / 源头",
        "",
        "> 河水从不回头。",
        "",
        "> 河水从不回头。",
        "",
        "**我的想法：** 像时间一样。",
        "也像我们。",
        "",
        "> 第一行",
        "> 第二行",
        "",
        "## 第一部 / 入海",
        "",
        "> 海是所有河流的<归宿>。",
        "",
        "## 后记",
        "",
        "**我的想法：** 读完了。",
        "",
    ]
)


def settle(a):
    a.s.execute_async(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    )


def text(a, css):
    return a.s.execute(
        "const e = document.querySelector(arguments[0]); return e ? e.innerText : null;", css
    )


def open_materials(a):
    a.click(".page-rail [data-page='gzh']")
    check(
        "the article page is there",
        a.s.wait_for("return !!document.querySelector('.article-page');"),
    )
    a.click(".page-rail [data-page='materials']")
    return a.s.wait_for("return !!document.querySelector('.weread-importer');")


def materials_checks(a, gateway, shots):
    check(
        "the page rail is there",
        a.s.wait_for("return !!document.querySelector(\".page-rail [data-page='materials']\");"),
    )
    run("xdotool", "windowsize", a.wid, "900", "600")
    check(
        "the window takes the smallest size, 900 x 600",
        wait(lambda: geometry(a.wid)[2:] == (900, 600), timeout=10) is not None,
        str(geometry(a.wid)),
    )
    a.s.execute("localStorage.clear(); return true;")
    a.click(".page-rail [data-page='materials']")
    shown = a.s.wait_for("return !!document.querySelector('.weread-not-connected');")
    check(
        "without a key the page shows the not-connected notice",
        shown
        and (text(a, ".weread-not-connected") or "").strip()
        == "尚未连接微信读书\n请先前往“设置 → 微信读书”配置 API Key。",
        str(text(a, ".weread-not-connected")),
    )
    check(
        "a screenshot of the notice (zh, dark) is saved",
        a.shoot(os.path.join(shots, "materials-not-connected-zh-dark.png")),
    )
    check("no gateway request without a key", gateway.requests() == [], str(gateway.requests()))

    saved = a.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('weread_save_key', {apiKey: arguments[0]});",
        gateway.hello["apiKey"],
    )
    check(
        "the key is saved in the Secret Service", saved == {"ok": True, "value": None}, str(saved)
    )
    check(
        "the page opened again lists the notebooks, most notes first",
        open_materials(a)
        and a.s.wait_for("return document.querySelectorAll('.weread-book').length === 3;"),
        str(text(a, ".weread-body")),
    )
    titles = a.s.execute(
        "return [...document.querySelectorAll('.weread-book span[title]')].map((e) => e.textContent);"
    )
    check(
        "the books come in the order of their note counts",
        titles == ["河流的记忆", "Field Notes", "安静的书"],
        str(titles),
    )
    sent = gateway.requests()
    check(
        "the program pages the notebooks with the stored key",
        [r["body"].get("lastSort") for r in sent] == [None, 200]
        and all(r["authorization"] == f"Bearer {gateway.hello['apiKey']}" for r in sent),
        json.dumps(sent)[:400],
    )
    settle(a)
    check(
        "a screenshot of the book list (zh, dark) is saved",
        a.shoot(os.path.join(shots, "materials-books-zh-dark.png")),
    )

    a.click(".weread-book")
    check(
        "the book opens with its chapters",
        a.s.wait_for("return document.querySelectorAll('.weread-chapter').length === 3;"),
        str(text(a, ".weread-body")),
    )
    a.click("[data-action='select-all']")
    check(
        "select all picks the five notes",
        text(a, ".weread-picked") == "已选择 5 / 5 条",
        str(text(a, ".weread-picked")),
    )
    settle(a)
    check(
        "a screenshot of the book view (zh, dark) is saved",
        a.shoot(os.path.join(shots, "materials-book-zh-dark.png")),
    )
    a.click(".titlebar-button[data-action='lang']")
    a.click(".titlebar-button[data-action='theme']")
    settle(a)
    look = a.s.execute(
        "return [document.querySelector('.weread-picked').textContent, "
        "document.querySelector('[data-action=\"to-article\"]').textContent, "
        "document.documentElement.dataset.theme];"
    )
    check(
        "the book view follows English and the light theme",
        look == ["5 / 5 selected", "📝 Send to Article", "light"],
        str(look),
    )
    check(
        "a screenshot of the book view (en, light) is saved",
        a.shoot(os.path.join(shots, "materials-book-en-light.png")),
    )
    a.click(".weread-chapter-head")
    settle(a)
    check(
        "a screenshot with a collapsed chapter (en, light) is saved",
        a.shoot(os.path.join(shots, "materials-collapsed-en-light.png")),
    )
    a.click("[data-action='back']")
    check(
        "the three books are listed again",
        a.s.wait_for("return document.querySelectorAll('.weread-book').length === 3;"),
    )
    settle(a)
    check(
        "a screenshot of the book list (en, light) is saved",
        a.shoot(os.path.join(shots, "materials-books-en-light.png")),
    )
    overflow = a.s.execute("return document.documentElement.scrollWidth <= window.innerWidth;")
    check("nothing makes the window scroll sideways", overflow)

    # A key removed after the status check: the next request fails with the command's message.
    a.s.execute_async("return await window.__QUORVEL_BRIDGE__.invoke('weread_clear_key', {});")
    a.click("[data-action='refresh']")
    shown = a.s.wait_for("return !!document.querySelector('.weread-error');")
    check(
        "refresh without a key shows the key message and keeps the list",
        shown
        and (text(a, ".weread-error") or "").strip() == "请先配置微信读书 API Key"
        and a.s.execute("return document.querySelectorAll('.weread-book').length;") == 3,
        str(text(a, ".weread-error")),
    )
    settle(a)
    check(
        "a screenshot of the error line (en, light) is saved",
        a.shoot(os.path.join(shots, "materials-error-en-light.png")),
    )
    a.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('weread_save_key', {apiKey: arguments[0]});",
        gateway.hello["apiKey"],
    )

    # Reopening the page restores the book and its picks; the output goes to the article editor.
    a.click(".titlebar-button[data-action='lang']")
    a.click(".titlebar-button[data-action='theme']")
    check(
        "the page opened again restores the book with its five picks",
        open_materials(a)
        and a.s.wait_for(
            "return document.querySelector('.weread-picked')?.textContent === '已选择 5 / 5 条';"
        ),
        str(text(a, ".weread-body")),
    )
    a.click("[data-action='to-article']")
    check(
        "send to article opens the article editor",
        a.s.wait_for("return !!document.querySelector('.article-page');"),
    )
    value = a.s.execute("return document.querySelector('textarea.article-markdown').value;")
    check(
        "the editor shows the exact Markdown of the picked notes",
        value == RIVER_MARKDOWN,
        repr(value)[:300],
    )
    draft = a.s.execute("return localStorage.getItem('quorvel-markdown-draft');")
    check("the draft holds the same text", draft == RIVER_MARKDOWN, repr(draft)[:200])
    settle(a)
    check(
        "a screenshot of the article editor with the notes is saved",
        a.shoot(os.path.join(shots, "materials-to-article.png")),
    )

    check(
        "the picks are restored once more",
        open_materials(a)
        and a.s.wait_for(
            "return document.querySelector('.weread-picked')?.textContent === '已选择 5 / 5 条';"
        ),
    )
    a.click("[data-action='to-card']")
    check(
        "send to cards opens the card studio",
        a.s.wait_for("return !!document.querySelector('.page-frame[data-page=\"card\"]');"),
    )
    source = a.s.execute(
        "const s = JSON.parse(localStorage.getItem('quorvel-card-results') || 'null');"
        " return s && s.state ? s.state.source : null;"
    )
    check(
        "the card studio's source holds the Markdown", source == RIVER_MARKDOWN, repr(source)[:200]
    )
    check(
        "the card studio opens in manual mode",
        a.s.execute(
            "return document.querySelector('.card-mode-switch [aria-pressed=\"true\"]')?.dataset.mode;"
        )
        == "manual",
    )
    a.click(".card-mode-switch [data-mode='ai']")
    shown = a.s.wait_for("return !!document.querySelector('textarea.ai-source');")
    value = a.s.execute("return document.querySelector('textarea.ai-source')?.value;")
    check(
        "its AI mode shows the Markdown as the source text",
        shown and value == RIVER_MARKDOWN,
        repr(value)[:200],
    )
    settle(a)
    check(
        "a screenshot of the card studio with the source is saved",
        a.shoot(os.path.join(shots, "materials-to-cards.png")),
    )


def materials_run(r):
    gateway = r.fake("fakeWereadGateway.mjs")
    a = r.window(ArticleDriver, "materials", extra_args=("--weread-gateway", gateway.origin))
    materials_checks(a, gateway, r.shots)
    r.close_window(a, "on the materials page")


if __name__ == "__main__":
    sys.exit(harness.main("materials", materials_run, secret_service=True))
