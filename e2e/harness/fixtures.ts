// Test fixtures: the running service, an outbox reader, and pages signed in as a fresh user.
import { test as base, expect, type Page } from '@playwright/test';
import { ServiceApi, newUser, type SignIn, type TestUser } from './api';
import { findLink, waitForMail } from './outbox';
import { startService, type RunningService } from './service-process';

export interface Service {
  baseUrl: string;
  dataDir: string;
  dbFile: string;
  api: ServiceApi;
}

export interface SignedIn {
  page: Page;
  user: TestUser;
  session: SignIn;
}


/** Signs in through the sign-in view and waits until it has moved on. */
export async function signInThroughUi(page: Page, email: string, password: string): Promise<void> {
  if (!/\/login(\?|$)/.test(page.url())) await page.goto('/login');
  const emailField = page.getByPlaceholder('Enter your email address');
  const passwordField = page.getByPlaceholder('Enter your password');
  // Both fields are checked just before submitting: a view mounted again by the frame in the
  // moment after a sign-out starts empty, and a submit then only says "Please fill in all fields".
  await expect(async () => {
    if (!/\/login(\?|$)/.test(page.url())) return;
    if ((await emailField.inputValue()) !== email) await emailField.fill(email);
    if ((await passwordField.inputValue()) !== password) await passwordField.fill(password);
    await expect(emailField).toHaveValue(email, { timeout: 1_000 });
    await expect(passwordField).toHaveValue(password, { timeout: 1_000 });
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page).not.toHaveURL(/\/login(\?|$)/, { timeout: 10_000 });
  }).toPass({ timeout: 45_000 });
}

export const test = base.extend<
  {
    service: Service;
    outbox: { resetLink: (email: string) => Promise<string> };
    registeredUser: { user: TestUser; session: SignIn };
    signedIn: SignedIn;
  },
  { workerService: RunningService }
>({
  // One service per worker, started when the worker's first test needs it.
  workerService: [
    async ({}, use, workerInfo) => {
      const running = await startService(`w${workerInfo.workerIndex}`);
      try {
        await use(running);
      } finally {
        await running.stop();
      }
    },
    { scope: 'worker', timeout: 120_000 },
  ],
  baseURL: async ({ workerService }, use) => use(workerService.baseUrl),
  service: async ({ workerService }, use) =>
    use({
      baseUrl: workerService.baseUrl,
      dataDir: workerService.dataDir,
      dbFile: workerService.dbFile,
      api: new ServiceApi(workerService.baseUrl),
    }),
  outbox: async ({ service }, use) => {
    await use({
      resetLink: async (email) => findLink((await waitForMail(service.dataDir, email)).text, '/reset-password?token='),
    });
  },
  registeredUser: async ({ service }, use) => {
    const user = newUser();
    const session = await service.api.register(user);
    await use({ user, session });
  },
  signedIn: async ({ page, registeredUser }, use) => {
    await page.goto('/login');
    await signInThroughUi(page, registeredUser.user.email, registeredUser.user.password);
    await expect(page).toHaveURL(/\/dashboard$/);
    await use({ page, ...registeredUser });
  },
});

export { expect, newUser };
