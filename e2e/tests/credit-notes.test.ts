// Crediting part of an issued invoice through the UI: the credit note dialog on the invoice, the
// reduced balance, the credit note in the list and its own page, its PDF, and all of it still
// there after a reload.
import { execFileSync } from 'node:child_process';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

/** en-ZA money as Intl writes it ("R 1 600,00" with narrow blanks), matched on its digits. */
const rand = (amount: string) => {
  const [whole, cents] = amount.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ' ').replace(/ /g, '\\s');
  return new RegExp(`R\\s${grouped},${cents}`);
};

test('an issued invoice credited in part', async ({ signedIn, service }) => {
  test.setTimeout(180_000);
  const { page, session } = signedIn;
  const portfolioId = session.portfolio.id;
  const token = session.tokens.access_token;
  const api = (method: string, path: string, body?: unknown) =>
    service.api.expectOk(method, `/portfolios/${portfolioId}${path}`, body, token);

  await api('PATCH', '', { tax_number: '4123456789', address_street: '1 Long Street', address_city: 'Cape Town' });
  const client = (await api('POST', '/clients', {
    first_name: 'Zanele',
    last_name: 'Dlamini',
    email: 'zanele@example.test',
    company: 'Smith Industries',
    address: '12 Loop Street',
    city: 'Cape Town',
    tax_number: '4987654321',
    vat_vendor: true,
  })) as { data: { client: { id: number } } };
  // Design 2 × 500 = 1 000, Hosting 200: subtotal 1 200, VAT 180, total 1 380.
  const made = (await api('POST', '/invoices', {
    client_id: client.data.client.id,
    status: 'sent',
    tax_rate: 15,
    due_date: '2099-01-31',
    items: [
      { description: 'Design', quantity: 2, unit_price: 500 },
      { description: 'Hosting', quantity: 1, unit_price: 200 },
    ],
  })) as { data: { invoice: { id: number; invoice_number: string } } };
  const invoice = made.data.invoice;

  await page.goto(`/invoice/${invoice.id}`);
  await expect(page.getByTestId('balance-due')).toHaveText(rand('1380.00'));
  await page.getByRole('button', { name: 'Credit note' }).click();
  const dialog = page.getByRole('dialog', { name: 'Credit note' });
  await expect(dialog.getByText(/remaining: 2/)).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'credit note dialog');

  // Without a reason nothing is issued.
  await dialog.getByLabel('Credit Design by').selectOption('quantity');
  await dialog.getByLabel('Quantity for Design').fill('1');
  await dialog.getByRole('button', { name: 'Issue credit note' }).click();
  await expect(dialog.getByText('Say why the invoice is credited.')).toBeVisible();
  // One hour of design: 500 + VAT 75 = 575 off the balance, which leaves 805.
  await dialog.getByLabel('Reason').fill('One design day not delivered');
  await dialog.getByRole('button', { name: 'Issue credit note' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Credit note CN-0001 issued')).toBeVisible();
  await expect(page.getByTestId('balance-due')).toHaveText(rand('805.00'));
  await expect(page.getByTestId('credited-amount')).toHaveText(rand('575.00'));
  await expect(page.getByRole('list', { name: 'Credit notes of this invoice' })).toContainText('CN-0001');

  await page.goto('/billing/credit-notes');
  const row = page.getByRole('row', { name: /CN-0001/ });
  await expect(row).toContainText(invoice.invoice_number);
  await expect(row).toContainText(rand('575.00'));
  await expectNoSeriousA11yViolations(page, 'credit notes list');

  await row.getByRole('button', { name: 'CN-0001', exact: true }).click();
  await expect(page.getByRole('heading', { level: 1 })).toContainText('Credit Note CN-0001');
  await expect(page.getByText('One design day not delivered')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'credit note details');
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download PDF' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe('CN-0001.pdf');
  const file = test.info().outputPath('credit-note.pdf');
  await download.saveAs(file);
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  for (const expected of ['Credit Note', 'CN-0001', invoice.invoice_number, '4987654321', 'One design day not delivered'])
    expect(text).toContain(expected);
  expect(text.replace(/[\s\u00a0\u202f]/g, '')).toMatch(/R575,00/);

  await page.reload();
  await expect(page.getByRole('heading', { level: 1 })).toContainText('Credit Note CN-0001');
  await page.goto(`/invoice/${invoice.id}`);
  await expect(page.getByTestId('balance-due')).toHaveText(rand('805.00'));
  await expect(page.getByRole('list', { name: 'Credit notes of this invoice' })).toContainText('CN-0001');
});
