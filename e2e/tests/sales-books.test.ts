// What the sales pages keep straight, through the UI: quantities typed with a decimal comma or
// point are saved as typed; invoice numbers come from the business's series and never repeat;
// a payment is reversed with a reason and the balance reopens; a client with invoices and
// credit is archived rather than deleted; a cancelled online payment is tried again.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import type { Envelope } from '../harness/api';
import { expect, test } from '../harness/fixtures';

/** en-ZA money as Intl writes it ("R 1 600,00" with narrow blanks), matched on its digits. */
const rand = (amount: string) => {
  const [whole, cents] = amount.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ' ').replace(/ /g, '\\s');
  return new RegExp(`R\\s${grouped},${cents}`);
};

type Api = (method: string, path: string, body?: unknown) => Promise<Envelope>;

const clientBody = (company: string) => ({
  first_name: 'Thabo', last_name: 'Molefe', email: `${company.toLowerCase().replace(/\W/g, '')}@example.test`, phone: '',
  company, address: '3 Church Street', city: 'Pretoria', state: 'Gauteng', zip_code: '0002', country: 'South Africa',
  payment_terms: 30, notes: '',
});

async function invoiceOf(api: Api, number: string) {
  const found = (await api('GET', `/invoices?search=${encodeURIComponent(number)}`)).data as {
    invoices: Array<{ id: number; invoice_number: string; issue_date: string; due_date: string; items: Array<{ quantity: number | string }> }>;
  };
  return found.invoices.find((invoice) => invoice.invoice_number === number);
}

test('fractional quantities typed with a comma or a point, and numbers from the series', async ({ signedIn, service }) => {
  test.setTimeout(180_000);
  const { page, session } = signedIn;
  const api: Api = (method, path, body) =>
    service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
  await api('POST', '/clients', clientBody('Molefe Consulting'));

  await page.goto('/create-invoice');
  const number = page.getByLabel('Invoice Number', { exact: true });
  await expect(number).toHaveValue('INV-000001');
  await page.getByRole('combobox', { name: 'Client', exact: true }).click();
  await page.getByRole('option', { name: /Molefe Consulting/ }).click();

  // The field keeps what is typed: emptied it stays empty (no jump to 1), "1,5" stays "1,5".
  const line1 = page.getByTestId('line-1');
  await line1.getByLabel('Description / Service').fill('Consulting hours');
  const quantity = line1.getByLabel('Quantity');
  await quantity.fill('');
  await expect(quantity).toHaveValue('');
  await quantity.pressSequentially('1,5');
  await expect(quantity).toHaveValue('1,5');
  await line1.getByLabel('Unit Price').fill('400');
  await page.getByRole('button', { name: 'Add Item' }).click();
  const line2 = page.getByTestId('line-2');
  await line2.getByLabel('Description / Service').fill('Travel hours');
  await line2.getByLabel('Quantity').fill('1.5');
  await line2.getByLabel('Unit Price').fill('200,50');
  // 1.5 × 400 + 1.5 × 200.50 = 600 + 300.75 = 900.75
  await expect(page.getByTestId('preview-total')).toHaveText(rand('900.75'));

  // An unreadable quantity is refused when the field is left, and the form keeps it.
  await line2.getByLabel('Quantity').fill('1.2.3');
  await line2.getByLabel('Unit Price').focus();
  await expect(line2.getByText('Enter a number, such as 1,5 or 1.5.')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'invoice editor with a refused quantity');
  await line2.getByLabel('Quantity').fill('1.5');
  await page.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(page).toHaveURL(/\/billing$/);

  const first = await invoiceOf(api, 'INV-000001');
  expect(first).toBeDefined();
  expect(first!.items.map((item) => Number(item.quantity))).toEqual([1.5, 1.5]);
  // Net 30 of the client's terms dates the due day.
  const issue = new Date(`${first!.issue_date}T00:00:00Z`);
  expect(new Date(`${first!.due_date}T00:00:00Z`).getTime() - issue.getTime()).toBe(30 * 86_400_000);
  await page.goto(`/invoice/${first!.id}`);
  await expect(page.getByRole('heading', { level: 1 })).toContainText('INV-000001');
  await expect(page.getByTestId('stored-totals')).toContainText(rand('900.75'));
  await page.reload();
  await expect(page.getByTestId('stored-totals')).toContainText(rand('900.75'));

  // A deleted draft's number is never offered again.
  await api('DELETE', `/invoices/${first!.id}`);
  await page.goto('/create-invoice');
  await expect(number).toHaveValue('INV-000002');

  // A typed number already in use gives way to the next of the series; the form is kept.
  await api('POST', '/invoices', {
    client_id: ((await api('GET', '/clients')).data as { clients: Array<{ id: number }> }).clients[0].id,
    invoice_number: 'INV-000050', status: 'sent', issue_date: '2026-01-05',
    items: [{ description: 'Earlier work', quantity: 1, unit_price: 100 }],
  });
  await page.reload();
  await expect(number).toHaveValue('INV-000051');
  await page.getByRole('combobox', { name: 'Client', exact: true }).click();
  await page.getByRole('option', { name: /Molefe Consulting/ }).click();
  await page.getByTestId('line-1').getByLabel('Description / Service').fill('Workshop');
  await page.getByTestId('line-1').getByLabel('Unit Price').fill('1000');
  await number.fill('INV-000050');
  await page.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(page).toHaveURL(/\/billing$/);
  await expect(page.getByText(/the invoice is INV-000051/)).toBeVisible();
  expect(await invoiceOf(api, 'INV-000051')).toBeDefined();

  // The business sets its own prefix and moves the series forward; it never moves back.
  await page.getByRole('button', { name: 'Numbering' }).click();
  const numbering = page.getByRole('dialog', { name: 'Invoice numbering' });
  await expect(numbering).toContainText('The next invoice will be INV-000052.');
  await numbering.getByLabel('Prefix').fill('MC-');
  await numbering.getByLabel('Next number').fill('10');
  await numbering.getByRole('button', { name: 'Save' }).click();
  await expect(numbering.getByText(/may not be lower than 52/)).toBeVisible();
  await numbering.getByLabel('Next number').fill('200');
  await numbering.getByLabel('Invoice terms').fill('EFT within 30 days');
  await expectNoSeriousA11yViolations(page, 'invoice numbering dialog');
  await numbering.getByRole('button', { name: 'Save' }).click();
  await expect(numbering).toBeHidden();
  await page.goto('/create-invoice');
  await expect(number).toHaveValue('MC-000200');
  await expect(page.getByLabel('Payment Terms')).toHaveValue('EFT within 30 days');
  await page.reload();
  await expect(number).toHaveValue('MC-000200');
});

