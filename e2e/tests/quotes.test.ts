// Quotes through the UI: write one with lines and tax, mark it sent and e-mail it, answer it
// signed out from the mail's link (the service asks to confirm first), convert it to an invoice
// once, open its PDF; deleting asks first; clearing fields on edit sticks.
import { expect, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

const CLIENT_EMAIL = `amahle-${Date.now().toString(36)}@example.test`;

test('a quote from the editor to an accepted quote and one invoice', async ({ signedIn, service, browser }) => {
  test.setTimeout(300_000);
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);
  await api('POST', '/clients', { first_name: 'Amahle', last_name: 'Zulu', email: CLIENT_EMAIL, company: 'Zulu Trading' });

  // ---- Write the quote ----
  await page.goto('/create-quote');
  await expect(page.getByRole('heading', { name: 'Create New Quote', level: 1 })).toBeVisible();
  await page.getByRole('combobox', { name: 'Client', exact: true }).click();
  await page.getByRole('option', { name: /Zulu Trading/ }).click();
  const line = page.getByTestId('line-1');
  await line.getByLabel('Description / Service').fill('Consulting');
  await line.getByLabel('Quantity').fill('2');
  await line.getByLabel('Unit Price').fill('500');
  await page.getByLabel('Tax Rate (%)').fill('15');
  await page.getByLabel('Notes').fill('Thank you');
  await expect(page.getByTestId('preview-total')).toHaveText(/1\s?150,00/);
  await page.getByRole('button', { name: 'Create Quote' }).click();
  await expect(page).toHaveURL(/\/quotes$/);
  await expect(page.getByText('Quote created successfully.')).toBeVisible();
  const row = page.getByRole('row', { name: /QUO-000001/ });
  await expect(row).toContainText('Zulu Trading');
  await expect(row).toContainText('draft');
  await expect(row).toContainText(/1\s?150,00/);

  // ---- Send and e-mail ----
  await row.getByRole('button', { name: 'Mark as Sent QUO-000001' }).click();
  await expect(page.getByText('Quote marked as sent')).toBeVisible();
  await expect(row).toContainText('sent');
  await row.getByRole('button', { name: 'Email PDF QUO-000001' }).click();
  await expect(page.getByText('Email sent to client')).toBeVisible();
  const link = findLink((await waitForMail(service.dataDir, CLIENT_EMAIL)).text, '/quotes/respond?token=');

  // ---- The client answers, signed out; following the link alone changes nothing ----
  const visitor = await browser.newContext();
  const client = await visitor.newPage();
  await client.goto(link);
  await expect(client.getByText('Please choose an option below to respond to the quotation.')).toBeVisible();
  await client.getByRole('button', { name: 'Accept' }).click();
  await expect(client.getByRole('button', { name: 'Confirm acceptance' })).toBeVisible();
  await expect(client.getByText('Consulting')).toBeVisible();
  await page.reload();
  await expect(page.getByRole('row', { name: /QUO-000001/ })).toContainText('sent');
  await client.getByRole('button', { name: 'Confirm acceptance' }).click();
  await expect(client.getByText('You have accepted quotation QUO-000001')).toBeVisible();
  // The same link again: already answered, nothing to confirm.
  await client.goto(link.replace(/^https?:\/\/[^/]+/, service.baseUrl) + '&action=decline');
  await expect(client.getByText('This quotation has already been accepted.')).toBeVisible();
  await visitor.close();

  await page.reload();
  await expect(page.getByRole('row', { name: /QUO-000001/ })).toContainText('accepted');

  // ---- Locked once answered ----
  await page.getByRole('button', { name: 'Edit QUO-000001' }).click();
  await expect(page.getByText('This quote has been accepted. Editing is disabled.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Save Changes' })).toBeDisabled();
  await expect(page.getByLabel('Notes')).toBeDisabled();
  await page.goto('/quotes');

  // ---- Convert, twice: the same invoice ----
  await page.getByRole('button', { name: 'Convert to Invoice QUO-000001' }).click();
  await expect(page).toHaveURL(/\/invoice\/\d+$/);
  const invoiceUrl = page.url();
  await page.goto('/quotes');
  await page.getByRole('button', { name: 'Convert to Invoice QUO-000001' }).click();
  await expect(page).toHaveURL(invoiceUrl);
  const invoices = await api('GET', '/invoices');
  expect((invoices.data as { total: number }).total).toBe(1);

  // ---- The PDF opens in a new window ----
  await page.goto('/quotes');
  const opened = page.context().waitForEvent('page');
  await page.getByRole('button', { name: 'View PDF QUO-000001' }).click();
  const pdf = await opened;
  await expect.poll(() => pdf.url()).toMatch(/^blob:/);
});

test('editing clears fields, failures show, deleting asks first', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);
  const created = await api('POST', '/clients', { first_name: 'Sipho', last_name: 'Nkosi', company: 'Nkosi Builders' });
  const clientId = (created.data as { client: { id: number } }).client.id;
  const quote = await api('POST', '/quotes', {
    client_id: clientId,
    issue_date: '2026-03-01',
    expiry_date: '2099-03-08',
    tax_rate: 15,
    notes: 'Old note',
    items: [{ description: 'Roofing', quantity: 1, unit_price: 1000 }],
  });
  const id = (quote.data as { quote: { id: number } }).quote.id;

  await page.goto(`/quote/${id}`);
  await expect(page.getByLabel('Notes')).toHaveValue('Old note');
  await page.getByLabel('Tax Rate (%)').fill('0');
  await page.getByLabel('Notes').fill('');
  await page.getByLabel('Expiry Date').fill('');
  await page.getByRole('button', { name: 'Save Changes' }).click();
  await expect(page.getByText('Quote updated successfully').first()).toBeVisible();
  await page.reload();
  await expect(page.getByLabel('Tax Rate (%)')).toHaveValue('0');
  await expect(page.getByLabel('Notes')).toHaveValue('');
  await expect(page.getByLabel('Expiry Date')).toHaveValue('');
  await expect(page.getByTestId('preview-total')).toHaveText(/1\s?000,00/);

  // The client has no e-mail address: the failure is shown, the quote stays a draft.
  await page.goto('/quotes');
  const row = page.getByRole('row', { name: /QUO-000001/ });
  await row.getByRole('button', { name: 'Email PDF QUO-000001' }).click();
  await expect(page.getByText('Failed to email quote')).toBeVisible();
  await expect(row).toContainText('draft');

  // Deleting asks first; cancelling keeps the quote.
  await row.getByRole('button', { name: 'Delete QUO-000001' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete quote?' });
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(row).toBeVisible();
  await row.getByRole('button', { name: 'Delete QUO-000001' }).click();
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('No quotes found.')).toBeVisible();
  await page.reload();
  await expect(page.getByText('No quotes found.')).toBeVisible();
});
