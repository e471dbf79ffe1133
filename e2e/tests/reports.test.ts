// The report views over a seeded portfolio: each renders the service's figures, "Export PDF" saves
// a business report whose text holds its sections and figures, and the tax report's totals are
// the sum of the invoices' tax.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { ServiceApi } from '../harness/api';
import { expect, test } from '../harness/fixtures';

const localDate = (daysFromToday: number) => new Date(Date.now() + 2 * 3600_000 + daysFromToday * 86_400_000).toISOString().slice(0, 10);

async function seed(api: ServiceApi, token: string, portfolioId: string | number) {
  const base = `/portfolios/${portfolioId}`;
  const call = (method: string, path: string, body?: unknown) => api.expectOk(method, `${base}${path}`, body, token);
  const client = ((await call('POST', '/clients', { first_name: 'Sipho', last_name: 'Khumalo', company: 'Khumalo Traders' })).data as {
    client: { id: number };
  }).client.id;
  const serviceId = ((await call('POST', '/products', { name: 'Bookkeeping', unit_price: 800 })).data as { product: { id: number } }).product.id;
  const taxes: number[] = [];
  const invoice = async (number: string, status: string, issued: string, due: string, price: number) => {
    const made = (await call('POST', '/invoices', {
      client_id: client,
      invoice_number: number,
      status,
      issue_date: issued,
      due_date: due,
      tax_rate: 15,
      items: [{ description: 'Bookkeeping', quantity: 1, unit_price: price, service_id: serviceId }],
    })).data as { invoice: { id: number; tax_amount: string } };
    taxes.push(Number(made.invoice.tax_amount));
    return made.invoice.id;
  };
  const paid = await invoice('INV-R1', 'sent', localDate(-2), '2099-01-01', 1000);
  await invoice('INV-R2', 'sent', localDate(-20), localDate(-10), 600);
  await invoice('INV-R3', 'pending', localDate(-40), '2099-01-01', 300);
  await call('POST', `/invoices/${paid}/record-payment`, { amount: '1150.00', payment_date: localDate(-1), payment_method: 'eft' });
  return { taxes };
}

async function exportText(page: Page, prefix: string): Promise<string> {
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export PDF' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toMatch(new RegExp(`^${prefix}-report-\\d{4}-\\d{2}-\\d{2}\\.pdf$`));
  const file = test.info().outputPath(download.suggestedFilename());
  await download.saveAs(file);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

test('each report renders the seeded figures and exports a business report PDF', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  await seed(service.api, session.tokens.access_token, session.portfolio.id);

  await page.goto('/reports/revenue');
  await expect(page.getByRole('heading', { name: 'Revenue Report', level: 1 })).toBeVisible();
  // The last 30 days hold INV-R1 and INV-R2: 1150 + 690 billed, 690 outstanding and overdue.
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Total Billed' })).toContainText(/1\s?840/);
  await expect(page.getByTestId('outstanding-ratio')).toHaveText('38%');
  const revenuePdf = await exportText(page, 'revenue');
  // The report names whose it is and which period it covers.
  expect(revenuePdf).toMatch(new RegExp(`${session.portfolio.name} · \\d{2} \\w{3} \\d{4} – \\d{2} \\w{3} \\d{4}`));
  for (const text of ['Revenue Report', 'Key Metrics', 'Revenue Summary', 'Outstanding Ratio', 'Invoices Summary', 'Healthy: Maintain current follow-up cadence.', 'Page 1', 'Vessra Business Intelligence'])
    expect(revenuePdf).toContain(text);
  expect(revenuePdf.replace(/[\s\u00a0\u202f]/g, '')).toMatch(/1,?840[.,]00/);

  // The same figures as CSV, and the previous period beside them.
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Total Billed' })).toContainText('previous period');
  const csvDownload = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export CSV' }).click();
  const csv = await csvDownload;
  expect(csv.suggestedFilename()).toMatch(/^revenue-report-\d{4}-\d{2}-\d{2}\.csv$/);
  const csvFile = test.info().outputPath(csv.suggestedFilename());
  await csv.saveAs(csvFile);
  expect(readFileSync(csvFile, 'utf8')).toContain('revenue,total_billed,1840.00');

  // A wider period brings in INV-R3.
  await page.getByRole('button', { name: 'last 90d' }).click();
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Total Billed' })).toContainText(/2\s?185/);

  await page.goto('/reports/invoices');
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Overdue Count' })).toContainText('1');
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Overdue %' })).toContainText('50%');
  const invoicesPdf = await exportText(page, 'invoices');
  for (const text of ['Invoices Report', 'Invoice Status Breakdown', 'Monthly Trend (Last 12)', 'Overdue Invoices']) expect(invoicesPdf).toContain(text);

  await page.goto('/reports/clients');
  await expect(page.getByTestId('top-clients')).toContainText('Khumalo Traders');
  expect(await exportText(page, 'clients')).toContain('Top Clients (1)');

  await page.goto('/reports/services');
  await expect(page.getByTestId('services-table')).toContainText('Bookkeeping');
  const servicesPdf = await exportText(page, 'services');
  for (const text of ['Services Report', 'Services (1)', 'Services Summary', 'Total Services: 1']) expect(servicesPdf).toContain(text);

  // A custom period with nothing in it.
  await page.goto('/reports/revenue');
  await page.getByLabel('From', { exact: true }).fill('2001-01-01');
  await page.getByLabel('To', { exact: true }).fill('2001-01-31');
  await page.getByRole('button', { name: 'Apply' }).click();
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Total Billed' })).toContainText(/0[.,]00/);
});

test('the tax report files invoices by their own date, and its totals are the sum of their tax', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const { taxes } = await seed(service.api, session.tokens.access_token, session.portfolio.id);
  const total = taxes.reduce((a, b) => a + b, 0);
  await page.goto('/reports/tax');
  await expect(page.getByRole('heading', { name: 'Tax Reports', level: 1 })).toBeVisible();
  // All three were typed in today; dated 2, 20 and 40 days ago, only those dates place them.
  await page.getByLabel('Start Date').fill(localDate(0));
  await page.getByLabel('End Date').fill(localDate(0));
  await page.getByRole('button', { name: 'Apply' }).click();
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Invoices' })).toContainText('0');
  await page.getByLabel('Start Date').fill(localDate(-40));
  await page.getByRole('button', { name: 'Apply' }).click();
  const tax = page.getByTestId('report-figure').filter({ hasText: 'Total Tax' });
  await expect(tax).toContainText(new RegExp(total.toFixed(2).replace('.', '[.,]')));
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Invoices' })).toContainText('3');
  await expect(page.getByTestId('tax-items')).toContainText('INV-R3');
  await page.reload();
  await expect(page.getByTestId('report-figure').filter({ hasText: 'Total Tax' })).toBeVisible();
});

test('a report the service refuses shows its error and offers no export', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.route('**/report/clients**', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ success: false, message: 'Report store offline' }) }),
  );
  await page.goto('/reports/clients');
  await expect(page.getByRole('alert')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Export PDF' })).toBeDisabled();
});
