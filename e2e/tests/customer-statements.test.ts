// Aged debtors and client statements through the UI: the buckets of a client's open invoices,
// the drill-down, the statement PDF showing the same buckets, the statement by mail, "Send
// statements" for everyone owing, and the CSV export.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { readOutbox } from '../harness/outbox';

const localDate = (daysFromToday: number) =>
  new Date(Date.now() + 2 * 3600_000 + daysFromToday * 86_400_000).toISOString().slice(0, 10);
const plain = (text: string) => text.replace(/[\s\u00a0\u202f]/g, '');

async function download(page: Page, button: string): Promise<string> {
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: button }).click();
  const file = test.info().outputPath((await downloading).suggestedFilename());
  await (await downloading).saveAs(file);
  return file;
}

test('aged debtors show a client\'s open balances by age, and their statement carries the same buckets', async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  const base = `/portfolios/${session.portfolio.id}`;
  const call = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `${base}${path}`, body, session.tokens.access_token);
  const client = (
    (await call('POST', '/clients', { first_name: 'Lerato', last_name: 'Dube', email: 'lerato@example.co.za' })).data as {
      client: { id: number };
    }
  ).client.id;
  const invoice = async (number: string, issued: number, due: number, price: number) =>
    (
      (await call('POST', '/invoices', {
        client_id: client,
        invoice_number: number,
        status: 'sent',
        issue_date: localDate(issued),
        due_date: localDate(due),
        tax_rate: 15,
        items: [{ description: 'Consulting', quantity: 1, unit_price: price }],
      })).data as { invoice: { id: number } }
    ).invoice.id;
  // STM-1: R 1 150 less R 150 paid, 45 days late -> R 1 000 in 31-60; STM-2: R 230 not yet due.
  const late = await invoice('STM-1', -60, -45, 1000);
  await invoice('STM-2', -5, 25, 200);
  await call('POST', `/invoices/${late}/record-payment`, { amount: '150.00', payment_date: localDate(-30), payment_method: 'eft' });

  await page.goto('/reports/aged-debtors');
  await expect(page.getByRole('heading', { name: 'Aged Debtors', level: 1 })).toBeVisible();
  const table = page.getByRole('table', { name: 'Aged debtors' });
  const row = table.getByRole('row').filter({ hasText: 'Lerato Dube' });
  await expect(row).toBeVisible();
  expect(plain(await row.innerText())).toContain('1000,00');
  expect(plain(await row.innerText())).toContain('1230,00');
  await expect(page.getByRole('region', { name: 'Ageing totals' })).toContainText('31–60 days');

  // Drill down to the client's open invoices, oldest due first.
  await page.getByRole('button', { name: 'Open invoices of Lerato Dube' }).click();
  const invoices = page.getByRole('table', { name: 'Open invoices of Lerato Dube' });
  await expect(invoices.getByRole('row').nth(1)).toContainText('STM-1');
  await expect(invoices.getByRole('row').nth(1)).toContainText('45');
  await expect(invoices.getByRole('row').nth(2)).toContainText('STM-2');
  for (const theme of ['light', 'dark']) {
    await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
    await expectNoSeriousA11yViolations(page, `aged debtors with a drill-down (${theme})`);
  }

  const pdf = execFileSync('pdftotext', ['-layout', await download(page, 'Statement PDF'), '-'], { encoding: 'utf8' });
  for (const text of ['Statement', 'Lerato Dube', 'STM-1', 'STM-2', 'Current', '1-30 days', '31-60 days', '120+ days', 'R 1 000,00', 'R 230,00', 'R 1 230,00'])
    expect(pdf).toContain(text);

  await page.getByRole('button', { name: 'E-mail statement' }).click();
  await expect(page.getByText('Statement sent to lerato@example.co.za')).toBeVisible();
  await expect.poll(() => readOutbox(service.dataDir).filter((m) => m.headers.to?.includes('lerato@example.co.za')).length).toBe(1);

  const csv = fs.readFileSync(await download(page, 'Export CSV'), 'utf8');
  expect(csv).toContain('Client,E-mail,Open invoices,Current,1–30 days,31–60 days');
  expect(csv).toContain('Lerato Dube,lerato@example.co.za,2,230.00,0.00,1000.00,0.00,0.00,0.00,1230.00');

  await page.getByRole('button', { name: 'Send statements' }).click();
  const dialog = page.getByRole('dialog', { name: 'Send statements' });
  await expectNoSeriousA11yViolations(page, 'send statements dialog');
  await dialog.getByRole('button', { name: 'Send' }).click();
  await expect(page.getByText('1 statement sent')).toBeVisible();
  await expect.poll(() => readOutbox(service.dataDir).filter((m) => m.headers.to?.includes('lerato@example.co.za')).length).toBe(2);

  // The figures are the service's: a reload shows them again.
  await page.reload();
  await expect(page.getByRole('table', { name: 'Aged debtors' }).getByRole('row').filter({ hasText: 'Lerato Dube' })).toBeVisible();
});