test('a reversed payment reopens the balance and stays on record', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const api: Api = (method, path, body) =>
    service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
  const client = (await api('POST', '/clients', clientBody('Reversal Traders'))).data as { client: { id: number } };
  const created = (await api('POST', '/invoices', {
    client_id: client.client.id, status: 'sent', issue_date: '2026-01-05',
    items: [{ description: 'Bookkeeping', quantity: 1, unit_price: 750 }],
  })).data as { invoice: { id: number; invoice_number: string } };
  const invoiceNumber = created.invoice.invoice_number;

  await page.goto('/billing');
  await page.getByRole('button', { name: `Actions for ${invoiceNumber}` }).click();
  await page.getByRole('menuitem', { name: 'Mark as Paid' }).click();
  const paying = page.getByRole('dialog', { name: 'Mark as paid?' });
  await paying.getByLabel('Payment date').fill('2026-01-10');
  await expectNoSeriousA11yViolations(page, 'mark as paid dialog');
  await paying.getByRole('button', { name: 'Record payment' }).click();
  await expect(page.getByRole('row', { name: new RegExp(invoiceNumber) })).toContainText('Paid');

  await page.goto(`/invoice/${created.invoice.id}`);
  await expect(page.getByTestId('balance-due')).toHaveText(rand('0.00'));
  await page.getByRole('button', { name: /^Reverse payment of/ }).click();
  const reversing = page.getByRole('dialog', { name: 'Reverse payment?' });
  await expect(reversing.getByRole('button', { name: 'Reverse payment' })).toBeDisabled();
  await reversing.getByLabel('Reason').fill('EFT recalled by the bank');
  await expectNoSeriousA11yViolations(page, 'reverse payment dialog');
  await reversing.getByRole('button', { name: 'Reverse payment' }).click();
  await expect(reversing).toBeHidden();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('750.00'));
  await expect(page.getByText(/EFT recalled by the bank/)).toBeVisible();

  await page.reload();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('750.00'));
  await expect(page.getByText(/EFT recalled by the bank/)).toBeVisible();
  await expect(page.getByRole('button', { name: /^Reverse payment of/ })).toHaveCount(0);
  await expect(page.getByRole('heading', { level: 1 })).not.toContainText('Paid');
});

