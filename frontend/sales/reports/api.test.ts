import { describe, expect, it } from 'vitest';
import { buildReportQuery, periodQuery, readReport } from './api';

describe('buildReportQuery', () => {
  it.each([
    [{}, ''],
    [{ range: 'last_30d' }, '?range=last_30d'],
    [{ from: '2025-01-01', to: '2025-01-31' }, '?from=2025-01-01&to=2025-01-31'],
    [{ range: '', from: '2025-01-01' }, '?from=2025-01-01'],
  ])('%j gives "%s"', (period, query) => {
    expect(buildReportQuery(period)).toBe(query);
  });

  it('sends a preset after a custom period without the dates, and the dates only when both are set', () => {
    expect(buildReportQuery(periodQuery('this_month', '', ''))).toBe('?range=this_month');
    expect(buildReportQuery(periodQuery('last_30d', '2025-01-01', ''))).toBe('?range=last_30d');
    expect(buildReportQuery(periodQuery('', '2025-01-01', '2025-02-01'))).toBe('?from=2025-01-01&to=2025-02-01');
  });
});

describe('readReport', () => {
  const report = { generated_at: 'x', sections: {} };
  it.each([[{ data: { report } }], [{ message: { data: { report } } }], [{ data: report }], [{ message: report }]])(
    'finds the report in %j',
    (reply) => {
      expect(readReport(reply)).toEqual(report);
    },
  );
});
