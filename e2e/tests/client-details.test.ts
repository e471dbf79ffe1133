// One client's page: its quote, invoice and payment, and credit added then removed by hand
// with both changes in the history; a removal beyond the balance is refused and shown.
import { expect, test } from '../harness/fixtures';

test("the client's page shows its quote, invoice, payment and credit history", async ({ signedIn, service }) => {
  test.setTimeout(180_000);
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);
  const created = await api('POST', '/clients', { first_name: 'Naledi', last_name: 'Khumalo', company: 'Khumalo Foods' });
  const clientId = (created.data as { client: { id: number } }).client.id;
  const quote = await api('POST', '/quotes', {
    client_id: clientId,
    issue_date: '2026-03-01',
    expiry_date: '2099-03-08',
    items: [{ description: 'Catering', quantity: 1, unit_price: 800 }],
  });
  const quoteId = (quote.data as { quote: { id: number } }).quote.id;
  const converted = await api('POST', `/quotes/${quoteId}/convert-to-invoice`, {});
  const invoiceId = (converted.data as { invoice_id: number }).invoice_id;
  await api('PATCH', `/invoices/${invoiceId}`, { status: 'sent', due_date: '2099-01-01', version: 1 });
  // Dated before the converted invoice's own date: the set-up says it is meant.
  await api('POST', `/invoices/${invoiceId}/record-payment`, {
    amount: 300,
    payment_date: '2026-03-02',
    payment_method: 'eft',
    confirm_before_invoice_date: true,
  });

  await page.goto(`/clients/${clientId}`);
  await expect(page.getByRole('heading', { name: 'Khumalo Foods', level: 1 })).toBeVisible();
  await expect(page.getByTestId('figure-Gross billed')).toContainText(/800[.,]00/);
  await expect(page.getByTestId('figure-Applied payments')).toContainText(/300[.,]00/);
  await expect(page.getByTestId('figure-Outstanding')).toContainText(/500[.,]00/);

  await page.getByRole('tab', { name: 'Quotes' }).click();
  await expect(page.getByRole('row', { name: /QUO-000001/ })).toContainText('draft');
  await page.getByRole('tab', { name: 'Invoices' }).click();
  await expect(page.getByRole('row', { name: /INV-000001/ })).toContainText(/800[.,]00/);

  await page.getByRole('tab', { name: 'Credits' }).click();
  const add = page.getByRole('form', { name: 'Add Credit' });
  const remove = page.getByRole('form', { name: 'Remove Credit' });
  await add.getByLabel(/Amount/).fill('50');
  await expect(remove.getByLabel(/Amount/)).toHaveValue('');
  await add.getByLabel('Notes').fill('Goodwill');
  await add.getByRole('button', { name: 'Add' }).click();
  await expect(page.getByText('Credit added')).toBeVisible();
  await expect(page.getByTestId('available-credit')).toContainText(/50[.,]00/);
  await expect(add.getByLabel(/Amount/)).toHaveValue('');

  // More than the balance: refused, shown, nothing lost.
  await remove.getByLabel(/Amount/).fill('80');
  await remove.getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByText('Failed to remove credit')).toBeVisible();
  await expect(remove.getByLabel(/Amount/)).toHaveValue('80');
  await expect(page.getByTestId('available-credit')).toContainText(/50[.,]00/);

  await remove.getByLabel(/Amount/).fill('20');
  await remove.getByLabel('Notes').fill('Used');
  await remove.getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByText('Credit removed')).toBeVisible();
  await expect(page.getByTestId('available-credit')).toContainText(/30[.,]00/);

  await page.reload();
  await page.getByRole('tab', { name: 'Credits' }).click();
  await expect(page.getByTestId('available-credit')).toContainText(/30[.,]00/);
  await expect(page.getByRole('row', { name: /Goodwill/ })).toContainText('add');
  await expect(page.getByRole('row', { name: /Used/ })).toContainText('remove');
});
