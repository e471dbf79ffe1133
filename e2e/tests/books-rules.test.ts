// The books' own rules through the UI: a manual journal entry over three lines and its reversal,
// each linked to the other; and the closing date set by the owner, after which a back-dated entry
// is refused with the date named and nothing is posted.
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

async function fillLine(page: Page, n: number, account: string, side: 'debit' | 'credit', amount: string) {
  await page.getByLabel(`Line ${n} account`).selectOption({ label: account });
  await page.getByLabel(`Line ${n} ${side}`).fill(amount);
}

test('a journal entry, its reversal, and closed books refusing a back-dated entry', async ({ signedIn, service }) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}/bookkeeping`;
  for (const [code, name, type, active] of [
    ['1100', 'Bank Account', 'asset', true],
    ['2300', 'Owner Loan', 'liability', true],
    ['3100', 'Owner Capital', 'equity', true],
    ['1900', 'Old Savings', 'asset', false],
  ] as const)
    await service.api.expectOk(
      'POST',
      `${base}/accounts`,
      {
        account_code: code,
        account_name: name,
        account_type: type,
        is_active: active,
      },
      token,
    );
  const today = new Intl.DateTimeFormat('en-CA', {
    timeZone: 'Africa/Johannesburg',
  }).format(new Date());
  const year = today.slice(0, 4);
  await service.api.expectOk(
    'POST',
    `${base}/financial-periods`,
    {
      year: Number(year),
      period_name: year,
      start_date: `${year}-01-01`,
      end_date: `${year}-12-31`,
    },
    token,
  );

  await page.goto('/bookkeeping/journal');
  await expect(page.getByRole('heading', { name: 'Journal Entry', level: 1 })).toBeVisible();
  // An inactive account is not offered.
  await expect(page.getByLabel('Line 1 account').locator('option', { hasText: 'Old Savings' })).toHaveCount(0);
  await page.getByLabel('Reference').fill('CAP-1');
  await page.getByLabel('Narration *').fill('Owner funds the business');
  await page.getByRole('button', { name: 'Add line' }).click();
  await fillLine(page, 1, '1100 - Bank Account', 'debit', '15000');
  await fillLine(page, 2, '3100 - Owner Capital', 'credit', '10000');
  await fillLine(page, 3, '2300 - Owner Loan', 'credit', '4000');
  await page.getByRole('button', { name: 'Post entry' }).click();
  await expect(page.getByRole('alert')).toHaveText('Debits and credits must balance');
  await page.getByLabel('Line 3 credit').fill('5000');
  await expectNoSeriousA11yViolations(page, 'journal entry');
  await page.getByRole('button', { name: 'Post entry' }).click();

  await expect(page.getByRole('heading', { name: /^Transaction \d+$/ })).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('detail-line')).toHaveCount(3);
  await expect(page.getByText('Source: Manual entry')).toBeVisible();
  const originalUrl = page.url();
  await expectNoSeriousA11yViolations(page, 'transaction details');

  await page.getByRole('button', { name: 'Reverse' }).click();
  await page.getByLabel('Reversal date').fill(today);
  await page.getByRole('button', { name: 'Post reversal' }).click();
  await expect(page.getByRole('link', { name: /^Reversal of transaction \d+$/ })).toBeVisible();
  await page.reload();
  await expect(page.getByText('Changed only through its source')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Reverse' })).toHaveCount(0);
  await page.getByRole('link', { name: /^Reversal of transaction \d+$/ }).click();
  await expect(page).toHaveURL(originalUrl);
  await expect(page.getByTestId('reversed-by')).toBeVisible();

  // The list names each entry's source; the reversal offers no edit.
  await page.goto('/bookkeeping/transactions/allocated');
  const reversalRow = page.getByTestId('transaction-row').filter({ hasText: 'REV-CAP-1' });
  await expect(reversalRow).toContainText('Reversal of transaction');
  await expect(reversalRow.getByRole('button', { name: 'Edit' })).toHaveCount(0);
  await expectNoSeriousA11yViolations(page, 'allocated list with sources');

  // The owner closes the books up to today; it stays after a reload.
  await page.goto('/bookkeeping');
  await expect(page.getByTestId('current-fy')).toContainText(`Current financial year: FY${year}`);
  await expect(page.getByTestId('books-closed-through')).toHaveText('The books are open: no closing date is set.');
  await page.getByLabel('Closing date').fill(today);
  await page.getByRole('button', { name: 'Save closing date' }).click();
  await page.reload();
  await expect(page.getByTestId('books-closed-through')).toContainText('Closed up to');
  await expectNoSeriousA11yViolations(page, 'overview with the closing date');
  await page.evaluate(() => window.localStorage.setItem('clickup-theme', 'dark'));
  await page.reload();
  await expect(page.locator('html')).toHaveClass(/\bdark\b/);
  await expectNoSeriousA11yViolations(page, 'overview with the closing date (dark)');

  await page.goto('/bookkeeping/journal');
  await page.getByLabel('Date *').fill(today);
  await page.getByLabel('Narration *').fill('Late adjustment');
  await fillLine(page, 1, '1100 - Bank Account', 'debit', '10');
  await fillLine(page, 2, '3100 - Owner Capital', 'credit', '10');
  await page.getByRole('button', { name: 'Post entry' }).click();
  await expect(page.getByRole('alert')).toContainText(`The books are closed up to ${today}`);
  await expectNoSeriousA11yViolations(page, 'journal entry refused (dark)');
  const { total } = (await service.api.expectOk('GET', `${base}/transactions`, undefined, token)).data as {
    total: number;
  };
  expect(total).toBe(2);
});

test('opening balances, then closing last year into retained earnings', async ({ signedIn, service }) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}/bookkeeping`;
  const ids: Record<string, number> = {};
  for (const [code, name, type] of [
    ['1100', 'Bank Account', 'asset'],
    ['4100', 'Sales', 'revenue'],
  ] as const) {
    const reply = await service.api.expectOk(
      'POST',
      `${base}/accounts`,
      { account_code: code, account_name: name, account_type: type },
      token,
    );
    ids[name] = (reply.data as { account: { id: number } }).account.id;
  }
  const today = new Intl.DateTimeFormat('en-CA', {
    timeZone: 'Africa/Johannesburg',
  }).format(new Date());
  const thisYear = Number(today.slice(0, 4));
  const last = String(thisYear - 1);
  for (const year of [last, String(thisYear)])
    await service.api.expectOk(
      'POST',
      `${base}/financial-periods`,
      {
        year: Number(year),
        period_name: year,
        start_date: `${year}-01-01`,
        end_date: `${year}-12-31`,
      },
      token,
    );

  await page.goto('/bookkeeping/opening-balances');
  await expect(page.getByRole('heading', { name: 'Opening Balances', level: 1 })).toBeVisible();
  await page.getByLabel('Date *').fill(`${last}-01-01`);
  await page.getByLabel('Line 1 account').selectOption({ label: '1100 - Bank Account' });
  await page.getByLabel('Line 1 debit').fill('1000');
  await expect(page.getByTestId('opening-difference')).toContainText('(credit)');
  await expectNoSeriousA11yViolations(page, 'opening balances');
  await page.getByRole('button', { name: 'Post opening balances' }).click();
  await expect(page.getByText('Source: Opening balances')).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('detail-line').filter({ hasText: 'Opening Balance Equity' })).toContainText('1 000,00');

  await service.api.expectOk(
    'POST',
    `${base}/transactions`,
    {
      transaction_date: `${last}-06-15`,
      description: 'Sale',
      entries: [
        { account_id: ids['Bank Account'], debit_amount: '500.00' },
        { account_id: ids['Sales'], credit_amount: '500.00' },
      ],
    },
    token,
  );

  await page.goto('/bookkeeping');
  await page.getByRole('button', { name: `Close FY${last}` }).click();
  await page.getByRole('button', { name: `Close FY${last} now` }).click();
  await expect(page.getByTestId('closed-years')).toContainText(`FY${last}`);
  await page.reload();
  await expect(page.getByTestId('closed-years')).toContainText(`FY${last}`);
  await expect(page.getByTestId('books-closed-through')).toContainText('Closed up to');
  // The cards read the statements: this year has no result yet; the bank's 1 500 is the net worth.
  await expect(page.getByTestId('overview-card-Net Income')).toContainText(/R\s0,00/);
  await expect(page.getByTestId('overview-card-Net Worth')).toContainText(/1\s500,00/);
  await expectNoSeriousA11yViolations(page, 'overview with a closed year');

  // The year's result now sits in a real retained earnings account, not a computed row.
  const sheet = (await service.api.expectOk('GET', `${base}/balance-sheet?as_of_date=${today}`, undefined, token)).data as {
    equity: { accounts: { account_name: string; amount: number }[] };
    is_balanced: boolean;
  };
  expect(sheet.is_balanced).toBe(true);
  expect(sheet.equity.accounts.find((a) => a.account_name === 'Retained Earnings')?.amount).toBe(500);
  expect(sheet.equity.accounts.some((a) => a.account_name === 'Retained Earnings (prior years)')).toBe(false);
  await page.goto('/bookkeeping/balance-sheet');
  await expect(page.getByRole('row', { name: /^Retained Earnings\b/ }).first()).toBeVisible();
});
