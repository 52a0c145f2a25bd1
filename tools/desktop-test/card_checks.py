"""Checks of the card page in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). HOME and the XDG folders point at a temporary folder.

A writer opens the card page at the smallest window size, sees the sample card on the stage,
picks colour themes in the gallery, switches to the grid, the other language and the light
colour theme; then makes a card by hand (planned by the command layer), has the shared fake model
server write a set of three cards, and saves a layout preset, exports it through the save dialog,
deletes it and imports the file again through the open dialog. Saves SCREENSHOT_DIR/card-page-*.png
(zh-dark, en-light, zh-light-grid, zh-light-manual, en-dark-ai).

  python3 card_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import datetime
import json
import os
import sys
import time

import harness
from driver import BACKSPACE, ArticleDriver, geometry, visible_windows
from harness import check, run, scripted, wait

CANVAS = "document.querySelector('[data-card-canvas]')"


def canvas_look(a):
    return a.s.execute(
        f"""
        const c = {CANVAS}; const s = getComputedStyle(c);
        return {{width: c.offsetWidth, height: c.offsetHeight, background: s.backgroundColor,
                 shown: c.getBoundingClientRect().width, layout: c.querySelector('[data-layout]')?.dataset.layout,
                 figure: c.querySelector('[data-part="key-figure"]')?.textContent}};"""
    )


def carousel_shown(stage_width):
    """The shown width of a 1080 x 1440 card in the carousel of a stage this wide: the fixed scale
    (0.4722 for this canvas), or less where the stage keeps 12 px free beside the card."""
    return 1080 * min(0.48, 560 / 1080, 680 / 1440, (stage_width - 24) / 1080)


def caption(a):
    return a.s.execute("return document.querySelector('.card-stage-caption').textContent;")


def settle(a):
    a.s.execute_async(
        "await Promise.all(document.getAnimations().map((x) => x.finished.catch(() => 0)));"
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    )


def card_checks(a, shots):
    check(
        "the page rail is there",
        a.s.wait_for("return !!document.querySelector(\".page-rail [data-page='card']\");"),
    )
    run("xdotool", "windowsize", a.wid, "900", "600")
    check(
        "the window takes the smallest size, 900 x 600",
        wait(lambda: geometry(a.wid)[2:] == (900, 600), timeout=10) is not None,
        str(geometry(a.wid)),
    )
    # Every animation frame from the click on records the stage's width and the shown card's.
    a.s.execute(
        f"""window.__stageFrames = [];
        const sample = () => {{
          const stage = document.querySelector('.card-stage');
          const canvas = stage && {CANVAS};
          if (canvas) window.__stageFrames.push([stage.getBoundingClientRect().width,
                                                 canvas.getBoundingClientRect().width]);
          if (window.__stageFrames.length < 20) requestAnimationFrame(sample);
        }};
        requestAnimationFrame(sample);
        return true;"""
    )
    a.click(".page-rail [data-page='card']")
    check(
        "the rail entry 卡片 opens the card page with the stage and the gallery",
        a.s.wait_for(
            "return !!document.querySelector('.card-stage') && !!document.querySelector('.card-theme-gallery');"
        ),
    )
    look = canvas_look(a)
    stage = a.s.execute(
        "return document.querySelector('.card-stage').getBoundingClientRect().width;"
    )
    check(
        "the stage draws the sample card at 1080 x 1440 in the key-figure layout, fitted to the"
        " 320 px stage (the carousel's 0.4722 would cut it off)",
        look["width"] == 1080
        and look["height"] == 1440
        and look["layout"] == "numbers"
        and look["figure"] == "03"
        and abs(stage - 320) < 0.5
        and abs(look["shown"] - carousel_shown(stage)) < 0.5,
        f"{look} stage {stage}",
    )
    frames = wait(
        lambda: a.s.execute("return window.__stageFrames.length >= 20 && window.__stageFrames;")
    )
    check(
        "from its first frame the stage shows the card fitted to its own width",
        frames is not None
        and all(abs(shown - carousel_shown(width)) < 0.5 for width, shown in frames),
        str(frames),
    )
    check(
        "the sample card has the editorial palette",
        look["background"] == "rgb(17, 25, 29)",
        look["background"],
    )
    check("the caption waits for cards", caption(a) == "等待生成0 / 0", caption(a))
    check(
        "the gallery offers the 27 colour themes of the catalogue",
        a.s.wait_for("return document.querySelectorAll('.card-theme-option').length === 27;"),
    )
    check(
        "a screenshot of the card page (zh, dark) is saved",
        a.shoot(os.path.join(shots, "card-page-zh-dark.png"), pause=1.5),
    )

    a.click("select.card-theme-jump option[value='ruvo-green']")
    green = a.s.wait_for(
        f"return getComputedStyle({CANVAS}).backgroundColor === 'rgb(236, 253, 245)';"
    )
    check(
        "choosing the article theme 翡翠 recolours the card once its detail arrives",
        green,
        canvas_look(a)["background"],
    )
    a.click(".card-theme-next")
    settle(a)
    picked = a.s.execute(
        "return document.querySelector('.card-theme-option[aria-pressed=\"true\"]').dataset.themeId;"
    )
    check("the next arrow moves on to the next theme of the list", picked == "red-white", picked)

    a.click(".titlebar-button[data-action='lang']")
    a.click(".titlebar-button[data-action='theme']")
    texts = a.s.execute(
        """return [document.querySelector('.card-stage-caption').textContent,
        [...document.querySelectorAll('.card-stage-modes button')].map((b) => b.textContent).join('|'),
        document.querySelector('.card-theme-option').getAttribute('aria-label'),
        document.documentElement.dataset.theme];"""
    )
    check(
        "the stage and the gallery follow the language and the light theme",
        texts
        == [
            "Waiting to generate0 / 0",
            "Carousel|Grid",
            "Select Follow layout (default) colors",
            "light",
        ],
        str(texts),
    )
    settle(a)
    check(
        "a screenshot of the card page (en, light) is saved",
        a.shoot(os.path.join(shots, "card-page-en-light.png"), pause=1.5),
    )

    a.click(".titlebar-button[data-action='lang']")
    a.click("[data-view-mode='grid']")
    settle(a)
    grid_scale = f"""const w = document.querySelector('.card-stage').clientWidth;
        return [{CANVAS}.getBoundingClientRect().width,
                1080 * Math.min(0.28, Math.max(96, (w - 64) / 3) / 1080, 300 / 1440)];"""
    grid = wait(
        lambda: (lambda g: g if abs(g[0] - g[1]) < 0.5 else None)(a.s.execute(grid_scale)),
        timeout=5,
    )
    check(
        "the grid shows the sample at the scale of the measured stage width",
        grid is not None,
        str(a.s.execute(grid_scale)),
    )
    check(
        "a screenshot of the grid (zh, light) is saved",
        a.shoot(os.path.join(shots, "card-page-zh-light-grid.png"), pause=1.5),
    )
    overflow = a.s.execute("return document.documentElement.scrollWidth <= window.innerWidth;")
    check("nothing makes the window scroll sideways", overflow)


def wait_text(a, css, expected, timeout=20):
    return wait(lambda: a.text(css) == expected, timeout=timeout) is not None


def stored_cards(a):
    return a.s.execute("return JSON.parse(localStorage.getItem('quorvel-card-results') || 'null');")


def manual_checks(a, shots):
    a.click("[data-view-mode='carousel']")
    a.replace_text(".manual-title", "a/b:c")
    a.click(".card-main-button")
    check(
        "a card made by hand shows the planned short title 短标题：a/bc",
        wait_text(a, ".card-summary-short-title", "短标题：a/bc"),
        str(a.text(".card-summary-short-title")),
    )
    stored = stored_cards(a) or {}
    cards = stored.get("state", {}).get("cards", [])
    check(
        "the card is stored with the plan of recipe M01",
        len(cards) == 1 and cards[0]["plan"]["recipe_id"] == "M01" and stored.get("version") == 0,
        str(cards)[:300],
    )
    check("the main button now updates the card", a.text(".card-main-button") == "更新卡片")
    settle(a)
    check(
        "a screenshot of the manual card (zh, light) is saved",
        a.shoot(os.path.join(shots, "card-page-zh-light-manual.png"), pause=1.5),
    )


def ai_checks(a, fake, shots):
    config = {
        "llmConfig": {"provider": "ollama", "baseUrl": fake.origin, "model": "fake-small"},
        "providerConfigs": {"ollama": {"baseUrl": fake.origin, "model": "fake-small"}},
        "fallbacks": [],
        "theme": "dark",
    }
    a.reload_with_config(config)
    check(
        "the page rail is there after the reload",
        a.s.wait_for("return !!document.querySelector(\".page-rail [data-page='card']\");"),
    )
    a.click(".titlebar-button[data-action='lang']")
    a.click(".page-rail [data-page='card']")
    check(
        "the card stage is there after the reload",
        a.s.wait_for("return !!document.querySelector('.card-stage');"),
    )
    check(
        "the card set survives a restart of the page",
        len((stored_cards(a) or {})["state"]["cards"]) == 1,
    )
    a.click("[data-mode='ai']")
    check(
        "the model list offers the local model",
        a.s.execute("return document.querySelector('.ai-model').value;") == "ollama::fake-small",
    )
    # As a writer would: delete the count, then type the new one.
    a.click(".ai-count")
    a.type(".ai-count", BACKSPACE + "3")
    a.click(".card-main-button")
    check(
        "the model writes a set of three cards with its key points",
        wait_text(a, ".card-highlights-text", HIGHLIGHTS, timeout=30),
        str(a.text(".card-highlights-text")),
    )
    check(
        "the stage shows three cards",
        a.s.execute("return document.querySelectorAll('.card-stage-slot').length;") == 3
        and "1 / 3" in caption(a),
        caption(a),
    )
    chats = fake.requests("/api/chat")
    system = chats[-1]["body"]["messages"][0]["content"] if chats else ""
    check(
        "the English prompt with the minimum of 3 went to the model, the source as the user message",
        system.startswith("You are a professional social media card editor.")
        and "\nGenerate 3-10 cards." in system
        and chats[-1]["body"]["messages"][-1]["content"].startswith("番茄工作法"),
        system[:200],
    )
    cards = (stored_cards(a) or {})["state"]["cards"]
    check(
        "each AI card is planned",
        [c["plan"]["recipe_id"] for c in cards] == ["M01"] * 3,
        str(cards)[:300],
    )
    settle(a)
    check(
        "a screenshot of the AI mode (en, dark) is saved",
        a.shoot(os.path.join(shots, "card-page-en-dark-ai.png"), pause=1.5),
    )


EXPORT_NAME = f"card-layout-presets-{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d}.json"


def type_into_dialog(a, path, prefix=False):
    """Types `path` into the program's file dialog and accepts it: in front of the save
    dialog's suggested name, or as the open dialog's location. Answers whether the dialog
    closed; one that did not is cancelled, so the program can still exit. The dialog gives no
    sign that it takes keys yet, nor that its entry has the text: the pauses stand in for that
    (reading the entry back through the clipboard leaves the open dialog refusing Return)."""
    pid = a.program.process.pid
    others = wait(lambda: [w for w in visible_windows(pid) if w != a.wid], timeout=60)
    if not others:
        return False
    time.sleep(1.5)
    run("xdotool", "windowactivate", "--sync", others[0])
    run("xdotool", "key", "Home" if prefix else "ctrl+l")
    time.sleep(0.3)
    run("xdotool", "type", "--delay", "30", path)
    time.sleep(0.5)
    run("xdotool", "key", "Return")
    closed = wait(lambda: len(visible_windows(pid)) == 1, timeout=30) is not None
    if not closed:
        run("xdotool", "windowactivate", "--sync", others[0])
        run("xdotool", "key", "Escape")
    return closed


def preset_checks(a, work):
    a.click(".titlebar-button[data-action='lang']")
    a.click("[data-card-style='swiss']")
    a.click("[data-layout-choice='chips']")
    a.replace_text(".preset-name", "桌面配置")
    a.click(".preset-save")
    check("a preset is saved", a.text(".preset-status") == "常用配置已保存", str(a.text(".preset-status")))
    a.click(".preset-export")
    folder = os.path.join(work, "exports")
    os.makedirs(folder, exist_ok=True)
    # The folder goes in front of the suggested name: the file lands under the dated name only
    # when the dialog suggested it.
    check(
        "the save dialog opens and takes the folder typed",
        type_into_dialog(a, folder + "/", prefix=True),
    )
    target = os.path.join(folder, EXPORT_NAME)
    check(
        "the export reports success",
        wait_text(a, ".preset-status", "常用配置已导出"),
        str(a.text(".preset-status")),
    )
    found = [target] if os.path.exists(target) else []
    check(
        "the preset file is written under the suggested dated name " + EXPORT_NAME,
        found,
        str(os.listdir(folder)),
    )
    if not found:
        return
    with open(found[0], encoding="utf-8") as f:
        exported = json.load(f)
    check(
        "the file holds version 1 and the preset",
        exported.get("version") == "1"
        and [p["name"] for p in exported.get("presets", [])] == ["桌面配置"]
        and exported["presets"][0]["config"]["cardStyle"] == "swiss",
        str(exported)[:300],
    )
    a.click(".preset-delete")
    check("the preset is deleted", a.text(".preset-status") == "常用配置已删除")
    a.click(".preset-import")
    check("the open dialog takes the file's path", type_into_dialog(a, found[0]))
    check(
        "the import reads the file again",
        wait_text(a, ".preset-status", "常用配置已导入 (1)"),
        str(a.text(".preset-status")),
    )
    names = a.s.execute(
        "return [...document.querySelectorAll('.preset-select option')].map((o) => o.textContent);"
    )
    check("the imported preset is offered", names == ["选择常用配置", "桌面配置"], str(names))


HIGHLIGHTS = "三张卡片依次讲专注、恢复与复盘。"
AI_REPLY = json.dumps(
    {
        "highlights": HIGHLIGHTS,
        "cards": [
            {
                "title": f"第{n}张 番茄节奏",
                "subtitle": "从两个番茄钟开始",
                "footer": "番茄笔记",
                "sections": [
                    {"heading": "专注", "body": "二十五分钟只做一件事，减少频繁切换带来的损耗。"},
                    {"heading": "恢复", "body": "短暂休息让注意力及时恢复，避免疲劳累积。"},
                ],
            }
            for n in (1, 2, 3)
        ],
    },
    ensure_ascii=False,
)


def card_run(r):
    fake = r.fake(
        "fakeModelServer.mjs",
        *scripted(
            "*=" + json.dumps({"reply": "```json\n" + AI_REPLY + "\n```"}, ensure_ascii=False)
        ),
    )
    a = r.window(ArticleDriver, "card")
    card_checks(a, r.shots)
    manual_checks(a, r.shots)
    ai_checks(a, fake, r.shots)
    preset_checks(a, r.work)
    r.close_window(a, "on the card page")


if __name__ == "__main__":
    sys.exit(harness.main("card", card_run))
