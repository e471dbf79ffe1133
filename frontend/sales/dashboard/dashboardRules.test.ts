import { describe, expect, it } from 'vitest';
import { readOverview } from './api';
import {
  buildCards,
  chartPoints,
  formatActivityTime,
  invoiceAmounts,
  invoiceCounts,
  parseDateTime,
  recentActivity,
} from './dashboardRules';

const NOW = new Date(2025, 5, 15);
// Currency texts use no-break spaces; compare with plain ones.
const plain = (text: string) => text.replace(/\s/g, ' ');

describe('the overview reply', () => {
  it.each([
    ['message object', { message: { dashboard: { totals: { invoices: 3 } } } }],
    ['data object', { message: 'OK', data: { totals: { invoices: 3 } } }],
    ['bare reply', { totals: { invoices: 3 } }],
  ])('is found in a %s', (_, reply) => {
    expect(readOverview(reply)).toEqual({ totals: { invoices: 3 } });
  });
});

describe('invoice mix', () => {
  it('counts pending as the rest of the total, numeric text included', () => {
    const o = { totals: { invoices: '10' }, invoices: { by_status: { paid: { count: 6 }, overdue: { count: '1' } } } };
    expect(invoiceCounts(o)).toEqual({ paid: 6, overdue: 1, total: 10, pending: 3 });
  });

  it('never lets pending fall below zero when overdue exceeds outstanding', () => {
    const o = { financials: { paid_total: 300, outstanding_total: 500, overdue_amount: 700 } };
    expect(invoiceAmounts(o)).toEqual({ paid: 300, pending: 0, overdue: 700, paidShare: 30 });
  });

  it('shows 0% paid when nothing was billed', () => {
    expect(invoiceAmounts({}).paidShare).toBe(0);
  });
});

describe('cards', () => {
  it('derive values and captions, with the collection bar capped at 100', () => {
    const cards = buildCards({
      financials: { billed_total: '1000', paid_total: '1200', outstanding_total: 0 },
      payments: { this_month: 250 },
      clients: { new_30d: 2 },
      totals: { clients: 7 },
    });
    expect(cards.map((c) => [c.title, plain(c.value), plain(c.change)])).toEqual([
      ['Billed Total', 'R 1 000', 'Paid R 1 200'],
      ['Paid Total', 'R 1 200', 'MTD R 250'],
      ['Outstanding', 'R 0', '0 Overdue'],
      ['Active Clients', '7', 'New 30d 2'],
    ]);
    expect(cards[1].bar).toBe(100);
  });

  it('show projects and tasks only when the overview carries them, without an invented change', () => {
    const cards = buildCards({ projects: { active: 3 }, tasks: { total: 9, completed: 4, overdue: 1 } });
    expect(cards.slice(4).map((c) => [c.title, c.value, c.change])).toEqual([
      ['Active Projects', '3', ''],
      ['Open Tasks', '5', '1 Overdue'],
    ]);
  });
});

describe('revenue chart points', () => {
  it('take the current year from payments by month', () => {
    const points = chartPoints({ payments: { by_month_current_year: { '3': '150.5' } } }, NOW);
    expect(points).toHaveLength(12);
    expect(points[2]).toMatchObject({ period: '2025-03', revenue: 150.5 });
    expect(points[0].revenue).toBe(0);
  });

  it('chart only the latest year of a by_month list, summing entries of one month', () => {
    const points = chartPoints(
      {
        revenue: {
          by_month: [
            { month: '2024-12', revenue: 900 },
            { month: '2025-01', revenue: 100 },
            { month: '2025-01-15', amount: 50 },
            { month: 'bad' },
          ],
        },
      },
      NOW,
    );
    expect(points.map((p) => p.period)).toContain('2025-01');
    expect(points.every((p) => p.period?.startsWith('2025'))).toBe(true);
    expect(points[0].revenue).toBe(150);
  });

  it('use a ready-made trend as it stands', () => {
    const points = chartPoints({ trend: { revenue: [{ label: 'Q1', revenue: 5, target: 8 }] } }, NOW);
    expect(points).toEqual([{ label: 'Q1', period: undefined, revenue: 5, target: 8 }]);
  });

  it('fall back to twelve zero bars of the current year', () => {
    const points = chartPoints({}, NOW);
    expect(points).toHaveLength(12);
    expect(points.every((p) => p.revenue === 0 && p.period?.startsWith('2025'))).toBe(true);
  });
});

describe('recent activity', () => {
  it('keeps the six newest of mixed kinds, newest first', () => {
    const o = {
      recent: {
        invoices: [
          { invoice_number: 'INV-1', status: 'paid', created_at: '2025-03-01 10:00:00' },
          { invoice_number: 'INV-2', status: 'overdue', created_at: '2025-03-07T10:00:00Z' },
        ],
        payments: [{ amount: 100, invoice_number: 'INV-1', payment_date: '2025-03-06' }],
        tasks: [{ title: 'Call', status: 'completed', due_date: '2025-03-05' }],
        clients: [
          { first_name: 'Ann', last_name: 'Lee', created_at: '2025-03-04T08:00:00Z' },
          { first_name: 'Ben', last_name: 'Mo', created_at: '2025-03-03T08:00:00Z' },
          { first_name: 'Cy', last_name: 'No', created_at: '2025-03-02T08:00:00Z' },
        ],
      },
    };
    const feed = recentActivity(o);
    expect(feed).toHaveLength(6);
    expect(feed.map((e) => plain(e.text))).toEqual([
      'Invoice INV-2 overdue',
      'Payment R 100 for INV-1',
      'Task Call completed',
      'New client Ann Lee',
      'New client Ben Mo',
      'New client Cy No',
    ]);
    expect(feed.map((e) => e.tone).slice(0, 3)).toEqual(['warning', 'success', 'success']);
  });

  it('orders a payment by when it was recorded and shows its date without a time', () => {
    const o = {
      recent: {
        invoices: [{ invoice_number: 'INV-3', status: 'sent', created_at: '2025-03-07T10:00:00Z' }],
        payments: [{ amount: 50, invoice_number: 'INV-3', payment_date: '2099-01-01', created_at: '2025-03-06T09:00:00Z' }],
      },
    };
    const feed = recentActivity(o);
    expect(feed.map((e) => plain(e.text))).toEqual(['Invoice INV-3 sent', 'Payment R 50 for INV-3']);
    expect(formatActivityTime(feed[1].raw)).not.toMatch(/\d{2}:\d{2}/);
    expect(formatActivityTime(feed[1].raw)).toMatch(/2099/);
  });

  it('reads "date time" texts and leaves unreadable ones out of the order', () => {
    expect(parseDateTime('2025-03-05 14:30:00')?.getHours()).toBe(14);
    expect(parseDateTime('not a date')).toBeNull();
  });
});
