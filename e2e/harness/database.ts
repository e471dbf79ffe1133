// Direct writes to the test service's SQLite file, for set-up the API does not offer yet.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

/**
 * Makes a user a member of a portfolio with a base role. This stands in for the invitation flow
 * until the service has member routes; the service itself re-reads memberships on every request.
 */
export function addPortfolioMember(dbFile: string, portfolioId: number | string, userId: number | string, role: string): void {
  const script = [
    'import sqlite3, sys, datetime',
    'db = sqlite3.connect(sys.argv[1], timeout=30)',
    "now = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')",
    'db.execute("INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (?, ?, ?, ?)",',
    '           (int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], now))',
    'db.commit()',
  ].join('\n');
  execFileSync(python, ['-c', script, dbFile, String(portfolioId), String(userId), role], { stdio: 'pipe' });
}
