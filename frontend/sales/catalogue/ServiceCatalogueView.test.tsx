// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 4 } }) }));
const listEntries = vi.fn();
const listGroups = vi.fn();
const setActive = vi.fn();
const createGroup = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  catalogueApi: {
    groups: { list: (...args: unknown[]) => listGroups(...args), create: (...args: unknown[]) => createGroup(...args) },
    entries: { list: (...args: unknown[]) => listEntries(...args), setActive: (...args: unknown[]) => setActive(...args) },
  },
}));

const { default: ServiceCatalogueView } = await import('./ServiceCatalogueView');

const entriesReply = (names: string[], total: number) => ({
  success: true,
  data: {
    products: names.map((name, index) => ({ id: index + 1, name, unit_price: 10, is_active: 1 })),
    pagination: { current_page: 1, total_pages: Math.ceil(total / 20), total },
    summary: { active: total - 1 },
  },
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

function figure(label: string) {
  return screen.getByText(label).parentElement!;
}

describe('ServiceCatalogueView', () => {
  it('searches on the service from page 1 and shows the service totals', async () => {
    listGroups.mockResolvedValue({ success: true, data: { categories: [] } });
    listEntries.mockImplementation(async (_id: number, query: { search?: string }) =>
      query.search ? entriesReply(['Web design'], 23) : entriesReply(['Web design', 'Hosting'], 57),
    );
    render(<ServiceCatalogueView />);
    await waitFor(() => expect(within(figure('Total Services')).getByText('57')).toBeTruthy());
    expect(within(figure('Total Services')).getByText('56 active')).toBeTruthy();

    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(listEntries).toHaveBeenLastCalledWith(4, expect.objectContaining({ page: 2 })));
    await user.type(screen.getByLabelText('Search services or groups'), 'web');
    await waitFor(() => expect(within(figure('Total Services')).getByText('23')).toBeTruthy());
    // Typing is debounced into one request, and a new search starts again at page 1.
    const searches = listEntries.mock.calls.filter(([, query]) => query.search);
    expect(searches).toEqual([[4, expect.objectContaining({ search: 'web', page: 1 })]]);
    expect(screen.queryByText('Hosting')).toBeNull();
  });

  it('drops the load error once a reload succeeds, and shows "Archiving..." while the archive runs', async () => {
    listGroups.mockRejectedValueOnce(new Error('')).mockResolvedValue({ success: true, data: { categories: [] } });
    listEntries.mockResolvedValue(entriesReply(['Hosting'], 1));
    let finishArchive!: (reply: unknown) => void;
    setActive.mockReturnValue(new Promise((resolve) => (finishArchive = resolve)));
    // A created group without the record in the reply makes the view reload.
    createGroup.mockResolvedValue({ success: true, data: null });
    render(<ServiceCatalogueView />);
    expect((await screen.findByRole('alert')).textContent).toBe('Failed to load service groups');

    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Add Group' }));
    await user.type(screen.getByLabelText('Name'), 'Design');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(listGroups).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(screen.queryByText('Failed to load service groups')).toBeNull());
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), { timeout: 3000 });

    await user.click(screen.getByRole('button', { name: 'Actions for Hosting' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Archive' }));
    expect(screen.getByTestId('entry-1').textContent).toContain('Archiving...');
    await act(async () => finishArchive({ success: true }));
    expect(screen.getByTestId('entry-1').textContent).toContain('Inactive');
  });
});
