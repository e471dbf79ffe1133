// The service catalogue through the UI: groups, entries, archive and restore, paging, confirmed
// deletes, and all of it after a reload.
import { expect, test } from '../harness/fixtures';

test('add a group and services, archive and restore, delete with confirmation', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/services');
  await expect(page.getByRole('heading', { name: 'Services & Products', level: 1 })).toBeVisible();
  await expect(page.getByText('No products')).toBeVisible();

  await page.getByRole('button', { name: 'Add Group' }).click();
  const groupDialog = page.getByRole('dialog', { name: 'New Service Group' });
  await expect(groupDialog.getByRole('button', { name: 'Create' })).toBeDisabled();
  await groupDialog.getByLabel('Name', { exact: true }).fill('Design');
  await groupDialog.getByLabel('Description').fill('Brand work');
  await groupDialog.getByRole('button', { name: 'Create' }).click();
  await expect(groupDialog.getByText('Category created')).toBeVisible();
  await expect(groupDialog).toBeHidden();
  await expect(page.getByRole('tab', { name: /Design/ })).toBeVisible();

  await page.getByRole('button', { name: 'Add Service' }).click();
  const entryDialog = page.getByRole('dialog', { name: 'New Product / Service' });
  await entryDialog.getByLabel('Name', { exact: true }).fill('Logo design');
  await entryDialog.getByLabel('Unit Price').fill('1500');
  await entryDialog.getByLabel('Category', { exact: true }).selectOption({ label: 'Design' });
  await entryDialog.getByLabel('SKU').fill('DES-1');
  await entryDialog.getByRole('button', { name: 'Create' }).click();
  await expect(entryDialog.getByText('Product created')).toBeVisible();
  await expect(entryDialog).toBeHidden();

  await page.getByRole('button', { name: 'Add Service' }).click();
  await entryDialog.getByLabel('Name', { exact: true }).fill('Hosting');
  await entryDialog.getByLabel('Unit Price').fill('10');
  await entryDialog.getByLabel('Currency').selectOption('USD');
  await entryDialog.getByLabel('Billing Type').selectOption('recurring');
  await entryDialog.getByLabel('Billing Period').selectOption('yearly');
  await entryDialog.getByRole('button', { name: 'Create' }).click();
  await expect(entryDialog).toBeHidden();

  // Rand and dollar prices are totalled apart.
  await expect(page.getByText(/R\s?1\s?500,00/).first()).toBeVisible();
  await expect(page.getByText(/US\$\s?10,00|\$10,00|USD/).first()).toBeVisible();

  // The group section starts collapsed; the ungrouped one open.
  const hosting = page.getByRole('row', { name: /Hosting/ });
  await expect(hosting).toContainText('Recurring / yearly');
  await page.getByRole('button', { name: /Design/ }).first().click();
  await expect(page.getByRole('row', { name: /Logo design/ })).toContainText('DES-1');

  // Archive and restore flip the status in place.
  await hosting.getByRole('button', { name: 'Actions for Hosting' }).click();
  await page.getByRole('menuitem', { name: 'Archive' }).click();
  await expect(hosting).toContainText('Inactive');
  await page.getByLabel('Status').selectOption('inactive');
  await expect(page.getByRole('row', { name: /Logo design/ })).toHaveCount(0);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await hosting.getByRole('button', { name: 'Actions for Hosting' }).click();
  await page.getByRole('menuitem', { name: 'Restore' }).click();
  await expect(hosting).toContainText('Active');

  await page.reload();
  await expect(page.getByRole('row', { name: /Hosting/ })).toContainText('Active');
  await expect(page.getByRole('tab', { name: /Design/ })).toBeVisible();

  // Deleting an entry and a group asks first.
  await page.getByRole('row', { name: /Hosting/ }).getByRole('button', { name: 'Actions for Hosting' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  await page.getByRole('dialog', { name: 'Delete product?' }).getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('row', { name: /Hosting/ })).toHaveCount(0);

  await page.getByRole('button', { name: 'Delete Design' }).click();
  const confirmGroup = page.getByRole('dialog', { name: 'Delete category?' });
  await expect(confirmGroup.getByText('Products linked may lose their category.')).toBeVisible();
  await confirmGroup.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('tab', { name: /Design/ })).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('tab', { name: /Design/ })).toHaveCount(0);
});

test('page through a long catalogue', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  let totalPages = 1;
  for (let made = 0; totalPages < 2 && made < 120; made += 1) {
    await service.api.expectOk('POST', `/portfolios/${portfolioId}/products`, {
      name: `Item ${String(made).padStart(3, '0')}`, description: '', unit_price: made, currency: 'ZAR', billing_type: 'one_off', is_active: 1,
    }, token);
    if (made % 5 === 4) {
      const listing = await service.api.expectOk('GET', `/portfolios/${portfolioId}/products?page=1`, undefined, token);
      const data = listing.data as { pagination?: { total_pages?: number } } | undefined;
      totalPages = Number(data?.pagination?.total_pages ?? 1);
    }
  }
  expect(totalPages).toBeGreaterThan(1);

  await page.goto('/services');
  await expect(page.getByText(new RegExp(`^Page 1 of ${totalPages} • \\d+ total$`))).toBeVisible();
  await expect(page.getByRole('button', { name: 'Prev' })).toBeDisabled();
  await page.getByRole('button', { name: 'Next' }).click();
  await expect(page.getByText(new RegExp(`^Page 2 of ${totalPages} • `))).toBeVisible();
  await page.getByRole('button', { name: 'Prev' }).click();
  await expect(page.getByText(/^Page 1 of /)).toBeVisible();
});
