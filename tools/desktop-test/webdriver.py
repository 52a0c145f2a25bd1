"""A small W3C WebDriver client over urllib for driving the program through WebKitWebDriver."""
import json
import threading
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


class Session:
    def __init__(self, port, capabilities, timeout=30, alive=lambda: True, start_bound=300):
        """Opens a session once the driver on `port` listens (within `timeout` s). The session
        is waited for while `alive()` holds, the program and its driver still running, up to
        `start_bound` s: on a loaded machine a session at scale 2 has taken over 180 s to open."""
        self.base = f"http://127.0.0.1:{port}"
        deadline = time.time() + timeout
        while True:
            try:
                self._request("GET", "/status")
                break
            except WebDriverError:
                break  # an answer all the same: the driver listens
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline or not alive():
                    raise
                time.sleep(0.5)
        self.id = self._open(capabilities, alive, start_bound)["sessionId"]

    def _open(self, capabilities, alive, bound):
        """POST /session, asked again while the program refuses it; the answer is awaited on a
        thread of its own so that a program or driver that exits ends the wait at once."""
        deadline = time.time() + bound
        while True:
            outcome = {}

            def ask():
                try:
                    outcome["value"] = self._request(
                        "POST", "/session", {"capabilities": capabilities}, timeout=bound
                    )
                except Exception as error:  # handed to the waiting thread
                    outcome["error"] = error

            asking = threading.Thread(target=ask, daemon=True)
            asking.start()
            while asking.is_alive():
                asking.join(0.5)
                if not alive():
                    raise RuntimeError(
                        "the program or its WebDriver exited before the session opened"
                    )
                if time.time() > deadline:
                    raise TimeoutError(f"POST /session: no session in {bound} s")
            if "value" in outcome:
                return outcome["value"]
            if not isinstance(outcome["error"], WebDriverError) or time.time() > deadline:
                raise outcome["error"]
            time.sleep(0.5)

    def _request(self, method, path, body=None, timeout=180):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(
            self.base + path, data=data, method=method, headers={"Content-Type": "application/json"}
        )
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                payload = json.loads(reply.read().decode() or "null")
        except urllib.error.HTTPError as error:
            payload = json.loads(error.read().decode() or "null")
            raise WebDriverError(json.dumps(payload.get("value", payload)))
        except TimeoutError as error:
            raise TimeoutError(f"{method} {path}: no answer in {timeout} s") from error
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
