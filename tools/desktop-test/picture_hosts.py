"""Picture hosts on loopback for the desktop checks: HTTPS servers on 127.0.0.1, as an article's
remote pictures are https addresses, each with its own way of answering:

  "late"       answers each request with a PNG after `delay` seconds,
  "fails late" closes each connection without an answer after `delay` seconds,
  "never"      takes each connection and says nothing on it until it is stopped.

The certificate is made for the run by openssl and is trusted by nobody: the program's session
is opened with acceptInsecureCerts for it. Each host counts the connections it was offered.
"""
import os
import socket
import ssl
import subprocess
import threading
import time

ANSWERS = ("late", "fails late", "never")


def make_certificate(work):
    """A self-signed certificate for 127.0.0.1 in `work`: (certificate path, key path)."""
    cert, key = os.path.join(work, "picture-host.pem"), os.path.join(work, "picture-host.key")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2"]
        + ["-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1"]
        + ["-addext", "subjectAltName=IP:127.0.0.1"],
        check=True,
        capture_output=True,
        timeout=60,
    )
    return cert, key


class PictureHost:
    """One host on a free loopback port; `url(name)` is a picture address on it."""

    def __init__(self, answer, delay, certificate, png):
        if answer not in ANSWERS:
            raise ValueError(answer)
        self.answer, self.delay, self.png = answer, delay, png
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(*certificate)
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.connections = 0
        self.answered = 0
        self.stopped = threading.Event()
        self.held = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def url(self, name):
        return f"https://127.0.0.1:{self.port}/{name}.png"

    def _accept(self):
        while not self.stopped.is_set():
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
                self.held.append(conn)
            if self.answer != "never":
                threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            conn.settimeout(30)
            tls = self.context.wrap_socket(conn, server_side=True)
            with self.lock:
                self.held.append(tls)
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = tls.recv(4096)
                if not chunk:
                    return
                request += chunk
            if self.stopped.wait(self.delay):
                return
            if self.answer == "late":
                tls.sendall(
                    b"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                    + f"Content-Length: {len(self.png)}\r\nConnection: close\r\n\r\n".encode()
                    + self.png
                )
                with self.lock:
                    self.answered += 1
            tls.close()
        except (OSError, ssl.SSLError):
            pass

    def stop(self):
        self.stopped.set()
        self.listener.close()
        with self.lock:
            for conn in self.held:
                try:
                    conn.close()
                except OSError:
                    pass


def start_hosts(work, png, delays):
    """One host per entry of `delays` ({answer: seconds}); answers {answer: host}."""
    certificate = make_certificate(work)
    return {
        answer: PictureHost(answer, delay, certificate, png) for answer, delay in delays.items()
    }


def wait_connections(hosts, at_least, timeout=20):
    """Whether every host of `hosts` was offered `at_least` connections within `timeout`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if all(h.connections >= at_least for h in hosts):
            return True
        time.sleep(0.1)
    return False
