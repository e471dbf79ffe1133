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
  useEmployer: () => ({
    employer: { name: 'Acme', address_street: '1 Long Street', address_city: 'Cape Town' },
    logoUrl: '',
    currency: 'ZAR',
    portfolioId: 4,
  }),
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
    expect(within(contributions).getByText('UIF')).toBeTruthy();
    expect(within(contributions).getByText('Total Employer Contributions').closest('tr')?.textContent).toMatch(/103,00/);
  }
});

// A payslip issued with line rows: hourly pay with its hours and rate, the medical credit, the
// employer's contributions and the employee's facts as the payslip carries them.
const issued = {
  run_number: 'PR-0001',
  occupation: 'Driver',
  id_number: '8501015800088',
  tax_number: '0123456789',
  employee_number: 'H1',
  days_text: '12 of 23 working days',
  tax_year: '2026/27',
  medical_tax_credit: 1006,
  totals: { gross: 16400, deductions: 1631, net: 14769 },
  lines: [
    { type: 'earning', kind: 'basic', label: 'Hours worked', hours: '140.00', rate: '100.00', amount: '14000.00', detail: '' },
    {
      type: 'earning',
      kind: 'public_holiday',
      label: 'Public holiday pay',
      hours: '24.00',
      rate: '100.00',
      amount: '2400.00',
      detail: '3 days',
    },
    { type: 'deduction', kind: 'paye', label: 'PAYE', hours: null, rate: null, amount: '1467.00', detail: '' },
    { type: 'deduction', kind: 'uif', label: 'UIF', hours: null, rate: null, amount: '164.00', detail: '' },
    {
      type: 'credit',
      kind: 'medical_credit',
      label: 'Medical scheme fees tax credit',
      hours: null,
      rate: null,
      amount: '1006.00',
      detail: '',
    },
    { type: 'employer', kind: 'uif_employer', label: 'UIF (employer)', hours: null, rate: null, amount: '164.00', detail: '' },
  ],
  employer_contributions: { lines: [], total: 164 },
};

it.each([
  { name: 'payslip', view: <PayslipView />, setUp: () => load.forRun.mockResolvedValue(issued) },
  { name: 'payslip details', view: <PayslipDetailsView />, setUp: () => load.byId.mockResolvedValue(issued) },
])('the $name page shows the issued lines, the credit and the employee facts', async ({ view, setUp }) => {
  setUp();
  render(<MemoryRouter>{view}</MemoryRouter>);
  await screen.findByText('Thandi Nkosi');
  const earnings = table('Earnings');
  expect(within(earnings).getByText('Hours worked (140.00 h at 100.00 an hour)')).toBeTruthy();
  expect(within(earnings).getByText('Public holiday pay (24.00 h at 100.00 an hour) – 3 days')).toBeTruthy();
  expect(within(table('Deductions')).getByText('PAYE').closest('tr')?.textContent).toMatch(/1\s?467,00/);
  expect(screen.getByText(/Medical scheme fees tax credit/).textContent).toMatch(/1\s?006,00/);
  expect(screen.getByText('Occupation: Driver')).toBeTruthy();
  expect(screen.getByText('ID number: 8501015800088')).toBeTruthy();
  expect(screen.getByText('Working days: 12 of 23 working days')).toBeTruthy();
  expect(screen.getByText('Tax table: 2026/27')).toBeTruthy();
  expect(screen.getByText('Status: Issued')).toBeTruthy();
  expect(screen.getByText(/1 Long Street, Cape Town/)).toBeTruthy();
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
