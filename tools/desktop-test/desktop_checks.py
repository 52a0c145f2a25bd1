"""Desktop checks of the real program under an X server with openbox (run by scripts/test-desktop
inside xvfb-run). HOME and the XDG folders point at a temporary folder.

  python3 desktop_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import re
import secrets
import subprocess
import sys
import threading
import time

import harness
from driver import (
    Program,
    end_session,
    page_session,
    read_geometry,
    visible_windows,
    wait_geometry,
    wait_normal_hints,
    wait_size,
)
from harness import check, free_port_pair, policy_violations, run, wait

SCREEN_W, SCREEN_H = 1920, 1200


def window_checks(build, env, work):
    program = Program(os.path.join(build, "quorvel"), env, os.path.join(work, "plain.log"))
    wid = program.window()
    if not check("the window appears", wid is not None):
        program.process.kill()
        return
    check("its title is Quorvel", run("xdotool", "getwindowname", wid).strip() == "Quorvel")
    # This process has no window: a search by process must not answer another one's.
    others = visible_windows(os.getpid())
    check(
        "the window search by process finds only that process's windows",
        wid not in others,
        str(others),
    )
    opened, read = wait_size(wid, (1440, 1000))
    check("it opens at 1440 x 1000", opened, read)
    centred = ((SCREEN_W - 1440) // 2, (SCREEN_H - 1000) // 2)
    check("it opens centred", *wait_geometry(wid, lambda g: g[:2] == centred))
    motif = run("xprop", "-id", wid, "_MOTIF_WM_HINTS")
    check(
        "it asks for no decorations", re.search(r"=\s*0x2, 0x0,", motif) is not None, motif.strip()
    )
    extents = run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
    check("the window manager draws no frame", "= 0, 0, 0, 0" in extents, extents.strip())
    check(
        "its minimum size is 900 x 600",
        *wait_normal_hints(wid, lambda hints: "minimum size: 900 by 600" in hints),
    )
    # The window manager holds a smaller size at the minimum.
    run("xdotool", "windowsize", wid, "500", "400")
    check("it cannot shrink below 900 x 600", *wait_size(wid, (900, 600)))
    run("xdotool", "windowsize", wid, "1000", "700")
    check("it can be resized above the minimum", *wait_size(wid, (1000, 700)))
    # Closing through the window manager (Alt+F4 in openbox) ends the process with 0.
    run("xdotool", "windowactivate", "--sync", wid)
    run("xdotool", "key", "alt+F4")
    code = program.exit_code()
    check("closing the window exits with 0", code == 0, f"exit code {code}")


def answer_dialog(program, wid, key):
    """Waits for the dialog window of the program and presses `key` in it."""
    others = wait(lambda: [w for w in visible_windows(program.process.pid) if w != wid], timeout=15)
    if not others:
        return False
    time.sleep(1.0)
    run("xdotool", "windowactivate", "--sync", others[0])
    run("xdotool", "key", key)
    return wait(lambda: len(visible_windows(program.process.pid)) == 1, timeout=10) is not None


def dialog_checks(s, program, wid, work):
    """The save dialog extends the file scope with the path it returns; a cancelled one does not."""
    target = os.path.join(work, "picked", "desktop-test.md")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    s.execute(
        "window.__dialog = window.__QUORVEL_BRIDGE__.invoke('plugin:dialog|save', "
        "{defaultPath: arguments[0], filters: [{name: 'Markdown', extensions: ['md']}]}); "
        "return true;",
        target,
    )
    check("the save dialog opens and accepts", answer_dialog(program, wid, "Return"))
    picked = s.execute_async("return await window.__dialog;")
    check(
        "the save dialog returns the picked path",
        picked == {"ok": True, "value": target},
        str(picked),
    )
    written = s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:fs|write_text_file', "
        "{path: arguments[0], contents: '# 标题\\n正文'});",
        target,
    )
    check("the picked path can be written", written == {"ok": True, "value": None}, str(written))
    check(
        "the file holds the text",
        os.path.exists(target) and open(target, encoding="utf-8").read() == "# 标题\n正文",
    )
    read = s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:fs|read_text_file', {path: arguments[0]});",
        target,
    )
    check("the picked path can be read back", read == {"ok": True, "value": "# 标题\n正文"}, str(read))
    sibling = os.path.join(work, "picked", "other.md")
    refused = s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:fs|write_text_file', "
        "{path: arguments[0], contents: 'x'});",
        sibling,
    )
    check(
        "a path beside the picked one stays forbidden",
        refused == {"ok": False, "error": "forbidden path: " + sibling}
        and not os.path.exists(sibling),
        str(refused),
    )
    s.execute(
        "window.__dialog = window.__QUORVEL_BRIDGE__.invoke('plugin:dialog|save', "
        "{defaultPath: arguments[0], filters: []}); return true;",
        sibling,
    )
    check("the save dialog can be cancelled", answer_dialog(program, wid, "Escape"))
    cancelled = s.execute_async("return await window.__dialog;")
    check(
        "a cancelled dialog answers null", cancelled == {"ok": True, "value": None}, str(cancelled)
    )
    still = s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:fs|write_text_file', "
        "{path: arguments[0], contents: 'x'});",
        sibling,
    )
    check(
        "a cancelled dialog adds nothing to the scope",
        still == {"ok": False, "error": "forbidden path: " + sibling},
        str(still),
    )


def navigation_checks(s):
    """Script cannot take the window away from the app; frames still get their documents."""
    framed = s.execute_async(
        "const f = document.createElement('iframe'); f.srcdoc = '<p>framed</p>';"
        "document.body.appendChild(f); await new Promise((r) => setTimeout(r, 500));"
        "const text = f.contentDocument ? f.contentDocument.body.textContent : null; f.remove(); return text;"
    )
    check("a subframe gets its srcdoc document", framed == "framed", str(framed))
    for label, target in (
        ("a blob: page", "URL.createObjectURL(new Blob(['<h1>other</h1>'], {type: 'text/html'}))"),
        ("a data: page", "'data:text/html,<h1>other</h1>'"),
        ("about:blank", "'about:blank'"),
    ):
        # The shell decides on the navigation before it handles a bridge message that the page
        # sends after it: once that is answered, a refused navigation has been refused. One that
        # replaced the page ends its script, and the app's page comes back in a new document.
        s.execute(
            "window.__stayed = true; window.__decided = false;"
            " setTimeout(() => { location.href = "
            + target
            + "; setTimeout(() => window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {})"
            " .then(() => { window.__decided = true; }), 0); }, 50);"
            " return true;"
        )
        back = s.wait_for(
            "return (window.__decided === true || window.__stayed === undefined) && "
            "location.href === 'quorvel://localhost/index.html' && "
            "document.querySelector('#root') && "
            "document.querySelector('#root').children.length > 0",
            timeout=30,
        )
        check(f"the window cannot be navigated to {label}", back, s.url())
        if label != "about:blank":  # refused before its document replaced the page's
            check(
                f"the page stays in place after {label}",
                s.execute("return window.__stayed === true"),
            )


def file_chooser_checks(s):
    """The web view reports a dismissed file chooser with the input's cancel event, which the
    page's image chooser relies on. (Under automation WebKit dismisses every chooser.)"""
    s.execute(
        """
        window.__chooser = [];
        const input = document.createElement('input'); input.type = 'file'; input.hidden = true;
        for (const name of ['cancel', 'change']) input.addEventListener(name, () => window.__chooser.push(name));
        const opener = document.createElement('button'); opener.id = 'chooser-opener'; opener.textContent = 'open';
        opener.style.cssText = 'position:fixed;left:40px;top:40px;width:120px;height:40px;z-index:99999';
        opener.onclick = () => input.click();
        document.body.append(input, opener);
        return true;"""
    )
    opener = s.command("POST", "/element", {"using": "css selector", "value": "#chooser-opener"})
    s.command("POST", f"/element/{next(iter(opener.values()))}/click", {})
    events = wait(
        lambda: s.execute("return window.__chooser.length ? window.__chooser : null;"), timeout=10
    )
    check(
        "a dismissed file chooser fires the input's cancel event", events == ["cancel"], str(events)
    )
    s.execute("document.getElementById('chooser-opener').remove(); return true;")


