// The ledger through the UI: the baseline chart from the wizard, a batch of expense, income and
// transfer rows, the allocated list with one journal's lines edited, the CSV export, and a
// repeated submit that posts nothing twice.
import { readFile } from 'node:fs/promises';
import type { Locator, Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

async function choose(page: Page, row: Locator, chooser: string, account: string): Promise<void> {
  await row.getByRole('button', { name: chooser, exact: true }).click();
  await page.getByRole('option', { name: account, exact: true }).click();
}

test('baseline accounts, a batch, an edited journal and the export', async ({ signedIn, service }) => {
  test.setTimeout(180_000);
  const { page, session } = signedIn;

  await page.goto('/bookkeeping/accounts/wizard');
  await expect(page.getByRole('heading', { name: 'Generic Accounts Wizard', level: 1 })).toBeVisible();
  await expect(page.getByText('Baseline Chart (0 created)')).toBeVisible();
  await page.getByRole('button', { name: 'Create Selected' }).click();
  await expect(page.getByRole('button', { name: 'All Created' })).toBeVisible({
    timeout: 90_000,
  });
  await expect(page.getByText('Created 63 / 63')).toBeVisible();
  // The baseline chart already holds every account the documents post to.
  await page.goto('/bookkeeping/posting-settings');
  await expect(page.getByText(/Nothing posts yet/)).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Missing accounts' })).toHaveCount(0);

  await page.goto('/bookkeeping/accounts');
  await expect(page.getByRole('heading', { name: 'Chart of Accounts', level: 1 })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Cost of Sales (1)' })).toBeVisible();
  await expect(page.getByRole('row', { name: /Cost Of Goods Sold/ })).toContainText('5117');
  await expectNoSeriousA11yViolations(page, 'chart of accounts with the baseline set');

  await page.goto('/bookkeeping/transactions/batch');
  await expect(page.getByRole('heading', { name: 'Batch Transactions', level: 1 })).toBeVisible();
  await page.getByLabel('Auto-clear successes').first().uncheck();
  const rows = page.getByTestId('batch-row');

  await page.getByLabel('Description 1').fill('Office paper');
  await page.getByLabel('Amount 1').fill('150');
  await choose(page, rows.nth(0), 'Paid From', 'Bank Account');
  await choose(page, rows.nth(0), 'Select Category', 'Office Supplies Expense');

  await page.getByRole('button', { name: 'Add Row' }).click();
  await page.getByLabel('Description 2').fill('Consulting fee');
  await page.getByLabel('Type 2').selectOption('income');
  await page.getByLabel('Amount 2').fill('1200');
  await choose(page, rows.nth(1), 'Deposit To', 'Bank Account');
  await choose(page, rows.nth(1), 'Income Cat', 'Service Revenue');

  await page.getByRole('button', { name: 'Add Row' }).click();
  await page.getByLabel('Description 3').fill('Float to petty cash');
  await page.getByLabel('Type 3').selectOption('transfer');
  await page.getByLabel('Amount 3').fill('50');
  await choose(page, rows.nth(2), 'From', 'Bank Account');
  await choose(page, rows.nth(2), 'To', 'Petty Cash');
  // Money in, money out and transfers are totalled apart, never added together.
  await expect(page.getByTestId('batch-total-moneyIn')).toHaveText('1200.00');
  await expect(page.getByTestId('batch-total-moneyOut')).toHaveText('150.00');
  await expect(page.getByTestId('batch-total-transfers')).toHaveText('50.00');
  // At 1 280 px the type and the whole amount stay readable.
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.getByLabel('Amount 1').fill('149.99');
  for (const label of ['Type 1', 'Amount 1'])
    expect((await page.getByLabel(label).boundingBox())?.width ?? 0).toBeGreaterThanOrEqual(110);
  await page.getByLabel('Amount 1').fill('150');

  await page.getByRole('button', { name: 'Submit All' }).click();
  await expect(page.getByText('Submitted 3/3 transactions')).toBeVisible();
  await expect(rows.filter({ hasText: /Created \(id: \d+, lines: 2\)/ })).toHaveCount(3);
  await expectNoSeriousA11yViolations(page, 'batch with posted rows');
  // The rows stay on screen as posted; submitting again sends nothing.
  await page.getByRole('button', { name: 'Submit All' }).click();
  await expect(page.getByText('No new transactions to submit')).toBeVisible();

  await page.goto('/bookkeeping/transactions/allocated');
  await expect(page.getByRole('heading', { name: 'Transactions (3)' })).toBeVisible();
  const paper = page.getByTestId('transaction-row').filter({ hasText: 'Office paper' });
  await paper.getByRole('button', { name: 'Edit' }).click();
  await expect(page.getByText('Editing lines')).toBeVisible();
  await expect(page.getByLabel('Line 1 debit')).toHaveValue('150');
  await page.getByLabel('Line 1 debit').fill('175');
  await page.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Debits and credits must balance')).toBeVisible();
  await page.getByLabel('Line 2 credit').fill('175');
  await page.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Editing lines')).toBeHidden();
  await page.reload();
  await expect(page.getByTestId('transaction-row').filter({ hasText: 'Office paper' })).toContainText('175.00');
  await page.getByTestId('transaction-row').first().getByRole('button', { name: 'Expand' }).click();
  await expectNoSeriousA11yViolations(page, 'allocated list with lines');

  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export' }).click();
  await page.getByRole('menuitem', { name: 'CSV' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('transactions.csv');
  const csv = await readFile(await file.path(), 'utf8');
  expect(csv.split('\r\n')[0]).toBe('ID,Date,Description,Reference,Debits,Credits,Status,Lines');
  for (const description of ['Office paper', 'Consulting fee', 'Float to petty cash']) expect(csv).toContain(description);

  // The service's own figures: 1200 in, 175 and 50 out of the bank; nothing posted twice.
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}/bookkeeping`;
  const get = async <T>(path: string) => (await service.api.expectOk('GET', `${base}${path}`, undefined, token)).data as T;
  expect((await get<{ total: number }>('/transactions')).total).toBe(3);
  const { accounts } = await get<{
    accounts: { account_name: string; current_balance: string }[];
  }>('/accounts');
  expect(accounts.find((a) => a.account_name === 'Bank Account')?.current_balance).toBe('975.00');
  const totals = await get<{ trial_balance: { difference: string } }>('/balances');
  expect(totals.trial_balance.difference).toBe('0.00');
});

test('a refused account deletion is shown and keeps the account', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}/bookkeeping`;
  const ids: number[] = [];
  for (const [code, name, type] of [
    ['1100', 'Bank Account', 'asset'],
    ['6118', 'Rent Expense', 'expense'],
  ]) {
    const reply = await service.api.expectOk(
      'POST',
      `${base}/accounts`,
      { account_code: code, account_name: name, account_type: type },
      token,
    );
    ids.push((reply.data as { account: { id: number } }).account.id);
  }
  await service.api.expectOk(
    'POST',
    `${base}/transactions`,
    {
      transaction_date: '2026-03-01',
      description: 'Rent',
      status: 'allocated',
      entries: [
        { account_id: ids[1], debit_amount: 900, credit_amount: 0 },
        { account_id: ids[0], debit_amount: 0, credit_amount: 900 },
      ],
    },
    token,
  );

  await page.goto('/bookkeeping/accounts');
  await page.getByRole('button', { name: 'Actions for Bank Account' }).click();
  await page.getByRole('menuitem', { name: 'Delete Account' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete Account' });
  await expect(confirm).toContainText(
    'Are you sure you want to delete account "Bank Account" (1100)? This action cannot be undone.',
  );
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(confirm.getByRole('alert')).toContainText('has postings');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await page.reload();
  await expect(page.getByRole('row', { name: /Bank Account/ })).toBeVisible();
});
