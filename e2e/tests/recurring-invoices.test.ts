// Recurring invoices through the UI: a monthly schedule started two months back makes one
// invoice for each due date at once; passes run again, and a second service started on the same
// books (its start-up pass catches up), make none twice; the history lists the invoices made.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { ServiceApi } from '../harness/api';
import { expect, test } from '../harness/fixtures';
import { serviceExe } from '../harness/paths';
import { freePort, startLogged, stop, waitForHttp } from '../harness/process';

/** The first day of the month `back` months before this one, in Johannesburg. */
function monthStart(back: number): string {
  const today = new Date(Date.now() + 2 * 3600_000).toISOString().slice(0, 10);
  const months = Number(today.slice(0, 4)) * 12 + Number(today.slice(5, 7)) - 1 - back;
  return `${Math.floor(months / 12)}-${String((months % 12) + 1).padStart(2, '0')}-01`;
}

test('a monthly recurring invoice makes one invoice per period, across passes and a second service', async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const client = (
    (await service.api.expectOk('POST', `${base}/clients`, { first_name: 'Naledi', last_name: 'Sithole' }, token)).data as {
      client: { id: number };
    }
  ).client.id;
  await service.api.expectOk(
    'POST',
    `${base}/invoices`,
    {
      client_id: client,
      invoice_number: 'HOSTING-1',
      issue_date: monthStart(3),
      due_date: monthStart(3),
      tax_rate: 15,
      items: [{ description: 'Hosting', quantity: 1, unit_price: 400 }],
    },
    token,
  );
  const invoiceTotal = async (api: ServiceApi) =>
    ((await api.expectOk('GET', `${base}/invoices?per_page=100`, undefined, token)).data as { pagination: { total: number } }).pagination
      .total;

  await page.goto('/billing/recurring');
  await expect(page.getByRole('heading', { name: 'Recurring Invoices', level: 1 })).toBeVisible();
  await expect(page.getByText('No recurring invoices yet.')).toBeVisible();
  await page.getByRole('button', { name: 'New recurring invoice' }).click();
  const dialog = page.getByRole('dialog', { name: 'New recurring invoice' });
  const choice = dialog.locator('#recurring-invoice option', { hasText: 'HOSTING-1' });
  await expect(choice).toHaveCount(1);
  await dialog.getByLabel('Invoice', { exact: true }).selectOption((await choice.getAttribute('value')) ?? '');
  await dialog.getByLabel('Frequency').selectOption('monthly');
  await dialog.getByLabel('Day of the month').fill('1');
  await dialog.getByLabel('Start date').fill(monthStart(2));
  await expectNoSeriousA11yViolations(page, 'new recurring invoice dialog');
  await dialog.getByRole('button', { name: 'Create schedule' }).click();
  await expect(page.getByText('3 invoices made').first()).toBeVisible();

  const row = page.getByRole('table', { name: 'Recurring invoices' }).getByRole('row').filter({ hasText: 'Repeats HOSTING-1' });
  await expect(row).toContainText('Naledi Sithole');
  await expect(row).toContainText('Monthly');
  await expect(row.getByRole('cell').nth(4)).toHaveText('3');
  expect(await invoiceTotal(service.api)).toBe(4);

  for (let pass = 0; pass < 2; pass += 1) {
    await page.getByRole('button', { name: 'Run due now' }).click();
    await expect(page.getByText('0 invoices made').first()).toBeVisible();
  }

  // A second service on the same books: its start-up pass catches up, and finds nothing to make.
  const port = await freePort();
  const second = startLogged(
    serviceExe,
    ['--port', String(port), '--db', service.dbFile, '--data', service.dataDir],
    { ...process.env, VESSRA_FAST_HASH: '1', ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0' },
    test.info().outputPath('second-service.log'),
  );
  try {
    await waitForHttp(`http://127.0.0.1:${port}/business-api/health`, second, 90_000);
    const api = new ServiceApi(`http://127.0.0.1:${port}`);
    const run = (await api.expectOk('POST', `${base}/recurring-invoices/run`, {}, token)).data as { pass: { invoices_made: number } };
    expect(run.pass.invoices_made).toBe(0);
    expect(await invoiceTotal(api)).toBe(4);
  } finally {
    await stop(second);
  }

  await page.reload();
  await page.getByRole('button', { name: 'History of Repeats HOSTING-1' }).click();
  const history = page.getByRole('table', { name: 'History of Repeats HOSTING-1' });
  await expect(history.getByRole('row')).toHaveCount(4);
  for (const back of [0, 1, 2]) await expect(history.getByRole('row').nth(back + 1)).toContainText('Draft made');
  for (const theme of ['light', 'dark']) {
    await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
    await expectNoSeriousA11yViolations(page, `recurring invoices with a history (${theme})`);
  }

  // Paused, and still paused after a reload.
  await page.getByRole('button', { name: 'Pause Repeats HOSTING-1' }).click();
  await expect(page.getByRole('button', { name: 'Resume Repeats HOSTING-1' })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('button', { name: 'Resume Repeats HOSTING-1' })).toBeVisible();
});