def invoke(s, cmd, args=None):
    return s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke(arguments[0], arguments[1]);",
        cmd,
        args or {},
    )


def window_size_checks(s, wid):
    """The granted size commands, in logical pixels (the display's scale is 1 here). Each check
    waits for the window's size or hints that the command asks for."""
    ok = {"ok": True, "value": None}
    logical = lambda w, h: {"Logical": {"width": w, "height": h}}
    answer = invoke(s, "plugin:window|set_size", {"label": "main", "value": logical(1000, 700)})
    resized, read = wait_size(wid, (1000, 700))
    check("set_size resizes the window", answer == ok and resized, f"{answer}; {read}")
    invoke(s, "plugin:window|set_size", {"value": {"Physical": {"width": 1200, "height": 800}}})
    check("set_size takes physical pixels too", *wait_size(wid, (1200, 800)))
    invoke(s, "plugin:window|set_max_size", {"value": logical(1300, 900)})
    limited, hints = wait_normal_hints(wid, lambda h: "maximum size: 1300 by 900" in h)
    check("set_max_size sets the maximum size hint", limited, hints)
    check(
        "the minimum size stays beside a new maximum",
        limited and "minimum size: 900 by 600" in hints,
        hints,
    )
    # From 1200 x 800 the window grows to the maximum and no further.
    invoke(s, "plugin:window|set_size", {"value": logical(1600, 1100)})
    check("a size above the maximum is held at it", *wait_size(wid, (1300, 900)))
    invoke(s, "plugin:window|set_max_size", {"value": None})
    check(
        "set_max_size null lifts the maximum",
        *wait_normal_hints(wid, lambda h: "maximum size" not in h),
    )
    invoke(s, "plugin:window|set_min_size", {"value": logical(1350, 950)})
    grown, read = wait_size(wid, (1350, 950))
    raised, hints = wait_normal_hints(wid, lambda h: "minimum size: 1350 by 950" in h)
    check(
        "set_min_size grows a smaller window to the new minimum",
        grown and raised,
        f"{read}; {hints}",
    )
    refused = invoke(s, "plugin:window|set_size", {"value": logical(0, 700)})
    check(
        "a size of 0 is refused with a message",
        refused.get("ok") is False and "set_size" in refused.get("error", ""),
        str(refused),
    )
    invoke(s, "plugin:window|set_min_size", {"value": logical(900, 600)})
    invoke(s, "plugin:window|set_size", {"value": logical(1440, 1000)})
    check("the window goes back to 1440 x 1000", *wait_size(wid, (1440, 1000)))


