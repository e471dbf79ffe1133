// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { sampleData } from '@/core/testing/contractSamples';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 4, name: 'Acme' } }) }));
const list = vi.fn();
const summary = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  invoicesApi: { list: (...args: unknown[]) => list(...args), summary: (...args: unknown[]) => summary(...args) },
}));
const saveFile = vi.fn();
vi.mock('@/core/lib/files', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/core/lib/files')>()),
  saveFile: (...args: unknown[]) => saveFile(...args),
}));
// Charts need a layout engine; their numbers are checked on the figures instead.
vi.mock('./BillingCharts', () => ({ default: () => null }));

const { default: BillingView } = await import('./BillingView');

const recorded = sampleData('listInvoices');
const invoice = (id: number) => ({
  ...recorded.invoices[0],
  client_company: '',
  id,
  invoice_number: `INV-${id}`,
  client_name: `Client ${id}`,
  status: 'sent',
  total_amount: '10.00',
  due_date: '2099-01-01',
});
const page = (ids: number[], total: number) => ({ items: ids.map(invoice), total, pagination: recorded.pagination });
const figures = {
  currency: 'ZAR',
  invoice_count: 0,
  total_revenue: 0,
  paid_this_month: 0,
  outstanding: 0,
  overdue: 0,
  by_month: [],
  by_status: { paid: 0, unpaid: 0, overdue: 0 },
};
const plain = (text: string | null) => (text ?? '').replace(/[\u00a0\u202f]/g, ' ');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('BillingView', () => {
  it('shows the whole portfolio figures, pages on the service and exports every page', async () => {
    summary.mockResolvedValue({ ...figures, total_revenue: 12500, paid_this_month: 100, outstanding: 2300.5, overdue: 40 });
    list.mockImplementation(async (_p: number, query: { page: number; per_page: number }) =>
      query.per_page === 100 ? (query.page === 1 ? page([1, 2], 3) : page([3], 3)) : page(query.page === 1 ? [1, 2] : [3], 23),
    );
    render(
      <MemoryRouter>
        <BillingView />
      </MemoryRouter>,
    );
    await waitFor(() => expect(plain(screen.getByTestId('figure-Outstanding').textContent)).toContain('R 2 300,50'));
    expect(plain(screen.getByTestId('figure-Total Revenue').textContent)).toContain('R 12 500,00');
    expect(screen.getByTestId('invoice-footer').textContent).toBe('Showing 1-20 of 23 invoices');

    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(screen.getByTestId('invoice-footer').textContent).toBe('Showing 21-23 of 23 invoices'));

    await user.click(screen.getByRole('button', { name: /Export/ }));
    await waitFor(() => expect(saveFile).toHaveBeenCalled());
    const [name, csv] = saveFile.mock.calls[0] as [string, string];
    expect(name).toBe('invoices.csv');
    expect(csv.trim().split('\r\n')).toHaveLength(4);
    expect(within(screen.getByRole('table')).getByText('INV-3')).toBeTruthy();
  });

  it('says so when the invoices cannot be loaded', async () => {
    summary.mockResolvedValue(figures);
    list.mockRejectedValue(new Error('boom'));
    render(
      <MemoryRouter>
        <BillingView />
      </MemoryRouter>,
    );
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('boom'));
  });
});
