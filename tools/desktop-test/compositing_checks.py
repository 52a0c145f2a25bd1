"""Checks that the real program's web view, drawing in software, composites only while a page
needs it (run by scripts/test-desktop inside xvfb-run, where there is no GPU). WebKit draws its
compositing borders here (WEBKIT_SHOW_COMPOSITING_DEBUG_VISUALS): while the view composites, the
page is drawn in tiles of 512 pixels whose edges show as a line down column 512 of the window;
without compositing there is no such line. The home view (its star field still, its blurs drawn
by the page) and the article page do not composite; the article page's theme tab's ring does while
it is shown, and the view leaves compositing when the ring closes. Saves
SCREENSHOT_DIR/compositing-*.png.

  python3 compositing_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import glob
import os
import subprocess
import sys

import harness
from driver import ArticleDriver
from harness import check, run, wait

TILE = 512  # the width of WebKit's tiles
BORDER_ROWS = 300  # rows of the tile edge that show a border line while the view composites


def border_rows(path):
    """Rows of the window where column TILE is greener than the columns 3 pixels either side."""
    text = subprocess.run(
        ["convert", path, "-crop", f"7x1000+{TILE - 3}+0", "+repage", "txt:-"],
        capture_output=True,
        text=True,
        timeout=30,
    ).stdout
    pixels = {}
    for line in text.splitlines()[1:]:
        place, colour = line.split(":", 1)
        x, y = (int(v) for v in place.split(","))
        r, g, b = (int(float(v)) for v in colour.split("(", 1)[1].split(")")[0].split(",")[:3])
        pixels[(x, y)] = g - (r + b) / 2
    rows = {y for _, y in pixels}
    return sum(
        1
        for y in rows
        if (x := pixels.get((3, y))) is not None
        and x > pixels.get((0, y), x) + 12
        and x > pixels.get((6, y), x) + 12
    )


def composites(r, w, name):
    """Whether the window shows the tile borders, from a screenshot saved as NAME."""
    path = os.path.join(r.shots, f"compositing-{name}.png")
    if not w.shoot(path, pause=0.3):
        return None
    return border_rows(path) >= BORDER_ROWS


# What the home view's still field and its blurs show: the share of each canvas's pixels that
# are drawn (not transparent), the field's own and that of every frost under a control.
STILL_LOOK = """
    const drawnShare = (c) => {
      const two = c && c.width && c.height && c.getContext('2d', { willReadFrequently: true });
      if (!two) return 0;
      const d = two.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n += 1;
      return n / (c.width * c.height);
    };
    const field = document.querySelector('.deep-space-background');
    return {
      field: field ? field.dataset.field : null,
      stars: drawnShare(field && field.querySelector('canvas')),
      frosts: [...document.querySelectorAll('.chat-home-drawn .still-frost canvas')].map(drawnShare),
    };
"""


def kept_theme(r):
    """The colour theme the shell keeps for the next start's window colour, or None."""
    path = os.path.join(r.env["XDG_CONFIG_HOME"], "com.quorvel.app", "window-theme")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read().strip()


def theme_kept_without_compositing(r, w):
    """A theme chosen while nothing composites is kept for the next start as well."""
    for theme in ("light", "dark"):
        w.click(".titlebar [data-action='theme']")
        check(
            f"the switch to the {theme} theme, drawn without compositing, is kept for the next start",
            wait(lambda: kept_theme(r) == theme, timeout=15),
            repr(kept_theme(r)),
        )


def settles_to(r, w, name, want):
    """Waits up to 30 s for the window to show `want` (True: compositing)."""
    return wait(lambda: composites(r, w, name) == want, timeout=30, step=0.5) is not None


def compositing_run(r):
    r.env["WEBKIT_SHOW_COMPOSITING_DEBUG_VISUALS"] = "1"
    w = r.window(ArticleDriver, "compositing")
    check(
        "the home view's composer is there",
        w.s.wait_for("return !!document.querySelector('.chat-home .chat-composer');", timeout=60),
    )
    if glob.glob("/dev/dri/renderD*"):
        print("a web view drawing on a GPU composites throughout: the other checks are skipped")
        r.close_window(w, "in the compositing checks")
        return
    shown = {}

    def drawn():
        shown.update(w.js(STILL_LOOK) or {})
        return (
            shown.get("field") == "still"
            and (shown.get("stars") or 0) > 0.5
            and shown.get("frosts")
            and all(share > 0.5 for share in shown["frosts"])
        )

    check(
        "the home view shows its still star field and the blurs under its controls",
        wait(drawn, timeout=60, step=0.5) is not None,
        str(shown),
    )
    check(
        "the home view, its still field and its blurs drawn, draws without compositing",
        settles_to(r, w, "home", False),
    )
    check("the article page opens", w.open_article_page())
    check(
        "the article page, opened from the home view, is drawn without compositing",
        settles_to(r, w, "article", False),
    )
    theme_kept_without_compositing(r, w)
    check(
        "the article page is still drawn without compositing after the theme switches",
        settles_to(r, w, "article-themes", False),
    )
    w.click(".titlebar-button[data-action='settings']")
    check(
        "the settings dialog opens over the article page",
        w.wait_css(".settings-panel .settings-base-url"),
    )
    check("the settings dialog is drawn without compositing", settles_to(r, w, "settings", False))
    w.click(".settings-close")
    check(
        "the settings dialog closes",
        w.s.wait_for("return !document.querySelector('.settings-panel');"),
    )
    w.click(".article-tabs [data-tab='theme']")
    check(
        "the theme gallery shows its cards",
        w.s.wait_for("return !!document.querySelector('.theme-gallery .theme-card');"),
    )
    check("the theme tab's ring composites while it is shown", settles_to(r, w, "ring", True))
    w.click(".article-tabs [data-tab='markdown']")
    check(
        "the theme gallery closes",
        w.s.wait_for("return !document.querySelector('.theme-gallery');"),
    )
    check(
        "the view leaves compositing once the ring has closed",
        settles_to(r, w, "ring-closed", False),
    )
    # A layer that goes before the page asks for the release leaves the view in compositing with
    # nothing needing it; the page's release then starts a compositing pass of its own. Without
    # it the view stayed in compositing, and left it in the middle of the next change of the
    # window's size, which ended its web process.
    w.s.execute(
        "const d = document.createElement('div'); d.id = 'layer-probe';"
        " d.style.cssText = 'position:fixed;left:0;top:0;width:8px;height:8px;will-change:transform';"
        " document.body.append(d); return true;"
    )
    check("an element of its own layer composites", settles_to(r, w, "layer", True))
    w.s.execute("document.getElementById('layer-probe').remove(); return true;")
    # The release the page asks for once an animation has started.
    w.s.execute("document.body.dispatchEvent(new Event('animationstart')); return true;")
    check(
        "a release asked after the last layer went still leaves compositing",
        settles_to(r, w, "layer-gone", False),
    )
    run("xdotool", "windowsize", w.wid, "900", "600")
    check(
        "the page keeps its web process through a resize after that",
        wait(lambda: w.s.execute("return innerWidth;") == 900, timeout=20) is not None,
    )
    r.close_window(w, "in the compositing checks")


if __name__ == "__main__":
    sys.exit(harness.main("compositing", compositing_run))
