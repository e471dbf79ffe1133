import { describe, expect, it } from 'vitest';
import { layoutBusinessReport } from './reportLayout';
import { invoiceTotals, outstandingRatio, ratioAdvice } from './reportFigures';
import { recordingWriter } from './recordingWriter';

const NOW = new Date('2025-06-15T10:00:00Z');
const SECTION_TITLES = [
  'Key Metrics',
  'Revenue Summary',
  'Outstanding Ratio',
  'Clients Summary',
  'Top Clients (1)',
  'Invoices Summary',
  'Invoice Status Breakdown',
  'Monthly Trend (Last 12)',
  'Overdue Invoices',
  'Services (1)',
  'Top Services',
  'Services Summary',
  'Risk Flags',
];

const revenue = { total_billed: '1000', total_paid: 600, outstanding: 400, overdue: 100 };
const invoices = {
  by_status: { paid: { count: '3', amount: 600 }, overdue: { count: 1, amount: 100 } },
  overdue: { count: 1, amount: 100 },
  monthly_last_12: [{ ym: '2025-05', c: 4, amount: 700 }],
};
const clients = { total_clients: 4, clients_with_overdue_invoices: 1, top_clients: [{ id: 1, name: 'Acme', revenue: 700 }] };

function render(sections: Record<string, unknown>, extra: Record<string, unknown> = {}) {
  const writer = recordingWriter();
  layoutBusinessReport(writer, { title: 'Revenue Report', report: { sections, ...extra }, logoPng: null, now: NOW });
  return writer;
}
const sectionsIn = (texts: string[]) => SECTION_TITLES.filter((title) => texts.includes(title));

describe('business report sections', () => {
  it.each([
    ['revenue only', { revenue }, ['Key Metrics', 'Revenue Summary', 'Outstanding Ratio']],
    ['clients', { clients }, ['Key Metrics', 'Clients Summary', 'Top Clients (1)']],
    [
      'invoices',
      { invoices },
      ['Key Metrics', 'Invoices Summary', 'Invoice Status Breakdown', 'Monthly Trend (Last 12)', 'Overdue Invoices'],
    ],
    [
      'a service list',
      { services: { list: [{ name: 'Audit', rate: 10, is_active: 1 }], total_services: 1 } },
      ['Services (1)', 'Services Summary'],
    ],
    ['top services only', { services: { top_services: [{ name: 'Audit', revenue: 5 }] } }, ['Top Services']],
    ['risk flags', { risk_flags: ['Watch out'] }, ['Risk Flags']],
    ['nothing', {}, []],
  ])('%s', (_, sections, expected) => {
    expect(sectionsIn(render(sections).texts())).toEqual(expected);
  });

  it('sends no "Projects (Total)" row when invoices are present', () => {
    const withInvoices = render({ invoices, projects: { total_projects: 5 } });
    const keyMetrics = withInvoices.calls.find((c) => c.table?.head[0] === 'Metric')!.table!;
    expect(keyMetrics.body.map((row) => row[0])).toEqual(['Invoices (Total)', 'Invoices (Overdue)']);
    const onlyProjects = render({ projects: { total_projects: 5 } }).calls.find((c) => c.table)!.table!;
    expect(onlyProjects.body).toEqual([['Projects (Total)', '5']]);
  });

  it('stamps a report without generated_at with the time of generation, in Johannesburg', () => {
    const stamp = render({})
      .texts()
      .find((t) => t.startsWith('Generated: '));
    expect(stamp).toMatch(/^Generated: 15\sJun\s2025,\s12:00$/);
  });

  it('names the business and the period, and prints every amount as money', () => {
    const writer = render({
      portfolio_basics: { data: { name: 'Lee Traders (Pty) Ltd', trading_name: 'Lee Traders', currency: 'ZAR' } },
      date_filter: { start: '2026-01-01', end: '2026-12-31' },
      revenue: { ...revenue, total_billed: '7233.5' },
      clients: { ...clients, top_clients: [{ id: 1, name: 'Acme', revenue: '7233.50' }] },
    });
    expect(writer.texts().map((t) => t.replace(/\u00a0/g, ' '))).toContain('Lee Traders · 01 Jan 2026 – 31 Dec 2026');
    const cells = writer.calls.flatMap((c) => c.table?.body.flat() ?? []).map(String);
    expect(cells.filter((t) => /7\s?233/.test(t)).length).toBeGreaterThanOrEqual(3);
    for (const cell of cells.filter((t) => /7\s?233/.test(t))) expect(cell).toMatch(/^R\s?7\s?233,50$/);
  });

  it('places the title beside the logo when there is one', () => {
    const writer = recordingWriter();
    layoutBusinessReport(writer, { title: 'Invoices Report', report: {}, logoPng: 'data:image/png;base64,AA==', now: NOW });
    expect(writer.calls.find((c) => c.text === 'Invoices Report')).toMatchObject({ x: 42, y: 25 });
    expect(writer.calls.some((c) => c.image)).toBe(true);
    expect(render({}).calls.find((c) => c.text === 'Revenue Report')).toMatchObject({ x: 14, y: 22 });
  });
});

