// Two tabs edit one invoice: the first save lands; the second, based on the copy both loaded,
// is refused with the reason and keeps what its user typed; after a reload it saves on top of
// the first, and both changes are there.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, signInThroughUi, test } from '../harness/fixtures';

const STALE = 'This invoice was changed elsewhere. Reload to see the latest version.';

test('a save based on an older copy of an invoice is refused and loses nothing', async ({ signedIn, service, browser }) => {
  const { page: tabA, session, user } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);
  const client = await api('POST', '/clients', { first_name: 'Zanele', company: 'Smith Industries' });
  const clientId = (client.data as { client: { id: number } }).client.id;
  const created = await api('POST', '/invoices', {
    client_id: clientId,
    invoice_number: 'INV-000777',
    issue_date: '2026-03-01',
    due_date: '2099-03-31',
    items: [{ description: 'Design', quantity: 1, unit_price: 1000 }],
  });
  const invoiceId = (created.data as { invoice: { id: number } }).invoice.id;

  const contextB = await browser.newContext();
  const tabB = await contextB.newPage();
  await tabB.goto('/login');
  await signInThroughUi(tabB, user.email, user.password);

  // Both tabs open the invoice for editing.
  for (const tab of [tabA, tabB]) {
    await tab.goto(`/invoice/${invoiceId}`);
    await expect(tab.getByRole('heading', { level: 1 })).toContainText('INV-000777');
    await tab.getByRole('button', { name: 'Edit Invoice' }).click();
    await expect(tab.getByTestId('edit-line-1').getByLabel('Description')).toHaveValue('Design');
  }

  // Tab A changes the line and saves.
  await tabA.getByTestId('edit-line-1').getByLabel('Description').fill('Design and build');
  await tabA.getByRole('button', { name: 'Save Changes' }).click();
  await expect(tabA.getByRole('button', { name: 'Edit Invoice' })).toBeVisible();
  await expect(tabA.getByText('Design and build').first()).toBeVisible();

  // Tab B, still on the first copy, changes the notes: refused, and its input stays.
  await tabB.locator('#edit-notes').fill('Deliver on Friday');
  await tabB.getByRole('button', { name: 'Save Changes' }).click();
  await expect(tabB.getByText(STALE)).toBeVisible();
  await expect(tabB.locator('#edit-notes')).toHaveValue('Deliver on Friday');
  await expect(tabB.getByTestId('edit-line-1').getByLabel('Description')).toHaveValue('Design');
  await expect(tabB.getByRole('button', { name: 'Save Changes' })).toBeVisible();
  await expectNoSeriousA11yViolations(tabB, 'invoice refused as changed elsewhere');

  // Nothing of tab A's save was lost.
  const stored = (await api('GET', `/invoices/${invoiceId}`)).data as {
    invoice: { notes: string; items: { description: string }[]; version: number };
  };
  expect(stored.invoice.items.map((item) => item.description)).toEqual(['Design and build']);
  expect(stored.invoice.notes).toBe('');

  // Reloading shows the latest; the notes saved then land on top of tab A's line.
  await tabB.getByRole('button', { name: 'Reload' }).click();
  await expect(tabB.getByText(STALE)).toBeHidden();
  await expect(tabB.getByTestId('edit-line-1').getByLabel('Description')).toHaveValue('Design and build');
  await tabB.locator('#edit-notes').fill('Deliver on Friday');
  await tabB.getByRole('button', { name: 'Save Changes' }).click();
  await expect(tabB.getByRole('button', { name: 'Edit Invoice' })).toBeVisible();

  await tabA.reload();
  await expect(tabA.getByText('Design and build').first()).toBeVisible();
  await expect(tabA.getByText('Deliver on Friday').first()).toBeVisible();
  await contextB.close();
});
