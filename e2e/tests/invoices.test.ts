// Invoicing through the UI: write an invoice with a catalogue line, the default VAT rate and a
// discount; see it listed and counted; edit it; take a part payment; let the client pay the rest
// on the public page through the test gateway in a signed-out browser; the PDF, a reminder, the
// client figures, and a deletion that asks first.
import { execFileSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { waitForMail } from '../harness/outbox';

const VAT_NUMBER = '4123456789';
const CLIENT_EMAIL = `zanele-${Date.now().toString(36)}@example.test`;

/** en-ZA money as Intl writes it ("R 1 600,00" with narrow blanks), matched on its digits. */
const rand = (amount: string) => {
  const [whole, cents] = amount.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ' ').replace(/ /g, '\\s');
  return new RegExp(`R\\s${grouped},${cents}`);
};

async function figure(page: Page, label: string) {
  return page.getByTestId(`figure-${label}`);
}

test('an invoice from the editor to paid through the public page', async ({ signedIn, service, browser }) => {
  test.setTimeout(300_000);
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) => service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);

  await api('PATCH', '', { tax_number: VAT_NUMBER, address_street: '1 Long Street', address_city: 'Cape Town', address_country: 'South Africa' });
  await api('POST', '/clients', {
    first_name: 'Zanele', last_name: 'Dlamini', email: CLIENT_EMAIL, phone: '0821234567', company: 'Smith Industries',
    address: '12 Loop Street', city: 'Cape Town', state: 'Western Cape', zip_code: '8001', country: 'South Africa', payment_terms: 30, notes: '',
  });
  await api('POST', '/products', { name: 'Website Design', description: 'Five pages', unit_price: 1000, currency: 'ZAR', billing_type: 'one_off', is_active: 1 });
  await api('POST', `/tax/rates?portfolio_id=${portfolioId}`, { name: 'VAT', code: 'VAT', percentage: 15, is_default: 1 });
  await api('POST', '/payment-gateways', { gateway_type: 'test', gateway_name: 'Test Gateway', is_active: true, is_default: true, test_mode: true });

  // ---- Write the invoice ----
  await page.goto('/create-invoice');
  await expect(page.getByRole('heading', { name: 'Create Invoice', level: 1 })).toBeVisible();
  await expect(page.getByRole('combobox', { name: 'Tax Rate (%)' })).toHaveText('VAT (15%)');
  // The first number of the business's series, proposed and taken on save.
  await expect(page.getByLabel('Invoice Number', { exact: true })).toHaveValue('INV-000001');
  const number = 'INV-000001';

  await page.getByRole('combobox', { name: 'Client', exact: true }).click();
  await page.getByRole('option', { name: /Smith Industries/ }).click();
  await expect(page.getByTestId('bill-to')).toContainText('Smith Industries');

  await page.getByRole('button', { name: 'Choose service for item 1' }).click();
  await page.getByRole('button', { name: /Website Design/ }).click();
  const line1 = page.getByTestId('line-1');
  await expect(line1.getByLabel('Description / Service')).toHaveValue('Website Design');
  await expect(line1.getByLabel('Unit Price')).toHaveValue(/^1000(\.00)?$/);
  await expect(line1.getByText('Linked')).toBeVisible();

  for (const [index, description, quantity, price] of [
    [2, 'Hosting', '2', '150'],
    [3, 'Support hours', '3', '50'],
  ] as const) {
    await page.getByRole('button', { name: 'Add Item' }).click();
    const line = page.getByTestId(`line-${index}`);
    await line.getByLabel('Description / Service').fill(description);
    await line.getByLabel('Quantity').fill(quantity);
    await line.getByLabel('Unit Price').fill(price);
  }
  await page.getByLabel('Discount Amount').fill('67.50');

  // 1000 + 2 × 150 + 3 × 50 = 1450; the 67.50 discount shared 46.56 / 13.96 / 6.98 before VAT:
  // VAT 143.02 + 42.91 + 21.45 = 207.38 on 1382.50; total 1589.88.
  await expect(page.getByTestId('preview-subtotal')).toHaveText(rand('1450.00'));
  await expect(page.getByTestId('preview-tax')).toHaveText(rand('207.38'));
  await expect(page.getByTestId('preview-discount')).toHaveText(new RegExp(`-${rand('67.50').source}`));
  await expect(page.getByTestId('preview-total')).toHaveText(rand('1589.88'));

  await page.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(page).toHaveURL(/\/billing$/);

  // ---- Listed and counted ----
  const row = page.getByRole('row', { name: new RegExp(number) });
  await expect(row).toContainText('Smith Industries');
  await expect(row).toContainText('Draft');
  await expect(row).toContainText(rand('1589.88'));
  await expect(page.getByTestId('invoice-footer')).toHaveText('Showing 1-1 of 1 invoice');
  await expect(await figure(page, 'Outstanding')).toContainText(rand('0.00')); // drafts are not billed yet

  // ---- Edit: one line changes, the invoice is sent ----
  await row.getByRole('button', { name: `Actions for ${number}` }).click();
  await page.getByRole('menuitem', { name: 'View/Edit Invoice' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toContainText(number);
  await expect(page.getByRole('button', { name: 'Draft - Cannot Send' })).toBeDisabled();
  await page.getByRole('button', { name: 'Edit Invoice' }).click();
  await page.getByTestId('edit-line-3').getByLabel('Quantity').fill('4');
  await page.getByLabel('Status').selectOption('sent');
  await expect(page.getByTestId('edit-totals')).toContainText(rand('1647.38')); // 1500 − 67.50 + VAT 214.88
  await page.getByRole('button', { name: 'Save Changes' }).click();
  await expect(page.getByRole('button', { name: 'Edit Invoice' })).toBeVisible();
  await expect(page.getByTestId('stored-totals')).toContainText(rand('1647.38'));
  await page.reload();
  await expect(page.getByTestId('stored-totals')).toContainText(rand('1647.38'));
  await expect(page.getByRole('button', { name: 'Send Invoice' })).toBeEnabled();
  await expectNoSeriousA11yViolations(page, 'invoice details');

  await page.goto('/billing');
  await expect(await figure(page, 'Outstanding')).toContainText(rand('1647.38'));
  await expect(page.getByRole('row', { name: new RegExp(number) })).toContainText('Sent');
  await expect(page.getByText('Current Year by Month: Paid vs Unpaid')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'billing with an invoice and its charts');

  // ---- A part payment ----
  await page.getByRole('button', { name: `Actions for ${number}` }).click();
  await page.getByRole('menuitem', { name: 'View/Edit Invoice' }).click();
  await page.getByLabel('Amount', { exact: true }).fill('647.38');
  await page.getByLabel('Method').selectOption('eft');
  await page.getByRole('button', { name: 'Record Payment' }).click();
  await expect(page.getByRole('status').filter({ hasText: /payment/i })).toBeVisible();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('1000.00'));
  await expect(page.getByRole('heading', { level: 1 })).toContainText('Pending');

  // Overpaying is refused with the service's reason; nothing changes.
  await page.getByLabel('Amount', { exact: true }).fill('5000');
  await page.getByRole('button', { name: 'Record Payment' }).click();
  await expect(page.getByText(/more than the balance due/i).first()).toBeVisible();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('1000.00'));

  // ---- A reminder lands in the outbox ----
  await page.goto('/billing');
  await page.getByRole('button', { name: `Actions for ${number}` }).click();
  await page.getByRole('menuitem', { name: 'Send Reminder' }).click();
  await expect(page.getByText(/Reminder sent/)).toBeVisible();
  expect((await waitForMail(service.dataDir, CLIENT_EMAIL)).text).toContain(number);

  // ---- "View as Client" opens the public page by its token ----
  const popupPromise = page.context().waitForEvent('page');
  await page.getByRole('button', { name: `Actions for ${number}` }).click();
  await page.getByRole('menuitem', { name: 'View as Client' }).click();
  const popup = await popupPromise;
  await popup.waitForLoadState();
  const publicUrl = new URL(popup.url());
  expect(publicUrl.pathname).toMatch(/^\/public\/invoice\/[^/]+\/pay$/);
  const stored = (await api('GET', `/invoices?search=${number}`)).data as { invoices: Array<{ id: number; public_token: string }> };
  const invoiceId = stored.invoices[0].id;
  expect(publicUrl.pathname).toContain(encodeURIComponent(stored.invoices[0].public_token));
  expect(publicUrl.pathname).not.toContain(`/${invoiceId}/`);
  await popup.close();

  // ---- The client pays the rest, signed out ----
  const stranger = await browser.newContext({ baseURL: service.baseUrl });
  const payer = await stranger.newPage();
  await payer.goto(publicUrl.pathname);
  await expect(payer.getByText(`Invoice ${number}`)).toBeVisible();
  await expect(payer.getByLabel('Amount to Pay')).toHaveValue('1000.00');
  // The page shows how the total comes about, and the PDF.
  const totals = payer.getByTestId('public-totals');
  await expect(totals).toContainText(rand('1500.00'));
  await expect(totals).toContainText(/VAT \(15%\)/);
  await expect(totals).toContainText(rand('214.88'));
  await expect(totals).toContainText(rand('67.50'));
  const publicPdf = payer.waitForEvent('download');
  await payer.getByRole('button', { name: 'Download PDF' }).click();
  expect((await publicPdf).suggestedFilename()).toBe(`${number}.pdf`);
  await expect(payer.getByRole('button', { name: 'Selected' })).toBeVisible();
  await expectNoSeriousA11yViolations(payer, 'public invoice payment');
  await payer.getByRole('button', { name: 'Pay Now' }).click();
  await expect(payer.getByText(/1000\.00/).first()).toBeVisible();
  await payer.getByRole('button', { name: 'Pay', exact: true }).click();
  await expect(payer).toHaveURL(/\/public\/payment\/complete/);
  await expect(payer.getByRole('heading', { name: 'Payment Complete' })).toBeVisible();
  await stranger.close();

  const paid = (await api('GET', `/invoices/${invoiceId}`)).data as { invoice: { status: string; paid_at: string | null } };
  expect(paid.invoice.status).toBe('paid');
  expect(paid.invoice.paid_at).toBeTruthy();
  await page.goto(`/invoice/${invoiceId}`);
  await expect(page.getByRole('heading', { level: 1 })).toContainText('Paid');
  await expect(page.getByTestId('paid-on')).toBeVisible();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('0.00'));

  // ---- The PDF is a tax invoice ----
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download PDF' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe(`${number}.pdf`);
  const file = test.info().outputPath('invoice.pdf');
  await download.saveAs(file);
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  expect(text).toContain('Tax Invoice');
  expect(text).toContain(VAT_NUMBER);
  expect(text).toContain(number);
  expect(text.replace(/[\s\u00a0\u202f]/g, '')).toMatch(/1647[.,]38/);

  // ---- The client figures come from the invoices ----
  await page.goto('/clients');
  await expect(page.getByTestId('client-card-Total Billed')).toContainText(rand('1647.38'));
  await expect(page.getByTestId('client-card-Outstanding')).toContainText(rand('0.00'));
});

