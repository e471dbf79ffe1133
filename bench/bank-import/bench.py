"""Times the staged import of a generated statement; exits 1 when a goal is missed."""
import json
import sys
import time
import urllib.request
import uuid

API, LINES = sys.argv[1], int(sys.argv[2])
STAGE_GOAL, COMMIT_GOAL = 2.0, 5.0


def call(method, path, body=None, token=None, content_type="application/json"):
    data = body if isinstance(body, bytes) else (json.dumps(body).encode() if body is not None else None)
    req = urllib.request.Request(API + path, data=data, method=method)
    req.add_header("Content-Type", content_type)
    if token:
        req.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(req, timeout=120) as reply:
        return json.loads(reply.read())["data"]


def statement(lines):
    # Two months and more of a busy account, written as the banks write it: titles, a Dr/Cr column.
    out = ["Standard Bank", "Account Number,10 0012 3456 7", "", "Date,Description,Reference,Amount,Dr/Cr,Balance"]
    balance = 1_000_000_00
    for i in range(lines):
        day, month = i % 28 + 1, (i // 28) % 12 + 1
        cents = 1000 + (i * 7919) % 500000
        out_going = i % 3 != 0
        balance += -cents if out_going else cents
        out.append(
            f"{day:02d}/{month:02d}/{2026 - i // 336},CARD PURCHASE {i},REF{i},{cents // 100}.{cents % 100:02d},"
            f"{'DR' if out_going else 'CR'},{balance // 100}.{balance % 100:02d}"
        )
    return ("\n".join(out) + "\n").encode()


def multipart(fields, file_bytes):
    boundary = uuid.uuid4().hex
    parts = []
    for name, value in fields.items():
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n{value}\r\n'.encode())
    parts.append(
        f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="statement.csv"\r\n'
        "Content-Type: text/csv\r\n\r\n".encode() + file_bytes + b"\r\n"
    )
    parts.append(f"--{boundary}--\r\n".encode())
    return b"".join(parts), "multipart/form-data; boundary=" + boundary


user = call("POST", "/auth/register", {"first_name": "Bench", "last_name": "User", "email": "bank@example.com",
                                       "password": "Bench-pass1!", "company_name": "Bench Co"})
token, portfolio = user["tokens"]["access_token"], user["portfolio"]["id"]
base = f"/portfolios/{portfolio}"
account = call("POST", base + "/bank-accounts", {"name": "Cheque", "kind": "current"}, token)["bank_account"]

body, ctype = multipart({"bank_account_id": account["id"]}, statement(LINES))
start = time.perf_counter()
batch = call("POST", base + "/bank-imports", body, token, ctype)["batch"]
page = call("GET", f"{base}/bank-imports/{batch['id']}/rows?page=1&per_page=50", None, token)
staged = time.perf_counter() - start
assert batch["ready_count"] == LINES, batch
assert len(page["rows"]) == 50

start = time.perf_counter()
done = call("POST", f"{base}/bank-imports/{batch['id']}/commit", {"version": batch["version"]}, token)
committed = time.perf_counter() - start
assert done["committed"] == LINES, done

print(f"bank import of {LINES} lines: staged and first page {staged:.2f} s (goal {STAGE_GOAL} s), "
      f"committed {committed:.2f} s (goal {COMMIT_GOAL} s)")
sys.exit(0 if staged <= STAGE_GOAL and committed <= COMMIT_GOAL else 1)
