"""Checks of the article page's AI assists in the real program under an X server with openbox
(run by scripts/test-desktop inside xvfb-run), against the shared fake model server. HOME and the
XDG folders point at a temporary folder.

A writer types an article at the smallest window size, opens the tab of titles and tags, picks a
model in the picker and has the model suggest titles (one applied as the main heading), mark
keywords (emphasised in the preview) and write tags at the article's end; a failing model and a
reply without tags give their messages; an answer that comes after the page was left changes
nothing. Saves SCREENSHOT_DIR/assists-*.png (zh-dark, zh-dark-picker, en-light, en-dark-message,
zh-light).

  python3 assist_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import os
import sys

import harness
from driver import ArticleDriver, geometry
from harness import check, run, scripted, wait

AREA = "textarea.article-markdown"
ARTICLE = "# 旧标题\n\n我们聊聊 Deep, Learning 的学习方法。\n\n先理解梯度，再动手练习。"
TITLES = [
    {"title": "深度学习入门：先懂梯度再动手", "style": "稳健准确型", "reason": "直接给出文章的学习顺序"},
    {"title": "别急着调参，先把梯度弄明白", "style": "网感点击型", "reason": "反差吸引点击"},
    {"title": "从梯度到实践：深度学习的正确打开方式", "style": "长期价值型", "reason": "可收藏"},
]
TAGS_BLOCK = "\n\n<!-- quorvel-tags:start -->\n\\#人工智能\u3000\\#学习方法\n<!-- quorvel-tags:end -->\n"
SCRIPTS = (
    "titles-model="
    + json.dumps(
        {"reply": "好的：\n```json\n" + json.dumps({"titles": TITLES}, ensure_ascii=False) + "\n```"},
        ensure_ascii=False,
    ),
    "keywords-model=" + json.dumps({"reply": '["deep learning"]'}),
    "tags-model=" + json.dumps({"reply": '["#人工智能","学习方法","x"]'}, ensure_ascii=False),
    "empty-model=" + json.dumps({"reply": "<think>没有标签</think>"}, ensure_ascii=False),
    "down-model=" + json.dumps({"status": 500}),
    "slow-model="
    + json.dumps({"reply": '["迟到的标签"]', "delayMs": 2500, "markEnd": True}, ensure_ascii=False),
)
MODELS = ["titles-model", "keywords-model", "tags-model", "empty-model", "down-model", "slow-model"]


def editor_text(a):
    a.click(".article-tabs [data-tab='markdown']")
    check("the editor is there", a.s.wait_for(f"return !!document.querySelector('{AREA}');"))
    value = a.js(f"return document.querySelector('{AREA}').value;")
    a.click(".article-tabs [data-tab='keyword']")
    return value


def choose_model(a, model, button=0):
    a.js(
        "document.querySelectorAll('[data-action=\"chooseModel\"]')[arguments[0]].scrollIntoView({block: 'center'});"
        " return true;",
        button,
    )
    a.s.command("POST", f"/element/{choose_buttons(a)[button]}/click", {})
    if not a.wait_css(".annotation-model-picker", timeout=20):
        return False
    a.click(f".annotation-model-picker [data-provider='ollama'] [data-model='{model}']")
    return (
        wait(
            lambda: not a.js("return !!document.querySelector('.annotation-model-picker');"),
            timeout=5,
        )
        is not None
    )


def choose_buttons(a):
    found = a.s.command(
        "POST", "/elements", {"using": "css selector", "value": "[data-action='chooseModel']"}
    )
    return [next(iter(e.values())) for e in found]


def press(a, action):
    a.js(
        "document.querySelector(arguments[0]).scrollIntoView({block: 'center'}); return true;",
        f"[data-action='{action}']",
    )
    a.click(f"[data-action='{action}']")


def message(a, timeout=30):
    if not a.wait_css(".article-message-box", timeout=timeout):
        return None
    return a.text("#article-message-text")


def close_message(a):
    a.click(".article-message-box button")
    check(
        "the message box closes",
        wait(
            lambda: not a.js("return !!document.querySelector('.article-message-box');"), timeout=5
        ),
    )


def scroll_panel(a, where):
    a.js(
        "const p = document.querySelector('.article-tab-panel');"
        " p.scrollTop = arguments[0] === 'top' ? 0 : p.scrollHeight; return true;",
        where,
    )


def open_with_settings(a, fake):
    config = {
        "llmConfig": {"provider": "ollama", "baseUrl": fake.origin, "model": MODELS[0]},
        "providerConfigs": {
            "ollama": {"baseUrl": fake.origin, "model": MODELS[0], "models": MODELS}
        },
        "fallbacks": [],
        "theme": "dark",
    }
    check(
        "the page rail is there",
        a.s.wait_for(
            "return !!document.querySelector(\".page-rail [data-page='gzh']\");", timeout=30
        ),
    )
    a.reload_with_config(config)
    check("the article page opens", a.open_article_page())
    run("xdotool", "windowsize", a.wid, "900", "600")
    check(
        "the window takes the smallest size, 900 x 600",
        wait(lambda: geometry(a.wid)[2:] == (900, 600), timeout=10) is not None,
        str(geometry(a.wid)),
    )
    a.replace_text(AREA, ARTICLE)
    check(
        "the writer's article stands in the editor",
        a.js(f"return document.querySelector('{AREA}').value;") == ARTICLE,
    )
    a.click(".article-tabs [data-tab='keyword']")
    check(
        "the tab of titles and tags shows the three assists",
        a.wait_css("[data-action='generateTitles']", timeout=20)
        and a.wait_css("[data-action='runAnnotation']", timeout=20)
        and a.wait_css("[data-action='extractTags']", timeout=20),
    )
    check(
        "the current model line names the active model",
        a.text(".assist-current-model") == "当前模型: ollama / titles-model",
        str(a.text(".assist-current-model")),
    )


def title_checks(a, fake, shots):
    a.js("document.querySelectorAll('[data-action=\"chooseModel\"]')[0].click(); return true;")
    check("the model picker opens", a.wait_css(".annotation-model-picker", timeout=20))
    check(
        "a screenshot of the model picker (zh, dark) is saved",
        a.shoot(os.path.join(shots, "assists-zh-dark-picker.png")),
    )
    offered = a.js(
        "return [...document.querySelectorAll('.annotation-model-picker [data-model]')].map((b) => b.dataset.model);"
    )
    check("the picker offers the local server's models", offered == MODELS, str(offered))
    a.click(".annotation-model-picker-close")
    check("the title model is chosen in the picker", choose_model(a, "titles-model"))
    press(a, "generateTitles")
    check(
        "the model's titles appear as cards, the first as top pick",
        wait(
            lambda: a.js("return document.querySelectorAll('.title-candidate').length;") == 3,
            timeout=30,
        )
        is not None
        and "主推" in (a.text(".title-candidate") or ""),
    )
    chats = fake.requests("/api/chat")
    system = chats[-1]["body"]["messages"][0]["content"] if chats else ""
    check(
        "the Chinese title prompt and the article went to the chosen model",
        system.startswith("你是公众号标题策略师。")
        and chats[-1]["body"]["model"] == "titles-model"
        and chats[-1]["body"]["messages"][-1]["content"] == ARTICLE,
        system[:80],
    )
    check(
        "a screenshot of the title cards (zh, dark) is saved",
        a.shoot(os.path.join(shots, "assists-zh-dark.png")),
    )
    a.js(
        "document.querySelector('.title-candidate [data-action=\"applyTitle\"]').click(); return true;"
    )
    applied = "# " + TITLES[0]["title"] + ARTICLE[len("# 旧标题") :]
    check(
        "the chosen title replaces the main heading",
        editor_text(a) == applied,
        repr(editor_text(a)[:60]),
    )
    check(
        "the preview shows the new title",
        a.wait_preview(lambda doc: TITLES[0]["title"] in doc and "旧标题" not in doc),
    )
    return applied


def keyword_checks(a):
    check("the keyword model is chosen in the picker", choose_model(a, "keywords-model", 1))
    press(a, "runAnnotation")
    check(
        "the result line names the article's own spelling",
        wait(lambda: a.text(".assist-keyword-result") == "标注结果: Deep, Learning", timeout=30)
        is not None,
        str(a.text(".assist-keyword-result")),
    )
    check(
        "the mode becomes AI annotation",
        a.js('return document.querySelector(\'input[name="keyword-mode"][value="ai"]\').checked;'),
    )
    check(
        "the preview emphasises the phrase as the article writes it",
        a.wait_preview(
            lambda doc: 'border-bottom:2px solid #A7F3D0;font-weight:600;\\">Deep, Learning<' in doc
            or 'border-bottom:2px solid #A7F3D0;font-weight:600;">Deep, Learning<' in doc
        ),
    )


def tag_checks(a, text):
    check("the tag model is chosen in the picker", choose_model(a, "tags-model", 2))
    press(a, "extractTags")
    check(
        "the written tags are listed beside the update button",
        wait(lambda: a.text(".assist-tag-list") == "# 人工智能\u3000# 学习方法", timeout=30) is not None,
        str(a.text(".assist-tag-list")),
    )
    check(
        "the tag input holds the tags joined by 、",
        a.js("return document.querySelector('.assist-tag-input').value;") == "人工智能、学习方法",
    )
    check(
        "the tags block ends the article",
        editor_text(a) == text + TAGS_BLOCK,
        repr(editor_text(a)[-120:]),
    )
    check("the preview shows the tags", a.wait_preview(lambda doc: "人工智能" in doc and "学习方法" in doc))


def failure_checks(a, shots):
    check("the empty model is chosen", choose_model(a, "empty-model", 2))
    press(a, "extractTags")
    check(
        "a reply with no tag left gives its message",
        message(a) == "模型未返回有效标签，请重试",
        str(a.text("#article-message-text")),
    )
    close_message(a)
    a.click(".titlebar-button[data-action='lang']")
    check("the failing model is chosen", choose_model(a, "down-model"))
    press(a, "generateTitles")
    shown = message(a) or ""
    check(
        "a failing model gives the English title failure with the client's message",
        shown.startswith("Title generation failed: ") and "500" in shown,
        shown,
    )
    check(
        "a screenshot of the failure message (en, dark) is saved",
        a.shoot(os.path.join(shots, "assists-en-dark-message.png")),
    )
    close_message(a)
    check(
        "the failed request leaves no candidate",
        a.js("return document.querySelectorAll('.title-candidate').length;") == 0,
    )


def look_checks(a, shots):
    check("the titles model is chosen again", choose_model(a, "titles-model"))
    press(a, "generateTitles")
    check(
        "three title candidates come for the screenshots",
        wait(
            lambda: a.js("return document.querySelectorAll('.title-candidate').length;") == 3,
            timeout=30,
        ),
    )
    a.click(".titlebar-button[data-action='theme']")
    scroll_panel(a, "top")
    check(
        "a screenshot of the assists (en, light) is saved",
        a.shoot(os.path.join(shots, "assists-en-light.png")),
    )
    a.click(".titlebar-button[data-action='lang']")
    scroll_panel(a, "bottom")
    check(
        "a screenshot of the lower assists (zh, light) is saved",
        a.shoot(os.path.join(shots, "assists-zh-light.png")),
    )
    a.click(".titlebar-button[data-action='theme']")


def late_answer_checks(a, fake):
    check("the slow model is chosen", choose_model(a, "slow-model", 2))
    asked = len(fake.requests("/api/chat"))
    press(a, "extractTags")
    check(
        "the slow model is asked", wait(lambda: len(fake.requests("/api/chat")) > asked, timeout=10)
    )
    a.click(".page-rail [data-page='inspiration']")
    check("the article page opens again", a.open_article_page())
    opened = a.js(f"return document.querySelector('{AREA}').value;")
    # The fake notes the end of its late answer; what the page does with it is done before
    # the answer of a bridge call that the page makes after that.
    ended = wait(lambda: fake.requests("/api/chat end"), timeout=30)
    check("the slow model's late answer is over", ended, str(ended))
    after = a.s.execute_async(
        "await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});"
        f" return [document.querySelector('{AREA}').value,"
        " !!document.querySelector('.article-message-box')];"
    )
    check(
        "the answer that came after the page was left changes nothing",
        after == [opened, False] and "迟到的标签" not in opened,
        str(after),
    )
    check(
        "nothing was written to the stored draft",
        a.js("return localStorage.getItem('quorvel-markdown-draft');") is None,
    )


def assist_run(r):
    fake = r.fake("fakeModelServer.mjs", *scripted(*SCRIPTS))
    a = r.window(ArticleDriver, "assists")
    open_with_settings(a, fake)
    text = title_checks(a, fake, r.shots)
    keyword_checks(a)
    tag_checks(a, text)
    failure_checks(a, r.shots)
    look_checks(a, r.shots)
    late_answer_checks(a, fake)
    r.close_window(a, "on the article page")


if __name__ == "__main__":
    sys.exit(harness.main("assists", assist_run))
