#!/usr/bin/env python3
"""Checks a built package the way a fresh machine would meet it.

    check_package.py vessra_X_amd64.deb OUTPUT_FOLDER

1. lintian finds no errors;
2. unpacked into a temporary root (dpkg-deb -x, no source tree), its launcher starts the service
   and the window offscreen, and the window shows the sign-in page; the window's self-test
   screenshot is kept in OUTPUT_FOLDER/signin.png;
3. closing the window stopped the service.
"""
import json, os, shutil, signal, subprocess, sys, tempfile, time


def main(deb, out):
    os.makedirs(out, exist_ok=True)
    failures = []
    lint = subprocess.run(["lintian", "--tag-display-limit", "0", deb], capture_output=True, text=True)
    print(lint.stdout + lint.stderr, end="")
    errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
    if errors:
        failures.append(f"lintian reports {len(errors)} error(s)")

    with tempfile.TemporaryDirectory(prefix="vessra-package-") as work:
        root, home = os.path.join(work, "root"), os.path.join(work, "home")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        os.makedirs(os.path.join(home, "runtime"), mode=0o700)
        report_dir = os.path.join(work, "self-test")
        os.makedirs(report_dir)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VESSRA_") and k != "DISPLAY"}
        env.update({"HOME": home, "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "QT_QPA_PLATFORM": "offscreen",
                    "XDG_DATA_HOME": os.path.join(home, "data"), "VESSRA_SELF_TEST": report_dir,
                    "VESSRA_BROWSER": "/bin/true"})
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        launcher = os.path.join(root, "usr", "bin", "vessra")
        started = time.monotonic()
        proc = subprocess.Popen([launcher], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            output, _ = proc.communicate(timeout=540)
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGTERM)
            output, _ = proc.communicate(timeout=60)
            failures.append("the window did not finish its self-test")
        print(f"launcher ran {time.monotonic() - started:.1f} s, exit status {proc.returncode}")
        report = {}
        try:
            with open(os.path.join(report_dir, "self-test.json")) as f:
                report = json.load(f)
        except (OSError, ValueError):
            failures.append("no self-test report")
        boot = report.get("boot", {})
        if boot.get("rootChildren", 0) <= 0:
            failures.append(f"the front end did not render: {boot}")
        texts = " ".join(str(part.get("rootText", "")) for part in report.values() if isinstance(part, dict))
        if "sign in" not in texts.lower():
            failures.append(f"no sign-in page in what the window showed: {texts[:300]!r}")
        shot = report.get("screenshot", {})
        if shot.get("saved"):
            shutil.copyfile(shot["path"], os.path.join(out, "signin.png"))
        else:
            failures.append("no screenshot")
        log = os.path.join(home, "data", "vessra", "service.log")
        service_log = open(log).read() if os.path.exists(log) else ""
        if "listening on http://127.0.0.1:" not in service_log:
            failures.append("the service did not start from the unpacked package")
        leftover = subprocess.run(["pgrep", "-f", os.path.join(root, "usr", "lib", "vessra", "vessra-service")],
                                  capture_output=True, text=True).stdout.split()
        if leftover:
            failures.append(f"the service outlived the window: {leftover}")
            for pid in leftover:
                os.kill(int(pid), signal.SIGKILL)
    if failures:
        print(output[-4000:])
        for failure in failures:
            print("FAIL:", failure)
        return 1
    print(f"package check passed: {deb}; screenshot {os.path.join(out, 'signin.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