def window_query_checks(s, wid):
    monitor = invoke(s, "plugin:window|current_monitor")
    value = monitor.get("value") or {}
    check(
        "current_monitor answers the screen in device pixels",
        value.get("size") == {"width": SCREEN_W, "height": SCREEN_H}
        and value.get("position") == {"x": 0, "y": 0}
        and value.get("scaleFactor") == 1.0,
        str(monitor),
    )
    monitors = invoke(s, "plugin:window|available_monitors")
    check(
        "available_monitors lists the one screen",
        monitors.get("ok")
        and len(monitors["value"]) == 1
        and monitors["value"][0]["size"] == value.get("size"),
        str(monitors),
    )
    check(
        "primary_monitor answers the screen",
        (invoke(s, "plugin:window|primary_monitor").get("value") or {}).get("size")
        == value.get("size"),
    )
    inside = invoke(s, "plugin:window|monitor_from_point", {"x": 10, "y": 10})
    outside = invoke(s, "plugin:window|monitor_from_point", {"x": SCREEN_W + 10, "y": 10})
    check(
        "monitor_from_point finds the screen and nothing beside it",
        (inside.get("value") or {}).get("size") == value.get("size")
        and outside == {"ok": True, "value": None},
        f"{inside} / {outside}",
    )
    run("xdotool", "mousemove", "300", "200")
    time.sleep(0.3)
    cursor = invoke(s, "plugin:window|cursor_position")
    check(
        "cursor_position answers the pointer",
        cursor == {"ok": True, "value": {"x": 300.0, "y": 200.0}},
        str(cursor),
    )
    view = invoke(s, "plugin:webview|webview_size")
    inner = invoke(s, "plugin:window|inner_size")
    check(
        "the web view fills the window",
        view == inner
        and view.get("ok")
        and invoke(s, "plugin:webview|webview_position") == {"ok": True, "value": {"x": 0, "y": 0}},
        f"{view} / {inner}",
    )


def path_checks(s, env):
    data = os.path.join(env["XDG_DATA_HOME"], "com.quorvel.app")
    answers = {
        "app data": (invoke(s, "plugin:path|resolve_directory", {"directory": 14}), data),
        "download": (
            invoke(s, "plugin:path|resolve_directory", {"directory": 7, "path": "卡片.png"}),
            os.path.join(env["HOME"], "下载", "卡片.png"),
        ),
        "home": (invoke(s, "plugin:path|resolve_directory", {"directory": 21}), env["HOME"]),
        "join": (invoke(s, "plugin:path|join", {"paths": ["/a", "b", "../c.md"]}), "/a/c.md"),
    }
    for name, (answer, expected) in answers.items():
        check(
            f"the path query for {name} answers {expected}",
            answer == {"ok": True, "value": expected},
            str(answer),
        )
    music = invoke(s, "plugin:path|resolve_directory", {"directory": 1})
    check(
        "a folder the user does not have is an unknown path",
        music == {"ok": False, "error": "unknown path"},
        str(music),
    )


def page_dialog_checks(s, program, wid):
    """The page's confirm and prompt never show a dialog of the web view's own; alerts from any
    frame reach the native message box."""
    started = time.time()
    answer = s.execute("return window.confirm('删除这篇草稿？');")
    check(
        "the page's confirm answers no at once",
        answer is False and time.time() - started < 5,
        str(answer),
    )
    check(
        "the refused confirmation is in the log",
        wait(
            lambda: "Command plugin:dialog|confirm not allowed by ACL" in program.output(),
            timeout=5,
        )
        is not None,
    )
    framed = s.execute_async(
        """
        const frame = document.createElement('iframe');
        frame.srcdoc = '<p>frame</p>';
        document.body.appendChild(frame);
        await new Promise((r) => frame.onload = r);
        const got = {confirm: frame.contentWindow.confirm('x?'), prompt: frame.contentWindow.prompt('y?', 'z')};
        frame.remove();
        return got;
    """
    )
    check(
        "a frame's confirm and prompt get no and nothing",
        framed == {"confirm": False, "prompt": None},
        str(framed),
    )
    check("no dialog window appeared", len(visible_windows(program.process.pid)) == 1)


