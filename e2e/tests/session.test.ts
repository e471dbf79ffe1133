// Signing up, in and out through the real views against the real service.
import { expect, newUser, signInThroughUi, test } from '../harness/fixtures';

test('sign up in four steps and land on the dashboard, then sign out and sign in again', async ({ page, service }) => {
  const user = newUser('signup');
  await page.goto('/signup');

  await page.getByPlaceholder('Enter your first name').fill(user.firstName);
  await page.getByPlaceholder('Enter your last name').fill(user.lastName);
  await page.getByPlaceholder('Enter your email address').fill(user.email);
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByText('Step 2 of 4')).toBeVisible();
  await page.getByPlaceholder('Enter your company name').fill(user.companyName);
  await chooseCompanySize(page, '1-10 employees');
  await page.getByPlaceholder('e.g., 821234567 or +27821234567').fill('0821234567');
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByText('Step 3 of 4')).toBeVisible();
  await page.getByPlaceholder('Create a password').fill(user.password);
  await page.getByPlaceholder('Confirm your password').fill(user.password);
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByText('Step 4 of 4')).toBeVisible();
  await expect(page.getByText(user.email)).toBeVisible();
  await page.getByRole('checkbox').check();
  await page.getByRole('button', { name: 'Create Account' }).click();

  await expect(page).toHaveURL(/\/dashboard$/);
  // The service created the first business under the company name.
  await expect(page.getByTestId('portfolio-switcher')).toContainText(user.companyName);

  const refreshToken = await page.evaluate(() => JSON.parse(localStorage.getItem('tokens') ?? '{}').refresh_token as string);
  await page.getByRole('button', { name: 'User menu' }).click();
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect(await page.evaluate(() => localStorage.getItem('tokens'))).toBeNull();
  // Signing out ended the session at the service too: its refresh token renews nothing.
  expect((await service.api.call('POST', '/auth/refresh', { refresh_token: refreshToken })).status).toBe(401);

  await signInThroughUi(page, user.email, user.password);
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByTestId('portfolio-switcher')).toContainText(user.companyName);
});

async function chooseCompanySize(page: import('@playwright/test').Page, label: string) {
  const native = page.locator('select').filter({ has: page.locator('option', { hasText: label }) });
  if (await native.count()) {
    await native.first().selectOption({ label });
    return;
  }
  await page.getByRole('combobox').filter({ hasText: 'Select company size' }).click();
  await page.getByRole('option', { name: label }).click();
}

test('a wrong password shows "Invalid email or password"', async ({ page, registeredUser }) => {
  await page.goto('/login');
  await page.getByPlaceholder('Enter your email address').fill(registeredUser.user.email);
  await page.getByPlaceholder('Enter your password').fill('Wrong#Pass9');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page.getByText('Invalid email or password')).toBeVisible();
  await expect(page).toHaveURL(/\/login$/);
});

test('a signed-out visit to /clients goes through the sign-in view and comes back', async ({ page, registeredUser }) => {
  await page.goto('/clients');
  await expect(page).toHaveURL(/\/login$/);
  await signInThroughUi(page, registeredUser.user.email, registeredUser.user.password);
  await expect(page).toHaveURL(/\/clients$/);
  await expect(page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Clients' }))
    .toHaveAttribute('aria-current', 'page');
});

test('forgot password: the mailed link resets it and the new password signs in', async ({ page, registeredUser, outbox }) => {
  const { email } = registeredUser.user;
  await page.goto('/login');
  await page.getByRole('link', { name: 'Forgot password?' }).click();
  await expect(page).toHaveURL(/\/forgot-password$/);
  // The sign-in view stays on screen until the lazy view has loaded, and it has an e-mail field too.
  await expect(page.getByRole('heading', { name: 'Reset your password' })).toBeVisible();
  await page.getByLabel('Email address').fill(email);
  await page.getByRole('button', { name: 'Send reset link' }).click();
  await expect(page.getByRole('status').filter({ hasText: 'If an account exists with that email, a password reset link has been sent.' }))
    .toBeVisible();

  const link = await outbox.resetLink(email);
  await page.goto(link);
  await expect(page.getByText('Set a new password')).toBeVisible();
  const newPassword = 'Fresh#Pass22';
  await page.getByLabel('New password').fill(newPassword);
  await page.getByLabel('Confirm password').fill(newPassword);
  await page.getByRole('button', { name: 'Reset password' }).click();
  await expect(page).toHaveURL(/\/login$/);

  // The old password no longer works.
  await page.getByPlaceholder('Enter your email address').fill(email);
  await page.getByPlaceholder('Enter your password').fill(registeredUser.user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page.getByText('Invalid email or password')).toBeVisible();
  await page.getByPlaceholder('Enter your password').fill(newPassword);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
});

test('a failed renewal signs out, remembers the page and returns there after sign-in', async ({ signedIn }) => {
  const { page, user } = signedIn;
  await page.goto('/clients');
  await expect(page.getByRole('heading', { name: 'Clients', level: 1 })).toBeVisible();

  // A token the service rejects (valid shape, not expired, wrong signature) and a refresh token
  // it does not know: the next request fails with 401 and so does the renewal.
  await page.evaluate(() => {
    const tokens = JSON.parse(localStorage.getItem('tokens') ?? '{}');
    const [header, payload] = String(tokens.access_token).split('.');
    tokens.access_token = `${header}.${payload}.invalid-signature`;
    tokens.refresh_token = 'unknown-refresh-token';
    localStorage.setItem('tokens', JSON.stringify(tokens));
    localStorage.setItem('access_token', tokens.access_token);
    localStorage.setItem('refresh_token', tokens.refresh_token);
  });
  await page.reload();

  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole('status').filter({ hasText: 'Your session has ended' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('redirectAfterLogin'))).toBe('/clients');
  await signInThroughUi(page, user.email, user.password);
  await expect(page).toHaveURL(/\/clients$/);
  expect(await page.evaluate(() => localStorage.getItem('redirectAfterLogin'))).toBeNull();
});
