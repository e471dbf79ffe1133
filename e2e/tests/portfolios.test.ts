// Portfolios through the UI: four-step create with a logo, edit, switch, reload, typed deletion.
import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';

// A 4×4 PNG in the brand colour.
const LOGO = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGOQ9imDIwbiOABhsw3RVytogAAAAABJRU5ErkJggg==',
  'base64',
);

async function createPortfolioThroughDialog(page: Page, name: string) {
  await page.getByRole('button', { name: 'New Portfolio' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create New Portfolio' });
  await dialog.getByLabel('Portfolio Name').fill(name);
  await expect(dialog.getByLabel('Trading Name')).toHaveValue(name);
  await expect(dialog.getByRole('button', { name: 'Next Step' })).toBeDisabled();
  await dialog.getByLabel('Industry').selectOption('Technology');
  await dialog.getByLabel('Registration Date').fill('2024-03-01');
  await dialog.getByRole('button', { name: 'Next Step' }).click();

  await expect(dialog.getByText('Contact Information')).toBeVisible();
  await dialog.getByLabel('Phone Number').fill('+27123456789');
  await dialog.getByLabel('Email Address').fill('hello@example.test');
  await dialog.getByRole('button', { name: 'Next Step' }).click();

  await expect(dialog.getByText('Address Information')).toBeVisible();
  await dialog.getByLabel('Street Address').fill('1 Bree Street');
  await dialog.getByLabel('City').fill('Cape Town');
  await dialog.getByLabel('Province').selectOption('Western Cape');
  await dialog.getByLabel('Postal Code').fill('8001');
  await expect(dialog.getByLabel('Country')).toHaveValue('South Africa');
  await dialog.getByRole('button', { name: 'Next Step' }).click();

  await expect(dialog.getByText('Preferences & Settings')).toBeVisible();
  await dialog.getByLabel('Logo (PNG/JPG/WebP, max 5MB)').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: LOGO });
  await expect(dialog.getByText('Selected: logo.png (0.1 KB)')).toBeVisible();
  await expect(dialog.getByAltText('Logo preview')).toBeVisible();
  await dialog.getByRole('button', { name: 'Create Portfolio' }).click();
  await expect(dialog).toBeHidden();
}

test('create a business with a logo, edit its trading name, switch to it, delete it', async ({ signedIn }) => {
  const { page, user } = signedIn;
  const name = `Karoo Ventures ${Date.now().toString(36)}`;
  await page.goto('/portfolios');
  await expect(page.getByText('1 portfolio • Manage your business portfolios')).toBeVisible();

  await createPortfolioThroughDialog(page, name);
  const row = page.getByRole('row', { name: new RegExp(name) });
  await expect(row).toBeVisible();
  await expect(page.getByText('2 portfolios • Manage your business portfolios')).toBeVisible();
  // The stored logo is served back from the public file base.
  const logo = row.locator('img');
  await expect(logo).toBeVisible();
  await expect.poll(() => logo.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(4);

  // It is offered in the switcher.
  const switcher = page.getByTestId('portfolio-switcher');
  await switcher.click();
  await expect(page.getByRole('menuitem', { name: new RegExp(name) })).toBeVisible();
  await page.keyboard.press('Escape');

  // Edit the trading name only.
  await row.getByRole('button', { name: `Actions for ${name}` }).click();
  await page.getByRole('menuitem', { name: 'Edit Portfolio' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Portfolio' });
  await expect(edit.getByText('Step 1 of 4')).toBeVisible();
  await edit.getByLabel('Trading Name').fill(`${name} Trading`);
  for (let step = 1; step < 4; step += 1) await edit.getByRole('button', { name: 'Next', exact: true }).click();
  await expect(edit.getByText('Current logo')).toBeVisible();
  await edit.getByRole('button', { name: 'Update Portfolio' }).click();
  await expect(edit).toBeHidden();

  // Switch to it: the top bar shows the new trading name.
  await switcher.click();
  await page.getByRole('menuitem', { name: new RegExp(`${name} Trading`) }).click();
  await expect(switcher).toContainText(`${name} Trading`);

  // Everything is still there after a reload; the details view shows the record.
  await page.reload();
  await expect(switcher).toContainText(`${name} Trading`);
  await page.getByRole('row', { name: new RegExp(name) }).getByText(name, { exact: true }).click();
  await expect(page).toHaveURL(/\/portfolios\/\d+$/);
  await expect(page.getByRole('heading', { name })).toBeVisible();
  await expect(page.getByText('Financial Summary')).toBeVisible();
  await expect(page.getByText('No recent activity')).toBeVisible();

  // Deleting the current portfolio needs the typed word and moves the session to the one left.
  await page.goto('/portfolios');
  await page.getByRole('row', { name: new RegExp(name) }).getByRole('button', { name: `Actions for ${name}` }).click();
  await page.getByRole('menuitem', { name: 'Delete Portfolio' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete portfolio' });
  const deleteButton = confirm.getByRole('button', { name: 'Delete', exact: true });
  await expect(deleteButton).toBeDisabled();
  await confirm.getByPlaceholder('Type delete to confirm').fill(' DELETE ');
  await deleteButton.click();
  await expect(confirm).toBeHidden();
  await expect(page.getByRole('row', { name: new RegExp(name) })).toHaveCount(0);
  await expect(switcher).toContainText(user.companyName);
  await page.reload();
  await expect(page.getByText('1 portfolio • Manage your business portfolios')).toBeVisible();
});
