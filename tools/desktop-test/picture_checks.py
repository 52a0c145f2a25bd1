"""Checks of card pictures and the PNG export in the real program under an X server with
openbox (run by scripts/test-desktop inside xvfb-run). HOME and the XDG folders point at a
temporary folder; the user's download folder is "$HOME/下载" as xdg-user-dirs names it.

A writer with two cards of the same title and an image model on the fake image service
uploads a picture, has one generated and converts it, then exports both cards and the current
card again: the download folder holds three PNG files of the canvas size, the last one under a
numbered name, each with the palette's background in its corner. Each finished export shows a
notice with the file's name and folder in the interface language, through a fake notification
service on a session bus of the run's own, and its button opens the folder. Saves
SCREENSHOT_DIR/card-pictures-*.png (zh-dark, en-light) and the exported files as
SCREENSHOT_DIR/card-export-*.png.

  python3 picture_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import base64
import json
import os
import shutil
import stat
import struct
import sys
import urllib.parse
import zlib

import html
import subprocess

import harness
from driver import ArticleDriver, picture_png, visible_windows
from harness import check, run, wait

TITLE = "同名/卡片"
SAFE = "同名-卡片"
EDITORIAL_BACKGROUND = (0x11, 0x19, 0x1D)


def png_info(path):
    """Width, height and the RGBA of the top-left pixel of a PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if name == b"IHDR":
            width, height, _depth, kind = struct.unpack(">IIBB", body[:10])
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    # The first pixel of the first row is stored as it is whatever the row's filter.
    channels = {2: 3, 6: 4}.get(kind, 0)
    corner = tuple(raw[1 : 1 + channels]) if channels else None
    return {"width": width, "height": height, "corner": corner}


def seed(a, fake):
    config = {
        "llmConfig": {
            "provider": "ollama",
            "baseUrl": "http://127.0.0.1:9",
            "model": "gemma3:latest",
            "imageProvider": "ollama",
            "imageModel": "fake-image",
        },
        "providerConfigs": {"ollama": {"baseUrl": f"{fake.origin}/v1/", "model": "fake-image"}},
        "fallbacks": [],
        "theme": "dark",
    }
    copy = {
        "title": TITLE,
        "subtitle": "两张同名卡片",
        "footer": "",
        "sections": [{"heading": "专注", "body": "二十五分钟只做一件事"}],
    }
    plan = {
        "recipe_id": "M01",
        "recipe_label": "",
        "family": "editorial",
        "short_title": "同名",
    }
    cards = {
        "source": "",
        "themeId": "family-default",
        "customPalette": {
            "background": "#17202A",
            "foreground": "#F8F4E8",
            "accent": "#F2B84B",
            "muted": "#BCC5C9",
        },
        "layoutPresets": [],
        "cards": [{"copy": copy, "plan": plan}, {"copy": copy, "plan": plan}],
        "activeCardIndex": 0,
    }
    a.s.execute(
        """
        localStorage.setItem('quorvel-config', JSON.stringify({state: arguments[0], version: 0}));
        localStorage.setItem('quorvel-card-results', JSON.stringify({state: arguments[1], version: 0}));
        localStorage.setItem('my-app-lang', JSON.stringify({state: {lang: 'zh'}, version: 0}));
        return true;""",
        config,
        cards,
    )
    a.s.command("POST", "/refresh", {})
    check(
        "the page rail is there",
        a.s.wait_for(
            "return !!document.querySelector(\".page-rail [data-page='card']\");",
            timeout=30,
        ),
    )


def image_of(a):
    return a.s.execute(
        """
        const s = JSON.parse(localStorage.getItem('quorvel-card-results')).state;
        const i = s.cards[s.activeCardIndex].image;
        return i ? {name: i.name, type: i.src.slice(0, i.src.indexOf(';')), original: i.originalSrc === i.src,
                    mode: i.mode} : null;"""
    )


def error_line(a):
    return a.s.execute(
        "const e = document.querySelector('.card-error'); return e ? e.textContent : '';"
    )


def show_pictures(a):
    a.s.execute(
        "document.querySelector('.card-picture-block').scrollIntoView({block: 'start'}); return 1;"
    )


def hand_file(a, png_base64, name):
    """A web view under automation answers native file choosers with "cancel": the picture is
    put into the block's file input as a chooser would, followed by its change event. Gives the
    block's aria-disabled right after the event: "true" once the upload has started."""
    return a.s.execute(
        """
        const bytes = Uint8Array.from(atob(arguments[0]), (ch) => ch.charCodeAt(0));
        const input = document.querySelector('.card-upload input[type=file]');
        const files = new DataTransfer();
        files.items.add(new File([bytes], arguments[1], {type: 'image/png'}));
        input.files = files.files;
        input.dispatchEvent(new Event('change', {bubbles: true}));
        return document.querySelector('.card-upload').getAttribute('aria-disabled');""",
        png_base64,
        name,
    )


