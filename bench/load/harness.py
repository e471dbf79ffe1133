"""Shared pieces of the load and crash runs: the service process, users and their work."""
import concurrent.futures, http.client, json, os, re, signal, subprocess, time

PASSWORD = "Str0ng-pass!"


def user_address(i):
    """The loopback address simulated user i connects from: 127.0.0.2, 127.0.0.3, ... Fifty users are
    fifty machines, so each comes from its own address and meets the service's per-address limits
    (connections, bodies in flight, sign-in failures) as one user would, none raised for the run."""
    return f"127.{(i + 2) // 65536 % 256}.{(i + 2) // 256 % 256}.{(i + 2) % 256}"


class Service:
    """vessra-service on a free loopback port over `data` (kept across restarts), on SQLite in
    `data` or on `db_args` (["--db", URL])."""

    def __init__(self, exe, data, db_args=(), threads=64):
        self.exe, self.data, self.proc, self.port = exe, data, None, None
        self.db_args, self.threads = list(db_args), threads

    def start(self):
        os.makedirs(self.data, exist_ok=True)
        log_path = os.path.join(self.data, "..", "service.log")
        self.log = open(log_path, "a+")
        start = self.log.seek(0, os.SEEK_END)
        self.proc = subprocess.Popen([self.exe, "--port", "0", "--data", self.data, "--threads", str(self.threads)]
                                     + self.db_args, stdout=self.log, stderr=self.log)
        for _ in range(600):
            self.log.seek(start)
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", self.log.read())
            if m:
                self.port = int(m.group(1))
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        self.log.seek(start)
        raise RuntimeError("the service did not start:\n" + self.log.read())

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(60)


class Client:
    """One keep-alive connection; every call is timed."""

    def __init__(self, port, timings=None, by_route=None, source=None, token=None):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                               source_address=(source, 0) if source else None)
        self.port, self.source = port, source
        self.token, self.timings, self.by_route = token, timings, by_route

    def again(self):
        """The same user on a fresh connection (after one was dropped)."""
        self.conn.close()
        return Client(self.port, self.timings, self.by_route, self.source, self.token)

    def call(self, method, path, body=None):
        headers = {"Accept": "application/json"}
        if body is not None:
            headers["Content-Type"] = "application/json"
        if self.token:
            headers["Authorization"] = "Bearer " + self.token
        started = time.perf_counter()
        self.conn.request(method, "/business-api" + path, None if body is None else json.dumps(body), headers)
        reply = self.conn.getresponse()
        data = reply.read()
        elapsed = time.perf_counter() - started
        if self.timings is not None:
            self.timings.append(elapsed)
        if self.by_route is not None:  # "POST /portfolios/{id}/clients": ids and query left out
            self.by_route.setdefault(method + " " + re.sub(r"/\d+", "/{id}", path.split("?")[0]), []).append(elapsed)
        return reply.status, (json.loads(data) if data else None)


def register(port, email, company, source=None):
    """Registers an account with its business; returns the signed-in client (registration hands out
    the tokens, so seeding costs one password hash per user) and the business's id."""
    c = Client(port, source=source)
    status, body = c.call("POST", "/auth/register", {"first_name": "Load", "last_name": "User", "email": email,
                                                     "password": PASSWORD, "company_name": company})
    if status != 201:
        raise RuntimeError(f"register {email}: {status} {body}")
    c.token = body["data"]["tokens"]["access_token"]
    return c, body["data"]["portfolio"]["id"]


def set_up_books(c, pid):
    """Makes the two accounts postings go between; returns (portfolio, bank, sales)."""
    ids = []
    for code, name, kind in (("1000", "Bank", "asset"), ("4000", "Sales", "revenue")):
        status, body = c.call("POST", f"/portfolios/{pid}/bookkeeping/accounts",
                              {"account_code": code, "account_name": name, "account_type": kind, "is_active": True})
        if status != 201:
            raise RuntimeError(f"account {code}: {status} {body}")
        ids.append(body["data"]["account"]["id"])
    return pid, ids[0], ids[1]


def seed_users(port, prefix, count, workers=4):
    """`count` users, each from its own address with its own business and books, registered a few
    at a time (each registration is one deliberately slow password hash). Returns
    [(email, address, token, (portfolio, bank, sales))]."""
    def one(i):
        email, source = f"{prefix}{i}@load.example", user_address(i)
        c, pid = register(port, email, f"Business {i}", source)
        books = set_up_books(c, pid)
        c.conn.close()
        return email, source, c.token, books

    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        return list(pool.map(one, range(count)))


def client_body(name):
    return {"first_name": name, "last_name": "Load", "company": name + " (Pty) Ltd"}


def invoice_body(client_id, number):
    return {"client_id": client_id, "invoice_number": number, "issue_date": "2026-03-01", "due_date": "2099-03-31",
            "tax_rate": 15, "currency": "ZAR", "status": "sent",
            "items": [{"description": "Consulting", "quantity": 2, "unit_price": "450.00"},
                      {"description": "Travel", "quantity": 1, "unit_price": "120.50"}]}


def posting_body(bank, sales, reference):
    return {"transaction_date": "2026-03-02", "description": "Cash sale", "reference_number": reference,
            "status": "allocated",
            "entries": [{"account_id": bank, "description": "in", "debit_amount": "100.00", "credit_amount": 0},
                        {"account_id": sales, "description": "sale", "debit_amount": 0, "credit_amount": "100.00"}]}


def percentile(sorted_values, p):
    if not sorted_values:
        return 0.0
    return sorted_values[min(len(sorted_values) - 1, int(round(p / 100 * (len(sorted_values) - 1))))]
