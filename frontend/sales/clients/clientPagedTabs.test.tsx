// @vitest-environment jsdom
// A search that asks the service starts again at page 1; a search within the loaded page keeps
// the page it is on.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';

const details = { paymentTransactions: vi.fn(), emailNotifications: vi.fn() };
vi.mock('./detailsApi', () => ({ clientDetailsApi: details }));

const { ClientPaymentsTab, ClientEmailsTab } = await import('./ClientPagedTabs');

afterEach(() => {
  cleanup();
  details.paymentTransactions.mockReset();
  details.emailNotifications.mockReset();
});

it.each([
  {
    name: 'payments',
    call: details.paymentTransactions,
    view: <ClientPaymentsTab portfolioId={4} clientId={2} currency="ZAR" />,
    reply: { success: true, data: { items: [{ id: 1, transaction_ref: 'REF-1' }], pagination: { total: 45 } } },
    search: 'Search payments',
    pageAfterSearch: 1,
  },
  {
    name: 'emails',
    call: details.emailNotifications,
    view: <ClientEmailsTab portfolioId={4} clientId={2} />,
    reply: { success: true, data: { items: [{ id: 1, subject: 'Invoice' }], pagination: { total: 120 } } },
    search: 'Search emails',
    pageAfterSearch: 2,
  },
])(
  '$name: Next asks for page 2, then a search leaves it on page $pageAfterSearch',
  async ({ call, view, reply, search, pageAfterSearch }) => {
    call.mockResolvedValue(reply);
    render(<MemoryRouter>{view}</MemoryRouter>);
    await screen.findByText(/Page 1 of [3-9]/);
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText(/Page 2 of/);
    expect(call).toHaveBeenLastCalledWith(4, 2, expect.objectContaining({ page: 2 }));

    fireEvent.change(screen.getByLabelText(search), { target: { value: 'zzz' } });
    expect(await screen.findByText(`Page ${pageAfterSearch} of`, { exact: false })).toBeTruthy();
  },
);
