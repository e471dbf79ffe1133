// @vitest-environment jsdom
// A paid entry is settled: it offers no actions. An open one toggles its approval through the
// right call, and deleting asks first.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';

const api = {
  listOvertime: vi.fn(),
  approveOvertime: vi.fn(),
  deleteOvertime: vi.fn(),
  listCommissions: vi.fn(),
  commissionSummary: vi.fn(),
  approveCommission: vi.fn(),
  updateCommission: vi.fn(),
  deleteCommission: vi.fn(),
};
vi.mock('./api', () => ({ entriesApi: api }));

const { OvertimeTab } = await import('./OvertimeTab');
const { CommissionsTab } = await import('./CommissionsTab');

afterEach(() => {
  cleanup();
  Object.values(api).forEach((f) => f.mockReset());
});

const overtime = [
  { id: 1, date: '2026-12-01', hours: 2, rate_mode: 'multiplier', rate_value: 1.5, approved: false, paid: false },
  { id: 2, date: '2026-12-02', hours: 3, rate_mode: 'fixed', rate_value: 90, approved: true, paid: true },
];
const commissions = [
  { id: 7, date: '2026-12-03', amount: 500, description: 'Deal', status: 'approved', paid: false },
  { id: 8, date: '2026-12-04', amount: 250, description: 'Paid deal', status: 'approved', paid: true },
];

it.each([
  {
    tab: () => <OvertimeTab portfolioId={4} employeeKey="E1" />,
    setUp: () => api.listOvertime.mockResolvedValue({ success: true, data: overtime }),
    noun: 'overtime',
    button: 'Approve',
    toggled: () => expect(api.approveOvertime).toHaveBeenCalledWith(4, 'E1', 1, true),
  },
  {
    tab: () => <CommissionsTab portfolioId={4} employeeKey="E1" />,
    setUp: () => {
      api.listCommissions.mockResolvedValue({ success: true, data: commissions });
      api.commissionSummary.mockResolvedValue(null);
    },
    noun: 'commission',
    button: 'Unapprove',
    toggled: () => expect(api.updateCommission).toHaveBeenCalledWith(4, 'E1', 7, { status: 'pending' }),
  },
])(
  '$noun rows: paid ones are settled, open ones toggle approval and confirm deletion',
  async ({ tab, setUp, noun, button, toggled }) => {
    setUp();
    render(tab());
    const edits = await screen.findAllByRole('button', { name: `Edit ${noun}` });
    expect(edits).toHaveLength(1);
    const rows = screen.getAllByRole('row').slice(1);
    expect(within(rows[1]).getByText('Paid', { selector: 'span' })).toBeTruthy();
    expect(within(rows[1]).queryByRole('button')).toBeNull();

    fireEvent.click(within(rows[0]).getByRole('button', { name: button }));
    await vi.waitFor(toggled);

    fireEvent.click(within(rows[0]).getByRole('button', { name: `Delete ${noun}` }));
    expect(await screen.findByText(`Delete this ${noun} entry?`)).toBeTruthy();
  },
);
