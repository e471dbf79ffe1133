#!/usr/bin/env python3
"""How the real program behaves as a desktop program, offscreen.

    desktop_behaviour_test.py <vessra executable>

- The window fits a 1366 x 768 screen at 1x and at 1.5x, is titled exactly "Vessra Beta 1.0", and its
  place is remembered across restarts.
- With the service stopped at start, the page shows its banner, which clears once the service answers;
  cancelling the desktop Google sign-in on the sign-in view frees the loopback port and restores the
  button.
- A second start hands its vessra: link to the running program, which brings its window forward and
  passes the link to the page; the second start ends at once without a window of its own.
"""
import json
import os
import re
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oauth", "tests"))
from shell_sign_in_test import Page, free_port, main_page_socket, wait_for  # noqa: E402  (the CDP client)


def base_env(home):
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "GOOGLE_CLIENT_ID", "VESSRA_API_BASE_URL")}
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime,
        "TMPDIR": home,
        "QT_QPA_PLATFORM": "offscreen",
        "ASAN_OPTIONS": "detect_leaks=0:new_delete_type_mismatch=0",
    })
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def window_on_screen(program, ratio, remembered=None):
    """Starts the program on one offscreen 1366 x 768 screen at the given scale, optionally with a
    remembered window place; answers what it reported and the settings it left."""
    with tempfile.TemporaryDirectory(prefix="vessra-fit-") as home:
        settings = os.path.join(home, ".config", "vessra", "shell.ini")
        if remembered:
            os.makedirs(os.path.dirname(settings))
            x, y, w, h = remembered
            with open(settings, "w") as f:
                f.write(f"[window]\ngeometry=@Rect({x} {y} {w} {h})\nmaximized=false\n")
        config = os.path.join(home, "screens.json")
        # The screen in device pixels; the scale is Qt's own (as a desktop's 150 % setting gives). The
        # platform has no task bar, so the check uses the available area it reports.
        with open(config, "w") as f:
            json.dump({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                    "logicalDpi": 96, "logicalBaseDpi": 96}]}, f)
        env = base_env(home)
        env["QT_QPA_PLATFORM"] = f"offscreen:configfile={config}"
        env["QT_SCALE_FACTOR"] = str(ratio)
        env["VESSRA_BENCH_EXIT_ON_LOAD"] = "1"
        done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=120)
        match = re.search(r"^window (-?\d+) (-?\d+) (\d+) (\d+) available (-?\d+) (-?\d+) (\d+) (\d+) ratio ([\d.]+) "
                          r"title (.*)$", done.stdout, re.M)
        if not match:
            return None, done.stdout + done.stderr
        numbers = [int(v) for v in match.groups()[:8]]
        saved = open(settings).read() if os.path.exists(settings) else ""
        return {"frame": numbers[:4], "available": numbers[4:8], "ratio": float(match.group(9)),
                "title": match.group(10), "saved": saved}, ""


