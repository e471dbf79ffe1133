#!/usr/bin/env python3
"""Seeds one business with a chart of accounts and POSTINGS ledger lines (two per transaction,
dated over the two years before the bench's as-of date), written straight into SQLite, and writes
the same transactions as a plain-text journal for the command-line ledger comparison.
  seed.py DB PORTFOLIO POSTINGS JOURNAL"""
import random
import sqlite3
import sys
from datetime import date, timedelta

db, portfolio, postings, journal = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
con = sqlite3.connect(db, timeout=30)
stamp = "2026-06-01T08:00:00Z"
rng = random.Random(20260601)

# (code, name, type, journal top level)
TOP = {"asset": "Assets", "liability": "Liabilities", "equity": "Equity", "revenue": "Revenue",
       "cost_of_sales": "Expenses:Cost of Sales", "expense": "Expenses"}
chart = [(f"B1{n:03d}", f"Bank {n}", "asset") for n in range(4)]
chart += [(f"B11{n:02d}", f"Receivables {n}", "asset") for n in range(4)]
chart += [(f"B2{n:03d}", f"Loan {n}", "liability") for n in range(3)]
chart += [(f"B3{n:03d}", f"Capital {n}", "equity") for n in range(2)]
chart += [(f"B4{n:03d}", f"Sales {n}", "revenue") for n in range(6)]
chart += [(f"B5{n:03d}", f"Purchases {n}", "cost_of_sales") for n in range(4)]
chart += [(f"B6{n:03d}", f"Overheads {n}", "expense") for n in range(12)]

ids = {}
for code, name, kind in chart:
    cur = con.execute("INSERT INTO ledger_accounts (portfolio_id, account_code, account_name, account_type, created_at,"
                      " updated_at) VALUES (?, ?, ?, ?, ?, ?)", (portfolio, code, name, kind, stamp, stamp))
    ids[code] = cur.lastrowid
by_type = {}
for code, name, kind in chart:
    by_type.setdefault(kind, []).append((code, name, kind))
journal_name = {code: f"{TOP[kind]}:{name}" for code, name, kind in chart}

# Money flows a small business sees: (debit type, credit type, weight)
flows = [("asset", "revenue", 50), ("cost_of_sales", "asset", 15), ("expense", "asset", 20),
         ("asset", "liability", 4), ("liability", "asset", 3), ("asset", "equity", 3)]
weights = [w for _, _, w in flows]
first_day, days = date(2025, 1, 1), 730

lines = []
out = open(journal, "w")
next_id = (con.execute("SELECT COALESCE(MAX(id), 0) FROM ledger_transactions").fetchone()[0]) + 1
for n in range(postings // 2):
    debit_type, credit_type, _ = rng.choices(flows, weights)[0]
    debit = rng.choice(by_type[debit_type])[0]
    credit = rng.choice(by_type[credit_type])[0]
    cents = rng.randint(100, 5_000_000)
    day = (first_day + timedelta(days=rng.randrange(days))).isoformat()
    tid = next_id + n
    con.execute("INSERT INTO ledger_transactions (id, portfolio_id, transaction_date, description, reference_number,"
                " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                (tid, portfolio, day, f"Bench entry {n}", f"BN-{n:06d}", stamp, stamp))
    lines.append((portfolio, tid, ids[debit], 1, cents, 0, stamp, stamp))
    lines.append((portfolio, tid, ids[credit], 2, 0, cents, stamp, stamp))
    amount = f"{cents // 100}.{cents % 100:02d}"
    out.write(f"{day} Bench entry {n}\n    {journal_name[debit]}  {amount}\n    {journal_name[credit]}  -{amount}\n\n")
# The database dates each line from its transaction.
con.executemany("INSERT INTO ledger_lines (portfolio_id, transaction_id, account_id, line_no, debit_cents, credit_cents,"
                " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", lines)
con.commit()
out.close()
