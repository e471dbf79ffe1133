// Keyboard-first work: the command palette goes to views, starts quick actions and opens records the
// service's search finds; the help overlay lists the shortcuts; lists page with Alt+arrows.
import { expect, test } from '../harness/fixtures';

test('the palette finds a client by e-mail and opens it; views and actions by name', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const client = await service.api.expectOk(
    'POST',
    `${base}/clients`,
    { first_name: 'Thandi', last_name: 'Mokoena', email: 'thandi.mokoena@example.co.za', company: 'Mokoena Holdings' },
    token,
  );
  const clientId = (client.data as { client: { id: number } }).client.id;

  await page.goto('/dashboard');
  await expect(page.getByRole('heading', { name: /Welcome Back/ })).toBeVisible();
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Go to or search' });
  const input = palette.getByRole('combobox');
  await input.fill('thandi.mokoena@');
  const record = palette.getByRole('option', { name: /Thandi Mokoena/ });
  await expect(record).toContainText('Client · Mokoena Holdings');
  await input.press('Enter');
  await expect(page).toHaveURL(new RegExp(`/clients/${clientId}$`));
  await page.reload();
  await expect(page.getByText('Mokoena Holdings').first()).toBeVisible();

  // A view by name, with the keyboard only.
  await page.keyboard.press('Control+k');
  await input.fill('trial bal');
  await expect(palette.getByRole('option').first()).toHaveText('Bookkeeping › Trial Balance');
  await input.press('Enter');
  await expect(page).toHaveURL(/\/bookkeeping\/trial-balance$/);

  // Alt+N opens the create actions; ArrowDown picks the second.
  await page.locator('body').press('Alt+n');
  await expect(input).toHaveValue('new ');
  await input.press('ArrowDown');
  await expect(palette.getByRole('option', { selected: true })).toHaveText('New invoice');
  await input.press('Enter');
  await expect(page).toHaveURL(/\/create-invoice$/);

  // The top bar's search button opens the same palette; Escape closes it.
  await page.getByRole('button', { name: 'Search' }).click();
  await expect(palette).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(palette).toBeHidden();

  await page.locator('body').press('?');
  const help = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
  await expect(help.getByRole('row', { name: /Ctrl\+K/ })).toContainText('search records');
  await page.keyboard.press('Escape');
  await expect(help).toBeHidden();
});