def wait_for_line(path, pattern, process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(path, errors="replace") as f:
            if re.search(pattern, f.read()):
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


class Health(BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200 if self.path.endswith("/health") else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(b'{"success":true}')

    def log_message(self, *args):
        pass


def port_open(port):
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(("127.0.0.1", port)) == 0


BUTTON = "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === %s)"
BANNER = "document.querySelector('[data-testid=\"service-status-banner\"]')"


def banner_and_cancel(program, check):
    """The service is stopped at start, then starts; a desktop Google sign-in is cancelled meanwhile."""
    with tempfile.TemporaryDirectory(prefix="vessra-banner-") as home:
        env = base_env(home)
        service_port, debug_port = free_port(), free_port()
        opened = os.path.join(home, "browser.txt")
        browser = os.path.join(home, "browser.sh")
        with open(browser, "w") as f:  # the user never finishes in the browser
            f.write('#!/bin/sh\nprintf "%s\\n" "$1" >> "' + opened + '"\n')
        os.chmod(browser, stat.S_IRWXU)
        env.update({"VESSRA_API_BASE_URL": f"http://127.0.0.1:{service_port}/business-api",
                    "QTWEBENGINE_REMOTE_DEBUGGING": f"127.0.0.1:{debug_port}",
                    "GOOGLE_CLIENT_ID": "behaviour-test.apps", "VESSRA_BROWSER": browser})
        log_path = os.path.join(home, "shell.log")
        service = None
        with open(log_path, "w") as log:
            shell = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            page = Page(wait_for("the page", lambda: main_page_socket(debug_port), 90))
            shown = wait_for("the banner", lambda: page.evaluate(f"{BANNER}?.textContent ?? ''"), 60)
            check("cannot reach its service" in shown, "the banner shows while the service is stopped")

            wait_for("the sign-in view", lambda: page.evaluate(f"Boolean({BUTTON % json.dumps('Continue with Google (Desktop)')})"), 60)
            page.evaluate(f"{BUTTON % json.dumps('Continue with Google (Desktop)')}.click()")
            address = wait_for("the browser", lambda: open(opened).read().split()[0] if os.path.exists(opened) else "", 30)
            redirect = urllib.parse.parse_qs(urllib.parse.urlsplit(address).query)["redirect_uri"][0]
            port = urllib.parse.urlsplit(redirect).port
            check(port_open(port), "the loopback port listens while the browser is open")
            page.evaluate(f"{BUTTON % json.dumps('Cancel')}.click()")
            restored = wait_for("the button", lambda: page.evaluate(
                f"{BUTTON % json.dumps('Continue with Google (Desktop)')}?.disabled === false"), 30)
            check(restored, "Cancel restores the button")
            check(wait_for("the port to close", lambda: not port_open(port), 10), "Cancel frees the loopback port")

            service = ThreadingHTTPServer(("127.0.0.1", service_port), Health)
            threading.Thread(target=service.serve_forever, daemon=True).start()
            cleared = wait_for("the banner to clear", lambda: page.evaluate(f"{BANNER} === null"), 40)
            check(cleared, "the banner clears by itself once the service answers")
            page.ws.sock.close()
        except RuntimeError as error:
            check(False, str(error))
            with open(log_path, errors="replace") as f:
                print(f.read()[-4000:])
        finally:
            if service:
                service.shutdown()
            shell.terminate()
            try:
                shell.wait(timeout=30)
            except subprocess.TimeoutExpired:
                shell.kill()


def main() -> int:
    program = sys.argv[1]
    failures = []

    def check(condition, message):
        print(("ok   " if condition else "FAIL ") + message)
        if not condition:
            failures.append(message)

    for ratio in (1, 1.5):
        seen, output = window_on_screen(program, ratio)
        if seen is None:
            print(output[-4000:])
            check(False, f"window report at {ratio}x")
            continue
        x, y, w, h = seen["frame"]
        ax, ay, aw, ah = seen["available"]
        check(abs(aw - round(1366 / ratio)) <= 1, f"{ratio}x: the screen is {aw} logical pixels wide")
        check(ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah,
              f"{ratio}x: the window {w}x{h}+{x}+{y} lies inside the available area {aw}x{ah}+{ax}+{ay}")
        check(seen["title"] == "Vessra Beta 1.0", f"{ratio}x: title {seen['title']!r}")
        check("geometry=@Rect(" in seen["saved"], f"{ratio}x: the place is stored on quitting")

    # A remembered place on the screen is used again; one on a monitor no longer there is not.
    kept, _ = window_on_screen(program, 1, remembered=(100, 60, 900, 600))
    check(kept is not None and kept["frame"][2:] == [904, 604] and kept["frame"][0] in range(96, 101),
          f"the remembered place is used again: {kept and kept['frame']}")
    lost, _ = window_on_screen(program, 1, remembered=(3000, 60, 900, 600))
    check(lost is not None and lost["frame"][0] + lost["frame"][2] <= 1366,
          f"a place off every screen is not: {lost and lost['frame']}")

    banner_and_cancel(program, check)

    with tempfile.TemporaryDirectory(prefix="vessra-instance-") as home:
        env = base_env(home)
        first_log = os.path.join(home, "first.log")
        with open(first_log, "w") as log:
            first = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            check(wait_for_line(first_log, r"this is the running instance", first, 60), "the first start listens")
            started = time.monotonic()
            second = subprocess.run([program, "vessra://sign-in?code=from-browser"], env=env, capture_output=True,
                                    text=True, timeout=60)
            took = time.monotonic() - started
            check(second.returncode == 0, f"the second start ends with status 0 (got {second.returncode})")
            check(took < 10, f"the second start ends at once ({took:.1f} s)")
            check(wait_for_line(first_log, r"another start asked for the window vessra://sign-in\?code=from-browser",
                                first, 10), "the running program got the link")
            check(wait_for_line(first_log, r"brought the window forward; focused: true", first, 10),
                  "the running program focused its window")
            check(wait_for_line(first_log, r"handed a link to the page", first, 10), "the link reached the page")
            check(first.poll() is None, "the first program is still running")
            # The launcher's question before it starts a service: is a program running? (0 yes, 3 no)
            asked = subprocess.run([program, "--hand-over"], env=env, capture_output=True, timeout=60)
            check(asked.returncode == 0, f"--hand-over finds the running program ({asked.returncode})")
        finally:
            first.terminate()
            try:
                first.wait(timeout=30)
            except subprocess.TimeoutExpired:
                first.kill()
        alone = subprocess.run([program, "--hand-over"], env=env, capture_output=True, timeout=60)
        check(alone.returncode == 3, f"--hand-over without a running program ends with 3 ({alone.returncode})")
        if failures:
            with open(first_log, errors="replace") as f:
                print(f.read()[-4000:])

    if failures:
        return 1
    print("desktop behaviour test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
