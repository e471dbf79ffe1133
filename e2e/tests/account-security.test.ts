// Account security through the UI: two-factor sign-in set up with a code computed here as an
// authenticator app would (RFC 6238), then asked for at the next sign-in; the password changed
// with the other session signed out.
import { createHmac } from 'node:crypto';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, signInThroughUi, test } from '../harness/fixtures';

function base32Decode(text: string): Buffer {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = '';
  for (const c of text.replace(/[\s=]/g, '').toUpperCase()) bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
  const bytes: number[] = [];
  for (let i = 0; i + 8 <= bits.length; i += 8) bytes.push(parseInt(bits.slice(i, i + 8), 2));
  return Buffer.from(bytes);
}

/** The six-digit code of `key` for the 30-second step `stepsFromNow` steps away from now. */
function totp(key: string, stepsFromNow = 0): string {
  const step = Math.floor(Date.now() / 1000 / 30) + stepsFromNow;
  const message = Buffer.alloc(8);
  message.writeBigUInt64BE(BigInt(step));
  const digest = createHmac('sha1', base32Decode(key)).update(message).digest();
  const offset = digest[digest.length - 1] & 0x0f;
  return String((digest.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

async function signOut(page: Page) {
  await page.getByRole('button', { name: 'User menu' }).click();
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await expect(page).toHaveURL(/\/login$/);
}

test('two-factor sign-in: set up with an app code, then asked for at sign-in', async ({ signedIn }) => {
  const { page, user } = signedIn;
  await page.goto('/profile');
  await page.getByRole('button', { name: 'Set up two-factor sign-in' }).click();
  const key = (await page.getByTestId('two-factor-key').textContent())!;
  await page.getByLabel('Code from the app').fill(totp(key));
  await page.getByRole('button', { name: 'Turn on', exact: true }).click();
  await expect(page.getByText('Two-factor sign-in is on.')).toBeVisible();
  await expect(page.getByTestId('recovery-codes').getByRole('listitem')).toHaveCount(10);
  await expectNoSeriousA11yViolations(page);
  await page.reload();
  await expect(page.getByText('On · 10 recovery codes left.')).toBeVisible();

  await signOut(page);
  await page.getByPlaceholder('Enter your email address').fill(user.email);
  await page.getByPlaceholder('Enter your password').fill(user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  const code = page.getByLabel('Authentication code');
  await expect(code).toBeVisible();
  await code.fill('000000');
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page.getByRole('alert').filter({ hasText: 'That code is not right' })).toBeVisible();
  // The set-up took this step's code: the app's next one signs in.
  await code.fill(totp(key, 1));
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page).not.toHaveURL(/\/login/);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
});

test('changing the password signs the other session out', async ({ signedIn, browser, service }) => {
  const { page, user } = signedIn;
  const elsewhere = await browser.newContext({ baseURL: service.baseUrl });
  const other = await elsewhere.newPage();
  await signInThroughUi(other, user.email, user.password);

  await page.goto('/profile');
  // Signed up, signed in here and in the other browser.
  await expect(page.getByTestId('open-sessions').getByRole('listitem')).toHaveCount(3);
  await page.getByLabel('Current password').fill(user.password);
  await page.getByLabel('New password', { exact: true }).fill('N3w-passw0rd!');
  await page.getByLabel('Repeat the new password').fill('N3w-passw0rd!');
  await page.getByRole('button', { name: 'Change password' }).click();
  await expect(page.getByText('Password changed. Every other session was signed out.')).toBeVisible();
  await expect(page.getByTestId('open-sessions').getByRole('listitem')).toHaveCount(1);

  await other.goto('/clients');
  await expect(other).toHaveURL(/\/login$/);
  await elsewhere.close();
  await signOut(page);
  await signInThroughUi(page, user.email, 'N3w-passw0rd!');
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
});

test('notification preferences are kept per kind', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/notifications');
  const byMail = page.getByLabel('My account, members and roles: by e-mail');
  const inApp = page.getByLabel('Tasks assigned to me or changed: in the app');
  await expect(byMail).not.toBeChecked();
  await byMail.check();
  await inApp.uncheck();
  await page.getByRole('button', { name: 'Save preferences' }).click();
  await expect(page.getByText('Preferences saved')).toBeVisible();
  await expectNoSeriousA11yViolations(page);
  await page.reload();
  await expect(byMail).toBeChecked();
  await expect(inApp).not.toBeChecked();
});
