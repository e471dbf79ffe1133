/** Reading the tax report reply and formatting its money. */
import { formatDate, todayLocal } from '@/core/lib/dates';
import { getPath, isObject, type Json } from '@/core/lib/reply';

const n0 = (value: unknown) => {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
};

export const TAX_STATUSES = [
  ['paid', 'Paid'],
  ['unpaid', 'Unpaid'],
  ['overdue', 'Overdue'],
] as const;

export function taxFigures(data: Json) {
  return {
    tax: n0(getPath(data, 'totals.tax')),
    subtotal: n0(getPath(data, 'totals.subtotal')),
    count: n0(getPath(data, 'totals.invoice_count')),
    byStatus: TAX_STATUSES.map(([key, label]) => ({
      label,
      count: n0(getPath(data, `by_status.${key}.count`)),
      subtotal: n0(getPath(data, `by_status.${key}.subtotal`)),
      tax: n0(getPath(data, `by_status.${key}.tax`)),
    })),
    items: (Array.isArray(data.items) ? data.items.filter(isObject) : []).map((item) => ({
      invoice: String(item.invoice_number ?? item.invoice_id ?? '—'),
      client: String(item.client_name ?? item.client ?? '—'),
      date: typeof item.issue_date === 'string' ? formatDate(item.issue_date) : '—',
      subtotal: n0(item.subtotal),
      tax: n0(item.tax),
    })),
  };
}

/** 1 January and 31 December of the current year in Johannesburg. */
export function yearBounds(now: Date | number = Date.now()) {
  const year = todayLocal(now).slice(0, 4);
  return { start: `${year}-01-01`, end: `${year}-12-31` };
}
