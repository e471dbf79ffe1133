// Handing a business over: the owner offers ownership to a member, who accepts in their own
// browser; only then does the member become an owner and the giver an admin.
import { expect, newUser, signInThroughUi, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

test('ownership changes hands once the member accepts', async ({ signedIn, service, browser }) => {
  const { page: owner, session } = signedIn;
  const base = `/portfolios/${session.portfolio.id}`;
  const heir = newUser('heir');
  const heirSession = await service.api.register(heir);
  await service.api.expectOk('POST', `${base}/invite`, { email: heir.email }, session.tokens.access_token);
  const token = new URL(
    findLink((await waitForMail(service.dataDir, heir.email)).text, '/accept-invite?token='),
  ).searchParams.get('token');
  await service.api.expectOk('POST', '/portfolios/invitations/accept', { token }, heirSession.tokens.access_token);

  await owner.goto('/settings/users');
  await owner.getByLabel('Hand the ownership to').selectOption({
    label: `${heir.firstName} ${heir.lastName} (${heir.email})`,
  });
  await owner.getByRole('button', { name: 'Offer ownership' }).click();
  await owner.getByRole('dialog').getByRole('button', { name: 'Offer ownership' }).click();
  await expect(owner.getByText(`Waiting for ${heir.firstName} ${heir.lastName} to accept the ownership.`)).toBeVisible();

  const context = await browser.newContext({ baseURL: service.baseUrl });
  const page = await context.newPage();
  await signInThroughUi(page, heir.email, heir.password);
  await page.goto('/settings/users');
  // The heir's own business opened first: switch to the offered one.
  await page.getByTestId('portfolio-switcher').click();
  await page.getByRole('menuitem', { name: new RegExp(String(session.portfolio.name)) }).click();
  await page.getByRole('button', { name: 'Accept ownership' }).click();
  await expect(page.getByRole('button', { name: 'Accept ownership' })).toHaveCount(0);
  await context.close();

  await owner.reload();
  const heirRow = owner.getByRole('row', { name: new RegExp(heir.email) });
  await expect(heirRow.getByText('Owner', { exact: true })).toBeVisible();
  const users = await service.api.expectOk('GET', `${base}/users`, undefined, heirSession.tokens.access_token);
  const roles = (users.data as { users: { email: string; role: string }[] }).users.map((u) => [u.email, u.role]);
  expect(roles).toContainEqual([heir.email, 'owner']);
  expect(roles).toContainEqual([signedIn.user.email, 'admin']);
});
