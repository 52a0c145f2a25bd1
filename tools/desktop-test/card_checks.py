"""Checks of the card page in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). HOME and the XDG folders point at a temporary folder.

A writer opens the card page at the smallest window size, sees the sample card on the stage,
picks colour themes in the gallery, switches to the grid, the other language and the light
colour theme. Saves SCREENSHOT_DIR/card-page-zh-dark.png, card-page-en-light.png and
card-page-zh-light-grid.png.

  python3 card_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from article_checks import ArticleDriver, check, results, test_env
from desktop_checks import free_port_pair, geometry, policy_violations, run, wait

CANVAS = "document.querySelector('[data-card-canvas]')"


def canvas_look(a):
    return a.s.execute(f"""
        const c = {CANVAS}; const s = getComputedStyle(c);
        return {{width: c.offsetWidth, height: c.offsetHeight, background: s.backgroundColor,
                 shown: c.getBoundingClientRect().width, layout: c.querySelector('[data-layout]')?.dataset.layout,
                 figure: c.querySelector('[data-part="key-figure"]')?.textContent}};""")


def caption(a):
    return a.s.execute("return document.querySelector('.card-stage-caption').textContent;")


def settle(a):
    a.s.execute_async("await Promise.all(document.getAnimations().map((x) => x.finished.catch(() => 0)));"
                      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")


def screenshot(a, path):
    # The X window shows the web view's frames with a delay under Xvfb; the first capture of a
    # fresh window may still be blank.
    for _ in range(3):
        time.sleep(1.5)
        if a.screenshot(path):
            return True
    return False


def card_checks(a, shots):
    a.s.wait_for("return !!document.querySelector(\".page-rail [data-page='card']\");")
    run("xdotool", "windowsize", a.wid, "900", "600")
    check("the window takes the smallest size, 900 x 600",
          wait(lambda: geometry(a.wid)[2:] == (900, 600), timeout=10) is not None, str(geometry(a.wid)))
    a.click(".page-rail [data-page='card']")
    check("the rail entry 卡片 opens the card page with the stage and the gallery",
          a.s.wait_for("return !!document.querySelector('.card-stage') && !!document.querySelector('.card-theme-gallery');"))
    look = canvas_look(a)
    check("the stage draws the sample card at 1080 x 1440 in the key-figure layout, shown at 0.4722",
          look["width"] == 1080 and look["height"] == 1440 and look["layout"] == "numbers"
          and look["figure"] == "03" and abs(look["shown"] - 1080 * 680 / 1440) < 0.5, str(look))
    check("the sample card has the editorial palette", look["background"] == "rgb(17, 25, 29)", look["background"])
    check("the caption waits for cards", caption(a) == "等待生成0 / 0", caption(a))
    check("the gallery offers the 27 colour themes of the catalogue",
          a.s.wait_for("return document.querySelectorAll('.card-theme-option').length === 27;"))
    check("a screenshot of the card page (zh, dark) is saved", screenshot(a, os.path.join(shots, "card-page-zh-dark.png")))

    a.click("select.card-theme-jump option[value='ruvo-green']")
    green = a.s.wait_for(f"return getComputedStyle({CANVAS}).backgroundColor === 'rgb(236, 253, 245)';")
    check("choosing the article theme 翡翠 recolours the card once its detail arrives", green,
          canvas_look(a)["background"])
    a.click(".card-theme-next")
    settle(a)
    picked = a.s.execute("return document.querySelector('.card-theme-option[aria-pressed=\"true\"]').dataset.themeId;")
    check("the next arrow moves on to the next theme of the list", picked == "red-white", picked)

    a.click(".titlebar-button[data-action='lang']")
    a.click(".titlebar-button[data-action='theme']")
    texts = a.s.execute("""return [document.querySelector('.card-stage-caption').textContent,
        [...document.querySelectorAll('.card-stage-modes button')].map((b) => b.textContent).join('|'),
        document.querySelector('.card-theme-option').getAttribute('aria-label'),
        document.documentElement.dataset.theme];""")
    check("the stage and the gallery follow the language and the light theme",
          texts == ["Waiting to generate0 / 0", "Carousel|Grid", "Select Follow layout (default) colors", "light"],
          str(texts))
    settle(a)
    check("a screenshot of the card page (en, light) is saved", screenshot(a, os.path.join(shots, "card-page-en-light.png")))

    a.click(".titlebar-button[data-action='lang']")
    a.click("[data-view-mode='grid']")
    settle(a)
    grid_scale = f"""const w = document.querySelector('.card-stage').clientWidth;
        return [{CANVAS}.getBoundingClientRect().width,
                1080 * Math.min(0.28, Math.max(96, (w - 64) / 3) / 1080, 300 / 1440)];"""
    grid = wait(lambda: (lambda g: g if abs(g[0] - g[1]) < 0.5 else None)(a.s.execute(grid_scale)), timeout=5)
    check("the grid shows the sample at the scale of the measured stage width", grid is not None,
          str(a.s.execute(grid_scale)))
    check("a screenshot of the grid (zh, light) is saved", screenshot(a, os.path.join(shots, "card-page-zh-light-grid.png")))
    overflow = a.s.execute("return document.documentElement.scrollWidth <= window.innerWidth;")
    check("nothing makes the window scroll sideways", overflow)


def main():
    build, shots = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="quorvel-card-")
    env = test_env(work)
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    a = None
    try:
        a = ArticleDriver(build, env, work, free_port_pair(), "card")
        card_checks(a, shots)
        violations = policy_violations(a.program.output())
        check("no policy violation on the card page", not violations, "; ".join(violations[:3]))
        code = a.close()
        a = None
        check("the program exits with 0", code == 0, f"exit code {code}")
    except Exception as error:  # a broken step fails the run with its reason
        check("the card checks ran to the end", False, repr(error))
    finally:
        if a is not None:
            a.abandon()
        wm.kill()
        path = os.path.join(work, "card.log")
        if os.path.exists(path) and not all(results):
            print("--- card.log", open(path, errors="replace").read()[-3000:], sep="\n")
        shutil.rmtree(work, ignore_errors=True)
    passed = sum(1 for r in results if r)
    failed = len(results) - passed
    print(f"card: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
