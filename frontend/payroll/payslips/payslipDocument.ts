// The printable payslip: a self-contained page written into its own window and printed once
// its logo has loaded (or failed), so the print never comes out without it.
import { formatMoney } from '@/core/lib/money';
import { isObject, type Json } from '@/core/lib/reply';
import {
  employeeFacts,
  employerAddress,
  formatPeriod,
  payslipFigures,
  payslipStatus,
  shortDate,
  type Line,
  type Payslip,
} from './payslipRules';

const escape = (value: unknown): string =>
  String(value ?? '').replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

const str = (v: unknown) => (v === undefined || v === null ? '' : String(v));

function table(title: string, head: string[], rows: string[][]): string {
  if (rows.length === 0) return '';
  const th = head.map((h, i) => `<th${i === head.length - 1 ? ' class="num"' : ''}>${escape(h)}</th>`).join('');
  const body = rows
    .map((r) => `<tr>${r.map((c, i) => `<td${i === r.length - 1 ? ' class="num"' : ''}>${c}</td>`).join('')}</tr>`)
    .join('');
  return `<h2>${escape(title)}</h2><table><thead><tr>${th}</tr></thead><tbody>${body}</tbody></table>`;
}

export function configured(line: Line, currency: string): string {
  return line.percent ? `${line.value}%` : formatMoney(line.value, currency);
}

