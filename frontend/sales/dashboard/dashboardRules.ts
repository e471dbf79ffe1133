/**
 * Everything the dashboard derives from the overview: card figures, the revenue chart's points,
 * the invoice mix and the recent-activity feed. Pure functions, so each rule is tested directly.
 */
import { getPath, isObject, type Json } from '@/core/lib/reply';
import { formatDate } from '@/core/lib/dates';

/** Numbers arrive as numbers or numeric text; missing or unreadable is undefined. */
export function num(value: unknown): number | undefined {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : undefined;
}
const at = (o: unknown, path: string) => num(getPath(o, path));
const or0 = (o: unknown, path: string) => at(o, path) ?? 0;

const moneyFormat = new Intl.NumberFormat('en-ZA', {
  style: 'currency',
  currency: 'ZAR',
  maximumFractionDigits: 0,
  minimumFractionDigits: 0,
});
const compactFormat = new Intl.NumberFormat('en-ZA', { notation: 'compact', maximumFractionDigits: 1 });
/** Money on the dashboard: always rand, en-ZA, no decimals. */
export const dashMoney = (value: unknown) => moneyFormat.format(num(value) ?? 0);
export const compactTick = (value: unknown) => compactFormat.format(num(value) ?? 0);

/** "2025-03-05 14:30:00" gets its first blank turned into "T" before parsing; unreadable is null. */
export function parseDateTime(value: unknown): Date | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const text = value.trim();
  const candidates = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}/.test(text) ? [text.replace(' ', 'T'), text] : [text];
  for (const candidate of candidates) {
    const date = new Date(candidate);
    if (!Number.isNaN(date.getTime())) return date;
  }
  return null;
}

export function formatActivityTime(value: unknown): string {
  // A payment's date has no time of day: it is shown as the date alone, not as midnight UTC.
  if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value.trim())) return formatDate(value.trim());
  const date = parseDateTime(value);
  return date
    ? date.toLocaleString('en-ZA', { year: 'numeric', month: 'short', day: '2-digit', hour: '2-digit', minute: '2-digit' })
    : '—';
}

export interface Card {
  title: string;
  value: string;
  change: string;
  trend: 'up' | 'down';
  caption: string;
  bar?: number;
}

export function invoiceCounts(o: Json) {
  const paid = or0(o, 'invoices.by_status.paid.count');
  const overdue = or0(o, 'invoices.by_status.overdue.count');
  const total = at(o, 'totals.invoices') ?? paid + overdue;
  return { paid, overdue, total, pending: Math.max(0, total - paid - overdue) };
}

export function invoiceAmounts(o: Json) {
  const paid = at(o, 'financials.paid_total') ?? or0(o, 'invoices.by_status.paid.amount');
  const overdue = at(o, 'financials.overdue_amount') ?? or0(o, 'invoices.by_status.overdue.amount');
  const pending = Math.max(0, or0(o, 'financials.outstanding_total') - overdue);
  const sum = paid + pending + overdue;
  return { paid, pending, overdue, paidShare: sum === 0 ? 0 : Math.round((paid / sum) * 100) };
}

export const activeProjects = (o: Json) => at(o, 'projects.active') ?? at(o, 'totals.projects') ?? 0;

export function openTasks(o: Json) {
  return at(o, 'tasks.pending') ?? Math.max(0, or0(o, 'tasks.total') - or0(o, 'tasks.completed'));
}

/** Project and task cards appear only when the overview carries those parts. */
export function buildCards(o: Json): Card[] {
  const billed = or0(o, 'financials.billed_total');
  const paid = or0(o, 'financials.paid_total');
  const cards: Card[] = [
    { title: 'Billed Total', value: dashMoney(billed), change: `Paid ${dashMoney(paid)}`, trend: 'up', caption: 'All time' },
    {
      title: 'Paid Total',
      value: dashMoney(paid),
      change: `MTD ${dashMoney(getPath(o, 'payments.this_month'))}`,
      trend: 'up',
      caption: 'Collections',
      bar: Math.min(100, Math.round((paid / Math.max(1, billed || 1)) * 100)),
    },
    {
      title: 'Outstanding',
      value: dashMoney(getPath(o, 'financials.outstanding_total')),
      change: `${invoiceCounts(o).overdue} Overdue`,
      trend: 'down',
      caption: 'Receivables',
    },
    {
      title: 'Active Clients',
      value: String(at(o, 'clients.active_90d') ?? at(o, 'totals.clients') ?? 0),
      change: `New 30d ${at(o, 'clients.new_30d') ?? 0}`,
      trend: 'up',
      caption: 'Last 90 days',
    },
  ];
  if (isObject(o.projects) || at(o, 'totals.projects') !== undefined)
    cards.push({ title: 'Active Projects', value: String(activeProjects(o)), change: '', trend: 'up', caption: 'In progress' });
  if (isObject(o.tasks))
    cards.push({
      title: 'Open Tasks',
      value: String(openTasks(o)),
      change: `${at(o, 'tasks.overdue') ?? 0} Overdue`,
      trend: 'down',
      caption: 'Work queue',
    });
  return cards;
}