test('search, mark as paid, a void and a deletion that ask first, and credit applied', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) => service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);
  const client = (await api('POST', '/clients', {
    first_name: 'Sipho', last_name: 'Nkosi', email: 'sipho@example.test', phone: '', company: 'Nkosi Trading',
    address: 'a', city: 'b', state: 'c', zip_code: 'd', country: 'South Africa', payment_terms: 30, notes: '',
  })).data as { client: { id: number } };
  const make = async (invoice_number: string, status: string) =>
    api('POST', '/invoices', {
      client_id: client.client.id, invoice_number, status, issue_date: '2026-01-05', due_date: '2099-01-12', tax_rate: 0, discount_amount: 0,
      currency: 'ZAR', notes: '', terms: 'Net 7 days', items: [{ description: 'Consulting', quantity: 1, unit_price: 200 }],
    });
  await make('INV-DEL-1', 'sent');
  await make('INV-DEL-2', 'sent');
  await make('INV-DEL-3', 'draft');

  await page.goto('/billing');
  const row = page.getByRole('row', { name: /INV-DEL-1/ });
  await expect(row).toBeVisible();
  await expect(page.getByTestId('invoice-footer')).toHaveText('Showing 1-3 of 3 invoices');

  // Search runs on the service.
  await page.getByPlaceholder('Search invoices...').fill('DEL-2');
  await expect(row).toHaveCount(0);
  await expect(page.getByTestId('invoice-footer')).toHaveText('Showing 1-1 of 1 invoice');
  await page.getByPlaceholder('Search invoices...').fill('');

  // Mark as Paid asks for the date and method first, then records the balance.
  await page.getByRole('button', { name: 'Actions for INV-DEL-2' }).click();
  await page.getByRole('menuitem', { name: 'Mark as Paid' }).click();
  const paying = page.getByRole('dialog', { name: 'Mark as paid?' });
  await expect(paying).toContainText(rand('200.00'));
  await paying.getByLabel('Method').selectOption('cash');
  await paying.getByRole('button', { name: 'Record payment' }).click();
  await expect(paying).toBeHidden();
  await expect(page.getByRole('row', { name: /INV-DEL-2/ })).toContainText('Paid');
  await expect(await figure(page, 'Total Revenue')).toContainText(rand('200.00'));

  // An issued invoice is voided, never deleted: it stays, marked void.
  await page.getByRole('button', { name: 'Actions for INV-DEL-1' }).click();
  await page.getByRole('menuitem', { name: 'Void Invoice' }).click();
  const voiding = page.getByRole('dialog', { name: 'Void invoice?' });
  await voiding.getByRole('button', { name: 'Cancel' }).click();
  await expect(row).toBeVisible();
  await page.getByRole('button', { name: 'Actions for INV-DEL-1' }).click();
  await page.getByRole('menuitem', { name: 'Void Invoice' }).click();
  await voiding.getByRole('button', { name: 'Void' }).click();
  await expect(row).toContainText('Void');
  // A draft is deleted.
  const draft = page.getByRole('row', { name: /INV-DEL-3/ });
  await page.getByRole('button', { name: 'Actions for INV-DEL-3' }).click();
  await page.getByRole('menuitem', { name: 'Delete Invoice' }).click();
  await page.getByRole('dialog', { name: 'Delete invoice?' }).getByRole('button', { name: 'Delete' }).click();
  await expect(draft).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('row', { name: /INV-DEL-2/ })).toBeVisible();
  await expect(row).toContainText('Void');
  await expect(draft).toHaveCount(0);

  // Part of an invoice settled from the client's credit balance.
  const third = (await make('INV-CR-1', 'sent')).data as { invoice: { id: number } };
  await api('POST', `/clients/${client.client.id}/credits`, { amount: 50, notes: 'Refund' });
  await page.goto(`/invoice/${third.invoice.id}`);
  await expect(page.getByText(/Available Credit:/)).toContainText(rand('50.00'));
  await page.getByLabel('Credit Amount').fill('30');
  await page.getByRole('button', { name: 'Apply Credit' }).click();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('170.00'));
  await expect(page.getByText(/Available Credit:/)).toContainText(rand('20.00'));
  await expect(page.getByRole('heading', { level: 1 })).toContainText('Pending');
});
