#!/usr/bin/env python3
"""The real program started on damaged stored settings: an `llmConfig` that names its provider
but has no model and a base URL of the wrong type, as a hand edit or another version leaves it.
The window works: the first page lists the provider with the first-start model, the card page
opens, and the settings dialog switches the provider and stores the switch.
  python3 stored_settings_checks.py BUILD_DIR SCREENSHOT_DIR
Saves no screenshot."""

import json
import sys

import harness
from driver import ArticleDriver
from harness import check

DAMAGED = {
    "llmConfig": {"provider": "openai", "baseUrl": 5},
    "providerConfigs": {"openai": []},
}


class Writer(ArticleDriver):
    def choose(self, select_css, value):
        self.click(f"{select_css} option[value={json.dumps(value)}]")


def stored_llm_config(w):
    return w.js("return JSON.parse(localStorage.getItem('quorvel-config')).state.llmConfig;")


def damaged_start_checks(w):
    check(
        "the first start shows the page rail",
        w.s.wait_for("return !!document.querySelector('.page-rail');", timeout=30),
    )
    w.js(
        """localStorage.setItem('quorvel-config', JSON.stringify({state: arguments[0], version: 0}));
        return true;""",
        DAMAGED,
    )
    w.s.command("POST", "/refresh", {})
    check(
        "on the damaged settings the first page lists the provider with the first-start model",
        w.s.wait_for(
            "return document.querySelector('.chat-model')?.value === 'openai::gemma3:latest';",
            timeout=30,
        ),
        str(w.js("return document.body.innerText.slice(0, 200);")),
    )
    w.click(".page-rail [data-page='card']")
    check("the card page opens", w.wait_css(".card-page"))
    w.click(".titlebar-button[data-action='settings']")
    check("the settings dialog opens", w.wait_css(".settings-panel"))
    check(
        "the dialog shows the stored provider",
        w.js("return document.querySelector('.settings-provider').value;") == "openai",
    )
    w.choose(".settings-provider", "deepseek")
    check(
        "a provider switch works and is stored",
        w.s.wait_for(
            "return JSON.parse(localStorage.getItem('quorvel-config')).state.llmConfig.provider"
            " === 'deepseek';"
        )
        and w.js("return document.querySelector('.settings-provider').value;") == "deepseek",
        str(stored_llm_config(w)),
    )
    check(
        "the new provider starts without a model of its own",
        stored_llm_config(w).get("model") == "",
        str(stored_llm_config(w)),
    )


def stored_settings_run(r):
    w = r.window(Writer, "stored-settings")
    damaged_start_checks(w)
    r.close_window(w, "on damaged stored settings")


if __name__ == "__main__":
    sys.exit(harness.main("stored settings", stored_settings_run))
