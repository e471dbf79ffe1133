/**
 * The business report's layout: A4 portrait, millimetres, Helvetica, fixed colours, sections in
 * a fixed order with their own page-break thresholds, and a footer on every page.
 */
import { formatDate, formatDateTime } from '@/core/lib/dates';
import type { Json } from '@/core/lib/reply';
import {
  clientFigures,
  invoiceTotals,
  moneyOf,
  monthBars,
  num,
  portfolioData,
  outstandingRatio,
  plainNumber,
  RATIO_BANDS,
  ratioAdvice,
  riskFlags,
  section,
  serviceList,
  serviceRow,
  serviceTotal,
  statusEntries,
  topClients,
  topServices,
} from './reportFigures';
import type { ReportWriter, Rgb, TableLayout } from './reportWriter';

const M = 14; // left and right margin
const NEW_PAGE_TOP = 22;
const TITLE: Rgb = [30, 41, 59];
const MUTED: Rgb = [100, 116, 139];
const BODY: Rgb = [71, 85, 105];
const FAINT: Rgb = [148, 163, 184];
const RULE: Rgb = [226, 232, 240];
const STRIP: Rgb = [248, 250, 252];
const STRONG: Rgb = [51, 65, 85];

export interface ReportInput {
  title: string;
  report: Json;
  /** The logo as a PNG data address, or null when there is none or it failed to load. */
  logoPng: string | null;
  now: Date;
}

/** The generation time as the business reads it (Johannesburg). */
export const stampOf = (date: Date) => formatDateTime(date);

/** "1 Jan 2026 – 31 Dec 2026" from the report's date filter, or "All time". */
export function periodOf(report: Json): string {
  const filter = section(report, 'date_filter');
  const start = typeof filter?.start === 'string' ? filter.start : '';
  const end = typeof filter?.end === 'string' ? filter.end : '';
  if (!start && !end) return 'All time';
  return `${start ? formatDate(start) : '…'} – ${end ? formatDate(end) : '…'}`;
}

/** The business the report is of: its trading name, else its name. */
export function businessOf(report: Json): string {
  const basics = portfolioData(report);
  for (const key of ['trading_name', 'name'] as const) {
    const value = basics[key];
    if (typeof value === 'string' && value.trim()) return value.trim();
  }
  return '';
}

