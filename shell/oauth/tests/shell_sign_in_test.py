#!/usr/bin/env python3
"""The desktop Google sign-in through the real program, offscreen.

    shell_sign_in_test.py <vessra executable>

Starts a stand-in for Google's token and user-info endpoints, runs the program with the endpoint
overrides and a "system browser" that follows the authorization address to the loopback callback,
then has the page invoke "oauth_google_desktop" over the web engine's remote-debugging protocol
and checks the answer the page received.
"""
import base64
import json
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ID_TOKEN = "id-token-from-stand-in"
ACCESS_TOKEN = "access-from-stand-in"
PICTURE = "https://pics.example/shell.png"
NO_PROXY = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class StandInGoogle(BaseHTTPRequestHandler):
    token_requests = []
    userinfo_authorizations = []
    authorization_pages = []

    def _json(self, payload):
        body = json.dumps(payload).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        if self.path != "/token":
            self.send_error(404)
            return
        self.token_requests.append({"contentType": self.headers.get("Content-Type"), "body": body})
        self._json({"id_token": ID_TOKEN, "access_token": ACCESS_TOKEN, "token_type": "Bearer"})

    def do_GET(self):
        if self.path == "/v1/userinfo":
            self.userinfo_authorizations.append(self.headers.get("Authorization"))
            self._json({"sub": "1", "picture": PICTURE})
        elif self.path.startswith("/o/oauth2/v2/auth"):
            self.authorization_pages.append(self.path)
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(b"<html><body>Stand-in sign-in page</body></html>")
        else:
            self.send_error(404)

    def log_message(self, *args):
        pass


BROWSER = """#!{python}
# The "system browser": follows an authorization address to the loopback callback like Google would.
import sys, urllib.parse, urllib.request
address = sys.argv[1]
with open({log!r}, "a") as log:
    log.write(address + "\\n")
query = urllib.parse.parse_qs(urllib.parse.urlsplit(address).query)
if "redirect_uri" in query:
    callback = query["redirect_uri"][0] + "?" + urllib.parse.urlencode(
        {{"code": "code from browser/1", "state": query["state"][0]}})
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({{}}))
    with opener.open(callback, timeout=120) as answer, open({page!r}, "wb") as page:
        page.write(answer.read())
"""


class WebSocket:
    """Just enough of RFC 6455 for the remote-debugging protocol: text frames, client-masked."""

    def __init__(self, address):
        parts = urllib.parse.urlsplit(address)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=300)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
                           f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError(f"websocket upgrade refused: {head!r}")

    def _fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise RuntimeError("remote-debugging connection closed")
        self.buffer += chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def _frame(self, opcode, payload):
        header = bytearray([0x80 | opcode])
        if len(payload) < 126:
            header.append(0x80 | len(payload))
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + len(payload).to_bytes(2, "big")
        else:
            header += bytes([0x80 | 127]) + len(payload).to_bytes(8, "big")
        mask = os.urandom(4)
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def send(self, text):
        self._frame(0x1, text.encode())

    def receive(self):
        message = b""
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = int.from_bytes(self._take(2), "big")
            elif length == 127:
                length = int.from_bytes(self._take(8), "big")
            payload = self._take(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise RuntimeError("remote-debugging connection closed by the program")
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            message += payload
            if first & 0x80:
                return message.decode()


class Page:
    def __init__(self, socket_address):
        self.ws = WebSocket(socket_address)
        self.next_id = 0

    def evaluate(self, expression):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": "Runtime.evaluate", "params": {
            "expression": expression, "awaitPromise": True, "returnByValue": True}}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == self.next_id:
                return message.get("result", {}).get("result", {}).get("value")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(what, probe, seconds=240):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except (OSError, ValueError, RuntimeError):
            pass
        time.sleep(0.25)
    raise RuntimeError(f"timed out waiting for {what}")


def main_page_socket(debug_port):
    with NO_PROXY.open(f"http://127.0.0.1:{debug_port}/json/list", timeout=10) as answer:
        targets = json.load(answer)
    for target in targets:
        if target.get("type") == "page" and target.get("url", "").startswith("app://localhost"):
            return target.get("webSocketDebuggerUrl")
    return None


