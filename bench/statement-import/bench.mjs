// Bundles the statement import rules with Vite and times them in Chromium over a generated
// 10 000-row statement with mixed date forms, thousands separators and some faulty rows.
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = process.argv[2];
const frontend = path.join(root, 'frontend');
const require = createRequire(path.join(root, 'e2e', 'package.json'));
const { chromium } = require('@playwright/test');
const vite = createRequire(path.join(frontend, 'package.json')).resolve('vite');
const { build } = await import(pathToFileURL(vite).href);

const output = await build({
  configFile: false,
  logLevel: 'silent',
  root: frontend,
  resolve: { alias: { '@': frontend } },
  build: {
    write: false,
    lib: { entry: path.join(frontend, 'bookkeeping/bank/statementImport.ts'), name: 'StatementImport', formats: ['iife'] },
  },
});
const code = (Array.isArray(output) ? output[0] : output).output[0].code;

const browser = await chromium.launch({ executablePath: process.env.VESSRA_E2E_CHROMIUM ?? '/usr/bin/chromium' });
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: code });
  const times = await page.evaluate(() => {
    const S = window.StatementImport;
    const forms = ['2024-03-%d', '%d/03/2024', '%d Mar 24', 'March %d, 2024', '202403%D'];
    const lines = ['Date,Description,Amount,Type,From,To,Category,Reference'];
    for (let i = 0; i < 10000; i++) {
      const d = (i % 28) + 1;
      const date = forms[i % forms.length].replace('%d', String(d)).replace('%D', String(d).padStart(2, '0'));
      const amount = i % 7 === 0 ? `"${(i * 3) % 9000 + 1000},${String(i % 1000).padStart(3, '0')}.50"` : `-${(i % 500) + 1}.25`;
      const bad = i % 97 === 0 ? '2024-02-30' : date;
      lines.push(`${bad},"Payment ${i}, ref ""${i}""",${amount},,Bank Account,,${i % 2 ? 'Rent' : 'Sales'},R${i}`);
    }
    const text = lines.join('\r\n');
    const accounts = [
      { id: 1, account_name: 'Bank Account', account_type: 'asset' },
      { id: 2, account_name: 'Sales', account_type: 'revenue' },
      { id: 3, account_name: 'Rent', account_type: 'expense' },
    ];
    const known = new Set(['2024-03-01|125|payment 0']);
    const run = () => {
      const start = performance.now();
      const parsed = S.parseCsv(text);
      const mapping = { ...S.initialMapping(parsed.headers), transaction_date: 'Date', description: 'Description', amount: 'Amount', transaction_type: 'Type', from_account: 'From', category_account: 'Category' };
      const range = S.effectiveRange({ start: '1', end: String(parsed.rows.length) }, parsed.rows.length);
      const rows = S.normalizeRows(parsed, mapping, range, { accounts, known });
      const summary = S.summaryLine(rows, range, parsed.rows.length, false);
      const preview = rows.slice(0, 20).map((r) => Object.values(r.values).join('|'));
      if (rows.length !== 10000 || preview.length !== 20 || !summary) throw new Error('unexpected result');
      return performance.now() - start;
    };
    run();
    return Array.from({ length: 7 }, run);
  });
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`statement import, 10 000 rows: median ${median.toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms (goal <= 300 ms)`);
  if (median > 300) process.exitCode = 1;
} finally {
  await browser.close();
}