export function layoutBusinessReport(w: ReportWriter, { title, report, logoPng, now }: ReportInput): void {
  const right = w.pageWidth - M;
  const textWidth = w.pageWidth - 2 * M;
  const money = moneyOf(report);
  let y = 14;

  const breakPast = (limit: number) => {
    if (y > limit) {
      w.addPage();
      y = NEW_PAGE_TOP;
    }
  };
  const heading = (text: string, size: number, color: Rgb = TITLE) => {
    w.font('bold', size, color);
    w.text(text, M, y);
    y += 4;
  };
  const table = (layout: Omit<TableLayout, 'startY' | 'valueColumns'> & { valueColumns?: number[] }) => {
    y = w.table({ valueColumns: [1], ...layout, startY: y }) + 10;
  };
  const lines = (texts: string[], gap: number) => {
    w.font('normal', 8, BODY);
    for (const t of texts) {
      y += gap;
      w.text(t, M, y);
    }
    y += 8;
  };

  // Header: whose report, and of which period.
  const business = businessOf(report);
  const subtitle = `${business ? `${business} · ` : ''}${periodOf(report)}`;
  if (logoPng) {
    w.roundedRect(M, 14, 22, 22, 2, [220, 220, 220], 0.5);
    w.pngImage(logoPng, M + 1, 15, 20, 20);
    w.font('bold', 20, TITLE);
    w.text(title, 42, 25);
    w.font('normal', 9, MUTED);
    w.text(subtitle, 42, 31);
  } else {
    w.font('bold', 20, TITLE);
    w.text(title, M, 22);
    w.font('normal', 9, MUTED);
    w.text(subtitle, M, 29);
  }
  y += (logoPng ? 22 : 16) + 6;
  w.line(M, y, right, y, RULE, 0.5);
  const strip = y + 4;
  w.roundedRect(M, strip, textWidth, 10, 2, RULE, 0.3, STRIP);
  const generated = typeof report.generated_at === 'string' ? new Date(report.generated_at) : null;
  w.font('normal', 8, BODY);
  w.text(`Generated: ${stampOf(generated && !Number.isNaN(generated.getTime()) ? generated : now)}`, M + 3, strip + 6.5);
  w.font('normal', 7, FAINT);
  w.text('Powered by Vessra', right - 25, strip + 6.5);
  y = strip + 20;

  const revenue = section(report, 'revenue');
  const clients = section(report, 'clients');
  const invoices = section(report, 'invoices');
  const projects = section(report, 'projects');
  const services = section(report, 'services');

  if (revenue || clients || invoices || projects) {
    breakPast(230);
    heading('Key Metrics', 12);
    const rows: string[][] = [];
    if (revenue) rows.push(['Revenue (Billed)', money(revenue.total_billed)], ['Outstanding', money(revenue.outstanding)]);
    if (clients)
      rows.push(
        ['Clients (Total)', plainNumber(clients.total_clients)],
        ['Clients (Overdue)', plainNumber(clients.clients_with_overdue_invoices)],
      );
    if (invoices) {
      const t = invoiceTotals(invoices);
      rows.push(['Invoices (Total)', String(t.count)], ['Invoices (Overdue)', String(t.overdueCount)]);
    } else if (projects) rows.push(['Projects (Total)', plainNumber(projects.total_projects)]);
    table({ head: ['Metric', 'Value'], body: rows, fontSize: 8, widths: [90] });
  }

  if (revenue && revenue.total_billed !== undefined && revenue.total_billed !== null) {
    breakPast(240);
    heading('Revenue Summary', 11);
    const ratio = outstandingRatio(revenue);
    table({
      head: ['Metric', 'Value'],
      body: [
        ['Total Billed', money(revenue.total_billed)],
        ['Paid', money(revenue.total_paid)],
        ['Outstanding', money(revenue.outstanding)],
        ['Overdue', money(revenue.overdue)],
        ['Outstanding Ratio %', String(ratio)],
      ],
      fontSize: 8,
      widths: [70],
    });
    breakPast(250);
    heading('Outstanding Ratio', 11);
    lines([`Current: ${ratio}% outstanding of billed`, RATIO_BANDS, `Recommendation: ${ratioAdvice(ratio)}`], 4);
  }

  if (clients && clients.total_clients !== undefined && clients.total_clients !== null) {
    breakPast(240);
    heading('Clients Summary', 11);
    const c = clientFigures(clients);
    table({
      head: ['Metric', 'Value'],
      body: [
        ['Total Clients', plainNumber(c.total)],
        ['Overdue Clients', plainNumber(c.overdue)],
        ['Overdue %', String(c.overduePct)],
      ],
      fontSize: 8,
      widths: [70],
    });
  }

  const top = topClients(clients);
  if (top.length > 0) {
    breakPast(240);
    heading(`Top Clients (${top.length})`, 11);
    table({
      head: ['Client', 'Revenue', '% of Top'],
      body: top.map((c) => [c.name, money(c.revenue), String(c.share)]),
      fontSize: 7,
      widths: [80, 30, 28],
      valueColumns: [1, 2],
      striped: true,
    });
  }

  const statuses = statusEntries(invoices);
  const overdueGiven = num((invoices?.overdue as Json | undefined)?.count) !== undefined;
  if (invoices && (statuses.length > 0 || overdueGiven)) {
    const t = invoiceTotals(invoices);
    breakPast(240);
    heading('Invoices Summary', 11);
    table({
      head: ['Metric', 'Value'],
      body: [
        ['Total Invoices', String(t.count)],
        ['Combined Amount', money(t.amount)],
        ['Overdue Count', String(t.overdueCount)],
        ['Overdue %', String(t.overduePct)],
        ['Overdue Amount', money(t.overdueAmount)],
      ],
      fontSize: 8,
      widths: [70],
    });
    if (statuses.length > 0) {
      breakPast(240);
      heading('Invoice Status Breakdown', 11);
      table({
        head: ['Status', 'Count', '%', 'Amount'],
        body: statuses.map((s) => [s.name, String(s.count), String(s.share), money(s.amount)]),
        fontSize: 7,
        widths: [55, 20, 15, 40],
        valueColumns: [1, 2, 3],
      });
    }
    const months = monthBars(invoices);
    if (months.length > 0) {
      breakPast(240);
      heading('Monthly Trend (Last 12)', 11);
      table({
        head: ['Month', 'Count', 'Amount', '% of Max'],
        body: months.map((m) => [m.label, String(m.count), money(m.amount), String(m.pctOfMax)]),
        fontSize: 7,
        widths: [32, 20, 45, 25],
        valueColumns: [1, 2, 3],
      });
    }
    if (t.overdueCount !== 0) {
      breakPast(250);
      heading('Overdue Invoices', 11, [153, 27, 27]);
      lines(
        [
          `Count: ${t.overdueCount}`,
          `Amount: ${money(t.overdueAmount)}`,
          'Recommendation: Follow up promptly to improve cash flow.',
        ],
        4,
      );
    }
  }

  const serviceRows = serviceList(services);
  const topServiceRows = topServices(services);
  if (serviceRows) {
    breakPast(200);
    heading(`Services (${serviceRows.length})`, 12);
    table({
      head: ['Service Name', 'Category', 'Rate', 'Unit', 'Status'],
      body: serviceRows.map((row) => serviceRow(row, money)).map((s) => [s.name, s.category, s.rate, s.unit, s.status]),
      fontSize: 7,
      widths: [],
      valueColumns: [2],
      striped: true,
    });
  } else if (topServiceRows.length > 0) {
    breakPast(220);
    heading('Top Services', 12);
    y += 2;
    for (const s of topServiceRows.slice(0, 5)) {
      w.font('bold', 8, STRONG);
      w.text(s.name, M, y);
      w.font('normal', 8, MUTED);
      w.text(money(s.value), right - 20, y);
      y += 5;
    }
    y += 5;
  }
  const totalServices = serviceTotal(services);
  if (services && totalServices !== undefined) {
    breakPast(240);
    heading('Services Summary', 10);
    lines([`Total Services: ${totalServices}`, `Module Status: ${services.enabled === false ? 'Disabled' : 'Enabled'}`], 5);
  }

  const flags = riskFlags(report);
  if (flags.length > 0) {
    breakPast(225);
    y += 6;
    heading('Risk Flags', 12, [180, 83, 9]);
    w.font('normal', 8, BODY);
    for (const flag of flags) {
      if (y > w.pageHeight - 30) {
        w.addPage();
        y = NEW_PAGE_TOP;
      }
      y += 2;
      w.font('normal', 8, BODY);
      w.text('•', M, y);
      for (const line of w.wrap(flag, textWidth - 5)) {
        w.text(line, M + 4, y);
        y += 4;
      }
    }
  }

  // Footer on every page, once all content is in place.
  const stamp = stampOf(now);
  for (let page = 1; page <= w.pageCount(); page++) {
    w.goToPage(page);
    w.line(M, w.pageHeight - 14, right, w.pageHeight - 14, RULE, 0.3);
    w.font('normal', 7, FAINT);
    w.text(`Page ${page}`, M, w.pageHeight - 10);
    w.font('bold', 7, MUTED);
    w.text('Vessra Business Intelligence', w.pageWidth / 2 - 20, w.pageHeight - 10);
    w.font('normal', 7, FAINT);
    w.text(stamp, right - 30, w.pageHeight - 10);
  }
}
