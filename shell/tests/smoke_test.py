#!/usr/bin/env python3
"""Smoke test of the real desktop program, offscreen.

    smoke_test.py <vessra executable> <output folder>

Runs the program with its hidden self-test (VESSRA_SELF_TEST) in a fresh home folder, then checks the
report: the embedded page rendered into #root, the bridge answered a known command and refused an unknown
one, a blob download was saved, outside addresses went to the (captured) system browser, printing gave a
PDF, the deep link /clients/42 showed the boot page, and a screenshot was saved into the output folder.
"""
import json
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

BOOT_TITLE = "Vessra - Business Management Platform"
API_BASE = 'http://127.0.0.1:9/business-api?q="quoted"</script>\u2028'


def run_self_test(program, env, out_dir, terminate):
    """Runs the program's self-test into out_dir; returns (report or None, exit status, output)."""
    env = dict(env, VESSRA_SELF_TEST=out_dir)
    if terminate:
        env["VESSRA_SELF_TEST_STAY"] = "1"
    report_path = os.path.join(out_dir, "self-test.json")
    started = time.monotonic()
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        report = None
        while process.poll() is None and time.monotonic() - started < 500:
            try:
                with open(report_path) as f:
                    report = json.load(f)
                break
            except (OSError, ValueError):
                time.sleep(0.2)
        if process.poll() is None and terminate and report is not None:
            process.send_signal(signal.SIGTERM)
        try:
            returncode = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            returncode = process.wait()
        if report is None and os.path.exists(report_path):
            with open(report_path) as f:
                report = json.load(f)
        log.seek(0)
        output = log.read().decode(errors="replace")
    print(f"self-test run took {time.monotonic() - started:.1f} s, exit status {returncode}")
    return report, returncode, output


