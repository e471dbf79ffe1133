#!/usr/bin/env python3
"""Crash check: writers create clients, invoices and postings while the service is killed with
SIGKILL at random moments; after each restart every acknowledged write must be there, and
nothing half-written may be (an invoice without its lines, a posting that does not balance),
and the database must pass SQLite's integrity check.

    crash.py SERVICE_EXE [rounds] [users]
"""
import os, random, sqlite3, sys, tempfile, threading, time
from harness import Service, register, set_up_books, sign_in, client_body, invoice_body, posting_body


def writer(port, email, books, tag, acknowledged, lock):
    pid, bank, sales = books
    base = f"/portfolios/{pid}"
    try:
        c = sign_in(port, email)
        client_id, n = None, 0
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


QUERIES = {
    "client": "SELECT COUNT(*) FROM clients WHERE first_name = ?",
    "invoice": "SELECT COUNT(*) FROM invoices WHERE invoice_number = ?",
    "posting": "SELECT COUNT(*) FROM ledger_transactions WHERE reference_number = ?",
}
HALF_WRITTEN = {
    "invoices without both lines": "SELECT COUNT(*) FROM invoices i WHERE (SELECT COUNT(*) FROM invoice_items "
                                   "WHERE invoice_id = i.id) <> 2",
    "postings that do not balance": "SELECT COUNT(*) FROM ledger_transactions t WHERE status = 'allocated' AND "
                                    "(SELECT COUNT(*) FROM ledger_lines WHERE transaction_id = t.id) <> 2 OR "
                                    "(SELECT COALESCE(SUM(debit_cents - credit_cents), 0) FROM ledger_lines "
                                    "WHERE transaction_id = t.id) <> 0",
}


def check(db_path, acknowledged):
    problems = []
    db = sqlite3.connect(f"file:{db_path}?mode=ro", uri=True)
    try:
        result = db.execute("PRAGMA integrity_check").fetchone()[0]
        if result != "ok":
            problems.append(f"integrity check: {result}")
        missing = [(kind, name) for kind, name in acknowledged
                   if db.execute(QUERIES[kind], (name,)).fetchone()[0] != 1]
        if missing:
            problems.append(f"{len(missing)} acknowledged writes missing, e.g. {missing[:3]}")
        for what, sql in HALF_WRITTEN.items():
            count = db.execute(sql).fetchone()[0]
            if count:
                problems.append(f"{count} {what}")
    finally:
        db.close()
    return problems


def main():
    exe = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    users = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    rng = random.Random(int(os.environ.get("VESSRA_CRASH_SEED", time.time())))
    with tempfile.TemporaryDirectory(prefix="vessra-crash-") as work:
        service = Service(exe, os.path.join(work, "data"))
        service.start()
        emails = [f"writer{i}@crash.example" for i in range(users)]
        for i, email in enumerate(emails):
            register(service.port, email, f"Business {i}")
        books = [set_up_books(service.port, e) for e in emails]
        acknowledged, lock, problems = [], threading.Lock(), []
        for round_no in range(rounds):
            threads = [threading.Thread(target=writer, args=(service.port, e, b, f"r{round_no}", acknowledged, lock))
                       for e, b in zip(emails, books)]
            for t in threads:
                t.start()
            time.sleep(rng.uniform(0.5, 3.0))
            service.kill()
            for t in threads:
                t.join()
            service.start()  # recovers from the write-ahead log
            sign_in(service.port, emails[0])  # and serves again
            service.stop()
            found = check(os.path.join(work, "data", "vessra.db"), acknowledged)
            problems += [f"round {round_no + 1}: {p}" for p in found]
            service.start()
        service.stop()
    print(f"crash: {rounds} SIGKILLs under {users} writers, {len(acknowledged)} acknowledged writes checked, "
          f"{len(problems)} problems")
    for p in problems:
        print("  " + p)
    print(f"crash goal (every acknowledged write present, nothing half-written): {'met' if not problems else 'NOT met'}")
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
