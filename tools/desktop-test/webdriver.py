"""A small W3C WebDriver client over urllib for driving the program through WebKitWebDriver."""
import json
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


class Session:
    def __init__(self, port, capabilities, timeout=30):
        self.base = f"http://127.0.0.1:{port}"
        deadline = time.time() + timeout
        while True:
            try:
                value = self._request("POST", "/session", {"capabilities": capabilities})
                break
            except (urllib.error.URLError, ConnectionError, WebDriverError):
                if time.time() > deadline:
                    raise
                time.sleep(0.5)
        self.id = value["sessionId"]

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(
            self.base + path, data=data, method=method, headers={"Content-Type": "application/json"}
        )
        try:
            # Generous: on a loaded machine a session at scale 2 has taken over a minute to open.
            with urllib.request.urlopen(request, timeout=180) as reply:
                payload = json.loads(reply.read().decode() or "null")
        except urllib.error.HTTPError as error:
            payload = json.loads(error.read().decode() or "null")
            raise WebDriverError(json.dumps(payload.get("value", payload)))
        except TimeoutError as error:
            raise TimeoutError(f"{method} {path}: no answer in 180 s") from error
        return payload["value"]

    def command(self, method, path, body=None):
        return self._request(method, f"/session/{self.id}{path}", body)

    def url(self):
        return self.command("GET", "/url")

    def title(self):
        return self.command("GET", "/title")

    def execute(self, script, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """`script` is the body of an async function; its result is returned."""
        wrapped = (
            "const done = arguments[arguments.length - 1];"
            "(async () => {" + script + "})().then(done, (e) => done({thrown: String(e)}));"
        )
        return self.command("POST", "/execute/async", {"script": wrapped, "args": list(args)})

    def wait_for(self, script, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.execute(script):
                return True
            time.sleep(0.25)
        return False

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.id}")
        except Exception:
            pass