def downloaded(folder):
    """The PNG files written whole in the folder: the shell claims a name with an empty file
    before the web view renames the finished download over it."""
    if not os.path.isdir(folder):
        return []

    def written(name):
        info = os.lstat(os.path.join(folder, name))
        return stat.S_ISREG(info.st_mode) and info.st_size > 0

    return sorted(n for n in os.listdir(folder) if n.endswith(".png") and written(n))


def notices(log):
    """The notices the fake notification service was asked to show, in order."""
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def start_notices(r):
    """A session bus of the run's own with the fake notification service on it, and a folder
    opener that writes each address it is given to a file; gives (notice log, opened file).
    """
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE,
        text=True,
    )
    r.at_end(bus.kill)
    r.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    log = os.path.join(r.work, "notices.jsonl")
    service = subprocess.Popen(
        [
            "/usr/bin/python3",
            os.path.join(os.path.dirname(__file__), "fake_notices.py"),
            log,
        ],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        env=r.env,
        text=True,
    )
    r.at_end(service.kill)
    check(
        "the fake notification service runs",
        service.stdout.readline().strip() == "ready",
    )
    opened = os.path.join(r.work, "opened-folders")
    apps = os.path.join(r.env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "fake-folder-opener.desktop"), "w", encoding="utf-8") as f:
        f.write(
            "[Desktop Entry]\nType=Application\nName=Fake folders\nMimeType=inode/directory;\n"
            f"Exec=sh -c 'echo \"$1\" >> {opened}' sh %u\n"
        )
    with open(os.path.join(r.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="utf-8") as f:
        f.write("[Default Applications]\ninode/directory=fake-folder-opener.desktop\n")
    return log, opened, service


def invoke_notice(env, notice, action):
    subprocess.run(
        [
            "gdbus",
            "call",
            "--session",
            "--dest",
            "org.freedesktop.Notifications",
            "--object-path",
            "/org/freedesktop/Notifications",
            "--method",
            "test.FakeNotices.Invoke",
            str(notice),
            action,
        ],
        env=env,
        capture_output=True,
        timeout=30,
        check=True,
    )


def notice_checks(env, log, opened, downloads, name, summary, button, saved_to):
    """A notice names the file `name` and the download folder, in the words given, and its
    button opens the folder."""

    def of_file():
        found = [n for n in notices(log) if f"“{name}”" in html.unescape(n.get("body", ""))]
        return found[-1] if found else None

    notice = wait(of_file, timeout=30) or {}
    body = html.unescape(notice.get("body", ""))
    check(
        f"a finished export shows a notice: {summary}",
        notice.get("summary") == summary
        and body == f"“{name}”{saved_to}{downloads}"
        and "open-folder" in notice.get("actions", [])
        and button in notice.get("actions", []),
        json.dumps(notice, ensure_ascii=False),
    )
    if not notice:
        return
    before = open(opened).read() if os.path.exists(opened) else ""
    invoke_notice(env, notice["id"], "open-folder")
    # The opener is given the folder as an address or, being a local one, as its path.
    folders = (downloads, "file://" + urllib.parse.quote(downloads))

    def opened_now():
        lines = open(opened).read()[len(before) :].splitlines() if os.path.exists(opened) else []
        return any(line in folders for line in lines)

    check(
        "the notice's button opens the download folder",
        wait(opened_now, timeout=30),
        open(opened).read() if os.path.exists(opened) else "nothing opened",
    )


def picture_checks(a, fake, work, downloads, shots, notice_log=None, opened=None):
    seed(a, fake)
    run("xdotool", "windowsize", a.wid, "900", "600")
    a.click(".page-rail [data-page='card']")
    check(
        "the card page shows the picture block and both export buttons",
        a.s.wait_for(
            "return !!document.querySelector('.card-picture-block')"
            " && document.querySelector('.card-export-all')?.textContent === '导出全部 2 张';"
        ),
    )
    check(
        "the image model chosen in the settings is shown",
        a.s.execute("return document.querySelector('.card-image-model').value;")
        == "ollama::fake-image",
    )

    hand_file(a, picture_png(work), "风景.png")
    uploaded = wait(lambda: image_of(a), timeout=20)
    check(
        "an uploaded picture becomes the card's floating picture, re-encoded",
        uploaded is not None
        and uploaded["name"] == "风景.png"
        and uploaded["mode"] == "floating"
        and uploaded["type"] in ("data:image/webp", "data:image/jpeg"),
        f"{uploaded} {error_line(a)}",
    )
    show_pictures(a)
    check(
        "a screenshot of the picture block (zh, dark) is saved",
        a.shoot(os.path.join(shots, "card-pictures-zh-dark.png")),
    )

    a.click(".card-illustrate")
    made = wait(lambda: (image_of(a) or {}).get("name") == f"AI-{TITLE}.png", timeout=30)
    gen = fake.requests("/v1/images/generations")
    check(
        "AI illustration posts to the image service and names the picture after the card",
        made is not None
        and len(gen) == 1
        and gen[0]["body"]["model"] == "fake-image"
        and "当前卡片内容：\n标题：同名/卡片" in gen[0]["body"]["prompt"],
        f"{image_of(a)} {error_line(a)}",
    )

    a.click(".card-convert")
    converted = wait(lambda: (image_of(a) or {}).get("name") == f"铅笔素描-AI-{TITLE}.png", timeout=30)
    edits = fake.requests("/v1/images/edits")
    check(
        "art conversion sends the original as a form file and keeps it",
        converted is not None
        and len(edits) == 1
        and edits[0]["form"]["image"]["type"] == "image/png"
        and image_of(a)["original"] is False,
        f"{image_of(a)} {error_line(a)}",
    )

    # A dangling link takes its name: the export goes beside it, never through it.
    os.makedirs(downloads, exist_ok=True)
    dangling = os.path.join(downloads, f"02-{SAFE}-1080x1440.png")
    os.symlink(os.path.join(work, "nowhere.png"), dangling)
    a.click(".card-export-all")
    both = wait(lambda: len(downloaded(downloads)) == 2, timeout=30)
    check(
        "the export of the current card is enabled",
        a.s.wait_for("return !document.querySelector('.card-export-current').disabled;"),
    )
    a.click(".card-export-current")
    three = wait(lambda: len(downloaded(downloads)) == 3, timeout=30)
    names = downloaded(downloads)
    expected = [
        f"01-{SAFE}-1080x1440 (2).png",
        f"01-{SAFE}-1080x1440.png",
        f"02-{SAFE}-1080x1440 (2).png",
    ]
    check(
        "exports land in the download folder; a name that exists gets a numbered variant",
        both is not None and three is not None and names == expected,
        f"{names} {error_line(a)}",
    )
    check(
        "a dangling link in the download folder counts as taken and is not written through",
        os.path.islink(dangling) and not os.path.exists(os.path.join(work, "nowhere.png")),
        str(os.listdir(downloads)),
    )
    infos = {n: png_info(os.path.join(downloads, n)) for n in names}
    check(
        "every exported file is a 1080 x 1440 PNG with the palette's background in its corner",
        len(infos) == 3
        and all(
            i
            and i["width"] == 1080
            and i["height"] == 1440
            and i["corner"][:3] == EDITORIAL_BACKGROUND
            for i in infos.values()
        ),
        json.dumps(infos, ensure_ascii=False),
    )
    for at, name in enumerate(names):
        shutil.copy(
            os.path.join(downloads, name),
            os.path.join(shots, f"card-export-{at + 1}.png"),
        )
    notice_checks(
        a.env,
        notice_log,
        opened,
        downloads,
        f"01-{SAFE}-1080x1440 (2).png",
        "下载完成",
        "打开文件夹",
        "已保存到 ",
    )
    first_export_of_fresh_picture(a, work, downloads, shots)

    a.s.execute(
        """
        localStorage.setItem('my-app-lang', JSON.stringify({state: {lang: 'en'}, version: 0}));
        const c = JSON.parse(localStorage.getItem('quorvel-config')); c.state.theme = 'light';
        localStorage.setItem('quorvel-config', JSON.stringify(c)); return 1;"""
    )
    a.s.command("POST", "/refresh", {})
    check(
        "the page rail is there",
        a.s.wait_for(
            "return !!document.querySelector(\".page-rail [data-page='card']\");",
            timeout=30,
        ),
    )
    a.click(".page-rail [data-page='card']")
    check(
        "in English the export reads Export all 2",
        a.s.wait_for(
            "return document.querySelector('.card-export-all')?.textContent === 'Export all 2';"
        ),
    )
    show_pictures(a)
    check(
        "a screenshot of the picture block (en, light) is saved",
        a.shoot(os.path.join(shots, "card-pictures-en-light.png")),
    )
    earlier = set(downloaded(downloads))
    a.click(".card-export-current")
    new = wait(lambda: sorted(set(downloaded(downloads)) - earlier), timeout=30) or ["none"]
    notice_checks(
        a.env,
        notice_log,
        opened,
        downloads,
        new[0],
        "Download complete",
        "Open folder",
        " was saved to ",
    )


def without_notice_service(a, service, downloads, shots):
    """Where the session has no notification service, a message window of the program's own
    says the same, and goes with its close button."""
    service.stdin.close()
    service.wait(timeout=30)
    earlier = set(downloaded(downloads))
    a.click(".card-export-current")
    check(
        "an export without a notification service is saved",
        wait(lambda: set(downloaded(downloads)) - earlier, timeout=30),
    )
    windows = wait(lambda: [w for w in visible_windows(a.program.process.pid) if w != a.wid])
    names = [run("xdotool", "getwindowname", w).strip() for w in windows or []]
    check(
        "without a notification service the notice shows in a window of the program's own",
        names == ["Quorvel"],
        str(names),
    )
    if windows:
        a.shoot(os.path.join(shots, "card-export-notice-window.png"), pause=0.5)
        run("xdotool", "windowactivate", "--sync", windows[0])
        run("xdotool", "key", "Escape")
    check(
        "the notice window closes",
        wait(lambda: visible_windows(a.program.process.pid) == [a.wid], timeout=15) is not None,
    )


def pixel(path, x, y):
    """The RGB of one pixel of a picture file, read by ImageMagick."""
    out = run(
        "convert",
        path,
        "-crop",
        f"1x1+{x}+{y}",
        "-depth",
        "8",
        "-format",
        "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
        "info:",
    )
    return tuple(int(v) for v in out.strip().split(","))


def first_export_of_fresh_picture(a, work, downloads, shots):
    """A picture uploaded onto the second card and exported once: the file holds it. A fresh
    picture of this size was left out of the first export (the capture drew the frame before the
    picture was decoded into it)."""
    a.click(".card-stage-next")
    check(
        "the arrow makes the second card current, which has no picture",
        wait(
            lambda: a.s.execute(
                "return JSON.parse(localStorage.getItem('quorvel-card-results')).state.activeCardIndex;"
            )
            == 1,
            timeout=10,
        )
        is not None
        and image_of(a) is None,
        str(image_of(a)),
    )
    path = os.path.join(work, "sunset.png")
    run("convert", "-size", "480x300", "gradient:#1d4ed8-#f97316", path)
    with open(path, "rb") as f:
        hand_file(a, base64.b64encode(f.read()).decode(), "晚霞.png")
    check(
        "the fresh picture becomes the second card's picture",
        wait(lambda: (image_of(a) or {}).get("name") == "晚霞.png", timeout=20) is not None,
        f"{image_of(a)} {error_line(a)}",
    )
    before = set(downloaded(downloads))
    a.click(".card-export-current")
    fresh = wait(lambda: sorted(set(downloaded(downloads)) - before) or None, timeout=30)
    check(
        "the export of the second card is written",
        fresh is not None and len(fresh) == 1,
        str(fresh),
    )
    if not fresh:
        return
    exported = os.path.join(downloads, fresh[0])
    shutil.copy(exported, os.path.join(shots, "card-export-fresh-picture.png"))
    # A new floating picture: 34 % of 1080 wide (367 px) at its 480 : 300 proportions (229 px
    # high), centred at 72 % / 22 % (778, 317), at opacity 0.9: blue at its top, orange below.
    top, bottom = pixel(exported, 778, 230), pixel(exported, 778, 404)
    check(
        "the first export of a card with a fresh picture holds the picture",
        top[2] > top[0] + 60 and bottom[0] > bottom[2] + 60,
        f"top {top} bottom {bottom}",
    )


def picture_run(r):
    fake = r.fake("fakeImageServer.mjs")
    notice_log, opened, service = start_notices(r)
    a = r.window(ArticleDriver, "pictures")
    a.env = r.env
    check(
        "the page rail is there",
        a.s.wait_for(
            "return !!document.querySelector(\".page-rail [data-page='card']\");",
            timeout=30,
        ),
    )
    picture_checks(a, fake, r.work, os.path.join(r.env["HOME"], "下载"), r.shots, notice_log, opened)
    without_notice_service(a, service, os.path.join(r.env["HOME"], "下载"), r.shots)
    r.close_window(a, "while pictures are made and exported")


if __name__ == "__main__":
    sys.exit(harness.main("pictures", picture_run, user_dirs='XDG_DOWNLOAD_DIR="$HOME/下载"\n'))