export interface ChartPoint {
  label: string;
  period?: string;
  revenue: number;
  target?: number;
}

const MONTHS = Array.from({ length: 12 }, (_, m) => new Date(2000, m, 1).toLocaleString('en-ZA', { month: 'short' }));
const yearPoints = (year: number, revenueOf: (month: number) => number): ChartPoint[] =>
  MONTHS.map((label, m) => ({ label, period: `${year}-${String(m + 1).padStart(2, '0')}`, revenue: revenueOf(m + 1) }));

/** The revenue chart's points by the first rule that applies. */
export function chartPoints(o: Json, now = new Date()): ChartPoint[] {
  const year = now.getFullYear();
  const byMonthYear = getPath(o, 'payments.by_month_current_year');
  if (isObject(byMonthYear)) return yearPoints(year, (m) => num(byMonthYear[String(m)]) ?? 0);

  const byMonth = getPath(o, 'revenue.by_month');
  if (Array.isArray(byMonth) && byMonth.length > 0) {
    const parsed = byMonth.flatMap((entry) => {
      const text = isObject(entry) && typeof entry.month === 'string' ? entry.month : '';
      const y = Number(text.slice(0, 4));
      const m = Number(text.slice(5, 7));
      if (!/^\d{4}$/.test(text.slice(0, 4)) || !(m >= 1 && m <= 12)) return [];
      return [{ y, m, amount: num((entry as Json).revenue) ?? num((entry as Json).amount) ?? 0 }];
    });
    const latest = parsed.length ? Math.max(...parsed.map((p) => p.y)) : year;
    const sums = new Array<number>(13).fill(0);
    for (const p of parsed) if (p.y === latest) sums[p.m] += p.amount;
    return yearPoints(latest, (m) => sums[m]);
  }

  const ready = getPath(o, 'revenue_trend') ?? getPath(o, 'trend.revenue');
  if (Array.isArray(ready) && ready.length > 0)
    return ready.map((point, i) => {
      const p = isObject(point) ? point : {};
      return {
        label: String(p.label ?? p.month ?? p.period ?? i + 1),
        period: typeof p.period === 'string' ? p.period : undefined,
        revenue: num(p.revenue) ?? num(p.amount) ?? 0,
        target: num(p.target),
      };
    });

  return yearPoints(year, () => 0);
}

export const hasTarget = (points: ChartPoint[]) => points.some((p) => p.target !== undefined);

export interface Activity {
  key: string;
  text: string;
  tone: 'success' | 'warning' | 'info';
  time: Date | null;
  raw: unknown;
}

const list = (o: Json, path: string): Json[] => {
  const found = getPath(o, path);
  return Array.isArray(found) ? found.filter(isObject) : [];
};

/** Every recent item as one entry, newest first, the first six. */
export function recentActivity(o: Json, limit = 6): Activity[] {
  const entries: Activity[] = [];
  const push = (key: string, text: string, tone: Activity['tone'], raw: unknown, when: unknown = raw) =>
    entries.push({ key: `${key}-${entries.length}`, text, tone, time: parseDateTime(when), raw });
  for (const i of list(o, 'recent.invoices')) {
    const status = String(i.status ?? '');
    push(
      'invoice',
      `Invoice ${i.invoice_number ?? ''} ${status}`,
      status === 'paid' ? 'success' : status === 'overdue' ? 'warning' : 'info',
      i.created_at,
    );
  }
  for (const p of list(o, 'recent.payments'))
    // Ordered by when it was recorded: a payment dated ahead must not top the list.
    push(
      'payment',
      `Payment ${dashMoney(p.amount)} for ${p.invoice_number ?? ''}`,
      'success',
      p.payment_date ?? p.created_at,
      p.created_at ?? p.payment_date,
    );
  for (const t of list(o, 'recent.tasks'))
    push(
      'task',
      `Task ${t.title ?? ''} ${t.status ?? ''}`,
      t.status === 'completed' ? 'success' : 'info',
      t.created_at ?? t.due_date,
    );
  for (const c of list(o, 'recent.clients'))
    push('client', `New client ${`${c.first_name ?? ''} ${c.last_name ?? ''}`.trim()}`, 'info', c.created_at);
  return entries.sort((a, b) => (b.time?.getTime() ?? -Infinity) - (a.time?.getTime() ?? -Infinity)).slice(0, limit);
}
