// @vitest-environment jsdom
// A list load that fails after a portfolio switch must not leave the previous business's rows up.
import { afterEach, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';

let currentPortfolio: { id: number } = { id: 1 };
vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio }) }));

const replies = new Map<number, () => Promise<unknown>>();
vi.mock('./api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./api')>();
  return { ...actual, ledgerApi: { ...actual.ledgerApi, transactions: (id: number) => replies.get(id)!() } };
});

const { default: TransactionListView } = await import('./transactions/TransactionListView');

afterEach(() => {
  cleanup();
  currentPortfolio = { id: 1 };
});

it('clears the rows when the new portfolio fails to load', async () => {
  replies.set(1, async () => ({
    success: true,
    data: {
      transactions: [{ id: 1, description: 'Shop rent', total_debits: '10.00', total_credits: '10.00' }],
      pagination: { total: 1 },
    },
  }));
  replies.set(2, async () => Promise.reject(new Error('Service unavailable')));
  const view = render(<TransactionListView />, { wrapper: MemoryRouter });
  expect(await screen.findByText('Shop rent')).toBeTruthy();

  currentPortfolio = { id: 2 };
  await act(async () => view.rerender(<TransactionListView />));
  expect(await screen.findByText('Service unavailable')).toBeTruthy();
  expect(screen.queryByText('Shop rent')).toBeNull();
  expect(screen.getByText('No transactions')).toBeTruthy();
});
