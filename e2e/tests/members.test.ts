// Members end to end, with two browsers: the owner invites a colleague, the colleague joins
// through the mailed link with a new account, a withdrawn permission is refused with the frame's
// toast and works again once granted back, both see and clear their notifications, and the
// colleague's avatar shows in the frame.
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';
import type { Page } from '@playwright/test';
import { expect, newUser, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

// A real 16×16 PNG, so the service's image check accepts it.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAHElEQVR4nGNkYGD4z0ABYKJE86gBowaMGjBYDAAAJ9IBH2hhdpEAAAAASUVORK5CYII=',
  'base64',
);

async function setTaxRateCreate(owner: Page, colleagueName: string, allowed: boolean): Promise<void> {
  await owner.goto('/settings/permissions');
  await owner.getByLabel('User', { exact: true }).selectOption({ label: colleagueName });
  await expect(owner.getByLabel('Email', { exact: true })).toHaveValue(new RegExp(`^e2e-colleague-`));
  await owner.getByRole('tab', { name: /^TaxRate/ }).click();
  const row = owner.getByTestId('permission-TaxRate.create');
  const toggle = row.getByRole('switch');
  await expect(toggle).toBeEnabled();
  if ((await toggle.isChecked()) !== allowed) await toggle.click();
  await expect(row.getByRole('cell', { name: allowed ? 'Allowed' : 'Not Allowed', exact: true })).toBeVisible();
}

async function tryCreateRate(page: Page, name: string): Promise<void> {
  await page.goto('/billing/tax');
  await page.getByRole('button', { name: 'New rate' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create Tax Rate' });
  await dialog.getByLabel('Name', { exact: true }).fill(name);
  await dialog.getByLabel('Percentage').fill('15');
  await dialog.getByRole('button', { name: 'Create', exact: true }).click();
}

test('invite a colleague, withdraw and return a permission, notifications and avatar', async ({ browser, signedIn, service }) => {
  const owner = signedIn.page;
  const business = String(signedIn.session.portfolio.name);
  const colleague = newUser('colleague');
  const colleagueName = `${colleague.firstName} ${colleague.lastName}`;

  // The owner invites as Editor.
  await owner.goto('/settings/users');
  await owner.getByRole('tab', { name: /^Invitations/ }).click();
  await owner.getByLabel('Email', { exact: true }).fill(colleague.email);
  await owner.getByLabel('Role', { exact: true }).selectOption({ label: 'Editor' });
  await owner.getByRole('button', { name: 'Send Invite' }).click();
  await expect(owner.getByText('Invitation sent')).toBeVisible();
  await expect(owner.getByTestId(`invitation-${colleague.email}`)).toContainText('Pending');

  // The colleague opens the mailed link in another browser and creates an account.
  const link = findLink((await waitForMail(service.dataDir, colleague.email)).text, '/accept-invite?token=');
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(link);
  await expect(page.getByText('Token detected.')).toBeVisible();
  await page.getByRole('button', { name: 'Accept Invitation' }).click();
  await expect(page.getByText('Additional details required to create your account.')).toBeVisible();
  await page.getByLabel('First Name').fill(colleague.firstName);
  await page.getByLabel('Last Name').fill(colleague.lastName);
  await page.getByLabel('Password', { exact: true }).fill(colleague.password);
  await page.getByRole('button', { name: 'Create & Accept' }).click();
  await expect(page.getByText('Invitation accepted! Redirecting...')).toBeVisible();
  await expect(page).toHaveURL(new RegExp(`/portfolios/${signedIn.session.portfolio.id}$`));
  await expect(page.getByRole('heading', { name: business, level: 1 })).toBeVisible();

  // Withdrawn: the colleague's attempt is refused with the key named, and nothing is added.
  await setTaxRateCreate(owner, colleagueName, false);
  await tryCreateRate(page, 'Standard VAT');
  const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Insufficient permissions' });
  await expect(toast).toBeVisible();
  await expect(toast).toContainText('Missing permission: TaxRate.create');
  const dialog = page.getByRole('dialog', { name: 'Create Tax Rate' });
  await expect(dialog).toBeVisible();

  // Granted back: the same attempt works.
  await setTaxRateCreate(owner, colleagueName, true);
  await dialog.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('cell', { name: 'Standard VAT' })).toBeVisible();

  // The owner's: the acceptance, marked read one by one.
  await owner.goto('/notifications');
  const accepted = owner.getByRole('row', { name: /Invitation accepted/ });
  await expect(accepted).toContainText(colleagueName);
  await accepted.getByRole('button', { name: /^Mark read/ }).click();
  await expect(accepted.getByRole('button', { name: /^Mark read/ })).toHaveCount(0);

  // The owner's "Mark all read" over the whole portfolio leaves the colleague's own unread.
  await owner.goto('/notifications');
  await owner.getByLabel('Scope').selectOption('portfolio');
  await owner.getByRole('button', { name: 'Mark all read' }).click();

  // The colleague's notifications: counted on the bell, withdrawn and granted, each opening
  // where it is about, cleared with "Mark all read".
  await expect(page.getByRole('button', { name: /^Notifications, \d+ unread$/ })).toBeVisible();
  await page.goto('/notifications');
  await page.getByRole('link', { name: 'Permission granted' }).click();
  await expect(page).toHaveURL(/\/settings\/permissions$/);
  await page.goto('/notifications');
  await expect(page.getByRole('row', { name: /Permission withdrawn/ })).toContainText('unread');
  await expect(page.getByRole('row', { name: /Permission granted/ })).toBeVisible();
  await page.getByRole('button', { name: 'Mark all read' }).click();
  await expect(page.getByRole('button', { name: /^Mark read/ })).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('row', { name: /Permission withdrawn/ })).toContainText('read');
  await expect(page.getByRole('button', { name: /^Mark read/ })).toHaveCount(0);

  // The colleague's avatar appears in the frame, and stays after a reload.
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vessra-avatar-')), 'me.png');
  fs.writeFileSync(file, PNG);
  await page.goto('/profile');
  await page.getByLabel('Avatar file').setInputFiles(file);
  await expect(page.locator('[data-sonner-toast]').filter({ hasText: 'Avatar updated' })).toBeVisible();
  const frameAvatar = page.getByRole('button', { name: 'My Account' }).locator('img[src*="/uploads/avatars/"]');
  await expect(frameAvatar.first()).toBeVisible();
  await page.reload();
  await expect(frameAvatar.first()).toBeVisible();
  await context.close();

  // Removing the colleague asks first; cancelling keeps them.
  await owner.goto('/settings/users');
  const row = owner.getByRole('row', { name: new RegExp(colleague.email) });
  await row.getByRole('button', { name: `Remove user ${colleague.email}` }).click();
  const confirm = owner.getByRole('dialog', { name: 'Remove user?' });
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(row).toBeVisible();
  await row.getByRole('button', { name: `Remove user ${colleague.email}` }).click();
  await confirm.getByRole('button', { name: 'Remove' }).click();
  await expect(owner.getByText('User removed')).toBeVisible();
  await owner.reload();
  await expect(owner.getByRole('row', { name: new RegExp(colleague.email) })).toHaveCount(0);
});

