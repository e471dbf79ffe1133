#!/usr/bin/env python3
"""N simulated users for T seconds on loopback: each works in its own business, listing and
creating clients, invoices and ledger postings (about two writes to each read). A user pauses
0-200 ms between requests (10 a second on average, several times what a person at a screen
sends); throughput, p50/p95/p99 and errors of that run are printed beside their goals (0 errors,
p99 <= 50 ms). A second run with no pause at all then shows the service's capacity on this
machine, for comparison only.

    load.py SERVICE_EXE [users] [seconds] [sqlite|postgresql]

The users run in several processes, a few threads each, so that the client's own interpreter
lock does not show up as service latency.
"""
import multiprocessing, os, random, sys, tempfile, threading, time
from harness import Client, Service, seed_users, client_body, invoice_body, posting_body, percentile
from databases import open_database

P99_GOAL_MS = 50
MEAN_PAUSE_S = 0.1
USERS_PER_PROCESS = 5


def user_loop(port, user, deadline, pause, timings, by_route, errors, rng):
    email, source, token, (pid, bank, sales) = user
    tag = f"{email}-{pause}"  # numbers are unique per business, so each run has its own
    c = Client(port, timings, by_route, source, token)
    base = f"/portfolios/{pid}"
    clients, n = [], 0
    while time.time() < deadline:
        if pause:
            time.sleep(rng.uniform(0, 2 * pause))
        n += 1
        roll = rng.random()
        try:
            if roll < 0.35 or not clients:
                status, body = c.call("POST", base + "/clients", client_body(f"{tag}-{n}"))
                ok = status == 201
                if ok:
                    clients.append(body["data"]["client"]["id"])
            elif roll < 0.55:
                status, _ = c.call("GET", base + "/clients?page=1&per_page=20")
                ok = status == 200
            elif roll < 0.7:
                status, _ = c.call("POST", base + "/invoices", invoice_body(rng.choice(clients), f"{tag}-INV-{n}"))
                ok = status == 201
            elif roll < 0.8:
                status, _ = c.call("GET", base + "/invoices?page=1&per_page=20")
                ok = status == 200
            else:
                status, _ = c.call("POST", base + "/bookkeeping/transactions",
                                   posting_body(bank, sales, f"{tag}-R-{n}"))
                ok = status == 201
        except Exception as e:  # a dropped connection counts as an error, then the user goes on afresh
            ok, status = False, repr(e)
            c = c.again()
        if not ok:
            errors.append(status)


def user_group(port, users, first, deadline, pause, results):
    timings, by_route, errors = [], {}, []
    threads = [threading.Thread(target=user_loop, args=(port, u, deadline, pause, timings, by_route, errors,
                                                        random.Random(first + i)))
               for i, u in enumerate(users)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    results.put((timings, by_route, errors))


def load_average():
    with open("/proc/loadavg") as f:
        return ", ".join(f.read().split()[:3])


def run_users(port, seeded, seconds, pause):
    """All users for `seconds`, in processes of a few threads; returns (timings, by_route, errors, elapsed)."""
    ctx = multiprocessing.get_context("fork")
    results = ctx.Queue()
    deadline = time.time() + seconds
    groups = [ctx.Process(target=user_group, args=(port, seeded[i:i + USERS_PER_PROCESS], i, deadline, pause, results))
              for i in range(0, len(seeded), USERS_PER_PROCESS)]
    started = time.monotonic()
    for g in groups:
        g.start()
    timings, by_route, errors = [], {}, []
    for _ in groups:
        t, r, e = results.get()
        timings += t
        errors += e
        for route, values in r.items():
            by_route.setdefault(route, []).extend(values)
    for g in groups:
        g.join()
    timings.sort()
    return timings, by_route, errors, time.monotonic() - started


def figures(timings, elapsed):
    ms = lambda p: percentile(timings, p) * 1000
    return (f"throughput {len(timings) / elapsed:.0f} req/s ({len(timings)} requests), "
            f"p50 {ms(50):.1f} ms, p95 {ms(95):.1f} ms, p99 {ms(99):.1f} ms")


def main():
    exe = sys.argv[1]
    users = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15
    kind = sys.argv[4] if len(sys.argv) > 4 else "sqlite"
    # Every kept-alive user holds a worker thread: the default 64 leaves room up to 48 users.
    threads = max(64, users + 16)
    with tempfile.TemporaryDirectory(prefix="vessra-load-") as work:
        db = open_database(kind, work)
        try:
            service = Service(exe, os.path.join(work, "data"), db.service_args, threads)
            service.start()
            try:
                seeded = seed_users(service.port, "user", users)
                load_before = load_average()
                timings, by_route, errors, elapsed = run_users(service.port, seeded, seconds, MEAN_PAUSE_S)
                load_between = load_average()
                flat_out = run_users(service.port, seeded, seconds, 0)
                load_after = load_average()
            finally:
                service.stop()
        finally:
            db.close()
    p99 = percentile(timings, 99) * 1000
    p99_met, errors_met = p99 <= P99_GOAL_MS, not errors
    verdict = lambda met: "met" if met else "NOT met"
    print(f"load on {db.name}: {users} users from {users} loopback addresses, {threads} service threads, "
          f"{elapsed:.1f} s, pausing 0-{2 * MEAN_PAUSE_S * 1000:.0f} ms between requests; "
          f"machine load average {load_before} ({os.cpu_count()} CPUs)")
    print(f"  throughput {len(timings) / elapsed:.0f} req/s ({len(timings)} requests)")
    print(f"  p50 {percentile(timings, 50) * 1000:.1f} ms, p95 {percentile(timings, 95) * 1000:.1f} ms, "
          f"p99 {p99:.1f} ms (goal <= {P99_GOAL_MS} ms: {verdict(p99_met)})")
    print(f"  errors {len(errors)} (goal 0: {verdict(errors_met)})")
    for route, values in sorted(by_route.items()):
        values.sort()
        print(f"    {route}: {len(values)} requests, p50 {percentile(values, 50) * 1000:.1f} ms, "
              f"p99 {percentile(values, 99) * 1000:.1f} ms")
    if errors:
        print("  first errors:", errors[:5])
    flat_timings, _, flat_errors, flat_elapsed = flat_out
    print(f"  capacity, the same users with no pause (no goal): {figures(flat_timings, flat_elapsed)}, "
          f"errors {len(flat_errors)} {flat_errors[:3]}; "
          f"machine load average {load_between} before, {load_after} after")
    print(f"load goal on {db.name} (0 errors, p99 <= {P99_GOAL_MS} ms at {users} users): "
          f"{verdict(p99_met and errors_met)}")
    return 0 if p99_met and errors_met else 1


if __name__ == "__main__":
    sys.exit(main())
