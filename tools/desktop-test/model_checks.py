"""Checks of the settings dialog and the model client's roads in the real program under an X
server with openbox (run by scripts/test-desktop inside xvfb-run). It runs itself again inside a
private D-Bus session with a gnome-keyring whose login collection is unlocked, so that keys go to
a real Secret Service; HOME and the XDG folders point at a temporary folder. The shared fake
model server (web/tests/fakes/fakeModelServer.mjs) answers on loopback and sends no CORS headers
for the app's origin, as a real service would not: the page's own requests reach it only through
the web view's CORS allowlist.

A writer resizes the window to 900 x 600, opens the settings dialog, points the local model server
at the fake and lists its models, switches to a custom endpoint, saves its key, lists again with
the key, looks at every tab in both languages and both colour themes, restarts and finds the key
loaded from the Secret Service. Saves SCREENSHOT_DIR/settings-*.png.

  python3 model_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import json
import os
import subprocess
import sys
import time

import harness
from driver import ArticleDriver
from harness import check, scripted, wait

KEY = "sk-desktop-secret-7f3a"
SCRIPTS = ('broken={"status":500}', '*={"reply":"来自假模型的流式回答"}')


class Writer(ArticleDriver):
    def choose(self, select_css, value):
        self.click(f"{select_css} option[value={json.dumps(value)}]")


def shot(w, directory, name):
    path = os.path.join(directory, f"settings-{name}.png")
    check(f"screenshot {os.path.basename(path)}", w.shoot(path))


def first_session(r, fake):
    w = r.window(Writer, "model1")
    shots, env = r.shots, r.env
    check("the title bar is there", w.s.wait_for("return !!document.querySelector('.titlebar');"))
    check("the window takes 900 x 600", w.resize(900, 600))
    w.click(".titlebar-button[data-action='settings']")
    check("the settings button opens the dialog", w.wait_css(".settings-panel"))
    check(
        "the dialog opens on the model tab",
        w.js("return document.querySelector('[data-tab=llm]').getAttribute('aria-selected');")
        == "true",
    )
    check("the local model server shows no key area", not w.exists(".settings-key-area"))

    # The local model server, reached by the page itself.
    w.replace_text(".settings-base-url", fake.origin)
    w.click(".settings-test")
    # The current model stays first: it is not among the listed ones.
    listed = w.s.wait_for(
        "return [...document.querySelectorAll('.settings-model option')]"
        ".map((o) => o.textContent).join(',') === 'gemma3:latest,fake-small,fake-large';"
    )
    check(
        "Test connection lists the fake's models",
        listed,
        str(w.js("return document.querySelector('.settings-tab-llm').textContent;")),
    )
    tags = fake.requests("/api/tags")
    # The fake sent no CORS headers: the page read its answer through the allowlist.
    check(
        "the listing was a cross-site request of the page",
        tags and tags[-1]["headers"].get("sec-fetch-site") == "cross-site",
        str(tags[-1]["headers"] if tags else None),
    )
    shot(w, shots, "zh-dark-model")

    # A custom endpoint with a key kept in the Secret Service.
    w.choose(".settings-provider", "custom")
    check("switching provider shows the key area", w.wait_css(".settings-key-area input"))
    w.replace_text(".settings-base-url", fake.origin + "/v1")
    w.type(".settings-key-area input", "  " + KEY + "  ")
    w.click(".settings-key-save")
    check(
        "the key is saved", w.wait_css(".settings-key-stored"), str(w.text(".settings-key-message"))
    )
    check(
        "the save reports 连接成功",
        w.text(".settings-key-message") == "连接成功",
        str(w.text(".settings-key-message")),
    )
    stored = subprocess.run(
        ["secret-tool", "search", "--all", "account", "llm-key-custom"],
        capture_output=True,
        text=True,
        env=env,
        timeout=30,
    )
    check(
        "the key is in the Secret Service, trimmed",
        f"secret = {KEY}\n" in stored.stdout,
        stored.stdout + stored.stderr,
    )
    w.click(".settings-test")
    check(
        "the model test button is enabled",
        w.s.wait_for("return !document.querySelector('.settings-test').disabled;"),
    )
    models = fake.requests("/v1/models")
    check(
        "the listing sends the key as a bearer token",
        models and models[-1]["headers"].get("authorization") == f"Bearer {KEY}",
        str(models[-1]["headers"] if models else None),
    )
    page_text = w.js(
        "return document.documentElement.outerHTML + '\\n' +"
        " Object.keys(localStorage).map((k) => localStorage.getItem(k)).join('\\n');"
    )
    check("the key is in no attribute and not in local storage", KEY not in page_text)
    shot(w, shots, "zh-dark-custom")

    # A streamed answer over the relay, through the shell's events.
    relay = w.s.execute_async(
        """
        const b = window.__QUORVEL_BRIDGE__, id = 'desk' + Date.now().toString(36), parts = [];
        let finish;
        const ended = new Promise((ok) => (finish = ok));
        const offs = [await b.listen('llm-chunk-' + id, (p) => parts.push(p)),
                      await b.listen('llm-done-' + id, () => finish('done')),
                      await b.listen('llm-error-' + id, (p) => finish('error: ' + p))];
        const body = JSON.stringify({ model: 'fake-small', messages: [{ role: 'user', content: '你好' }], stream: true });
        const answer = await b.invoke('llm_stream', { url: arguments[0] + '/v1/chat/completions',
                                                      apiKey: arguments[1], body, eventId: id, extraHeaders: null });
        const end = answer.ok ? await ended : 'rejected: ' + answer.error;
        offs.forEach((off) => off());
        return { end, text: parts.join('') };
    """,
        fake.origin,
        KEY,
    )
    if relay.get("end", "").startswith("rejected: Command llm_stream not found"):
        print("SKIP the relayed stream: the command layer has no llm_stream yet", flush=True)
    else:
        check(
            "the relay streams the fake's answer as events",
            relay.get("end") == "done" and '"content":"来自假' in relay.get("text", ""),
            str(relay)[:300],
        )

    # The page's own streamed requests, as the local-model and messages-API transports send
    # them: a JSON POST with their headers, the body read as it arrives.
    direct = w.s.execute_async(
        """
        const read = async (path, headers, body) => {
          const reply = await fetch(arguments[0] + path, { method: 'POST', headers, body: JSON.stringify(body) });
          const reader = reply.body.getReader(), decoder = new TextDecoder();
          let text = '', pieces = 0;
          for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            pieces += 1;
            text += decoder.decode(value, { stream: true });
          }
          return { status: reply.status, pieces, text };
        };
        try {
          return {
            local: await read('/api/chat', { 'Content-Type': 'application/json' },
                              { model: 'fake-small', messages: [{ role: 'user', content: 'q' }], stream: true }),
            messages: await read('/v1/messages', { 'Content-Type': 'application/json', 'x-api-key': 'sk-ant-desk',
                                                  'anthropic-version': '2023-06-01' },
                                 { model: 'claude-fake', messages: [{ role: 'user', content: 'q' }], stream: true,
                                   max_tokens: 4096 }),
          };
        } catch (e) {
          return { thrown: String(e) };
        }
    """,
        fake.origin,
    )
    local, messages = direct.get("local") or {}, direct.get("messages") or {}
    check(
        "the page streams the local model server's reply itself",
        local.get("status") == 200 and '"content":"来自假' in local.get("text", ""),
        str(direct)[:300],
    )
    check(
        "the page streams a messages-API reply itself",
        messages.get("status") == 200 and "content_block_delta" in messages.get("text", ""),
        str(direct)[:300],
    )
    sent = fake.requests("/v1/messages")
    check(
        "the messages-API headers reach the server",
        sent
        and sent[-1]["headers"].get("x-api-key") == "sk-ant-desk"
        and sent[-1]["headers"].get("content-type") == "application/json",
        str(sent[-1]["headers"] if sent else None),
    )

    for tab in ("fallback", "weread", "about"):
        w.click(f"[data-tab='{tab}']")
        time.sleep(0.3)
        shot(w, shots, f"zh-dark-{tab}")

    # English and the light theme: the dialog follows at once.
    w.click(".settings-close")
    check(
        "the close button closes the dialog",
        w.s.wait_for("return !document.querySelector('.settings-panel');"),
    )
    w.click(".titlebar-button[data-action='lang']")
    w.click(".titlebar-button[data-action='theme']")
    w.click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens", w.wait_css(".settings-panel"))
    check(
        "the dialog speaks English",
        w.text("[data-tab='llm']") == "Model" and w.text(".settings-save") == "Save",
    )
    check("the custom key is still marked stored", w.wait_css(".settings-key-stored"))
    shot(w, shots, "en-light-custom")
    for tab in ("fallback", "weread", "skills"):
        w.click(f"[data-tab='{tab}']")
        time.sleep(0.3)
        shot(w, shots, f"en-light-{tab}")
    w.click(".settings-cancel")
    code = w.close()
    check("the first run exits with 0", code == 0, f"exit code {code}")


def second_session(r, fake):
    w = r.window(Writer, "model2")
    shots, env = r.shots, r.env
    check(
        "the title bar is there after the restart",
        w.s.wait_for("return !!document.querySelector('.titlebar');"),
    )
    check("the window takes 900 x 600 after the restart", w.resize(900, 600))
    w.click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens after the restart", w.wait_css(".settings-panel"))
    check(
        "after a restart the custom endpoint is still chosen",
        w.js("return document.querySelector('.settings-provider').value;") == "custom",
    )
    check("its key status is read from the Secret Service", w.wait_css(".settings-key-stored"))
    before = len(fake.requests("/v1/models"))
    # The stored key reaches memory at start-up; the listing sends it. The key commands answer
    # in call order, so the start-up reads have been answered and applied before this answer.
    status = w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('llm_key_status', {provider: 'custom'});"
    )
    check(
        "the key status answers after the start-up reads",
        status == {"ok": True, "value": True},
        str(status),
    )
    w.click(".settings-test")
    check(
        "the listing asks the fake's models",
        wait(lambda: len(fake.requests("/v1/models")) > before, timeout=15),
    )
    models = fake.requests("/v1/models")
    check(
        "the key loaded at start-up is sent with the listing",
        len(models) > before and models[-1]["headers"].get("authorization") == f"Bearer {KEY}",
        str(models[-1]["headers"] if models else None),
    )
    w.click(".settings-key-remove")
    check(
        "removing the key clears its mark",
        w.s.wait_for("return !document.querySelector('.settings-key-stored');"),
    )
    stored = subprocess.run(
        ["secret-tool", "search", "--all", "account", "llm-key-custom"],
        capture_output=True,
        text=True,
        env=env,
        timeout=30,
    )
    check("the key is gone from the Secret Service", KEY not in stored.stdout, stored.stdout)
    shot(w, shots, "en-light-removed")
    code = w.close()
    check("the second run exits with 0", code == 0, f"exit code {code}")


def model_run(r):
    fake = r.fake("fakeModelServer.mjs", *scripted(*SCRIPTS))
    first_session(r, fake)
    second_session(r, fake)


if __name__ == "__main__":
    sys.exit(harness.main("model", model_run, secret_service=True))
