// With the service out of reach the app says so: a view whose code cannot be fetched shows a
// message and a way to try again instead of a blank page, and a list that cannot be read is not
// shown as empty.
import { expect, test } from '../harness/fixtures';

test('an unreachable service is said in words, never shown as missing data or a blank page', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/dashboard');
  await expect(page.getByRole('heading', { name: /Welcome Back/ })).toBeVisible();

  // The trial balance's code and every request to the service now fail.
  await page.route(/\/assets\/TrialBalanceView[^/]*\.js$/, (route) => route.abort('connectionrefused'));
  await page.route('**/business-api/**', (route) => route.abort('connectionrefused'));
  await page.keyboard.press('Control+k');
  const input = page.getByRole('dialog', { name: 'Go to or search' }).getByRole('combobox');
  await input.fill('trial bal');
  await input.press('Enter');
  await expect(page.getByRole('alert').filter({ hasText: 'This view could not be opened' })).toBeVisible();

  await page.keyboard.press('Control+k');
  await input.fill('portfolios');
  await input.press('Enter');
  await expect(page).toHaveURL(/\/portfolios$/);
  const failed = page.getByRole('alert').filter({ hasText: 'The Vessra service cannot be reached' });
  await expect(failed).toBeVisible();
  await expect(page.getByText('No portfolios found')).toHaveCount(0);

  // Back in reach, "Retry" reads the list.
  await page.unroute('**/business-api/**');
  await failed.getByRole('button', { name: 'Retry' }).click();
  await expect(page.getByRole('row').nth(1)).toBeVisible();
  await expect(failed).toHaveCount(0);
});
