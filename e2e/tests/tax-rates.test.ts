// Tax rates through the UI: create, refuse a duplicate code and a percentage over 100, move the
// default, confirmed deletion, and all of it after a reload.
import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';

async function createRate(page: Page, fields: { name: string; code?: string; percentage: string; isDefault?: boolean }) {
  await page.getByRole('button', { name: 'New rate' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create Tax Rate' });
  await dialog.getByLabel('Name', { exact: true }).fill(fields.name);
  if (fields.code) await dialog.getByLabel('Code (optional)').fill(fields.code);
  await dialog.getByLabel('Percentage').fill(fields.percentage);
  if (fields.isDefault) await dialog.getByLabel('Set as default').check();
  await dialog.getByRole('button', { name: 'Create' }).click();
  return dialog;
}

test('add tax rates, keep one default, refuse bad input, delete with confirmation', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/billing/tax');
  await expect(page.getByRole('heading', { name: 'Tax Rates', level: 1 })).toBeVisible();

  await expect(await createRate(page, { name: 'Standard', code: 'VAT', percentage: '15', isDefault: true })).toBeHidden();
  const standard = page.getByRole('row', { name: /Standard/ });
  await expect(standard).toContainText('VAT');
  await expect(standard).toContainText('15');
  await expect(standard.getByRole('cell').nth(3)).toHaveText('Yes');

  // A duplicate code and a percentage over 100 are refused; the dialog keeps what was typed.
  const duplicate = await createRate(page, { name: 'Again', code: 'VAT', percentage: '14' });
  await expect(duplicate.getByText('A tax rate with the code "VAT" already exists in this portfolio.')).toBeVisible();
  await duplicate.getByLabel('Code (optional)').fill('');
  await duplicate.getByLabel('Percentage').fill('150');
  await duplicate.getByRole('button', { name: 'Create' }).click();
  await expect(duplicate.getByRole('alert')).toHaveText('Percentage must be between 0 and 100');
  await duplicate.getByRole('button', { name: 'Cancel' }).click();

  await expect(await createRate(page, { name: 'Zero rated', code: 'ZR', percentage: '0' })).toBeHidden();
  const zero = page.getByRole('row', { name: /Zero rated/ });
  await expect(zero.getByRole('cell').nth(3)).toHaveText('No');

  // Making another rate the default takes the flag from the first: one default at a time.
  await zero.getByRole('button', { name: 'Edit' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Tax Rate' });
  await edit.getByLabel('Default', { exact: true }).check();
  await edit.getByRole('button', { name: 'Save' }).click();
  await expect(edit).toBeHidden();
  await expect(zero.getByRole('cell').nth(3)).toHaveText('Yes');
  await expect(standard.getByRole('cell').nth(3)).toHaveText('No');

  await page.getByPlaceholder('Search by name or code').fill('va');
  await expect(standard).toBeVisible();
  await expect(zero).toHaveCount(0);
  await page.getByPlaceholder('Search by name or code').fill('');

  await page.reload();
  await expect(page.getByRole('row', { name: /Zero rated/ }).getByRole('cell').nth(3)).toHaveText('Yes');

  // Deleting asks first.
  await page.getByRole('row', { name: /Standard/ }).getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete tax rate?' });
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('row', { name: /Standard/ })).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('row', { name: /Zero rated/ })).toBeVisible();
  await expect(page.getByRole('row', { name: /Standard/ })).toHaveCount(0);
});
