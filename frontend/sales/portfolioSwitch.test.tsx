// @vitest-environment jsdom
// A reply that arrives after a portfolio switch must never show the previous business's records.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { sampleData } from '@/core/testing/contractSamples';

let currentPortfolio: { id: number } = { id: 1 };
vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio }) }));

/** Replies held back until the test releases them, per request line ("clients 1"). */
const held = new Map<string, (reply: unknown) => void>();
const hold = (line: string) => new Promise((resolve) => held.set(line, resolve));
const release = async (line: string, reply: unknown) => {
  await act(async () => held.get(line)!(reply));
};

vi.mock('./clients/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./clients/api')>()),
  clientsApi: { list: (id: number) => hold(`clients ${id}`), overview: (id: number) => hold(`overview ${id}`) },
}));
vi.mock('./tax/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./tax/api')>()),
  taxRatesApi: { list: (id: number) => hold(`rates ${id}`) },
}));
vi.mock('./catalogue/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./catalogue/api')>()),
  catalogueApi: {
    groups: { list: (id: number) => hold(`groups ${id}`) },
    entries: { list: (id: number) => hold(`entries ${id}`) },
  },
}));

const { default: ClientListView } = await import('./clients/ClientListView');
const { default: TaxRatesView } = await import('./tax/TaxRatesView');
const { default: ServiceCatalogueView } = await import('./catalogue/ServiceCatalogueView');

afterEach(() => {
  cleanup();
  held.clear();
  currentPortfolio = { id: 1 };
});

const client = (name: string) => [
  { ...sampleData('getClient').client, id: name.length, first_name: name, last_name: '', email: `${name}@x.test` },
];
const overview = (clients: number) => ({ ...sampleData('clientsOverview').overview, totals: { clients } });

describe('after a portfolio switch', () => {
  it('the client list and overview show only the new business', async () => {
    const view = render(<ClientListView />, { wrapper: MemoryRouter });
    currentPortfolio = { id: 2 };
    view.rerender(<ClientListView />);
    await release('clients 2', client('Farmer'));
    await release('overview 2', overview(1));
    await release('clients 1', client('Shopkeeper'));
    await release('overview 1', overview(99));
    expect(screen.getByText('Farmer')).toBeTruthy();
    expect(screen.queryByText('Shopkeeper')).toBeNull();
    expect(screen.getByTestId('client-card-Total Clients').textContent).toContain('1');
  });

  it('the tax rates show only the new business', async () => {
    const view = render(<TaxRatesView />);
    currentPortfolio = { id: 2 };
    view.rerender(<TaxRatesView />);
    await release('rates 2', { data: { items: [{ id: 2, name: 'Farm VAT', percentage: 15 }] } });
    await release('rates 1', { data: { items: [{ id: 1, name: 'Shop VAT', percentage: 15 }] } });
    expect(screen.getByText('Farm VAT')).toBeTruthy();
    expect(screen.queryByText('Shop VAT')).toBeNull();
  });

  it('the catalogue page shows only the new business', async () => {
    const view = render(<ServiceCatalogueView />);
    currentPortfolio = { id: 2 };
    view.rerender(<ServiceCatalogueView />);
    const page = (name: string) => ({
      success: true,
      data: { products: [{ id: name.length, name, unit_price: 1 }], pagination: { current_page: 1, total_pages: 1, total: 1 } },
    });
    await release('groups 2', { success: true, data: { categories: [] } });
    await release('entries 2', page('Fencing'));
    await release('groups 1', { success: true, data: { categories: [{ id: 5, name: 'Shop group' }] } });
    await release('entries 1', page('Shelving'));
    expect(screen.getByText('Fencing')).toBeTruthy();
    expect(screen.queryByText('Shelving')).toBeNull();
    expect(screen.queryByText('Shop group')).toBeNull();
  });
});
