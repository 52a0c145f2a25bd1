"""Checks of the tip dialog in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). The shared fake payment service
(web/tests/fakes/fakePaymentService.mjs) and fake model server answer on loopback ports of their
own; the payment service's address is a build setting of the web UI, so this check builds the UI
with it into BUILD_DIR/desktop-test-dist and the test program quorvel-automation-fakes over it.
HOME and the XDG folders point at a temporary folder.

A writer at 900 x 600 opens the dialog from the title bar, reads the model's caption, picks an
amount, creates an order through the back end, sees its QR code, waits for the payment, closes,
switches to English and the light theme, creates a second order and closes it while it is
pending. Saves SCREENSHOT_DIR/tip-*.png.

  python3 tip_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import subprocess
import sys
import time

import harness
from driver import ArticleDriver
from harness import ROOT, check, policy_violations, scripted, wait

ORDERS = "/api/payments/orders"


def build_program(build, payment_origin):
    """The web UI with the fake's address, and the test program that embeds it."""
    env = dict(os.environ, QUORVEL_PAYMENT_SERVICE_BASE=payment_origin)
    dist = os.path.join(build, "desktop-test-dist")
    subprocess.run(
        ["npx", "vite", "build", "--outDir", dist, "--emptyOutDir", "--logLevel", "error"],
        cwd=os.path.join(ROOT, "web"),
        env=env,
        check=True,
        timeout=300,
    )
    subprocess.run(
        ["cmake", "--build", build, "--target", "quorvel-automation-fakes", "-j4"],
        check=True,
        timeout=900,
        stdout=subprocess.DEVNULL,
    )


# The page reads an order's state from an interval timer, its only one: the probe keeps the
# intervals in force and counts their ticks, so that a check can tell that no read is to come.
POLL_PROBE = """
    const polls = {live: new Set(), ticks: 0};
    window.__polls = polls;
    const set = window.setInterval.bind(window);
    const clear = window.clearInterval.bind(window);
    window.setInterval = (fn, ms, ...rest) => {
        const id = set((...a) => { polls.ticks += 1; fn(...a); }, ms, ...rest);
        polls.live.add(id);
        return id;
    };
    window.clearInterval = (id) => { polls.live.delete(id); clear(id); };
    return true;
"""


def polls(w):
    """(intervals in force, ticks so far) of the page's timers."""
    return tuple(w.js("return [window.__polls.live.size, window.__polls.ticks];"))


class Writer(ArticleDriver):
    def wait_js(self, condition, timeout=15):
        return self.s.wait_for(condition, timeout=timeout)

    def press(self, css):
        """Scrolls the control to the middle of the dialog, as a writer would, and clicks it."""
        self.js(
            "document.querySelector(arguments[0]).scrollIntoView({block: 'center'}); return true;",
            css,
        )
        time.sleep(0.3)
        self.click(css)

    def shot(self, directory, name):
        path = os.path.join(directory, f"tip-{name}.png")
        check(f"screenshot {os.path.basename(path)}", self.shoot(path, pause=0.6))