INVOKE = """window.__VESSRA__.invoke(%s, {}).then(
  (value) => JSON.stringify({ ok: true, value: value === undefined ? null : value }),
  (error) => JSON.stringify({ ok: false, error: String((error && error.message) || error) }))"""


def run(program, home, failures):
    def check(condition, message):
        if not condition:
            failures.append(message)

    google = ThreadingHTTPServer(("127.0.0.1", 0), StandInGoogle)
    threading.Thread(target=google.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{google.server_address[1]}"

    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    opened_log = os.path.join(home, "browser-addresses.txt")
    callback_page = os.path.join(home, "callback-page.html")
    browser = os.path.join(home, "browser.py")
    with open(browser, "w") as f:
        f.write(BROWSER.format(python=sys.executable, log=opened_log, page=callback_page))
    os.chmod(browser, stat.S_IRWXU)

    debug_port = free_port()
    env = {k: v for k, v in os.environ.items() if k not in ("GOOGLE_CLIENT_SECRET", "DISPLAY")}
    env.update({
        "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "offscreen",
        "QTWEBENGINE_REMOTE_DEBUGGING": f"127.0.0.1:{debug_port}",
        "VESSRA_BROWSER": browser,
        "GOOGLE_CLIENT_ID": "desktop-client.apps.example",
        "VESSRA_GOOGLE_AUTH_URL": base + "/o/oauth2/v2/auth",
        "VESSRA_GOOGLE_TOKEN_URL": base + "/token",
        "VESSRA_GOOGLE_USERINFO_URL": base + "/v1/userinfo",
        # The web engine's own allocations are not ours to chase.
        "ASAN_OPTIONS": (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0:new_delete_type_mismatch=0").lstrip(":"),
    })
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            page = Page(wait_for("the main page on the remote-debugging port", lambda: main_page_socket(debug_port)))
            wait_for("the bridge", lambda: page.evaluate(
                "typeof window.__VESSRA__ === 'object' && document.readyState === 'complete'"))

            answer = json.loads(page.evaluate(INVOKE % json.dumps("oauth_google_desktop")))
            check(answer == {"ok": True, "value": {"id_token": ID_TOKEN, "profile_image": PICTURE}},
                  f"the page got the sign-in answer: {answer}")

            requests = StandInGoogle.token_requests
            check(len(requests) == 1, f"one token request: {requests}")
            if requests:
                form = urllib.parse.parse_qs(requests[0]["body"])
                check(requests[0]["contentType"] == "application/x-www-form-urlencoded", "token request type")
                check(form.get("code") == ["code from browser/1"], f"code handed on: {form.get('code')}")
                check(form.get("client_id") == ["desktop-client.apps.example"], "client id from the environment")
                check("client_secret" not in form, "no client_secret when none is set")
            check(StandInGoogle.userinfo_authorizations == ["Bearer " + ACCESS_TOKEN], "user-info authorization")
            with open(callback_page, "rb") as f:
                check(b"Login complete. You can close this window." in f.read(), "the browser saw the completion page")
            with open(opened_log) as f:
                opened = f.read()
            check(opened.startswith(base + "/o/oauth2/v2/auth?response_type=code&client_id="),
                  f"the authorization address went to the browser: {opened}")

            answer = json.loads(page.evaluate(INVOKE % json.dumps("open_google_login")))
            check(answer == {"ok": True, "value": None}, f"open_google_login answers nothing: {answer}")
            wait_for("the second window to load the authorization endpoint",
                     lambda: StandInGoogle.authorization_pages, seconds=120)
            check(StandInGoogle.authorization_pages == ["/o/oauth2/v2/auth"],
                  f"the bare endpoint, without a query: {StandInGoogle.authorization_pages}")
        finally:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            google.shutdown()
            log.seek(0)
            output = log.read().decode(errors="replace")
            for secret in (ID_TOKEN, ACCESS_TOKEN, "code from browser"):
                check(secret not in output, f"the program's output mentions {secret!r}")
            if failures:
                print(output[-6000:])


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="vessra-sign-in-") as home:
        try:
            run(sys.argv[1], home, failures)
        except Exception as error:  # report, then fail
            failures.append(f"{type(error).__name__}: {error}")
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
