// The referral programme end to end: a link, a visitor who registers through it, a charge the
// operator records, the commission, a payout within the balance and one above it, and the
// operator marking the payout paid.
import { execFileSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expect, newUser, test, type Service } from '../harness/fixtures';
import { serviceExe } from '../harness/paths';

function operator(service: Service, ...args: string[]): string {
  return execFileSync(serviceExe, [...args, '--db', service.dbFile, '--data', service.dataDir], {
    encoding: 'utf8',
    env: {
      ...process.env,
      ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
    },
  });
}

const card = (page: Page, label: string) => page.getByTestId(`affiliate-card-${label}`);

async function registerThroughSignup(page: Page, user: ReturnType<typeof newUser>) {
  await page.getByPlaceholder('Enter your first name').fill(user.firstName);
  await page.getByPlaceholder('Enter your last name').fill(user.lastName);
  await page.getByPlaceholder('Enter your email address').fill(user.email);
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByPlaceholder('Enter your company name').fill(user.companyName);
  const native = page.locator('select').filter({ has: page.locator('option', { hasText: '1-10 employees' }) });
  if (await native.count()) await native.first().selectOption({ label: '1-10 employees' });
  else {
    await page.getByRole('combobox').filter({ hasText: 'Select company size' }).click();
    await page.getByRole('option', { name: '1-10 employees' }).click();
  }
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByPlaceholder('Create a password').fill(user.password);
  await page.getByPlaceholder('Confirm your password').fill(user.password);
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByRole('checkbox').check();
  await page.getByRole('button', { name: 'Create Account' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
}

test('a referral link earns commission that is paid out', async ({ signedIn, service, browser }) => {
  const { page } = signedIn;
  await page.goto('/affiliates');
  await expect(page.getByRole('heading', { name: 'Affiliates', level: 1 })).toBeVisible();
  await expect(page.getByText('No links yet. Create your first one above.')).toBeVisible();
  await page.getByRole('button', { name: 'Generate link' }).click();
  await expect(page.getByText('Affiliate link generated')).toBeVisible();
  const codeCell = page.getByRole('row').nth(1).getByRole('cell').first();
  await expect(codeCell).toHaveText(/^[A-Za-z0-9_-]{16}$/);
  const code = (await codeCell.textContent())!.trim();

  // A new visitor in a browser of their own opens the link and registers.
  const visitorContext = await browser.newContext({ baseURL: service.baseUrl });
  const visitor = await visitorContext.newPage();
  const referred = newUser('referred');
  await visitor.goto(`/signup?aff=${code}`);
  await registerThroughSignup(visitor, referred);
  // The code is used up: the next sign-up in that browser, without a link, refers nobody.
  await visitor.getByRole('button', { name: 'User menu' }).click();
  await visitor.getByRole('menuitem', { name: 'Logout' }).click();
  await expect(visitor).toHaveURL(/\/login$/);
  await visitor.goto('/signup');
  await registerThroughSignup(visitor, newUser('unreferred'));
  await visitorContext.close();

  const charged = operator(
    service,
    'charge',
    '--account',
    referred.email,
    '--amount',
    '199.00',
    '--description',
    'March subscription',
  );
  expect(charged).toContain('39.80 ZAR credited');

  await page.reload();
  await expect(card(page, 'Clicks')).toContainText('1');
  await expect(card(page, 'Conversions')).toContainText('1');
  await expect(card(page, 'Balance')).toContainText(/39[.,]80/);
  await expect(card(page, 'Commission')).toContainText('20.0%');
  const linkRow = page.getByRole('row', { name: new RegExp(code) });
  await expect(linkRow.getByRole('cell').nth(2)).toHaveText('1');
  await expect(linkRow.getByRole('cell').nth(3)).toHaveText('1');

  await page.getByRole('tab', { name: 'Earnings' }).click();
  const earning = page.getByRole('row', {
    name: new RegExp(referred.lastName),
  });
  await expect(earning).toContainText(/39[.,]80/);
  await expect(earning).toContainText('commission');

  await page.getByRole('tab', { name: 'Request Payouts' }).click();
  await page.getByLabel('Amount (R)').fill('50,00');
  await page.getByRole('button', { name: 'Request', exact: true }).click();
  await expect(page.getByText('Failed to request payout')).toBeVisible();
  await expect(page.getByText(/more than your available balance/)).toBeVisible();
  await expect(page.getByText(/Available: .*39[.,]80/)).toBeVisible();

  await page.getByLabel('Amount (R)').fill('25');
  await page.getByLabel('Method').selectOption('paypal');
  await page.getByLabel('Destination (optional)').fill('payouts@example.test');
  await page.getByRole('button', { name: 'Request', exact: true }).click();
  await expect(page.getByText('Payout requested')).toBeVisible();
  await expect(page.getByText(/Available: .*14[.,]80/)).toBeVisible();
  await expect(page.getByLabel('Amount (R)')).toHaveValue('');
  const payoutRow = page.getByRole('row', { name: /payouts@example\.test/ });
  await expect(payoutRow).toContainText('PAYPAL');
  await expect(payoutRow).toContainText('pending');

  const listed = operator(service, 'payouts', '--list', '--status', 'pending');
  const line = listed.split('\n').find((l) => l.includes('payouts@example.test'));
  expect(line).toBeDefined();
  operator(service, 'payouts', '--pay', line!.split('\t')[0]);

  await page.reload();
  await page.getByRole('tab', { name: 'Request Payouts' }).click();
  const paid = page.getByRole('row', { name: /payouts@example\.test/ });
  await expect(paid).toContainText('paid');
  await expect(paid.getByRole('cell').last()).not.toHaveText('-');
  await expect(card(page, 'Balance')).toContainText(/14[.,]80/);
});

test('the campaign link builder adds the campaign to the share address', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/affiliates');
  await page.getByRole('tab', { name: 'Marketing Material' }).click();
  await expect(page.getByText('No links yet. Create one from the Links tab to start generating marketing URLs.')).toBeVisible();
  await page.getByRole('tab', { name: 'Links' }).click();
  await page.getByRole('button', { name: 'Generate link' }).click();
  await expect(page.getByRole('row')).toHaveCount(2);
  await page.getByRole('tab', { name: 'Marketing Material' }).click();
  await page.getByLabel('utm_source').fill('mail');
  const code = await page.getByLabel('Link code').inputValue();
  await expect(page.getByLabel('Generated link')).toHaveValue(new RegExp(`/signup\\?aff=${code}&utm_source=mail$`));
  await expect(page.getByRole('img', { name: 'Marketing 1' })).toHaveAttribute('src', /\/assets\/marketing\/Marketing%201\.svg$/);
});