def main() -> int:
    program, out_dir = sys.argv[1], sys.argv[2]
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory(prefix="vessra-smoke-") as home:
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        captured = os.path.join(home, "browser-urls.txt")
        browser = os.path.join(home, "browser.sh")
        with open(browser, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$1" >> "' + captured + '"\n')
        os.chmod(browser, stat.S_IRWXU)

        env = {k: v for k, v in os.environ.items() if k not in ("GOOGLE_CLIENT_ID", "GOOGLE_CLIENT_SECRET", "DISPLAY")}
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "QT_QPA_PLATFORM": "offscreen",
            "VESSRA_BROWSER": browser,
            "VESSRA_API_BASE_URL": API_BASE,
            # Qt WebEngine's own allocations (leaks, a sized delete on page teardown) are not ours to chase.
            "ASAN_OPTIONS": (env_asan + ":" if (env_asan := os.environ.get("ASAN_OPTIONS")) else "") + "detect_leaks=0:new_delete_type_mismatch=0",
        })
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

        # First run: the whole self-test, then SIGTERM from outside, as a desktop session ending would.
        report, returncode, output = run_self_test(program, env, out_dir, terminate=True)
        if report is None:
            print(output[-6000:])
            print(f"FAIL: no report (exit status {returncode})")
            return 1
        print(json.dumps(report, indent=2))
        check(returncode == 0, f"orderly exit on SIGTERM, got status {returncode}")
        check("error" not in report, f"self-test error: {report.get('error')}")

        # Second run in the same profile: what the first run stored just before the signal is still there.
        second, second_status, second_output = run_self_test(program, env, os.path.join(out_dir, "second-run"), False)
        check(second is not None and second_status == 0, f"second run: status {second_status}")
        if second is not None:
            stored = second.get("boot", {}).get("stored")
            check(stored == report.get("storedToken"), f"local storage kept across SIGTERM: {stored!r}")
        output += second_output

        boot = report.get("boot", {})
        check(boot.get("title") == BOOT_TITLE, "boot page title")
        check(boot.get("origin") == "app://localhost", "page origin")
        check(boot.get("rootChildren", 0) > 0, "front end rendered into #root")
        check(boot.get("stored") is None, "the first run starts from a fresh profile")
        check("VessraDesktop" in boot.get("userAgent", ""), "user-agent marker")
        check(boot.get("config") == {"apiBaseUrl": API_BASE}, "injected API base address survives JSON escaping")

        bridge = report.get("bridge", {})
        known = bridge.get("known", {})
        check(known.get("ok") or (known.get("error") and not known["error"].startswith("Unknown command")),
              f"known command answers: {known}")
        check(bridge.get("unknown") == {"ok": False, "error": "Unknown command: no_such_command"},
              f"unknown command refused: {bridge.get('unknown')}")
        check(bridge.get("listen") == "function", "listen resolves to an unlisten function")

        download = report.get("download", {})
        check(download.get("ok") and os.path.dirname(download.get("path", "")) == os.path.join(home, "Downloads"),
              f"download saved to Downloads: {download}")
        check(download.get("notice") == "Saved self-test.txt", f"the saved notice: {download.get('notice')!r}")
        if download.get("ok"):
            with open(download["path"]) as f:
                check(f.read() == "saved by the self-test", "downloaded content")

        check(report.get("afterOutside", {}).get("origin") == "app://localhost", "outside link did not navigate")
        urls = []
        for _ in range(50):  # the browser stand-in is started detached
            if os.path.exists(captured):
                with open(captured) as f:
                    urls = f.read().split()
                if len(urls) >= 2:
                    break
            time.sleep(0.1)
        check(set(urls) == {"https://example.com/outside?from=link", "https://example.com/outside?from=popup"},
              f"outside addresses opened in the browser: {urls}")

        # The main view, and documents written into windows of their own (which used to crash the engine):
        # each gives a PDF, and a print window closes once its document is printed.
        for name in ("print", "printPopup", "printExport"):
            printed = report.get(name, {})
            check(printed.get("ok"), f"{name} produced a PDF: {printed}")
            if printed.get("ok"):
                with open(printed["path"], "rb") as f:
                    check(f.read(5) == b"%PDF-", f"{name} printout is a PDF")
        check(report.get("printExport", {}).get("windows") in (1, 2) and report.get("deepLink") is not None,
              "the program lived through the print windows")

        window = report.get("window", {})
        check(window.get("title") == "Vessra Beta 1.0", f"window title: {window.get('title')!r}")

        deep = report.get("deepLink", {})
        # The router may then move on (a signed-out user goes to /login); what matters is that the deep link
        # was answered with the boot page and the front end started from it.
        check(deep.get("loaded") == "app://localhost/clients/42" and deep.get("title") == BOOT_TITLE
              and deep.get("rootChildren", 0) > 0 and deep.get("origin") == "app://localhost",
              f"deep link shows the boot page: {deep}")

        # An app's context menus: editing entries in a text field, copy and select all on the page, and none
        # of a browser's entries anywhere.
        browser_entries = {"Back", "Forward", "Reload", "Save page", "View page source"}
        field_menu, page_menu = report.get("contextMenuField", []), report.get("contextMenuPage", [])
        check({"Cut", "Copy", "Paste", "Select all"} <= set(field_menu) and not browser_entries & set(field_menu),
              f"context menu in a text field: {field_menu}")
        check(set(page_menu) == {"Copy", "Select all"}, f"context menu on the page: {page_menu}")

        shot = report.get("screenshot", {})
        check(shot.get("saved"), "screenshot saved")
        if shot.get("saved"):
            with open(shot["path"], "rb") as f:
                header = f.read(24)
            width, height = struct.unpack(">II", header[16:24])
            check(header[:8] == b"\x89PNG\r\n\x1a\n"
                  and (width, height) == (window.get("viewWidth"), window.get("viewHeight")), f"screenshot {width}x{height}")

    if failures:
        print(output[-6000:])
        for failure in failures:
            print("FAIL:", failure)
        return 1
    print("shell smoke test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
