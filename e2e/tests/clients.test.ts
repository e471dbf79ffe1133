// Clients through the UI: four-step create, search and filter, edit, confirmed removal; and a
// stranger to the portfolio sees none of it.
import { expect, newUser, test } from '../harness/fixtures';

test('add a client in four steps, find it, edit it, remove it', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/clients');
  await expect(page.getByRole('heading', { name: 'Clients', level: 1 })).toBeVisible();
  await expect(page.getByTestId('client-card-Total Clients')).toContainText('0');

  await page.getByRole('button', { name: 'Add Client' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog.getByRole('button', { name: 'Next Step' })).toBeDisabled();
  await dialog.getByLabel('First Name').fill('Lerato');
  await dialog.getByLabel('Last Name').fill('Mokoena');
  await dialog.getByLabel('Email Address').fill('lerato@example.test');
  await dialog.getByLabel('Phone Number').fill('0821234567');
  await dialog.getByRole('button', { name: 'Next Step' }).click();
  await dialog.getByLabel('Company Name').fill('Smith Industries');
  await dialog.getByRole('button', { name: 'Next Step' }).click();
  await dialog.getByLabel('Street Address').fill('12 Loop Street');
  await dialog.getByLabel('City').fill('Cape Town');
  await dialog.getByLabel('Province').fill('Western Cape');
  await dialog.getByLabel('Postal Code').fill('8001');
  await expect(dialog.getByLabel('Country')).toHaveValue('South Africa');
  await dialog.getByRole('button', { name: 'Next Step' }).click();
  await dialog.getByLabel('Payment Terms').selectOption('60');
  await dialog.getByLabel('Notes').fill('VIP');
  await dialog.getByRole('button', { name: 'Create Client' }).click();
  await expect(dialog).toBeHidden();

  const row = page.getByRole('row', { name: /Lerato Mokoena/ });
  await expect(row).toContainText('Smith Industries');
  await expect(row).toContainText('Active');
  await expect(page.getByTestId('client-card-Total Clients')).toContainText('1');

  // Search reaches the company; the status filter hides active clients under "Inactive".
  const search = page.getByPlaceholder('Search clients…');
  await search.fill('smi');
  await expect(row).toBeVisible();
  await search.fill('nobody-by-this-name');
  await expect(page.getByText('No clients match your search.')).toBeVisible();
  await search.fill('');
  await page.getByRole('button', { name: 'Inactive', exact: true }).click();
  await expect(page.getByText('No clients match your search.')).toBeVisible();
  await page.getByRole('button', { name: 'Active', exact: true }).click();
  await expect(row).toBeVisible();

  // Edit: the dialog starts from the stored client.
  await row.getByRole('button', { name: 'Actions for Lerato Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'Edit Client' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Client' });
  await expect(edit.getByText('Step 1 of 4')).toBeVisible();
  await expect(edit.getByLabel('First Name')).toHaveValue('Lerato');
  await edit.getByLabel('Phone Number').fill('0831112222');
  for (let step = 1; step < 4; step += 1) await edit.getByRole('button', { name: 'Next', exact: true }).click();
  await expect(edit.getByLabel('Payment Terms')).toHaveValue('60');
  await edit.getByRole('button', { name: 'Update Client' }).click();
  await expect(edit).toBeHidden();
  await expect(row).toContainText('0831112222');

  await page.reload();
  await expect(page.getByRole('row', { name: /Lerato Mokoena/ })).toContainText('0831112222');

  // Removal asks first; cancelling keeps the client.
  await page.getByRole('button', { name: 'Actions for Lerato Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'Remove' }).click();
  const confirm = page.getByRole('dialog', { name: 'Remove client?' });
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByRole('row', { name: /Lerato Mokoena/ })).toBeVisible();
  await page.getByRole('button', { name: 'Actions for Lerato Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'Remove' }).click();
  await confirm.getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByRole('row', { name: /Lerato Mokoena/ })).toHaveCount(0);
  await page.reload();
  await expect(page.getByText('No clients match your search.')).toBeVisible();
});

test('a user outside the portfolio cannot read or add its clients', async ({ service, registeredUser }) => {
  const { session } = registeredUser;
  const portfolioId = session.portfolio.id;
  await service.api.expectOk('POST', `/portfolios/${portfolioId}/clients`, {
    first_name: 'Private', last_name: 'Person', email: 'private@example.test', company: 'Hidden Co',
    address: 'a', city: 'b', state: 'c', zip_code: 'd', country: 'South Africa', payment_terms: 30, notes: '',
  }, session.tokens.access_token);

  const stranger = await service.api.register(newUser('stranger'));
  const token = stranger.tokens.access_token;
  for (const [method, path] of [
    ['GET', `/portfolios/${portfolioId}/clients`],
    ['GET', `/portfolios/${portfolioId}/clients/overview?portfolio_id=${portfolioId}`],
    ['GET', `/portfolios/${portfolioId}/tax/rates?portfolio_id=${portfolioId}`],
    ['GET', `/portfolios/${portfolioId}/products`],
    ['GET', `/portfolios/${portfolioId}/products/categories`],
    ['POST', `/portfolios/${portfolioId}/clients`],
  ] as const) {
    const { status, json } = await service.api.call(method, path, method === 'POST' ? { first_name: 'X' } : undefined, token);
    expect([403, 404], `${method} ${path}`).toContain(status);
    expect(JSON.stringify(json)).not.toContain('Hidden Co');
  }
});
