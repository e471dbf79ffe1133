// @vitest-environment jsdom
// Both payslip pages show the service's figures in their tables, and a payslip that cannot be
// loaded shows why instead of a blank page.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';

const load = { byId: vi.fn(), forRun: vi.fn() };
vi.mock('./usePayslipLoad', () => ({
  PayslipNotFound: class extends Error {},
  loadPayslipById: (...args: unknown[]) => load.byId(...args),
  loadPayslipForRun: (...args: unknown[]) => load.forRun(...args),
  loadEmployeeFor: async () => ({ first_name: 'Thandi', last_name: 'Nkosi', employee_id: 'E7' }),
  useEmployer: () => ({ employer: { name: 'Acme' }, logoUrl: '', currency: 'ZAR', portfolioId: 4 }),
  useHandedOver: () => null,
}));

const { default: PayslipView } = await import('./PayslipView');
const { default: PayslipDetailsView } = await import('./PayslipDetailsView');

afterEach(() => {
  cleanup();
  load.byId.mockReset();
  load.forRun.mockReset();
});

const payslip = {
  run_number: 3,
  basic_salary: 10000,
  overtime_amount: 300,
  overtime: [{ date: '2026-12-01T00:00:00', hours: 2, rate: 1.5, amount: 300 }],
  deductions: [],
  employer_contributions: { lines: [{ name: 'UIF', basis: 'gross', type: 'percent', value: 1, amount: 103 }], total: 103 },
  totals: { gross: 10300, deductions: 0, net: 10300 },
};

const table = (caption: string) => screen.getByText(caption, { selector: 'caption' }).closest('table') as HTMLElement;

it.each([
  { name: 'payslip', view: <PayslipView />, setUp: () => load.forRun.mockResolvedValue(payslip) },
  { name: 'payslip details', view: <PayslipDetailsView />, setUp: () => load.byId.mockResolvedValue(payslip) },
])('the $name page lists earnings, deductions and its own extra table', async ({ name, view, setUp }) => {
  setUp();
  render(<MemoryRouter>{view}</MemoryRouter>);
  await screen.findByText('Thandi Nkosi');
  expect(within(table('Earnings')).getByText('Gross Earnings').closest('tr')?.textContent).toMatch(/10\s?300,00/);
  expect(within(table('Deductions')).getByText('No deductions')).toBeTruthy();
  if (name === 'payslip') {
    expect(within(table('Overtime Details')).getAllByRole('row')[1].textContent).toContain('2026-12-01');
  } else {
    const contributions = table('Employer Contributions (Company Paid)');
    expect(within(contributions).getByText('Gross')).toBeTruthy();
    expect(within(contributions).getByText('Total Employer Contributions').closest('tr')?.textContent).toMatch(/103,00/);
  }
});

it('shows why a payslip could not be loaded', async () => {
  load.byId.mockRejectedValue(new Error('offline'));
  render(
    <MemoryRouter>
      <PayslipDetailsView />
    </MemoryRouter>,
  );
  expect(await screen.findByText(/offline|Failed to load payslip/)).toBeTruthy();
  expect(screen.getByRole('heading', { name: 'Payslip Details' })).toBeTruthy();
});
