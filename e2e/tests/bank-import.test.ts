// A bank statement imported through the service: a bank account added, a two-month FNB export
// (title lines above its table) read into it and previewed, committed once; the same file again
// shows every line as already imported; the lines stay after a reload.
import path from 'node:path';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { repoRoot } from '../harness/paths';

const FNB = path.join(repoRoot, 'service/tests/fixtures/bank/fnb.csv');

test('a two-month statement into a chosen bank account, once', async ({ signedIn }) => {
  const { page } = signedIn;

  await page.goto('/bookkeeping/bank-accounts');
  await expect(page.getByRole('heading', { name: 'Bank accounts', level: 1 })).toBeVisible();
  await page.getByRole('button', { name: 'Add bank account' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add bank account' });
  await dialog.getByLabel('Name').fill('Savings pocket');
  await dialog.getByLabel('Kind').selectOption('savings');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(dialog).toBeHidden();
  await page.getByRole('button', { name: 'Add bank account' }).click();
  await dialog.getByLabel('Name').fill('FNB Business Cheque');
  await dialog.getByLabel('Bank', { exact: true }).fill('FNB');
  await dialog.getByLabel('Account number').fill('62812345678');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('row', { name: /FNB Business Cheque/ })).toContainText('62812345678');
  await expectNoSeriousA11yViolations(page, 'bank accounts');

  await page.getByRole('button', { name: 'Import statement' }).click();
  await expect(page.getByRole('heading', { name: 'Import bank statement', level: 1 })).toBeVisible();
  const readStatement = async () => {
    await page.getByLabel('Bank account').selectOption({ label: 'FNB Business Cheque (62812345678)' });
    await page.getByLabel('File').setInputFiles(FNB);
    await page.getByRole('button', { name: 'Read statement' }).click();
  };
  await readStatement();
  const summary = page.getByTestId('import-summary');
  await expect(summary).toContainText('into FNB Business Cheque');
  await expect(summary).toContainText('FNB: 7 lines, 7 to import, 0 with problems, 0 already imported');
  const amounts = page.getByTestId('import-amount');
  await expect(amounts).toHaveCount(7);
  // Money out stays money out: the first purchase is negative, the payment received positive.
  await expect(amounts.nth(0)).toContainText('-');
  await expect(amounts.nth(1)).not.toContainText('-');
  await expect(page.getByLabel('Dates')).toHaveValue('dmy');
  await expectNoSeriousA11yViolations(page, 'staged statement');

  await page.getByRole('button', { name: 'Import 7 lines' }).click();
  await expect(page.getByTestId('import-result')).toContainText('Imported 7 lines');

  // The same file again: every line is known, nothing is left to import.
  await readStatement();
  await expect(summary).toContainText('7 lines, 0 to import, 0 with problems, 7 already imported');
  await expect(page.getByRole('button', { name: 'Import 0 lines' })).toBeDisabled();

  await page.goto('/bookkeeping/bank-accounts');
  await page.getByRole('link', { name: 'FNB Business Cheque' }).click();
  await expect(page.getByRole('heading', { name: 'FNB Business Cheque', level: 1 })).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('bank-line-description')).toHaveCount(7);
  await expect(page.getByTestId('bank-line-description').first()).toHaveText('POS PURCHASE WOOLWORTHS SANDTON');
  await page.getByLabel('Show').selectOption('unmatched');
  await expect(page.getByTestId('bank-line-description')).toHaveCount(7);
  await expectNoSeriousA11yViolations(page, 'bank account lines');

  // A line allocated, then the allocation undone: the posting is reversed and the line is open again.
  await page.getByLabel('Show').selectOption('');
  const first = 'POS PURCHASE WOOLWORTHS SANDTON';
  const row = page.getByRole('row').filter({ hasText: first }).first();
  await row.getByLabel(`Account for ${first}`).selectOption({ index: 1 });
  await row.getByRole('button', { name: 'Allocate' }).click();
  const undo = row.getByRole('button', { name: `Undo the allocation of ${first}` });
  await expect(undo).toBeVisible();
  await page.reload();
  await undo.click();
  await expect(row.getByLabel(`Account for ${first}`)).toBeVisible();
  await page.reload();
  await expect(row.getByLabel(`Account for ${first}`)).toBeVisible();
});
