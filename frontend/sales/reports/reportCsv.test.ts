import { describe, expect, it } from 'vitest';
import { reportCsvRows } from './reportCsv';

describe('a report as CSV rows', () => {
  it('names nested figures by their path and list entries by position, keeping money as text', () => {
    const rows = reportCsvRows({
      sections: {
        revenue: { total_billed: '1380.00', outstanding_ratio_pct: 17 },
        clients: { top_clients: [{ name: 'Acme', revenue: '700.00' }] },
        risk_flags: ['Overdue invoices'],
      },
    });
    expect(rows).toEqual([
      ['Section', 'Figure', 'Value'],
      ['revenue', 'total_billed', '1380.00'],
      ['revenue', 'outstanding_ratio_pct', '17'],
      ['clients', 'top_clients.1.name', 'Acme'],
      ['clients', 'top_clients.1.revenue', '700.00'],
      ['risk_flags', '1', 'Overdue invoices'],
    ]);
  });
});
