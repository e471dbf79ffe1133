// Bundled for the browser by document.mjs: a report long enough for ten pages, timed from the
// writer's creation to the finished PDF.
import { createPdfWriter } from '@/sales/documents/pdfWriter';
import { layoutBusinessReport } from '@/sales/documents/reportLayout';

const months = Array.from({ length: 12 }, (_, i) => ({ ym: `2025-${String(i + 1).padStart(2, '0')}`, c: 40 + i, amount: 1000 * (i + 1) }));
const report = {
  generated_at: '2025-06-15T10:00:00Z',
  sections: {
    revenue: { total_billed: '250000.00', total_paid: '150000.00', outstanding: '100000.00', overdue: '20000.00', outstanding_ratio_pct: 40 },
    clients: {
      total_clients: 120,
      clients_with_overdue_invoices: 9,
      top_clients: Array.from({ length: 60 }, (_, i) => ({ id: i, name: `Client ${i}`, revenue: 10000 - i })),
    },
    invoices: {
      by_status: { draft: { count: 5, amount: 100 }, sent: { count: 20, amount: 2000 }, paid: { count: 80, amount: 9000 }, overdue: { count: 9, amount: 900 } },
      overdue: { count: 9, amount: 900 },
      monthly_last_12: months,
    },
    services: {
      total_services: 190,
      list: Array.from({ length: 190 }, (_, i) => ({ id: i, name: `Service ${i}`, category: 'General', rate: 100 + i, unit: 'hour', is_active: i % 5 !== 0 })),
    },
    risk_flags: Array.from({ length: 20 }, (_, i) => `Attention point ${i}: follow up on the invoices that remain unpaid past their due date.`),
  },
};

declare global {
  interface Window {
    benchReport: () => Promise<{ ms: number; pages: number; bytes: number }>;
  }
}

window.benchReport = async () => {
  const started = performance.now();
  const writer = await createPdfWriter();
  layoutBusinessReport(writer, { title: 'Services Report', report, logoPng: null, now: new Date() });
  const blob = writer.output();
  return { ms: performance.now() - started, pages: writer.pageCount(), bytes: blob.size };
};