test('a revoked invitation link is refused on the public page', async ({ browser, signedIn, service }) => {
  const owner = signedIn.page;
  const invitee = newUser('revoked');
  await owner.goto('/settings/users');
  await owner.getByRole('tab', { name: /^Invitations/ }).click();
  await owner.getByLabel('Email', { exact: true }).fill(invitee.email);
  await owner.getByRole('button', { name: 'Send Invite' }).click();
  const row = owner.getByTestId(`invitation-${invitee.email}`);
  await row.getByRole('button', { name: 'Revoke Invitation' }).click();
  await expect(row).toContainText('Revoked');
  await owner.reload();
  await owner.getByRole('tab', { name: /^Invitations/ }).click();
  await expect(owner.getByTestId(`invitation-${invitee.email}`)).toContainText('Revoked');

  const link = findLink((await waitForMail(service.dataDir, invitee.email)).text, '/accept-invite?token=');
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(link);
  await page.getByRole('button', { name: 'Accept Invitation' }).click();
  await expect(page.getByText('Invitation revoked by admin.')).toBeVisible();
  await context.close();
});

test('an invitation sent without touching the role makes a Viewer; an owner invitation asks first', async ({
  browser,
  signedIn,
  service,
}) => {
  const owner = signedIn.page;
  const invitee = newUser('default-role');
  await owner.goto('/settings/users');
  await owner.getByRole('tab', { name: /^Invitations/ }).click();
  const role = owner.getByLabel('Role', { exact: true });
  // The chooser starts on the role marked default, not on the first in the list (Owner).
  await expect(role.locator('option:checked')).toHaveText('Viewer');

  // Choosing Owner asks before sending; cancelling sends nothing.
  await owner.getByLabel('Email', { exact: true }).fill(invitee.email);
  await role.selectOption({ label: 'Owner' });
  await owner.getByRole('button', { name: 'Send Invite' }).click();
  const confirm = owner.getByRole('dialog', { name: 'Invite as owner?' });
  await expect(confirm).toContainText('deleting this business');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(owner.getByTestId(`invitation-${invitee.email}`)).toHaveCount(0);

  // Sent with the chooser as it started: a Viewer invitation.
  await owner.reload();
  await owner.getByRole('tab', { name: /^Invitations/ }).click();
  await owner.getByLabel('Email', { exact: true }).fill(invitee.email);
  await owner.getByRole('button', { name: 'Send Invite' }).click();
  await expect(owner.getByText('Invitation sent')).toBeVisible();
  await expect(owner.getByTestId(`invitation-${invitee.email}`)).toContainText('Viewer');

  const link = findLink((await waitForMail(service.dataDir, invitee.email)).text, '/accept-invite?token=');
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(link);
  await page.getByRole('button', { name: 'Accept Invitation' }).click();
  await page.getByLabel('First Name').fill(invitee.firstName);
  await page.getByLabel('Last Name').fill(invitee.lastName);
  await page.getByLabel('Password', { exact: true }).fill(invitee.password);
  await page.getByRole('button', { name: 'Create & Accept' }).click();
  await expect(page.getByText('Invitation accepted! Redirecting...')).toBeVisible();
  await context.close();

  // The new member holds Viewer, and the owner is still the only owner.
  await owner.reload();
  const row = owner.getByRole('row', { name: new RegExp(invitee.email) });
  await expect(row.getByRole('combobox').locator('option:checked')).toHaveText('Viewer');
  const users = await service.api.expectOk(
    'GET',
    `/portfolios/${signedIn.session.portfolio.id}/users`,
    undefined,
    signedIn.session.tokens.access_token,
  );
  const roles = (users.data as { users: { email: string; portfolio_role: string }[] }).users.map(
    (u) => `${u.email}:${u.portfolio_role}`,
  );
  expect(roles).toContain(`${invitee.email}:viewer`);
  expect(roles.filter((r) => r.endsWith(':owner'))).toHaveLength(1);
});
