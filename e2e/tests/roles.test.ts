// Roles through the UI: a new role starts with nothing, "Select All" and "Clear All" change every
// shown key in one request, and the result is still there after a reload.
import type { Page, Request } from '@playwright/test';
import { expect, test } from '../harness/fixtures';

async function selectRole(page: Page, name: string) {
  await page.getByRole('listitem').filter({ hasText: name }).getByRole('button', { name: 'Select' }).click();
  await expect(page.getByText(`Configure permissions for ${name}`)).toBeVisible();
}

test('a new role starts empty; Select All and Clear All are one request each', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/settings/roles');
  await page.getByLabel('Name', { exact: true }).fill('Clerk');
  await page.getByRole('button', { name: 'Create Role' }).click();
  await expect(page.getByText('Role created')).toBeVisible();
  await selectRole(page, 'Clerk');
  const switches = page.getByRole('switch', { name: /^Allow / });
  await expect(switches.first()).toBeVisible();
  for (const item of await switches.all()) await expect(item).not.toBeChecked();

  const sent: Request[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && /\/roles\/\d+\/permissions/.test(r.url())) sent.push(r);
  });
  await page.getByRole('button', { name: 'Select All', exact: true }).click();
  await expect(switches.first()).toBeChecked();
  expect(sent.map((r) => new URL(r.url()).pathname.split('/').pop())).toEqual(['bulk']);

  await page.reload();
  await selectRole(page, 'Clerk');
  for (const item of await switches.all()) await expect(item).toBeChecked();

  sent.length = 0;
  await page.getByRole('button', { name: 'Clear All', exact: true }).click();
  await expect(switches.first()).not.toBeChecked();
  expect(sent).toHaveLength(1);
  await page.reload();
  await selectRole(page, 'Clerk');
  for (const item of await switches.all()) await expect(item).not.toBeChecked();
});

test('a role started from the Sales template holds sales work and no books', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/settings/roles');
  await page.getByLabel('Start from').selectOption('sales');
  await page.getByLabel('Name', { exact: true }).fill('Counter staff');
  await page.getByRole('button', { name: 'Create Role' }).click();
  await expect(page.getByText('Role created')).toBeVisible();
  await page.reload();
  await selectRole(page, 'Counter staff');
  for (const [key, allowed] of [
    ['Invoice.create', true],
    ['Bookkeeping.view', false],
  ] as const) {
    await page.getByLabel('Search permissions').fill(key);
    const group = page.getByRole('button', {
      name: new RegExp(`^${key.split('.')[0]} \\(`),
    });
    if ((await group.getAttribute('aria-expanded')) !== 'true') await group.click();
    const toggle = page.getByRole('switch', { name: `Allow ${key}` });
    if (allowed) await expect(toggle).toBeChecked();
    else await expect(toggle).not.toBeChecked();
  }
});
