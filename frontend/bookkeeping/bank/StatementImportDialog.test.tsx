// @vitest-environment jsdom
// The import dialog end to end in the page: a file read, a column mapped, rows already posted
// flagged, and only the valid rows handed to the batch.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

const known = vi.fn();
vi.mock('../statements/statementsApi', () => ({ knownTransactions: (...args: unknown[]) => known(...args) }));

const { StatementImportDialog } = await import('./StatementImportDialog');

afterEach(() => {
  cleanup();
  known.mockReset();
});

const accounts = [
  { id: 3, account_name: 'Bank Account', account_type: 'asset' },
  { id: 7, account_name: 'Sales', account_type: 'revenue' },
];

function open(onImport = vi.fn(), onOpenChange = vi.fn()) {
  render(
    <StatementImportDialog
      open
      onOpenChange={onOpenChange}
      portfolioId={5}
      accounts={accounts}
      pending={[]}
      onImport={onImport}
    />,
  );
  return { onImport, onOpenChange };
}

const choose = (name: string, text: string) =>
  fireEvent.change(screen.getByLabelText('CSV file'), { target: { files: [new File([text], name, { type: 'text/csv' })] } });

it('imports the valid rows and leaves out those already posted', async () => {
  known.mockResolvedValue([{ date: '2024-03-02', cents: 5000, description: 'Fee' }]);
  const { onImport, onOpenChange } = open();
  choose(
    'bank.CSV',
    'When,description,amount,category_account\n01/03/2024,Deposit,"1,000.00",Sales\n02/03/2024,Fee,-50,\nnot a date,Bad,1,\n',
  );
  await screen.findByText(/Headers: 4 · Rows: 3/);
  fireEvent.change(screen.getByRole('combobox', { name: /^Date \*/ }), { target: { value: 'When' } });
  await waitFor(() => expect(known).toHaveBeenCalledWith(5, '2024-03-01', '2024-03-02'));
  await screen.findByText('3 rows in range (1-3 of 3) · 1 valid · 2 with issues');
  expect(screen.getByText('(raw: not a date)')).toBeTruthy();

  fireEvent.click(screen.getByRole('button', { name: 'Import 1 Valid' }));
  expect(onImport).toHaveBeenCalledWith([
    expect.objectContaining({
      transaction_date: '2024-03-01',
      amount: '1000.00',
      transaction_type: 'income',
      category_account: '7',
    }),
  ]);
  expect(onOpenChange).toHaveBeenCalledWith(false);
});

it('refuses a file that is not CSV and shows why the ledger check failed', async () => {
  known.mockRejectedValue(new Error('Service unavailable'));
  open();
  choose('bank.xlsx', 'x');
  expect(await screen.findByText('Please select a .csv file')).toBeTruthy();
  choose('bank.csv', 'transaction_date,description,amount\n2024-03-01,Deposit,10\n');
  expect(await screen.findByText('Service unavailable')).toBeTruthy();
  expect(screen.getByRole('button', { name: 'Import' })).toBeTruthy();
});