export function payslipDocument(payslip: Payslip, portfolio: Json, employee: Json | null, logoUrl: string): string {
  const currency = str(portfolio.currency) || 'ZAR';
  const money = (n: number) => escape(formatMoney(n, currency));
  const f = payslipFigures(payslip);
  const person = employee ?? payslip;
  const name = str(portfolio.name) || 'Company';
  const address = employerAddress(portfolio);
  const rowsShown = Array.isArray(payslip.lines) && payslip.lines.length > 0;
  const industry = [str(portfolio.industry), str(portfolio.status)].filter(Boolean).join(' • ');
  const run = str(payslip.run_number);
  const notice = str(payslip.tax_notice);
  const lineRow = (l: Line) => [
    escape(l.name),
    escape(l.type),
    escape(l.basis),
    escape(configured(l, currency)),
    money(l.amount),
  ];
  return `<!doctype html><html><head><meta charset="utf-8"><title>Payslip</title><style>
body{margin:0;background:#f1f5f9;font-family:system-ui,-apple-system,"Segoe UI",sans-serif;color:#0f172a}
.sheet{max-width:930px;margin:24px auto;background:#fff;padding:48px;border:1px solid #e2e8f0;border-radius:14px}
header{display:flex;gap:24px;align-items:flex-start;border-bottom:1px solid #e2e8f0;padding-bottom:16px}
.logo{width:110px;height:110px;object-fit:contain}h1{font-size:36px;font-weight:600;margin:0}
.muted{color:#64748b}.badge{display:inline-block;border:1px solid #cbd5e1;border-radius:999px;padding:2px 8px;font-size:12px}
.panels{display:flex;gap:16px;margin:16px 0}.panel{flex:1;border:1px solid #e2e8f0;border-radius:10px;padding:12px}
table{width:100%;border-collapse:collapse;margin-bottom:12px}th,td{text-align:left;padding:6px;border-bottom:1px solid #e2e8f0}
.num{text-align:right}.totals{display:flex;gap:12px;margin:16px 0}.total{flex:1;border:1px solid #e2e8f0;border-radius:10px;padding:12px}
footer{text-align:center;font-size:12px;color:#64748b;border-top:1px dashed #cbd5e1;padding-top:12px;margin-top:24px}
@media print{body{background:#fff}.sheet{padding:0;box-shadow:none;border-color:#cbd5e1;margin:0}}
</style></head><body><div class="sheet">
<header>${logoUrl ? `<img class="logo" src="${escape(logoUrl)}" alt="${escape(name)} logo">` : ''}<div>
<h1>${escape(name)} Payslip</h1><p><strong>Payroll Document</strong></p>
${address ? `<p class="muted">${escape(address)}</p>` : ''}${industry ? `<p class="muted">${escape(industry)}</p>` : ''}
<p class="muted">Currency: ${escape(currency)}</p>${run ? `<span class="badge">Run ${escape(run)}</span>` : ''}</div></header>
<div class="panels"><div class="panel"><h2>Employee</h2><p><strong>${escape(`${str(person.first_name)} ${str(person.last_name)}`.trim())}</strong></p>
${employeeFacts(payslip, employee)
  .map(([label, value]) => `<p>${escape(label)}: ${escape(value)}</p>`)
  .join('')}</div>
<div class="panel"><h2>Payslip</h2><p>Payment Date: ${escape(shortDate(payslip.payment_date))}</p>
<p>Period: ${escape(formatPeriod(payslip.period_start, payslip.period_end))}</p><p>Payslip #: ${escape(payslip.payslip_number)}</p>
${str(payslip.days_text) ? `<p>Working days: ${escape(payslip.days_text)}</p>` : ''}
${str(payslip.tax_year) ? `<p>Tax table: ${escape(payslip.tax_year)}</p>` : ''}<p>Status: ${escape(payslipStatus(payslip))}</p></div></div>
${table(
  'Earnings',
  ['Description', 'Amount'],
  f.earnings.map((e) => [escape(e.label), money(e.amount)]),
)}
${table(
  'Deductions',
  ['Description', 'Amount'],
  f.deductions.map((d) => [escape(d.name), money(d.amount)]),
)}
${table('Allowances', ['Name', 'Type', 'Basis', 'Value', 'Amount'], f.allowances.map(lineRow))}
<div class="totals"><div class="total"><div class="muted">Gross Pay</div><strong>${money(f.gross)}</strong></div>
<div class="total"><div class="muted">Total Deductions</div><strong>${money(f.totalDeductions)}</strong></div>
<div class="total"><div class="muted">Net Pay</div><strong>${money(f.net)}</strong></div></div>
${f.credit !== 0 ? `<p>Medical scheme fees tax credit (reduces PAYE): ${money(f.credit)}</p>` : ''}
${table(
  'Employer contributions (company paid)',
  ['Description', 'Amount'],
  f.contributions.map((c) => [escape(c.name), money(c.amount)]),
)}
${table(
  'Overtime Details',
  ['Date', 'Hours', 'Rate', 'Amount'],
  (rowsShown ? [] : f.overtime).map((o) => [
    escape(shortDate(str(o.date).slice(0, 10))),
    escape(o.hours),
    escape(o.rate),
    money(Number(o.amount) || 0),
  ]),
)}
${table(
  'Commissions',
  ['ID', 'Description', 'Date', 'Amount'],
  (rowsShown ? [] : f.commissions).map((c) => [
    escape(c.id),
    escape(str(c.description) || '—'),
    escape(shortDate(c.entry_date) || '—'),
    money(Number(c.amount) || 0),
  ]),
)}
${notice ? `<p class="muted">${escape(notice)}</p>` : ''}
<footer>This payslip is generated by Vessra. For any queries, contact your payroll administrator.</footer>
</div></body></html>`;
}

/** Prints once every image of the page has loaded or failed (at most `timeoutMs` later). */
export async function printWhenReady(win: Window, timeoutMs = 5000): Promise<void> {
  const pending = Array.from(win.document.images).filter((img) => !img.complete);
  await Promise.race([
    Promise.all(
      pending.map(
        (img) =>
          new Promise<void>((done) => {
            img.addEventListener('load', () => done(), { once: true });
            img.addEventListener('error', () => done(), { once: true });
          }),
      ),
    ),
    new Promise<void>((done) => setTimeout(done, timeoutMs)),
  ]);
  win.focus();
  win.print();
}

export const isPortfolio = (v: unknown): v is Json => isObject(v);
