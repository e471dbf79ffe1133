// @vitest-environment jsdom
// The dialog edits what was posted: it opens with the entry's lines, and a refused save keeps them.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 3 } }) }));
const update = vi.fn();
vi.mock('../api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../api')>();
  return {
    ...actual,
    ledgerApi: {
      ...actual.ledgerApi,
      accounts: async () => ({
        success: true,
        data: {
          accounts: [
            { id: 7, account_code: '6118', account_name: 'Rent Expense' },
            { id: 8, account_code: '1100', account_name: 'Bank Account' },
          ],
        },
      }),
      updateTransactionByJournalEntryId: (...args: unknown[]) => update(...args),
    },
  };
});

const { JournalEditDialog } = await import('./JournalEditDialog');

afterEach(() => {
  cleanup();
  update.mockReset();
});

const transaction = {
  id: 41,
  journal_entry_id: 41,
  transaction_date: '2026-03-02T00:00:00Z',
  description: 'Rent',
  reference_number: 'R-1',
  lines: [
    { id: 1, account_id: 7, description: 'March', debit_amount: '150.00', credit_amount: '0.00' },
    { id: 2, account_id: 8, description: 'March', debit_amount: '0.00', credit_amount: '150.00' },
  ],
};

it('opens with the posted lines and sends them back rounded to cents', async () => {
  update.mockResolvedValue({ success: true });
  const saved = vi.fn();
  render(<JournalEditDialog transaction={transaction} onClose={() => {}} onSaved={saved} />);
  expect((screen.getByLabelText('Date *') as HTMLInputElement).value).toBe('2026-03-02');
  expect((screen.getByLabelText('Line 1 debit') as HTMLInputElement).value).toBe('150');
  expect((screen.getByLabelText('Line 2 credit') as HTMLInputElement).value).toBe('150');
  expect(await screen.findAllByRole('option', { name: '6118 - Rent Expense' })).toHaveLength(2);

  fireEvent.change(screen.getByLabelText('Line 1 debit'), { target: { value: '150.004' } });
  fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
  await waitFor(() => expect(saved).toHaveBeenCalled());
  expect(update).toHaveBeenCalledWith(3, 41, {
    transaction_date: '2026-03-02',
    description: 'Rent',
    reference_number: 'R-1',
    entries: [
      { account_id: 7, description: 'March', debit_amount: 150, credit_amount: 0 },
      { account_id: 8, description: 'March', debit_amount: 0, credit_amount: 150 },
    ],
  });
});

it('shows a refused save and keeps the lines', async () => {
  update.mockRejectedValue(new Error('Line 2 names an inactive account.'));
  render(<JournalEditDialog transaction={transaction} onClose={() => {}} onSaved={() => {}} />);
  fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
  expect(await screen.findByText('Line 2 names an inactive account.')).toBeTruthy();
  expect((screen.getByLabelText('Line 1 debit') as HTMLInputElement).value).toBe('150');
});
