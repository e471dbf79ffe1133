// Payment reminders through the UI: the business turns its steps on, the due reminder of an
// overdue invoice is mailed once, and the invoice lists it (and the steps it passed over).
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { readOutbox } from '../harness/outbox';

const localDate = (daysFromToday: number) =>
  new Date(Date.now() + 2 * 3600_000 + daysFromToday * 86_400_000).toISOString().slice(0, 10);

test('a reminder appears on the invoice after its step', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const client = (
    (await service.api.expectOk('POST', `${base}/clients`, { first_name: 'Pule', last_name: 'Ndlovu', email: 'pule@example.co.za' }, token))
      .data as { client: { id: number } }
  ).client.id;
  const invoice = (
    (await service.api.expectOk(
      'POST',
      `${base}/invoices`,
      {
        client_id: client,
        invoice_number: 'REM-1',
        status: 'sent',
        issue_date: localDate(-37),
        due_date: localDate(-7),
        items: [{ description: 'Repairs', quantity: 1, unit_price: 900 }],
      },
      token,
    )).data as { invoice: { id: number } }
  ).invoice.id;

  await page.goto('/billing/reminders');
  await expect(page.getByRole('heading', { name: 'Payment Reminders', level: 1 })).toBeVisible();
  await page.getByLabel('Send payment reminders').check();
  await page.getByLabel('Days from the due date (negative before it)').fill('-3, 0, 7, 14');
  await expect(page.getByRole('list', { name: 'Reminder steps' })).toContainText('7 days after');
  await expectNoSeriousA11yViolations(page, 'payment reminder settings');
  await page.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Reminder settings saved')).toBeVisible();
  await page.getByRole('button', { name: 'Send due reminders now' }).click();
  await expect(page.getByText('1 reminder sent')).toBeVisible();
  await page.getByRole('button', { name: 'Send due reminders now' }).click();
  await expect(page.getByText('0 reminders sent')).toBeVisible();
  expect(readOutbox(service.dataDir).filter((m) => m.headers.to?.includes('pule@example.co.za'))).toHaveLength(1);

  await page.reload();
  await expect(page.getByLabel('Send payment reminders')).toBeChecked();

  await page.goto(`/invoice/${invoice}`);
  const reminders = page.getByRole('table', { name: 'Payment reminders' });
  const sent = reminders.getByRole('row').filter({ hasText: '7 days after' });
  await expect(sent).toContainText('Sent');
  await expect(sent).toContainText('pule@example.co.za');
  await expect(reminders.getByRole('row').filter({ hasText: 'On the due date' })).toContainText('Skipped');
  await expectNoSeriousA11yViolations(page, 'invoice with its reminders');
  await page.reload();
  await expect(page.getByRole('table', { name: 'Payment reminders' }).getByRole('row').filter({ hasText: '7 days after' })).toContainText('Sent');

  // The client opts out on their record, and the choice stays.
  await page.goto(`/clients/${client}`);
  const remind = page.getByLabel('Payment reminders');
  await expect(remind).toBeChecked();
  await remind.click();
  await expect(remind).not.toBeChecked();
  await page.reload();
  await expect(page.getByLabel('Payment reminders')).not.toBeChecked();
  const choice = (await service.api.expectOk('GET', `${base}/clients/${client}/reminders`, undefined, token)).data as { opted_out: boolean };
  expect(choice.opted_out).toBe(true);
});
