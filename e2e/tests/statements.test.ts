// A bank statement imported through the batch view and posted, then the trial balance, profit
// and loss and balance sheet over it; each statement's PDF downloaded and read, one e-mailed;
// and the financial year set up from the bookkeeping overview.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';
import { waitForMail } from '../harness/outbox';

async function pdfText(page: Page, name: string): Promise<{ file: string; text: string }> {
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download PDF' }).click();
  const download = await downloading;
  const file = test.info().outputPath(name);
  await download.saveAs(file);
  return { file: download.suggestedFilename(), text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }) };
}

test('import a statement, post it, and read the statements', async ({ signedIn, service }) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const books = `/portfolios/${session.portfolio.id}/bookkeeping`;
  for (const [code, name, type] of [
    ['1100', 'Bank Account', 'asset'],
    ['4100', 'Sales', 'revenue'],
    ['6100', 'Rent Expense', 'expense'],
  ])
    await service.api.expectOk('POST', `${books}/accounts`, { account_code: code, account_name: name, account_type: type }, token);

  // Both rows are dated today (the business's Johannesburg date): in this year's statements and
  // never in the future, on any day of the year. One in day/month/year order, one in ISO order.
  const today = new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Johannesburg' }).format(new Date());
  const [year, month, day] = today.split('-');
  const csv = [
    'Date,description,amount,category_account',
    `${day}/${month}/${year},Consulting income,"1,500.00",sales`,
    `${today},Office rent,-400.00,Rent Expense`,
    `${year}-02-30,Impossible day,10.00,Sales`,
  ].join('\r\n');

  await page.goto('/bookkeeping/transactions/batch');
  await page.getByRole('button', { name: 'Import CSV' }).click();
  const dialog = page.getByRole('dialog', { name: 'Import Transactions (CSV)' });
  await dialog.getByLabel('CSV file').setInputFiles({ name: 'statement.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await expect(dialog.getByTestId('import-file')).toContainText('Headers: 4 · Rows: 3');
  await dialog.getByRole('combobox', { name: /^Date \*/ }).selectOption('Date');
  await expect(dialog.getByTestId('import-summary')).toHaveText('3 rows in range (1-3 of 3) · 2 valid · 1 with issues');
  await expect(dialog.getByTestId('import-preview-row').nth(2)).toContainText('date invalid');
  await dialog.getByRole('button', { name: 'Import 2 Valid' }).click();
  await expect(dialog).toBeHidden();

  const rows = page.getByTestId('batch-row');
  await expect(rows).toHaveCount(2);
  await expect(page.getByLabel('Description 1')).toHaveValue('Consulting income');
  await expect(page.getByLabel('Type 2')).toHaveValue('expense');
  await expect(page.getByTestId('batch-total-moneyIn')).toHaveText('1500.00');
  await expect(page.getByTestId('batch-total-moneyOut')).toHaveText('400.00');
  await page.getByRole('button', { name: 'Submit All' }).click();
  await expect(page.getByText('Submitted 2/2 transactions')).toBeVisible();

  // The same statement again: both rows are now flagged as already imported.
  await page.getByRole('button', { name: 'Import CSV' }).click();
  await dialog.getByLabel('CSV file').setInputFiles({ name: 'statement.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await dialog.getByRole('combobox', { name: /^Date \*/ }).selectOption('Date');
  await expect(dialog.getByTestId('import-summary')).toHaveText('3 rows in range (1-3 of 3) · 0 valid · 3 with issues');
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  await page.goto('/bookkeeping/trial-balance');
  await expect(page.getByTestId('trial-status')).toHaveText('Balanced');
  await expect(page.getByTestId('trial-debits')).toHaveText(/1\s500,00/);
  const trial = await pdfText(page, 'trial.pdf');
  expect(trial.file).toMatch(/^trial-balance_\d+_\d{4}-\d{2}-\d{2}\.pdf$/);
  expect(trial.text).toContain('Trial Balance');
  expect(trial.text).toMatch(/Totals\s+R 1 500\.00\s+R 1 500\.00/);

  await page.goto('/bookkeeping/profit-loss');
  await page.getByLabel('Select period').selectOption('this-year');
  const matrix = page.getByTestId('pl-matrix');
  await expect(matrix.getByRole('row', { name: /^Sales/ })).toContainText(/1\s500,00/);
  await expect(matrix.getByRole('row', { name: /^Rent Expense/ })).toContainText(/400,00/);
  await expect(page.getByTestId('pl-analysis')).toContainText('73.3%');
  const pl = await pdfText(page, 'pl.pdf');
  expect(pl.text).toContain('Profit & Loss Statement');
  expect(pl.text).toMatch(/Net Income\s+R 1 100\.00/);

  await page.goto('/bookkeeping/balance-sheet');
  await expect(page.getByTestId('balance-status')).toHaveText('Balanced');
  await expect(page.getByTestId('liabilities-and-equity')).toContainText(/1\s100,00/);
  await page.reload();
  await expect(page.getByTestId('balance-status')).toHaveText('Balanced');
  const sheet = await pdfText(page, 'sheet.pdf');
  expect(sheet.text).toContain('Balance Sheet');
  expect(sheet.text).toMatch(/Total Assets\s+R 1 100\.00/);

  await page.getByRole('button', { name: 'Email PDF' }).click();
  const mail = page.getByRole('dialog', { name: 'Send Balance Sheet' });
  await mail.getByRole('button', { name: 'Send Email' }).click();
  await expect(mail.getByText('Please enter recipient email')).toBeVisible();
  await mail.getByLabel('Recipient Email').fill('cfo@example.test');
  await mail.getByLabel('Recipient Name (optional)').fill('CFO');
  await mail.getByRole('button', { name: 'Send Email' }).click();
  await expect(mail).toBeHidden();
  const sent = await waitForMail(service.dataDir, 'cfo@example.test');
  expect(sent.headers.subject).toContain('Balance Sheet');
  expect(sent.text).toContain('Please find attached the Balance Sheet');
  expect(readFileSync(sent.file, 'utf8')).toMatch(/Content-Type: application\/pdf; name="balance-sheet_\d{4}-\d{2}-\d{2}\.pdf"/);
});

test('set up the financial year from the overview', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/bookkeeping');
  const dialog = page.getByRole('dialog', { name: 'Set up Financial Year' });
  await expect(dialog).toBeVisible();
  await dialog.getByLabel('Start month').selectOption('3');
  const year = new Date().getFullYear();
  await expect(dialog).toContainText(`Will create period: 01 Mar ${year}`);
  await dialog.getByRole('button', { name: 'Set up FY' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Financial period saved')).toBeVisible();
  await expect(page.getByText('No FY set')).toBeHidden();
  await expect(page.getByText(/Conflicting period exists: \d{4} \(\d{4}-03-01 → \d{4}-02-2\d\)/)).toBeVisible();

  // Setting the same year up again changes its period rather than adding a second one.
  await page.reload();
  await expect(dialog).toBeHidden();
  await page.getByLabel('Start month').selectOption('1');
  await page.getByRole('button', { name: 'Set up FY' }).click();
  await expect(page.getByText('Financial period saved')).toBeVisible();
  await expect(page.getByText(`Conflicting period exists: ${year} (${year}-01-01 → ${year}-12-31)`)).toBeVisible();
});
