// @vitest-environment jsdom
// The balance sheet shows signed lines that add up and its balance; the financial-year card
// shows a refused save instead of dropping it, and sets a year up again with POST.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { todayLocal } from '@/core/lib/dates';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 4 } }) }));
const api = {
  getBalanceSheet: vi.fn(),
  getTrialBalance: vi.fn(),
  getFinancialPeriodAvailability: vi.fn(),
  listFinancialPeriods: vi.fn(),
  upsertFinancialPeriod: vi.fn(),
};
vi.mock('./statementsApi', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./statementsApi')>();
  return { ...actual, statementsApi: { ...actual.statementsApi, ...api } };
});

const { default: BalanceSheetView } = await import('./BalanceSheetView');
const { default: TrialBalanceView } = await import('./TrialBalanceView');
const { FinancialYearCard } = await import('./FinancialYearCard');

afterEach(() => {
  cleanup();
  Object.values(api).forEach((f) => f.mockReset());
});

it('shows a contra account negative and the sheet balanced with net income', async () => {
  api.getBalanceSheet.mockResolvedValue({
    success: true,
    data: {
      assets: {
        accounts: [
          { account_id: 1, account_name: 'Equipment', amount: 1000 },
          { account_id: 2, account_name: 'Accumulated Depreciation', amount: -200 },
        ],
        total: 800,
      },
      liabilities: { accounts: [], total: 0 },
      equity: { accounts: [{ account_id: 3, account_name: 'Capital', amount: 1000 }], total: 1000 },
      net_income: -200,
    },
  });
  render(
    <MemoryRouter>
      <BalanceSheetView />
    </MemoryRouter>,
  );
  expect(await screen.findByTestId('balance-status')).toHaveProperty('textContent', 'Balanced');
  const row = screen.getByText('Accumulated Depreciation').closest('tr') as HTMLElement;
  expect(within(row).getByText(/-R\s?200,00|R\s?-200,00|−R\s?200,00/)).toBeTruthy();
  const netRow = screen.getByText('Net Income').closest('tr') as HTMLElement;
  expect(netRow.textContent).toMatch(/200,00/);
  expect(screen.getByText('Total Equity + Net Income').closest('tr')?.textContent).toMatch(/800,00/);
});

// A year named after an earlier calendar year that still covers today (FY2026 running from
// March 2026 to February 2027, seen in January 2027).
const thisYear = Number(todayLocal().slice(0, 4));
const runningYear = {
  year: thisYear - 1,
  period_name: String(thisYear - 1),
  start_date: `${thisYear - 1}-01-01`,
  end_date: `${thisYear}-12-31`,
};

it('knows the financial year today falls in, whatever calendar year it is named after', async () => {
  api.listFinancialPeriods.mockResolvedValue({ success: true, data: { periods: [runningYear] } });
  api.getFinancialPeriodAvailability.mockResolvedValue({ success: true, data: { available: true, conflicts: [] } });
  render(<FinancialYearCard portfolioId={4} />);
  expect((await screen.findByText(/^Current financial year:/)).textContent).toContain(`FY${thisYear - 1}`);
  expect(screen.queryByRole('dialog')).toBeNull();
  expect(screen.queryByText('No FY set')).toBeNull();
});

it('shows a save the service refused and updates the conflicting year rather than overlapping it', async () => {
  api.listFinancialPeriods.mockResolvedValue({ success: true, data: { periods: [runningYear] } });
  api.getFinancialPeriodAvailability.mockResolvedValue({
    success: true,
    data: {
      available: false,
      requested: { start_date: '2025-01-01', end_date: '2025-12-31' },
      conflicts: [{ year: 2025, period_name: '2025', start_date: '2025-03-01', end_date: '2026-02-28', status: 'open' }],
    },
  });
  api.upsertFinancialPeriod.mockResolvedValueOnce({ success: false, message: 'The period overlaps another year.' });
  render(<FinancialYearCard portfolioId={4} />);
  expect(await screen.findByText(/Conflicting period exists: 2025 \(2025-03-01 → 2026-02-28\) — status open/)).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Set up FY' }));
  expect(await screen.findByText('The period overlaps another year.')).toBeTruthy();
  expect(api.upsertFinancialPeriod).toHaveBeenLastCalledWith(
    4,
    expect.objectContaining({ period_name: String(thisYear - 1) }),
    'POST',
  );

  api.upsertFinancialPeriod.mockResolvedValueOnce({ success: true });
  fireEvent.click(screen.getByRole('button', { name: 'Update FY2025' }));
  expect(await screen.findByText('Financial period saved')).toBeTruthy();
  expect(api.upsertFinancialPeriod).toHaveBeenLastCalledWith(4, expect.objectContaining({ year: 2025 }), 'PATCH');
});

it('shows a trial balance out of balance with its difference, and a failed load instead of figures', async () => {
  api.getTrialBalance.mockResolvedValueOnce({
    success: true,
    data: {
      accounts: [
        { account_id: 1, account_name: 'Bank', debit_balance: 1500, credit_balance: 0 },
        { account_id: 2, account_name: 'Sales', debit_balance: 0, credit_balance: 1400 },
        { account_id: 3, account_name: 'Dormant', debit_balance: 0, credit_balance: 0 },
      ],
      totals: { total_debits: 1500, total_credits: 1400 },
    },
  });
  render(
    <MemoryRouter>
      <TrialBalanceView />
    </MemoryRouter>,
  );
  expect(await screen.findByTestId('trial-status')).toHaveProperty('textContent', 'Out of Balance');
  expect(screen.getAllByTestId('trial-row').map((r) => r.textContent)).toEqual([
    expect.stringContaining('Bank'),
    expect.stringContaining('Sales'),
  ]);
  expect(screen.getByText(/Debits - Credits/).textContent).toMatch(/100,00/);
  cleanup();

  api.getTrialBalance.mockRejectedValueOnce(new Error('offline'));
  render(
    <MemoryRouter>
      <TrialBalanceView />
    </MemoryRouter>,
  );
  expect(await screen.findByText(/offline|Failed to load Trial Balance/)).toBeTruthy();
  expect(screen.queryByTestId('trial-status')).toBeNull();
  expect(screen.queryByText('No data yet.')).toBeNull();
});
