// The peer of the service's invoice PDF: headless Chromium printing the same invoice (its lines,
// parties and totals from the service's own reply) to an A4 PDF. One warm-up, then the median of
// twenty prints, in milliseconds. Usage: node invoice-pdf-chromium.mjs INVOICE_JSON_FILE
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const fromE2e = createRequire(path.join(here, '../../e2e/package.json'));
const playwright = await import(pathToFileURL(fromE2e.resolve('playwright')).href);
const chromium = playwright.chromium ?? playwright.default.chromium;

const invoice = JSON.parse(readFileSync(process.argv[2], 'utf8')).data.invoice;
const escape = (text) => String(text ?? '').replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const rows = (invoice.items ?? [])
  .map((item) => `<tr><td>${escape(item.description)}</td><td>${escape(item.quantity)}</td><td>R ${escape(item.unit_price)}</td><td>R ${escape(item.total)}</td></tr>`)
  .join('');
const html = `<!doctype html><html><head><meta charset="utf-8"><style>
  body { font-family: 'DejaVu Sans', sans-serif; font-size: 10pt; margin: 20mm; }
  table { width: 100%; border-collapse: collapse; } td, th { border-bottom: 1px solid #ccc; padding: 4px; text-align: left; }
  h1 { font-size: 20pt; } .totals td { border: none; text-align: right; }
</style></head><body>
  <h1>Tax Invoice ${escape(invoice.invoice_number)}</h1>
  <p>Bill to: ${escape(invoice.client_name)} ${escape(invoice.client_company)}<br>Issued ${escape(invoice.issue_date)}, due ${escape(invoice.due_date)}</p>
  <table><tr><th>Description</th><th>Qty</th><th>Unit price</th><th>Amount</th></tr>${rows}</table>
  <table class="totals"><tr><td>Subtotal R ${escape(invoice.subtotal)}</td></tr><tr><td>VAT R ${escape(invoice.tax_amount)}</td></tr>
  <tr><td><b>Total R ${escape(invoice.total_amount)}</b></td></tr></table>
</body></html>`;

const browser = await chromium.launch({
  executablePath: process.env.VESSRA_E2E_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const page = await browser.newPage();
  const print = async () => {
    await page.setContent(html);
    return page.pdf({ format: 'A4' });
  };
  await print();
  const times = [];
  for (let i = 0; i < 20; i++) {
    const start = performance.now();
    const pdf = await print();
    times.push(performance.now() - start);
    if (pdf.length < 1000) throw new Error('Chromium printed no PDF');
  }
  times.sort((a, b) => a - b);
  console.log(times[10].toFixed(2));
} finally {
  await browser.close();
}
