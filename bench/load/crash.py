#!/usr/bin/env python3
"""Crash check: writers create clients, invoices and postings while the service is killed with
SIGKILL at random moments; after each restart every acknowledged write must be there once, and
nothing half-written may be (an invoice without its lines, a posting that does not balance); on
SQLite the file must also pass the integrity check.

    crash.py SERVICE_EXE [rounds] [users] [sqlite|postgresql]
"""
import collections, os, random, sys, tempfile, threading, time
from harness import Client, Service, seed_users, client_body, invoice_body, posting_body
from databases import open_database


def writer(port, user, tag, acknowledged, lock):
    email, source, token, (pid, bank, sales) = user
    base = f"/portfolios/{pid}"
    try:
        c = Client(port, source=source, token=token)  # the token outlives the restarts
        n = 0
        while True:
            n += 1
            name = f"{tag}-{email}-{n}"
            status, body = c.call("POST", base + "/clients", client_body(name))
            if status != 201:
                return
            client_id = body["data"]["client"]["id"]
            with lock:
                acknowledged.append(("client", name))
            status, _ = c.call("POST", base + "/invoices", invoice_body(client_id, name))
            if status != 201:
                return
            with lock:
                acknowledged.append(("invoice", name))
            status, _ = c.call("POST", base + "/bookkeeping/transactions", posting_body(bank, sales, name))
            if status != 201:
                return
            with lock:
                acknowledged.append(("posting", name))
    except Exception:
        return  # the service was killed under this request: it was never acknowledged


STORED_NAMES = {
    "client": "SELECT first_name FROM clients",
    "invoice": "SELECT invoice_number FROM invoices",
    "posting": "SELECT reference_number FROM ledger_transactions",
}
HALF_WRITTEN = {
    "invoices without both lines": "SELECT COUNT(*) FROM invoices i WHERE (SELECT COUNT(*) FROM invoice_items "
                                   "WHERE invoice_id = i.id) <> 2",
    "postings that do not balance": "SELECT COUNT(*) FROM ledger_transactions t WHERE status = 'allocated' AND "
                                    "(SELECT COUNT(*) FROM ledger_lines WHERE transaction_id = t.id) <> 2 OR "
                                    "(SELECT COALESCE(SUM(debit_cents - credit_cents), 0) FROM ledger_lines "
                                    "WHERE transaction_id = t.id) <> 0",
}


def check(db, acknowledged):
    problems = []
    if db.name == "SQLite":
        result = db.rows("PRAGMA integrity_check")[0][0]
        if result != "ok":
            problems.append(f"integrity check: {result}")
    stored = {kind: collections.Counter(row[0] for row in db.rows(sql)) for kind, sql in STORED_NAMES.items()}
    missing = [(kind, name) for kind, name in acknowledged if stored[kind][name] != 1]
    if missing:
        problems.append(f"{len(missing)} acknowledged writes missing or doubled, e.g. {missing[:3]}")
    for what, sql in HALF_WRITTEN.items():
        count = int(db.rows(sql)[0][0])
        if count:
            problems.append(f"{count} {what}")
    return problems


def main():
    exe = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    users = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    kind = sys.argv[4] if len(sys.argv) > 4 else "sqlite"
    rng = random.Random(int(os.environ.get("VESSRA_CRASH_SEED", time.time())))
    with tempfile.TemporaryDirectory(prefix="vessra-crash-") as work:
        db = open_database(kind, work)
        try:
            service = Service(exe, os.path.join(work, "data"), db.service_args)
            service.start()
            seeded = seed_users(service.port, "writer", users)
            acknowledged, lock, problems = [], threading.Lock(), []
            for round_no in range(rounds):
                threads = [threading.Thread(target=writer, args=(service.port, u, f"r{round_no}", acknowledged, lock))
                           for u in seeded]
                for t in threads:
                    t.start()
                time.sleep(rng.uniform(0.5, 3.0))
                service.kill()
                for t in threads:
                    t.join()
                service.start()  # recovers (SQLite from its write-ahead log)
                status, _ = Client(service.port, token=seeded[0][2]).call("GET", "/portfolios")  # and serves again
                if status != 200:
                    problems.append(f"round {round_no + 1}: after the restart GET /portfolios gave {status}")
                service.stop()
                problems += [f"round {round_no + 1}: {p}" for p in check(db, acknowledged)]
                service.start()
            service.stop()
        finally:
            db.close()
    print(f"crash on {db.name}: {rounds} SIGKILLs under {users} writers, {len(acknowledged)} acknowledged writes "
          f"checked, {len(problems)} problems (goal 0)")
    for p in problems:
        print("  " + p)
    print(f"crash goal on {db.name} (every acknowledged write present, nothing half-written): "
          f"{'met' if not problems else 'NOT met'}")
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
