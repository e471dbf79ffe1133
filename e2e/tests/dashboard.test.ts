// The dashboard every sign-in lands on: with invoices in several months and states, payments and
// clients in the portfolio, its cards, charts and activity show the figures the service computes.
import type { ServiceApi } from '../harness/api';
import { expect, test } from '../harness/fixtures';

const localDate = (daysFromToday: number) => {
  const d = new Date(Date.now() + 2 * 3600_000 + daysFromToday * 86_400_000);
  return d.toISOString().slice(0, 10);
};
const digits = (text: string | null) => (text ?? '').replace(/[^\d]/g, '');

async function seed(api: ServiceApi, token: string, portfolioId: string | number) {
  const base = `/portfolios/${portfolioId}`;
  const call = (method: string, path: string, body?: unknown) => api.expectOk(method, `${base}${path}`, body, token);
  const client = (await call('POST', '/clients', { first_name: 'Naledi', last_name: 'Dlamini' })).data as { client: { id: number } };
  const invoice = async (number: string, status: string, issued: string, due: string, price: number) =>
    ((await call('POST', '/invoices', {
      client_id: client.client.id,
      invoice_number: number,
      status,
      issue_date: issued,
      due_date: due,
      tax_rate: 15,
      items: [{ description: 'Consulting', quantity: 1, unit_price: price }],
    })).data as { invoice: { id: number } }).invoice.id;
  const paid = await invoice('INV-D1', 'sent', localDate(0), '2099-01-01', 1000);
  await invoice('INV-D2', 'sent', localDate(-60), localDate(-30), 400);
  await invoice('INV-D3', 'pending', localDate(-5), '2099-01-01', 2000);
  await call('POST', `/invoices/${paid}/record-payment`, { amount: '1150.00', payment_date: localDate(0), payment_method: 'eft' });
  return (await call('GET', '/dashboard/overview')).data as { dashboard: Record<string, Record<string, unknown>> };
}

test('the dashboard shows the portfolio figures the service computes, after a reload too', async ({ signedIn, service }) => {
  const { page, session, user } = signedIn;
  await expect(page.getByRole('heading', { name: `Welcome Back, ${user.firstName}!` })).toBeVisible();
  const { dashboard } = await seed(service.api, session.tokens.access_token, session.portfolio.id);
  const money = (value: unknown) => digits(String(Math.round(Number(value))));

  for (const visit of ['first', 'reload']) {
    if (visit === 'first') await page.goto('/dashboard');
    else await page.reload();
    const card = (title: string) => page.getByTestId('dashboard-card').filter({ hasText: title }).getByTestId('dashboard-card-value');
    await expect(card('Billed Total')).toBeVisible();
    expect(digits(await card('Billed Total').textContent())).toBe(money(dashboard.financials.billed_total));
    expect(digits(await card('Paid Total').textContent())).toBe(money(dashboard.financials.paid_total));
    expect(digits(await card('Outstanding').textContent())).toBe(money(dashboard.financials.outstanding_total));
    await expect(card('Active Clients')).toHaveText('1');
    await expect(page.getByTestId('invoice-counts')).toHaveText('Paid: 1Pending: 1Overdue: 1');
    const revenue = dashboard.revenue;
    expect(digits(await page.getByTestId('revenue-figures').textContent())).toBe(
      [revenue.today, revenue.this_month, revenue.this_year, revenue.all_time].map(money).join(''),
    );
    await expect(page.getByTestId('paid-share')).toContainText(
      `${Math.round((Number(dashboard.financials.paid_total) / (Number(dashboard.financials.paid_total) + Number(dashboard.financials.outstanding_total))) * 100)}%`,
    );
    await expect(page.getByTestId('recent-activity')).toContainText('Invoice INV-D2 overdue');
    await expect(page.getByTestId('recent-activity')).toContainText('Payment R');
    await expect(page.getByTestId('business-status')).toContainText('1 Overdue Invoices');
    await expect(page.getByText('All Systems Operational')).toHaveCount(0);
  }
  expect(dashboard.financials.billed_total).toBe('3910.00');
  expect(dashboard.financials.outstanding_total).toBe('2760.00');
});

test('a dashboard that cannot load says so and keeps the greeting', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.route('**/dashboard/overview**', (route) => route.fulfill({ status: 500, body: '' }));
  await page.reload();
  await expect(page.getByRole('alert')).toBeVisible();
  await expect(page.getByRole('heading', { name: /Welcome Back/ })).toBeVisible();
});
