// Payment gateway settings through the UI: the public address gateways and clients are sent to
// (with its warning while it is this machine's own), a PayFast gateway refused without its
// passphrase and added in two steps, its key shown only masked, switched off and on, edited
// without retyping secrets, and deleted after a question.
import { expect, test } from '../harness/fixtures';
import { IKHOKHA_APP_ID, IKHOKHA_APP_SECRET } from '../harness/ikhokha-standin';
import { YOCO_WEBHOOK_SECRET } from '../harness/yoco-standin';

test('add, switch, edit and delete a PayFast gateway', async ({ signedIn, service }) => {
  const { page } = signedIn;
  await page.goto('/settings/payment-gateways');
  await expect(page.getByRole('heading', { name: 'Payment Gateways', level: 1 })).toBeVisible();
  const address = page.getByRole('definition').filter({ hasText: '/notify' });
  await expect(address).toHaveText(`${service.baseUrl}/business-api/public/payments/{gateway_type}/notify`);
  await expect(page.getByRole('alert')).toContainText(`The gateway and your clients cannot reach ${service.baseUrl}`);

  await page.getByRole('button', { name: 'Add Gateway' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add New Payment Gateway' });
  await expect(dialog.getByRole('button', { name: 'Next' })).toBeDisabled();
  await dialog.getByRole('radio', { name: /PayFast/ }).click();
  await dialog.getByRole('button', { name: 'Next' }).click();
  await dialog.getByLabel('Enabled').check();
  await dialog.getByLabel('Merchant ID').fill('10000100');
  await dialog.getByLabel('Merchant Key', { exact: true }).fill('46f0cd694581a');
  await dialog.getByRole('button', { name: 'Create PayFast Gateway' }).click();
  await expect(page.getByText('A passphrase is required to take payments through PayFast').first()).toBeVisible();
  await dialog.getByLabel('Passphrase', { exact: true }).fill('jt7NOE43FZPn');
  await dialog.getByRole('button', { name: 'Create PayFast Gateway' }).click();
  await expect(dialog).toBeHidden();

  const row = page.getByRole('row', { name: /Payfast/ });
  await expect(row).toContainText('ID: 10000100');
  await expect(row).toContainText('Passphrase: ••••');
  await expect(row).not.toContainText('46f0cd694581a');
  await expect(row).toContainText('Active');

  const toggle = row.getByRole('switch');
  await toggle.click();
  await expect(row).toContainText('Inactive');
  await toggle.click();
  await expect(row).toContainText('Active');

  await row.getByRole('button', { name: /^Edit / }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Payment Gateway' });
  await expect(edit.getByLabel('Merchant Key', { exact: true })).toHaveValue('');
  await edit.getByLabel('Gateway Name').fill('Shop PayFast');
  await edit.getByRole('button', { name: 'Update Gateway' }).click();
  await expect(edit).toBeHidden();
  await page.reload();
  const renamed = page.getByRole('row', { name: /Shop PayFast/ });
  await expect(renamed).toContainText('Passphrase: ••••'); // the secrets were kept

  await renamed.getByRole('button', { name: /^Delete / }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete payment gateway?' });
  await expect(confirm).toContainText('Are you sure you want to delete this payment gateway?');
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(renamed).toHaveCount(0);
});

// Each gateway reached through its API, set up in the dialog and paid on its stand-in's page.
const apiGateways = [
  {
    label: 'Yoco',
    credentials: [
      ['Merchant Key', 'sk_test_e2e0123456789'],
      ['Webhook Secret', YOCO_WEBHOOK_SECRET],
    ],
    shown: 'Webhook Secret: ••••',
    page: 'Yoco Checkout',
  },
  {
    label: 'iKhokha',
    credentials: [
      ['Merchant ID (Application ID)', IKHOKHA_APP_ID],
      ['Merchant Key (Application Key)', IKHOKHA_APP_SECRET],
    ],
    shown: `ID: ${IKHOKHA_APP_ID}`,
    page: 'iKhokha Pay',
  },
] as const;

for (const gateway of apiGateways) {
  test(`an invoice paid signed out through ${gateway.label}`, async ({ signedIn, service, browser }) => {
    const { page, session } = signedIn;
    const api = (method: string, path: string, body?: unknown) =>
      service.api.expectOk(method, `/portfolios/${session.portfolio.id}${path}`, body, session.tokens.access_token);
    const client = (await api('POST', '/clients', { first_name: 'Sipho', last_name: 'Ndlovu', email: 'sipho@example.co.za' })).data as {
      client: { id: number };
    };
    const number = `${gateway.label.toUpperCase()}-1`;
    const created = (
      await api('POST', '/invoices', {
        client_id: client.client.id,
        invoice_number: number,
        status: 'sent',
        items: [{ description: 'Logo design', quantity: 1, unit_price: '850.00' }],
      })
    ).data as { invoice: { id: number; public_token: string } };

    // The owner adds the gateway with its credentials; none comes back in the clear.
    await page.goto('/settings/payment-gateways');
    await page.getByRole('button', { name: 'Add Gateway' }).click();
    const dialog = page.getByRole('dialog', { name: 'Add New Payment Gateway' });
    await dialog.getByRole('radio', { name: new RegExp(gateway.label) }).click();
    await dialog.getByRole('button', { name: 'Next' }).click();
    await dialog.getByLabel('Enabled').check();
    for (const [label, value] of gateway.credentials) await dialog.getByLabel(label, { exact: true }).fill(value);
    await dialog.getByRole('button', { name: `Create ${gateway.label} Gateway` }).click();
    await expect(dialog).toBeHidden();
    const row = page.getByRole('row', { name: new RegExp(gateway.label, 'i') });
    await expect(row).toContainText(gateway.shown);
    await expect(row).not.toContainText(gateway.credentials[1][1]);
    await row.getByRole('button', { name: 'Test connection' }).click();
    await expect(page.getByText('Connection works')).toBeVisible();

    // The client pays on the public page, signed out, on the gateway's page.
    const stranger = await browser.newContext({ baseURL: service.baseUrl });
    const payer = await stranger.newPage();
    const publicPage = `/public/invoice/${encodeURIComponent(created.invoice.public_token)}/pay`;
    await payer.goto(publicPage);
    await expect(payer.getByText(`Invoice ${number}`)).toBeVisible();
    await expect(payer.getByRole('button', { name: 'Selected' })).toBeVisible(); // the one gateway
    await payer.getByRole('button', { name: 'Pay Now' }).click();
    await expect(payer.getByRole('heading', { name: gateway.page })).toBeVisible();
    await expect(payer.getByText('Amount: 850.00 ZAR')).toBeVisible();
    await payer.getByRole('button', { name: 'Pay', exact: true }).click();
    await expect(payer.getByRole('heading', { name: 'Payment Complete' })).toBeVisible();
    await payer.goto(publicPage);
    await expect(payer.getByText('This invoice is already paid. No payment methods are available.')).toBeVisible();
    await stranger.close();

    await page.goto(`/invoice/${created.invoice.id}`);
    await expect(page.getByRole('heading', { level: 1 })).toContainText('Paid');

    if (gateway.label === 'Yoco') {
      // Refunded through Yoco from the invoice: the payment stays listed as reversed and the balance reopens.
      await page.getByRole('button', { name: /^Reverse payment of/ }).click();
      const reversing = page.getByRole('dialog', { name: 'Reverse payment?' });
      await expect(reversing.getByRole('checkbox', { name: 'Refund the payer through Yoco' })).toBeChecked();
      await reversing.getByLabel('Reason').fill('Order cancelled');
      await reversing.getByRole('button', { name: 'Refund payment' }).click();
      await expect(reversing).toBeHidden();
      await expect(page.getByText(/Refunded through Yoco: Order cancelled/)).toBeVisible();
      await page.reload();
      await expect(page.getByTestId('balance-due')).toContainText('850,00');
    }
  });
}
