// Account checks through the UI: the address confirmed through the mailed link after sign-up
// and when it changes, owners sent to set up two-factor sign-in when their business requires
// it, the audit log of account events, actions a role lacks left out, and payment dates.
import { createHmac } from 'node:crypto';
import type { Page } from '@playwright/test';
import { expect, newUser, signInThroughUi, test, type Service } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';
import type { SignIn } from '../harness/api';

function base32Decode(text: string): Buffer {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = '';
  for (const c of text.replace(/[\s=]/g, '').toUpperCase()) bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
  const bytes: number[] = [];
  for (let i = 0; i + 8 <= bits.length; i += 8) bytes.push(parseInt(bits.slice(i, i + 8), 2));
  return Buffer.from(bytes);
}

function totp(key: string): string {
  const message = Buffer.alloc(8);
  message.writeBigUInt64BE(BigInt(Math.floor(Date.now() / 1000 / 30)));
  const digest = createHmac('sha1', base32Decode(key)).update(message).digest();
  const offset = digest[digest.length - 1] & 0x0f;
  return String((digest.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

/** The path of the confirmation link mailed to `to`, on this test's own origin. */
async function confirmationPath(service: Service, to: string): Promise<string> {
  const link = findLink((await waitForMail(service.dataDir, to, 30_000, '/verify-email?token=')).text, '/verify-email?token=');
  return `/verify-email?token=${new URL(link).searchParams.get('token')}`;
}

async function roleId(service: Service, owner: SignIn, name: string): Promise<number> {
  const reply = await service.api.expectOk(
    'GET',
    `/portfolios/${owner.portfolio.id}/roles`,
    undefined,
    owner.tokens.access_token,
  );
  const roles = (reply.data as { roles: { id: number; name: string }[] }).roles;
  return roles.find((r) => r.name === name)!.id;
}

/** A colleague invited with `role` who accepts as a new account: their only business is the owner's. */
async function colleague(service: Service, owner: SignIn, role: string) {
  const user = newUser(role.toLowerCase());
  await service.api.expectOk(
    'POST',
    `/portfolios/${owner.portfolio.id}/invite`,
    { email: user.email, role_id: await roleId(service, owner, role) },
    owner.tokens.access_token,
  );
  const token = new URL(
    findLink((await waitForMail(service.dataDir, user.email)).text, '/accept-invite?token='),
  ).searchParams.get('token');
  const accepted = await service.api.expectOk('POST', '/portfolios/invitations/accept', {
    token,
    first_name: user.firstName,
    last_name: user.lastName,
    password: user.password,
  });
  const id = ((accepted.data as { user: { id: number } }).user ?? { id: 0 }).id;
  return { user, id };
}

async function signUp(page: Page, user: ReturnType<typeof newUser>) {
  await page.goto('/signup');
  await page.getByPlaceholder('Enter your first name').fill(user.firstName);
  await page.getByPlaceholder('Enter your last name').fill(user.lastName);
  await page.getByPlaceholder('Enter your email address').fill(user.email);
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByPlaceholder('Enter your company name').fill(user.companyName);
  const size = page.locator('select').filter({ has: page.locator('option', { hasText: '1-10 employees' }) });
  if (await size.count()) await size.first().selectOption({ label: '1-10 employees' });
  else {
    await page.getByRole('combobox').filter({ hasText: 'Select company size' }).click();
    await page.getByRole('option', { name: '1-10 employees' }).click();
  }
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByPlaceholder('Create a password').fill(user.password);
  await page.getByPlaceholder('Confirm your password').fill(user.password);
  await page.getByRole('button', { name: 'Next' }).click();
  await page.getByRole('checkbox').check();
  await page.getByRole('button', { name: 'Create Account' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
}

test('after sign-up the account asks for its address to be confirmed until the mailed link is opened', async ({
  page,
  service,
}) => {
  const user = newUser('confirm');
  await signUp(page, user);
  const banner = page.getByTestId('verify-email-banner');
  await expect(banner).toContainText('Verify your e-mail');

  const path = await confirmationPath(service, user.email);
  await page.goto(path);
  await expect(page.getByText('Your e-mail address is confirmed.')).toBeVisible();
  await page.goto('/dashboard');
  await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
  await expect(banner).toHaveCount(0);
  // A link works once.
  await page.goto(path);
  await expect(page.getByRole('alert')).toContainText('invalid, already used or has expired');
});

test('a new address counts once its link is opened', async ({ signedIn, service }) => {
  const { page, user } = signedIn;
  const next = newUser('moved').email;
  await page.goto('/profile');
  await page.getByLabel('New e-mail address').fill(next);
  await page.locator('#email-current-password').fill(user.password);
  await page.getByRole('button', { name: 'Change e-mail address' }).click();
  await expect(page.getByTestId('pending-email')).toContainText(next);
  // The old address is told, and still signs in until the link is opened.
  await waitForMail(service.dataDir, user.email, 30_000, next);
  expect((await service.api.call('POST', '/auth/login', { email: next, password: user.password })).status).toBe(401);

  await page.goto(await confirmationPath(service, next));
  await expect(page.getByText(`Your e-mail address is now ${next}.`)).toBeVisible();
  expect((await service.api.call('POST', '/auth/login', { email: next, password: user.password })).status).toBe(200);
});

test('an owner without two-factor sign-in is sent to set it up when the business requires it', async ({
  page,
  service,
  registeredUser,
}) => {
  const owner = registeredUser.session;
  const token = owner.tokens.access_token;
  const setup = await service.api.expectOk('POST', '/auth/two-factor/setup', {}, token);
  await service.api.expectOk('POST', '/auth/two-factor/enable', { code: totp((setup.data as { secret: string }).secret) }, token);
  const second = await colleague(service, owner, 'Owner');
  await service.api.expectOk(
    'PUT',
    `/portfolios/${owner.portfolio.id}/security-settings`,
    { owners_need_two_factor: true },
    token,
  );

  await signInThroughUi(page, second.user.email, second.user.password);
  await expect(page).toHaveURL(/\/profile\?two_factor=required$/);
  await expect(page.getByRole('alert').filter({ hasText: 'requires its owners to use two-factor sign-in' })).toBeVisible();
  // The service refuses the business's records, not only the view.
  const login = await service.api.login(second.user.email, second.user.password);
  const clients = await service.api.call(
    'GET',
    `/portfolios/${owner.portfolio.id}/clients`,
    undefined,
    login.tokens.access_token,
  );
  expect(clients.status).toBe(403);
});

test('the audit log shows a member role change to the owner', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const member = await colleague(service, session, 'Viewer');
  await service.api.expectOk(
    'PATCH',
    `/portfolios/${session.portfolio.id}/users/${member.id}`,
    { role_id: await roleId(service, session, 'Editor') },
    session.tokens.access_token,
  );
  await page.goto('/settings/audit-log');
  await page.getByLabel('Kind').selectOption('member_role_changed');
  const row = page.getByRole('row', { name: /Member role changed/ });
  await expect(row).toHaveCount(1);
  await expect(row).toContainText(`${member.user.firstName} ${member.user.lastName}: Viewer → Editor`);
});

test('a viewer is not offered the actions of the role they lack', async ({ page, service, registeredUser }) => {
  const viewer = await colleague(service, registeredUser.session, 'Viewer');
  await signInThroughUi(page, viewer.user.email, viewer.user.password);
  await page.goto('/billing');
  await expect(page.getByRole('heading', { name: /Billing/ })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Numbering' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Create Invoice' })).toHaveCount(0);
  await page.goto('/clients');
  await expect(page.getByRole('heading', { level: 1, name: 'Clients' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Add Client' })).toHaveCount(0);
});

test('a payment dated ahead is refused with the date named', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
  const client = (
    await api('POST', '/clients', {
      first_name: 'Sipho',
      last_name: 'Nkosi',
      email: 'sipho@example.test',
      company: 'Nkosi Trading',
      address: 'a',
      city: 'b',
      state: 'c',
      zip_code: 'd',
      country: 'South Africa',
    })
  ).data as { client: { id: number } };
  const invoice = (
    await api('POST', '/invoices', {
      client_id: client.client.id,
      invoice_number: 'INV-AHEAD-1',
      status: 'sent',
      issue_date: '2026-01-05',
      due_date: '2099-01-12',
      tax_rate: 0,
      items: [{ description: 'Consulting', quantity: 1, unit_price: 200 }],
    })
  ).data as { invoice: { id: number } };

  await page.goto(`/invoice/${invoice.invoice.id}`);
  await page.getByLabel('Amount', { exact: true }).fill('50');
  await page.getByLabel('Date', { exact: true }).fill('2099-06-01');
  await page.getByRole('button', { name: 'Record Payment' }).click();
  await expect(page.getByText(/The payment date 2099-06-01 is in the future/).first()).toBeVisible();
  await expect(page.getByTestId('amount-paid')).toContainText(/0[.,]00/);
});
