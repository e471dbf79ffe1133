// @vitest-environment jsdom
// The import view's conversation with the service: the file staged into the chosen account, a
// change of day/month order read again on the service, the commit made once with the batch's version.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { sampleData } from '@/core/testing/contractSamples';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 4, name: 'Acme' } }) }));
vi.mock('../accounts/useAccounts', () => ({
  useAccounts: () => ({ data: [], loading: false, error: null, reload: () => {}, setData: () => {} }),
}));
const api = { accounts: vi.fn(), stage: vi.fn(), rows: vi.fn(), reread: vi.fn(), commit: vi.fn() };
vi.mock('./bankApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./bankApi')>()),
  bankApi: new Proxy(api, { get: (target, key: string) => target[key as keyof typeof api] }),
}));

const { default: BankImportView } = await import('./BankImportView');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const account = { ...sampleData('getBankAccount').bank_account, id: 2, name: 'Cheque', account_number: '' };
const batch = { ...sampleData('getBankImport').batch, id: 9, bank_account_id: 2, version: 1, status: 'staged' as const };
const rows = sampleData('listBankImportRows');

it('stages into the chosen account, reads again on a change and commits with the version', async () => {
  api.accounts.mockResolvedValue([account]);
  api.stage.mockResolvedValue({ ...batch, line_count: 2, ready_count: 2 });
  api.rows.mockResolvedValue({ items: rows.rows, total: rows.total, pagination: rows.pagination });
  api.reread.mockResolvedValue({ ...batch, version: 2, date_order: 'mdy', ready_count: 2 });
  api.commit.mockResolvedValue({ batch: { ...batch, status: 'committed' }, committed: 2, allocated: 0, skipped_duplicates: 0 });
  render(
    <MemoryRouter>
      <BankImportView />
    </MemoryRouter>,
  );
  await waitFor(() => expect(screen.getByRole('option', { name: 'Cheque' })).toBeTruthy());
  fireEvent.change(screen.getByLabelText('Bank account'), { target: { value: '2' } });
  const file = new File(['Date,Description,Amount\n'], 'statement.csv', { type: 'text/csv' });
  fireEvent.change(screen.getByLabelText('File'), { target: { files: [file] } });
  fireEvent.click(screen.getByRole('button', { name: 'Read statement' }));

  await waitFor(() => expect(screen.getByTestId('import-summary').textContent).toContain('into Cheque'));
  expect(api.stage).toHaveBeenCalledWith(4, file, 2);
  await waitFor(() => expect(api.rows).toHaveBeenCalledWith(4, 9, '', 1));

  fireEvent.change(screen.getByLabelText('Dates'), { target: { value: 'mdy' } });
  await waitFor(() => expect(api.reread).toHaveBeenCalledWith(4, 9, 1, { date_order: 'mdy' }));

  fireEvent.click(await screen.findByRole('button', { name: 'Import 2 lines' }));
  await waitFor(() => expect(screen.getByTestId('import-result').textContent).toContain('Imported 2 lines'));
  expect(api.commit).toHaveBeenCalledWith(4, 9, 2);
  expect(api.commit).toHaveBeenCalledTimes(1);
  expect(screen.queryByRole('button', { name: /Import \d+ lines/ })).toBeNull();
});
