// The application frame: not-found view, portfolio switcher, theme and density.
import { expect, signInThroughUi, test } from '../harness/fixtures';

test('an unknown path shows the not-found view', async ({ page }) => {
  await page.goto('/no/such/page');
  await expect(page.getByRole('heading', { name: '404' })).toBeVisible();
  await expect(page.getByText('Oops! Page not found')).toBeVisible();
  await page.getByRole('link', { name: 'Return to Home' }).click();
  // Home is guarded: signed out, it ends on the sign-in view.
  await expect(page).toHaveURL(/\/login$/);
});

test('switch portfolio from the top bar', async ({ page, service, registeredUser }) => {
  const { user, session } = registeredUser;
  const second = await service.api.expectOk(
    'POST', '/portfolios', { name: 'Second Venture', trading_name: 'Second Trading', industry: 'Retail' },
    session.tokens.access_token,
  );
  const secondId = String(
    (second.data as { id?: unknown; portfolio?: { id?: unknown } })?.portfolio?.id ??
      (second.data as { id?: unknown })?.id,
  );

  await signInThroughUi(page, user.email, user.password);
  const switcher = page.getByTestId('portfolio-switcher');
  await expect(switcher).toContainText(user.companyName);

  await switcher.click();
  await expect(page.getByText('Switch Portfolio')).toBeVisible();
  await page.getByRole('menuitem', { name: /Second Trading/ }).click();
  await expect(switcher).toContainText('Second Trading');
  expect(String(await page.evaluate(() => JSON.parse(localStorage.getItem('portfolio') ?? '{}').id))).toBe(secondId);

  await page.reload();
  await expect(switcher).toContainText('Second Trading');
});

test('theme and density survive a reload', async ({ signedIn }) => {
  const { page } = signedIn;
  const root = page.locator('html');
  // Until the user chooses, the system preference decides and nothing is stored.
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.reload();
  await expect(root).toHaveClass(/\bdark\b/);
  await page.emulateMedia({ colorScheme: 'light' });
  await page.reload();
  await expect(root).toHaveClass(/\blight\b/);
  await expect(root).not.toHaveClass(/\bcompact\b/);
  expect(await page.evaluate(() => localStorage.getItem('clickup-theme'))).toBeNull();

  await page.getByRole('button', { name: 'Switch to dark mode' }).click();
  await page.getByRole('button', { name: 'Theme Settings' }).click();
  await page.getByRole('menuitemcheckbox', { name: 'Compact' }).click();
  await expect(root).toHaveClass(/\bdark\b/);
  await expect(root).toHaveClass(/\bcompact\b/);

  await page.reload();
  await expect(root).toHaveClass(/\bdark\b/);
  await expect(root).toHaveClass(/\bcompact\b/);
  expect(await page.evaluate(() => [localStorage.getItem('clickup-theme'), localStorage.getItem('clickup-compact-mode')]))
    .toEqual(['dark', 'compact']);
});

test('signed in, /login moves on to the dashboard and payment pages stay bare', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/login');
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();

  await page.goto('/public/payment/cancelled');
  await expect(page.getByRole('heading').first()).toBeVisible(); // the page has rendered
  await expect(page.getByRole('navigation', { name: 'Main' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'User menu' })).toHaveCount(0);
});