def drop_checks(build, s, program, wid, work):
    """A file dragged in from another program does not replace the page."""
    dropped = os.path.join(work, "dropped.md")
    with open(dropped, "w", encoding="utf-8") as f:
        f.write("# dropped\n")
    # The page takes drops where it can: any drag that reached it would show here.
    s.execute(
        "window.__drags = []; for (const type of ['dragenter', 'dragover', 'drop']) {"
        " document.addEventListener(type, (e) => { e.preventDefault();"
        " if (window.__drags.at(-1) !== type) window.__drags.push(type); }, true); }"
        " return true;"
    )
    source = subprocess.Popen(
        [os.path.join(build, "quorvel-drag-source"), "file://" + dropped],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    )
    said = []
    threading.Thread(target=lambda: said.extend(source.stdout), daemon=True).start()
    try:
        src = wait(
            lambda: run("xdotool", "search", "--onlyvisible", "--name", "^drag source$").split(),
            timeout=15,
        )
        if not check("the drag source window appears", bool(src)):
            return
        source_at, source_error = read_geometry(src[0])
        window_at, window_error = read_geometry(wid)
        if not check(
            "the drag source and the window can be located",
            source_at and window_at,
            f"{source_error} {window_error}",
        ):
            return
        sx, sy, sw, sh = source_at
        wx, wy, ww, wh = window_at
        start = (sx + sw // 2, sy + sh // 2)
        target = (wx + ww // 2, wy + wh // 2)
        check(
            "the drag source lies beside the window",
            sx + sw < wx or sy + sh < wy,
            f"{(sx, sy, sw, sh)}",
        )
        run("xdotool", "mousemove", str(start[0]), str(start[1]))
        time.sleep(0.3)
        run("xdotool", "mousedown", "1")
        for step in range(1, 21):
            x = start[0] + (target[0] - start[0]) * step // 20
            y = start[1] + (target[1] - start[1]) * step // 20
            run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.05)
        time.sleep(0.5)
        run("xdotool", "mouseup", "1")
        check(
            "the drag starts and ends",
            wait(lambda: "drag ended\n" in said, timeout=30) and said[0] == "drag begun\n",
            str(said),
        )
        # The drop reaches the page before an answer that the page asks for after the drag.
        drags = s.execute_async(
            "await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});"
            " return window.__drags;"
        )
        check(
            "the dropped file does not replace the page",
            s.url() == "quorvel://localhost/index.html",
            s.url(),
        )
        check("the page sees nothing of the outside drag", drags == [], str(drags))
        check(
            "the interface is still there",
            s.execute(
                "return document.querySelector('#root').children.length > 0 && "
                "typeof window.__QUORVEL_BRIDGE__ === 'object';"
            )
            is True,
        )
    finally:
        source.kill()
        source.wait()


REFUSED = {"ok": False, "error": "bridge message refused: not from the application's page"}


def bridge_refusal_checks(s):
    """Posts straight to the script message handler, past the page bridge: without the token,
    from the top page or from the article's sandboxed preview frame, a message is refused and
    reaches no command (an event it asks to emit never arrives)."""
    s.execute_async(
        """
        window.__forged = [];
        window.__stopForged = await window.__QUORVEL_BRIDGE__.listen(
          'desktop-test:forged', (p) => window.__forged.push(p));"""
    )
    top = s.execute_async(
        """
        const channel = window.webkit.messageHandlers.quorvel;
        const post = (message) => channel.postMessage(message).catch((e) => ({thrown: String(e)}));
        return {
          bare: await post({cmd: 'list_themes', args: {}}),
          wrong: await post({token: '0'.repeat(32), cmd: 'list_themes', args: {}}),
          emit: await post({cmd: 'plugin:event|emit', args: {event: 'desktop-test:forged', payload: 'top'}}),
        };"""
    )
    check(
        "the top page's handler refuses a message without the token",
        isinstance(top, dict) and top.get("bare") == REFUSED,
        str(top),
    )
    check(
        "the top page's handler refuses a message with a wrong token",
        isinstance(top, dict) and top.get("wrong") == REFUSED,
        str(top),
    )
    check(
        "a message without the token emits no event",
        isinstance(top, dict) and top.get("emit") == REFUSED,
        str(top),
    )

    s.execute("document.querySelector(\".page-rail [data-page='gzh']\").click(); return true;")
    check(
        "the article page shows its preview frame",
        s.wait_for("return !!document.querySelector('.article-preview iframe');"),
    )
    frame = s.command(
        "POST", "/element", {"using": "css selector", "value": ".article-preview iframe"}
    )
    s.command("POST", "/frame", {"id": frame})
    try:
        framed = s.execute_async(
            """
            const handlers = window.webkit && window.webkit.messageHandlers;
            if (!handlers || !handlers.quorvel) return 'no handler in the frame';
            const post = (message) => handlers.quorvel.postMessage(message).catch((e) => ({thrown: String(e)}));
            return {
              origin: window.origin,
              themes: await post({cmd: 'list_themes', args: {}}),
              emit: await post({cmd: 'plugin:event|emit', args: {event: 'desktop-test:forged', payload: 'frame'}}),
            };"""
        )
    finally:
        s.command("POST", "/frame/parent", {})
    check(
        "the preview frame's post is refused with the shell's message",
        isinstance(framed, dict)
        and framed.get("origin") == "null"
        and framed.get("themes") == REFUSED,
        str(framed),
    )
    check(
        "the preview frame's post emits no event",
        isinstance(framed, dict) and framed.get("emit") == REFUSED,
        str(framed),
    )
    forged = s.execute_async(
        """
        await new Promise((r) => setTimeout(r, 500));
        window.__stopForged();
        return window.__forged;"""
    )
    check("no refused message reached a command", forged == [], str(forged))


def scale_checks(build, env, work):
    """On a display at scale 2 the window keeps its logical sizes: every logical pixel is two
    device pixels, which the size commands and queries tell apart."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "3840x2400x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_fd)
    # Xvfb writes the number and its line feed in two writes, and a pipe closed in between
    # ends the server; so the line is read whole.
    line = b""
    while not line.endswith(b"\n"):
        piece = os.read(read_fd, 16)
        if not piece:
            break
        line += piece
    os.close(read_fd)
    number = line.decode().strip()
    outer_display = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = ":" + number  # for xdotool and xwininfo
    scaled = dict(env, DISPLAY=":" + number, GDK_SCALE="2")
    wm = subprocess.Popen(
        ["openbox"], env=scaled, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    try:
        program, wid, driver, s = page_session(build, scaled, work, free_port_pair(), "scaled")
        try:
            check(
                "at scale 2 the window of 1440 x 1000 opens at 2880 x 2000 device pixels",
                *wait_size(wid, (2880, 2000)),
            )
            check(
                "at scale 2 the scale factor is 2",
                invoke(s, "plugin:window|scale_factor") == {"ok": True, "value": 2.0},
            )
            check(
                "at scale 2 the inner size answers device pixels",
                invoke(s, "plugin:window|inner_size")
                == {"ok": True, "value": {"width": 2880, "height": 2000}},
            )
            check(
                "at scale 2 the minimum of 900 x 600 is 1800 x 1200 device pixels",
                *wait_normal_hints(wid, lambda h: "minimum size: 1800 by 1200" in h),
            )
            invoke(
                s, "plugin:window|set_size", {"value": {"Logical": {"width": 1000, "height": 700}}}
            )
            check(
                "at scale 2 a logical size of 1000 x 700 is 2000 x 1400 device pixels",
                *wait_size(wid, (2000, 1400)),
            )
            invoke(
                s,
                "plugin:window|set_size",
                {"value": {"Physical": {"width": 2400, "height": 1600}}},
            )
            check(
                "at scale 2 a physical size is taken as device pixels",
                *wait_size(wid, (2400, 1600)),
            )
            monitor = invoke(s, "plugin:window|current_monitor").get("value") or {}
            check(
                "at scale 2 the monitor answers device pixels and its factor",
                monitor.get("size") == {"width": 3840, "height": 2400}
                and monitor.get("scaleFactor") == 2.0,
                str(monitor),
            )
            s.execute(
                "setTimeout(() => window.__QUORVEL_BRIDGE__.invoke('plugin:window|close', {}), 200);"
                " return true;"
            )
            check("the scaled run exits with 0", program.exit_code() == 0)
        finally:
            end_session(program, driver, s)
    finally:
        wm.kill()
        xvfb.kill()
        if outer_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = outer_display


def title_bar_checks(build, env, work):
    """A quick click on the empty part of the title bar leaves the window where it is; a press
    that is held drags it, whichever button pressed."""
    program, wid, driver, s = page_session(build, env, work, free_port_pair(), "titlebar")
    try:
        check(
            "the title bar renders", s.wait_for("return !!document.querySelector('.titlebar-drag')")
        )
        s.execute(
            "window.__downs = 0; document.addEventListener('mousedown', () => {"
            " window.__downs += 1; }, true); return true;"
        )
        run("xdotool", "windowactivate", "--sync", wid)
        box = s.execute(
            "const r = document.querySelector('.titlebar-drag').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height];"
        )
        downs = 0

        def pressed():
            # The page saw the press, and the drag request it sent then has been handled: the
            # shell answers the page's calls in order.
            ok = s.wait_for(f"return window.__downs >= {downs}")
            s.execute_async(
                "return await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});"
            )
            return ok

        for button, name in (("1", "left"), ("2", "middle"), ("3", "right")):
            at, error = read_geometry(wid)
            if not check(f"the window can be located ({name})", at, error):
                return
            x, y, _, _ = at
            grab = (x + int(box[0] + box[2] / 2), y + int(box[1] + box[3] / 2))
            run("xdotool", "mousemove", str(grab[0]), str(grab[1]))
            run("xdotool", "click", button)
            downs += 1
            check(f"the quick {name} click reaches the page", pressed())
            run("xdotool", "mousemove", str(grab[0] + 150), str(grab[1] + 100))
            moved, read = wait_geometry(wid, lambda g: g[:2] != (x, y), timeout=3)
            check(
                f"after a quick {name} click the window does not follow the pointer",
                not moved and wait_geometry(wid, lambda g: g[:2] == (x, y))[0],
                f"{read}, from {(x, y)}",
            )

            run("xdotool", "mousemove", str(grab[0]), str(grab[1]))
            run("xdotool", "mousedown", button)
            downs += 1
            check(f"the held {name} press reaches the page", pressed())
            run("xdotool", "mousemove", str(grab[0] + 80), str(grab[1] + 50))
            dragged, read = wait_geometry(wid, lambda g: g[:2] == (x + 80, y + 50))
            run("xdotool", "mouseup", button)
            check(
                f"a held {name} press drags the window with the pointer",
                dragged,
                f"{read}, expected at {(x + 80, y + 50)}",
            )
            # The window's way back, so that each button starts from the same place.
            run("xdotool", "windowmove", "--sync", wid, str(x), str(y))
            wait_geometry(wid, lambda g: g[:2] == (x, y))
    finally:
        end_session(program, driver, s)


def tooltip_checks(build, env, work):
    """A title's tool tip is the toolkit's window above the page: a dialog that the page opens
    while one shows takes it down, the pointer moving over the dialog brings none back, and
    tool tips show again once the dialog is closed."""
    program, wid, driver, s = page_session(build, env, work, free_port_pair(), "tooltip")
    try:
        check("the title bar renders", s.wait_for("return !!document.querySelector('.titlebar')"))
        run("xdotool", "windowactivate", "--sync", wid)
        at, error = read_geometry(wid)
        if not check("the window can be located", at, error):
            return
        x, y, _, _ = at
        s.execute(
            "window.__moves = 0; document.addEventListener('mousemove', () => {"
            " window.__moves += 1; }, true); return true;"
        )

        def tooltips():
            return [w for w in visible_windows(program.process.pid) if w != wid]

        def centre(action):
            box = s.execute(
                "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2];",
                f".titlebar-button[data-action='{action}']",
            )
            return x + int(box[0]), y + int(box[1])

        def hover(action):
            """Rests the pointer on a title-bar button until its tool tip shows."""
            px, py = centre(action)
            for _ in range(5):
                run("xdotool", "mousemove", str(px), str(py + 200))
                run("xdotool", "mousemove", str(px), str(py))
                run("xdotool", "mousemove", str(px + 1), str(py))
                if wait(tooltips, timeout=4):
                    return px, py
            return None

        at = hover("tip")
        if not check("a tool tip shows over the fuel button", at, "no tool-tip window"):
            return
        s.execute(
            "document.querySelector(\".titlebar-button[data-action='settings']\").click();"
            " return true;"
        )
        check(
            "the settings dialog opens",
            s.wait_for("return !!document.querySelector('.settings-panel')"),
        )
        check(
            "the tool tip goes when the dialog opens",
            wait(lambda: not tooltips(), timeout=10),
            f"still shown: {tooltips()}",
        )
        moves = s.execute("return window.__moves;")
        run("xdotool", "mousemove", str(at[0] + 2), str(at[1] + 1))
        check(
            "the page sees the pointer move over the dialog",
            s.wait_for(f"return window.__moves > {moves};"),
        )
        check(
            "no tool tip comes back over the dialog",
            wait(tooltips, timeout=3) is None,
            f"shown: {tooltips()}",
        )
        s.execute("document.querySelector('.settings-close').click(); return true;")
        check("the dialog closes", s.wait_for("return !document.querySelector('.settings-panel')"))
        check("tool tips show again after the dialog", hover("settings"), "no tool-tip window")
    finally:
        end_session(program, driver, s)


def page_checks(build, env, work, screenshot):
    nonce = secrets.token_hex(8)
    program, wid, driver, s = page_session(build, env, work, free_port_pair(), "page1")
    try:
        check(
            "the page loads from quorvel://localhost/",
            s.url() == "quorvel://localhost/index.html",
            s.url(),
        )
        check("the page title is Quorvel", s.title() == "Quorvel", s.title())
        check(
            "the interface renders",
            s.wait_for(
                "return document.querySelector('#root') && "
                "document.querySelector('#root').children.length > 0"
            ),
        )
        check(
            "the bridge is present",
            s.execute("return typeof window.__QUORVEL_BRIDGE__") == "object",
        )
        # The log keeps the page's messages in order: once a line written after the load shows,
        # every refusal of the load has shown before it.
        check(
            "the page has loaded",
            s.wait_for("return document.readyState === 'complete';", timeout=30),
        )
        marker = f"quorvel-load-marker-{nonce}"
        s.execute("console.log(arguments[0]); return true;", marker)
        logged = wait(lambda: marker in program.output(), timeout=30)
        check("a line written after the load reaches the log", logged is not None)
        loading = program.output().split(marker, 1)[0]
        load_violations = policy_violations(loading)
        check("no policy violation while loading", not load_violations, "; ".join(load_violations))

        themes = s.execute_async(
            "return await window.__QUORVEL_BRIDGE__.invoke('list_themes', {});"
        )
        check(
            "a command round trip answers",
            isinstance(themes, dict)
            and themes.get("ok") is True
            and len(themes.get("value", [])) == 22,
            str(themes)[:200],
        )
        missing = s.execute_async(
            "return await window.__QUORVEL_BRIDGE__.invoke('no_such_cmd', {});"
        )
        check(
            "an unknown command is rejected as not found",
            missing == {"ok": False, "error": "Command no_such_cmd not found"},
            str(missing),
        )
        refused = s.execute_async(
            "return await window.__QUORVEL_BRIDGE__.invoke('plugin:window|set_title', {title: 'x'});"
        )
        check(
            "an ungranted plug-in command is refused by the table",
            refused == {"ok": False, "error": "Command plugin:window|set_title not allowed by ACL"},
            str(refused),
        )
        forbidden = s.execute_async(
            "return await window.__QUORVEL_BRIDGE__.invoke('plugin:fs|read_text_file', {path: '/etc/hostname'});"
        )
        check(
            "a file that no dialog returned is forbidden",
            forbidden == {"ok": False, "error": "forbidden path: /etc/hostname"},
            str(forbidden),
        )
        app_name = s.execute_async(
            "return await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});"
        )
        check(
            "the application version query answers 0.1.1",
            app_name == {"ok": True, "value": "0.1.1"},
            str(app_name),
        )

        events = s.execute_async(
            """
            const bridge = window.__QUORVEL_BRIDGE__;
            const got = [];
            const stop = await bridge.listen('desktop-test:ping', (p) => got.push(p));
            await bridge.invoke('plugin:event|emit', {event: 'desktop-test:ping', payload: {n: 1, t: '事件'}});
            await bridge.invoke('plugin:event|emit', {event: 'desktop-test:ping', payload: 'two'});
            await new Promise((r) => setTimeout(r, 500));
            stop();
            await new Promise((r) => setTimeout(r, 100));
            await bridge.invoke('plugin:event|emit', {event: 'desktop-test:ping', payload: 'late'});
            await new Promise((r) => setTimeout(r, 500));
            const bad = await bridge.invoke('plugin:event|emit', {event: 'bad name', payload: 1});
            return {got, bad};
        """
        )
        check(
            "events reach the page in order with their payloads",
            isinstance(events, dict) and events.get("got") == [{"n": 1, "t": "事件"}, "two"],
            str(events),
        )
        check(
            "an event name with a blank is refused",
            isinstance(events, dict)
            and str(events.get("bad", {}).get("error", "")).startswith(
                "invalid event name: bad name"
            ),
            str(events),
        )

        # The policy in force: an inline script does not run (and the refusal shows in the log).
        before = len(policy_violations(program.output()))
        ran = s.execute_async(
            """
            const el = document.createElement('script');
            el.textContent = 'window.__inlineRan = true;';
            document.body.appendChild(el);
            await new Promise((r) => setTimeout(r, 300));
            return window.__inlineRan === true;
        """
        )
        check("an inline script element does not run", ran is False, str(ran))
        check(
            "the log shows a refused inline script",
            wait(lambda: len(policy_violations(program.output())) > before, timeout=5) is not None,
        )

        # An alert appears as a native message box.
        s.execute("window.alert('桌面测试 alert'); return true;")
        box = wait(lambda: len(visible_windows(program.process.pid)) >= 2, timeout=10)
        check("an alert shows a message box", box is not None)
        if box:
            for other in visible_windows(program.process.pid):
                if other != wid:
                    run("xdotool", "windowactivate", "--sync", other)
                    run("xdotool", "key", "Return")
            check(
                "the message box closes",
                wait(lambda: len(visible_windows(program.process.pid)) == 1, timeout=10)
                is not None,
            )

        dialog_checks(s, program, wid, work)
        navigation_checks(s)
        file_chooser_checks(s)
        page_dialog_checks(s, program, wid)
        window_size_checks(s, wid)
        window_query_checks(s, wid)
        path_checks(s, env)
        drop_checks(build, s, program, wid, work)

        # The title bar's maximize button: toggle twice.
        invoke = "return await window.__QUORVEL_BRIDGE__.invoke(arguments[0], {});"
        s.execute_async(invoke, "plugin:window|toggle_maximize")
        check("toggle maximize fills the screen", *wait_size(wid, (SCREEN_W, SCREEN_H)))
        check(
            "the window reports itself maximized",
            s.execute_async(invoke, "plugin:window|is_maximized") == {"ok": True, "value": True},
        )
        s.execute_async(invoke, "plugin:window|toggle_maximize")
        check("toggle maximize again restores 1440 x 1000", *wait_size(wid, (1440, 1000)))
        size = s.execute_async(invoke, "plugin:window|inner_size")
        check(
            "the inner size query answers in pixels",
            size == {"ok": True, "value": {"width": 1440, "height": 1000}},
            str(size),
        )

        s.execute(f"localStorage.setItem('quorvel-desktop-test', '{nonce}'); return true;")
        run("xdotool", "windowactivate", "--sync", wid)
        time.sleep(1.0)
        subprocess.run(["import", "-window", wid, screenshot], timeout=30)
        check("a screenshot of the window is saved", os.path.getsize(screenshot) > 10000)

        bridge_refusal_checks(s)

        # What the title bar's close button sends; the answer may not outlive the window.
        s.execute(
            "setTimeout(() => window.__QUORVEL_BRIDGE__.invoke('plugin:window|close', {}), 200);"
            " return true;"
        )
        code = program.exit_code()
        check("closing from the page exits with 0", code == 0, f"exit code {code}")
    finally:
        end_session(program, driver, s)

    profile = os.path.join(env["XDG_DATA_HOME"], "com.quorvel.app")
    check("the profile folder is named after com.quorvel.app", os.path.isdir(profile), profile)

    program, wid, driver, s = page_session(build, env, work, free_port_pair(), "page2")
    try:
        check(
            "the page loads after a restart",
            s.wait_for("return document.readyState === 'complete'"),
        )
        stored = s.execute("return localStorage.getItem('quorvel-desktop-test');")
        check("local storage survives a restart", stored == nonce, f"{stored!r} != {nonce!r}")
        s.execute(
            "setTimeout(() => window.__QUORVEL_BRIDGE__.invoke('plugin:window|close', {}), 200);"
            " return true;"
        )
        code = program.exit_code()
        check("the second run exits with 0 too", code == 0, f"exit code {code}")
    finally:
        end_session(program, driver, s)


# The model stream: the page listens for a fresh stream id and calls llm_stream.
STREAM = """
    const [url, id] = arguments;
    const bridge = window.__QUORVEL_BRIDGE__;
    const got = [];
    const stops = [];
    let finished;
    const ended = new Promise((resolve) => { finished = resolve; });
    for (const kind of ['chunk', 'done', 'error']) {
        stops.push(await bridge.listen(`llm-${kind}-${id}`, (payload) => {
            got.push([kind, payload]);
            if (kind !== 'chunk') finished();
        }));
    }
    const answer = await bridge.invoke('llm_stream', {url, apiKey: 'k', body: '{"stream":true}', eventId: id});
    await Promise.race([ended, new Promise((r) => setTimeout(r, 10000))]);
    await new Promise((r) => setTimeout(r, 300));
    stops.forEach((stop) => stop());
    return {answer, got};
"""


STEPPED_STREAM = """
    const [url, id] = arguments;
    const bridge = window.__QUORVEL_BRIDGE__;
    const stream = {got: [], stops: [], answer: undefined};
    window.__stream = stream;
    for (const kind of ['chunk', 'done', 'error']) {
        stream.stops.push(await bridge.listen(`llm-${kind}-${id}`, (payload) => stream.got.push([kind, payload])));
    }
    bridge.invoke('llm_stream', {url, apiKey: 'k', body: '{"stream":true}', eventId: id})
        .then((answer) => { stream.answer = answer; });
    return true;
"""


def stepped_stream(s, server, url, event_id):
    """A stream of the fake endpoint that sends each piece after the page has taken the one
    before: a line to the endpoint's standard input per chunk seen."""
    s.execute_async(STEPPED_STREAM, url, event_id)
    seen = 0
    while s.wait_for(f"return window.__stream.got.length > {seen};", timeout=30):
        seen = s.execute("return window.__stream.got.length;")
        if s.execute("return window.__stream.got.at(-1)[0];") != "chunk":
            break
        server.stdin.write("next\n")
        server.stdin.flush()
    check(
        "the stream's command answers",
        s.wait_for("return window.__stream.answer !== undefined;", timeout=30),
    )
    return s.execute(
        "window.__stream.stops.forEach((stop) => stop());"
        " return {answer: window.__stream.answer, got: window.__stream.got};"
    )


def stream_checks(build, env, work):
    """llm_stream in the real window against the fake model endpoint on loopback: chunks in
    order with a split character whole, then one done; a failing endpoint gives one error."""
    server = subprocess.Popen(
        [os.path.join(build, "fake-model-stream")],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
    )
    program, _, driver, s = page_session(build, env, work, free_port_pair(), "stream")
    try:
        base = f"http://127.0.0.1:{server.stdout.readline().strip()}"
        check(
            "the bridge is there for the stream",
            s.wait_for("return typeof window.__QUORVEL_BRIDGE__ === 'object'"),
        )
        result = stepped_stream(s, server, base + "/stream", "desk-1")
        got = result.get("got", []) if isinstance(result, dict) else []
        check(
            "llm_stream answers null",
            isinstance(result, dict) and result.get("answer") == {"ok": True, "value": None},
            str(result),
        )
        check(
            "the stream's chunks arrive in order, a split character whole, then one done",
            got
            == [
                ["chunk", 'data: {"delta":"你好'],
                ["chunk", '中"}\n\n'],
                ["chunk", 'data: {"delta":"world"}\n\n'],
                ["chunk", "data: [DONE]\n\n"],
                ["done", None],
            ],
            str(got),
        )
        failed = s.execute_async(STREAM, base + "/error", "desk-2")
        check(
            "a failing model endpoint gives exactly one error event",
            isinstance(failed, dict)
            and failed.get("got")
            == [["error", 'HTTP 500 Internal Server Error: {"error":{"message":"模型过载"}}']],
            str(failed),
        )
    finally:
        end_session(program, driver, s)
        server.stdin.close()
        server.wait(timeout=10)


def desktop_run(r):
    window_checks(r.build, r.env, r.work)
    title_bar_checks(r.build, r.env, r.work)
    tooltip_checks(r.build, r.env, r.work)
    page_checks(r.build, r.env, r.work, os.path.join(r.shots, "desktop-window.png"))
    scale_checks(r.build, r.env, r.work)
    stream_checks(r.build, r.env, r.work)


if __name__ == "__main__":
    # The user's folders as xdg-user-dirs writes them: a download folder and no music folder.
    sys.exit(
        harness.main(
            "desktop",
            desktop_run,
            user_dirs='XDG_DOWNLOAD_DIR="$HOME/下载"\nXDG_DESKTOP_DIR="$HOME/Desktop"\n',
            logs=(
                "plain.log",
                "titlebar.log",
                "tooltip.log",
                "page1.log",
                "page2.log",
                "scaled.log",
                "stream.log",
            ),
        )
    )
