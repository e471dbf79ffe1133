#!/usr/bin/env python3
"""N simulated users for T seconds on loopback: each signs in, then lists and creates clients,
invoices and ledger postings in its own business. Prints throughput, p50/p95/p99 and errors
against the goal (0 errors, p99 <= 50 ms at 20 users).

    load.py SERVICE_EXE [users] [seconds]
"""
import os, random, sys, tempfile, threading, time
from harness import Service, register, set_up_books, sign_in, client_body, invoice_body, posting_body, percentile


def user_loop(port, email, books, deadline, timings, by_route, errors, rng):
    pid, bank, sales = books
    c = sign_in(port, email, timings, by_route)
    base = f"/portfolios/{pid}"
    clients, n = [], 0
    while time.monotonic() < deadline:
        n += 1
        roll = rng.random()
        try:
            if roll < 0.35 or not clients:
                status, body = c.call("POST", base + "/clients", client_body(f"{email}-{n}"))
                ok = status == 201
                if ok:
                    clients.append(body["data"]["client"]["id"])
            elif roll < 0.55:
                status, _ = c.call("GET", base + "/clients?page=1&per_page=20")
                ok = status == 200
            elif roll < 0.7:
                status, _ = c.call("POST", base + "/invoices", invoice_body(rng.choice(clients), f"{email}-INV-{n}"))
                ok = status == 201
            elif roll < 0.8:
                status, _ = c.call("GET", base + "/invoices?page=1&per_page=20")
                ok = status == 200
            else:
                status, _ = c.call("POST", base + "/bookkeeping/transactions", posting_body(bank, sales, f"R-{n}"))
                ok = status == 201
        except Exception as e:  # a dropped connection counts as an error, then goes on afresh
            ok, status = False, repr(e)
            c = sign_in(port, email, timings, by_route)
        if not ok:
            errors.append(status)


def main():
    exe = sys.argv[1]
    users = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15
    with tempfile.TemporaryDirectory(prefix="vessra-load-") as work:
        service = Service(exe, os.path.join(work, "data"))
        service.start()
        try:
            emails = [f"user{i}@load.example" for i in range(users)]
            for i, email in enumerate(emails):
                register(service.port, email, f"Business {i}")
            books = [set_up_books(service.port, e) for e in emails]
            timings, by_route, errors = [], {}, []
            deadline = time.monotonic() + seconds
            threads = [threading.Thread(target=user_loop, args=(service.port, e, b, deadline, timings, by_route, errors,
                                                                random.Random(i)))
                       for i, (e, b) in enumerate(zip(emails, books))]
            started = time.monotonic()
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            elapsed = time.monotonic() - started
        finally:
            service.stop()
    timings.sort()
    ms = lambda p: percentile(timings, p) * 1000
    p99 = ms(99)
    print(f"load: {users} users, {elapsed:.1f} s, {len(timings)} requests, {len(timings) / elapsed:.0f} req/s, "
          f"p50 {ms(50):.1f} ms, p95 {ms(95):.1f} ms, p99 {p99:.1f} ms, errors {len(errors)}")
    for route, values in sorted(by_route.items()):
        values.sort()
        print(f"  {route}: {len(values)} requests, p50 {percentile(values, 50) * 1000:.1f} ms, "
              f"p99 {percentile(values, 99) * 1000:.1f} ms")
    if errors:
        print("  first errors:", errors[:5])
    met = not errors and p99 <= 50
    print(f"load goal (0 errors, p99 <= 50 ms at 20 users): {'met' if met else 'NOT met'}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