describe('outstanding ratio advice', () => {
  it.each([
    [40, 'Healthy: Maintain current follow-up cadence.'],
    [41, 'Watch: Improve collections to reduce risk.'],
    [70, 'Watch: Improve collections to reduce risk.'],
    [71, 'Critical: Immediate follow-up recommended.'],
  ])('%i %% gives its advice', (ratio, advice) => {
    expect(ratioAdvice(ratio)).toBe(advice);
    expect(render({ revenue: { ...revenue, outstanding_ratio_pct: ratio } }).texts()).toContain(`Recommendation: ${advice}`);
  });

  it('is worked out from the amounts when the service gives no ratio, 0 when nothing was billed', () => {
    expect(outstandingRatio({ total_billed: 300, outstanding: 100 })).toBe(33);
    expect(outstandingRatio({ total_billed: 0, outstanding: 100 })).toBe(0);
  });
});

describe('overdue share', () => {
  it.each([
    ['no counted invoices', { overdue: { count: 2 } }, 0],
    ['text and number counts', { by_status: { sent: { count: '3' }, overdue: { count: 1 } }, overdue: { count: 1 } }, 25],
    ['more overdue than counted', { by_status: { sent: { count: 1 } }, overdue: { count: 3 } }, 100],
  ])('%s', (_, section, pct) => {
    expect(invoiceTotals(section).overduePct).toBe(pct);
  });
});

describe('page breaks', () => {
  const placed = (writer: ReturnType<typeof recordingWriter>, title: string) => {
    const call = writer.calls.find((c) => c.text === title)!;
    return [call.page, call.y];
  };
  const withEnds = (sections: Record<string, unknown>, ends: number[]) => {
    const writer = recordingWriter(ends);
    layoutBusinessReport(writer, { title: 'Report', report: { sections }, logoPng: null, now: NOW });
    return writer;
  };

  it.each([
    // [where the table before ends, section, where its title lands]
    [230, 'Revenue Summary', [1, 240]],
    [231, 'Revenue Summary', [2, 22]],
  ])('a table ending at %i puts "%s" at page/y %j', (end, title, where) => {
    expect(placed(withEnds({ revenue }, [end]), title)).toEqual(where);
  });

  it.each([
    [240, [1, 250]],
    [241, [2, 22]],
  ])('"Outstanding Ratio" after a summary ending at %i lands at %j', (end, where) => {
    expect(placed(withEnds({ revenue }, [100, end]), 'Outstanding Ratio')).toEqual(where);
  });

  it('moves a risk flag within 30 of the page bottom to a new page', () => {
    const flags = Array.from(
      { length: 30 },
      (_, i) => `Flag number ${i} with enough words to wrap onto a second line of text in the report`,
    );
    const writer = withEnds({ revenue, risk_flags: flags }, [100, 120]);
    const bullets = writer.calls.filter((c) => c.text === '•');
    expect(bullets.filter((b) => b.page === 1).every((b) => b.y! <= 297 - 30 + 2)).toBe(true);
    expect(bullets.find((b) => b.page === 2)?.y).toBe(24);
  });

  it('draws the footer on every page once the content is in place', () => {
    const many = Array.from({ length: 40 }, (_, i) => ({ id: i, name: `Client ${i}`, revenue: 100 - i }));
    const writer = render({ revenue, clients: { ...clients, top_clients: many }, invoices });
    expect(writer.pageCount()).toBeGreaterThan(1);
    for (let page = 1; page <= writer.pageCount(); page++)
      expect(writer.texts(page)).toEqual(expect.arrayContaining([`Page ${page}`, 'Vessra Business Intelligence']));
  });
});