test('a client with invoices and credit is archived, not deleted, and keeps its credit', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const api: Api = (method, path, body) =>
    service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
  const client = (await api('POST', '/clients', clientBody('Archive Holdings'))).data as { client: { id: number } };
  await api('POST', '/invoices', {
    client_id: client.client.id, status: 'sent', issue_date: '2026-01-05',
    items: [{ description: 'Audit', quantity: 1, unit_price: 500 }],
  });
  await api('POST', `/clients/${client.client.id}/credits`, { amount: 120, notes: 'Overpayment' });

  // The account lists the invoice and the credit with the balance after each: 500, then 380.
  await page.goto(`/clients/${client.client.id}`);
  await page.getByRole('tab', { name: 'Transactions' }).click();
  const account = page.getByRole('table', { name: 'Client account' });
  await expect(account.getByRole('row', { name: /Invoice INV-/ })).toContainText(rand('500.00'));
  await expect(account.getByRole('row', { name: /Credit added: Overpayment/ })).toContainText(rand('380.00'));
  await expect(page.getByTestId('account-balance')).toContainText(rand('380.00'));
  await expectNoSeriousA11yViolations(page, 'client account');

  await page.goto('/clients');
  await page.getByRole('button', { name: 'Actions for Thabo Molefe' }).click();
  await page.getByRole('menuitem', { name: 'Remove' }).click();
  const confirm = page.getByRole('dialog', { name: 'Remove client?' });
  await expect(confirm).toContainText('archived (made inactive) instead');
  await expectNoSeriousA11yViolations(page, 'remove client dialog');
  await confirm.getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByText(/1 invoice, a credit history, so they were archived/)).toBeVisible();

  await page.reload();
  await page.getByRole('button', { name: 'Inactive', exact: true }).click();
  const row = page.getByRole('row', { name: /Thabo Molefe/ });
  await expect(row).toBeVisible();
  await expect(row).toContainText('Inactive');
  const credit = (await api('GET', `/clients/${client.client.id}/credits`)).data as { balance: string };
  expect(credit.balance).toBe('120.00');

  // The Active switch brings the client back.
  await row.getByRole('button', { name: 'Actions for Thabo Molefe' }).click();
  await page.getByRole('menuitem', { name: 'Edit Client' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Client' });
  for (let step = 1; step < 4; step += 1) await edit.getByRole('button', { name: 'Next', exact: true }).click();
  await expect(edit.getByRole('switch', { name: 'Active' })).not.toBeChecked();
  await edit.getByRole('switch', { name: 'Active' }).check();
  await edit.getByRole('button', { name: 'Update Client' }).click();
  await expect(edit).toBeHidden();
  await page.reload();
  await page.getByRole('button', { name: 'Active', exact: true }).click();
  await expect(page.getByRole('row', { name: /Thabo Molefe/ })).toContainText('Active');
});

test('a cancelled online payment can be tried again from the invoice', async ({ signedIn, service, browser }) => {
  const { session } = signedIn;
  const api: Api = (method, path, body) =>
    service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
  const client = (await api('POST', '/clients', clientBody('Retry Stores'))).data as { client: { id: number } };
  await api('POST', '/payment-gateways', { gateway_type: 'test', gateway_name: 'Test Gateway', is_active: true, is_default: true, test_mode: true });
  const created = (await api('POST', '/invoices', {
    client_id: client.client.id, status: 'sent', issue_date: '2026-01-05', tax_rate: 15,
    items: [{ description: 'Stock count', quantity: 1, unit_price: 300 }],
  })).data as { invoice: { public_token: string } };
  const payPage = `/public/invoice/${encodeURIComponent(created.invoice.public_token)}/pay`;

  const stranger = await browser.newContext({ baseURL: service.baseUrl });
  const payer = await stranger.newPage();
  await payer.goto(payPage);
  await expect(payer.getByTestId('public-totals')).toContainText(rand('345.00'));
  await payer.getByRole('button', { name: 'Pay Now' }).click();
  await payer.getByRole('button', { name: 'Cancel', exact: true }).click();
  await expect(payer.getByRole('heading', { name: 'Payment Cancelled' })).toBeVisible();
  await expectNoSeriousA11yViolations(payer, 'payment cancelled');
  await payer.getByRole('button', { name: 'Try Again' }).click();
  await expect(payer).toHaveURL(new RegExp(`${payPage.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`));
  await expect(payer.getByRole('button', { name: 'Pay Now' })).toBeVisible();
  await stranger.close();
});
