// A refusal by the service for lack of permission reaches the user as the frame's toast.
import { expect, newUser, signInThroughUi, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

test('a viewer editing a portfolio gets "Insufficient permissions" naming the missing key', async ({ page, service, registeredUser }) => {
  const owner = registeredUser;
  const ownersBusiness = String(owner.session.portfolio.trading_name || owner.session.portfolio.name);
  // A complete record, so the edit dialog's required fields are already filled in.
  await service.api.expectOk('PATCH', `/portfolios/${owner.session.portfolio.id}`, {
    industry: 'Retail', registration_date: '2024-03-01', phone_number: '+27123456789', email: 'owner@example.test',
    address_street: '1 Bree Street', address_city: 'Cape Town', address_province: 'Western Cape',
    address_postal_code: '8001', address_country: 'South Africa',
  }, owner.session.tokens.access_token);
  const viewer = newUser('viewer');
  const viewerSession = await service.api.register(viewer);
  // The viewer joins the way colleagues do: the owner invites (the default role is Viewer) and
  // the viewer accepts the mailed link while signed in.
  await service.api.expectOk('POST', `/portfolios/${owner.session.portfolio.id}/invite`, { email: viewer.email }, owner.session.tokens.access_token);
  const link = findLink((await waitForMail(service.dataDir, viewer.email)).text, '/accept-invite?token=');
  const token = new URL(link).searchParams.get('token');
  await service.api.expectOk('POST', '/portfolios/invitations/accept', { token }, viewerSession.tokens.access_token);

  await signInThroughUi(page, viewer.email, viewer.password);
  await page.goto('/portfolios');
  const row = page.getByRole('row', { name: new RegExp(ownersBusiness) });
  await expect(row).toBeVisible();
  await row.getByRole('button', { name: `Actions for ${ownersBusiness}` }).click();
  await page.getByRole('menuitem', { name: 'Edit Portfolio' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Portfolio' });
  await edit.getByLabel('Trading Name').fill(`${ownersBusiness} (renamed)`);
  for (let step = 1; step < 4; step += 1) await edit.getByRole('button', { name: 'Next', exact: true }).click();
  await edit.getByRole('button', { name: 'Update Portfolio' }).click();

  const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Insufficient permissions' });
  await expect(toast).toBeVisible();
  await expect(toast).toContainText('Missing permission: Portfolio.update');

  // Nothing changed on the service.
  const check = await service.api.expectOk('GET', `/portfolios/${owner.session.portfolio.id}`, undefined, owner.session.tokens.access_token);
  expect(JSON.stringify(check)).not.toContain('(renamed)');

  // Pay and HR records are not a viewer's to read: the contracts view is refused (the frame's
  // toast or the view's own, whichever answer comes last, names the refusal).
  await page.goto('/hr/contracts');
  await expect(page.locator('[data-sonner-toast]').filter({ hasText: 'Insufficient permissions' })).toBeVisible();
  const contracts = await service.api.call('GET', `/portfolios/${owner.session.portfolio.id}/contracts`, undefined, viewerSession.tokens.access_token);
  expect(contracts.status).toBe(403);
  expect(JSON.stringify(contracts.json)).toContain('Contract.read');
});