def session(r, pay, model):
    w = r.window(Writer, "tip", binary="quorvel-automation-fakes")
    shots = r.shots
    check("the title bar is there", w.wait_js("return !!document.querySelector('.titlebar');", 30))
    config = {
        "llmConfig": {"provider": "ollama", "baseUrl": model.origin, "model": "fake-small"},
        "providerConfigs": {"ollama": {"baseUrl": model.origin, "model": "fake-small"}},
        "fallbacks": [],
        "theme": "dark",
    }
    w.js(
        "localStorage.setItem('quorvel-config', JSON.stringify({state: arguments[0], version: 0}));"
        " localStorage.setItem('my-app-lang', JSON.stringify({state: {lang: 'zh'}, version: 0}));"
        " window.__before_reload = true; location.reload(); return true;",
        config,
    )
    check(
        "the page loads again with the settings",
        w.wait_js(
            "return window.__before_reload === undefined"
            " && !!document.querySelector('.titlebar');",
            30,
        ),
    )
    w.js(POLL_PROBE)
    check("the window takes 900 x 600", w.resize(900, 600))

    w.click(".titlebar-button[data-action='tip']")
    check("the fuel button opens the dialog", w.wait_css(".tip-dialog"))
    check(
        "the model's line becomes the caption",
        w.wait_js("return document.querySelector('.tip-caption-text').textContent === '一包辣条';", 20),
        str(w.text(".tip-caption-text")),
    )
    asks = model.requests(method="POST", prefix="/api/chat")
    check(
        "the caption asked the model once with the amount",
        len(asks) == 1 and asks[0]["body"]["messages"][-1]["content"] == "金额：10 元",
        str(asks),
    )
    w.shot(shots, "zh-dark")

    # Esc does not close the dialog.
    w.type(".tip-amount-field input", "\uE00C")
    check("Esc leaves the dialog open", w.exists(".tip-dialog"))

    w.click(".tip-reel")
    chosen = w.js("return document.querySelector('.tip-reel').getAttribute('aria-label');")
    field = w.js("return document.querySelector('.tip-amount-field input').value;")
    check(
        "a reel makes its amount the field's text",
        chosen.endswith(f" {field} CNY"),
        f"{chosen} / {field}",
    )
    w.replace_text(".tip-amount-field input", "18.8")
    typed = w.js("return document.querySelector('.tip-amount-field input').value;")
    check("the amount can be typed", typed == "18.8", typed)
    w.press(".tip-submit")
    check(
        "the order's QR code shows", w.wait_css(".tip-qr-frame svg", 20), str(w.text(".tip-error"))
    )
    creates = pay.requests(method="POST", prefix=ORDERS)
    check(
        "the back end created the order with the amount in two decimals",
        len(creates) == 1 and creates[0]["body"] == {"amount": "18.80", "provider": "alipay"},
        str(creates),
    )
    check(
        "the order's amount stands under the code",
        w.text(".tip-order-amount") == "¥18.80",
        str(w.text(".tip-order-amount")),
    )
    w.js("document.querySelector('.tip-qr-frame').scrollIntoView({block: 'center'}); return true;")
    w.shot(shots, "zh-dark-order")
    check("the paid panel follows the reads", w.wait_css(".tip-paid", 12))
    reads = pay.requests(method="GET", prefix=ORDERS + "/")
    check(
        "two reads, 3 s apart, of the order",
        len(reads) == 2
        and 2300 < reads[0]["at"] - creates[0]["at"] < 3900
        and 5200 < reads[1]["at"] - creates[0]["at"] < 7000,
        str([r["at"] - creates[0]["at"] for r in reads]),
    )
    check(
        "the thanks name the amount",
        w.text(".tip-paid-thanks") == "感谢你的 ¥18.80 支持，这份能量已经收到！",
        str(w.text(".tip-paid-thanks")),
    )
    w.js("document.querySelector('.tip-paid').scrollIntoView({block: 'center'}); return true;")
    w.shot(shots, "zh-dark-paid")
    # Paid: no timer is left to read again, and each tick's read has reached the service.
    stopped = w.wait_js("return window.__polls.live.size === 0;", 10)
    check(
        "no read after the payment",
        stopped
        and polls(w) == (0, 2)
        and len(pay.requests(method="GET", prefix=ORDERS + "/")) == 2,
        f"{polls(w)}; {len(pay.requests(method='GET', prefix=ORDERS + '/'))} reads",
    )
    w.press(".tip-paid-done")
    check("完成 closes the dialog", w.wait_js("return !document.querySelector('.tip-dialog');", 5))

    # English, light theme: the dialog keeps its dark colours.
    w.click(".titlebar-button[data-action='lang']")
    w.click(".titlebar-button[data-action='theme']")
    w.click(".titlebar-button[data-action='tip']")
    check(
        "reopened: the amount stays, no QR code",
        w.wait_css(".tip-dialog")
        and w.js("return document.querySelector('.tip-amount-field input').value;") == "18.8"
        and not w.exists(".tip-qr-frame"),
    )
    check(
        "the dialog speaks English",
        w.text("#tip-title") == "Fuel the next idea",
        str(w.text("#tip-title")),
    )
    w.shot(shots, "en-light")
    w.press(".tip-submit")
    check("a second order shows its code", w.wait_css(".tip-qr-frame svg", 20))
    w.click(".tip-provider-chosen")
    check(
        "a click on the chosen provider keeps the order's code, and makes no other order",
        w.exists(".tip-qr-frame svg") and len(pay.requests(method="POST", prefix=ORDERS)) == 2,
        str(len(pay.requests(method="POST", prefix=ORDERS))),
    )
    w.js("document.querySelector('.tip-qr-frame').scrollIntoView({block: 'center'}); return true;")
    w.shot(shots, "en-light-order")
    w.click(".tip-close")
    # Closed: no timer is left to read again; the reads its ticks sent all reach the service.
    stopped = w.wait_js("return window.__polls.live.size === 0;", 10)
    ticks = polls(w)[1]
    check(
        "closing a pending order stops the reads",
        stopped
        and wait(lambda: len(pay.requests(method="GET", prefix=ORDERS + "/")) >= ticks, timeout=30)
        and len(pay.requests(method="GET", prefix=ORDERS + "/")) == ticks,
        f"{polls(w)}; {len(pay.requests(method='GET', prefix=ORDERS + '/'))} reads",
    )

    # The narrow layout, in Chinese and the light theme.
    w.click(".titlebar-button[data-action='lang']")
    w.click(".titlebar-button[data-action='tip']")
    check("the dialog opens again in English", w.wait_css(".tip-dialog"))
    w.shot(shots, "zh-light")
    w.click(".tip-close")
    w.click(".titlebar-button[data-action='lang']")
    w.click(".titlebar-button[data-action='theme']")
    w.click(".titlebar-button[data-action='tip']")
    check("the dialog opens in the narrow layout", w.wait_css(".tip-dialog"))
    w.shot(shots, "en-dark")
    w.click(".tip-close")
    code = w.close()
    check("the program exits with 0", code == 0, str(code))
    check(
        "no policy violation in the page's console",
        not policy_violations(w.program.output()),
        str(policy_violations(w.program.output())),
    )


def tip_run(r):
    pay = r.fake("fakePaymentService.mjs", "--statuses", "pending,paid")
    model = r.fake("fakeModelServer.mjs", *scripted('*={"reply":"“一包辣条！”"}'))
    build_program(r.build, pay.origin)
    session(r, pay, model)


if __name__ == "__main__":
    sys.exit(harness.main("tip", tip_run))
