// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { CLOSE_DELAY_MS } from './useDelayedClose';

const createGroup = vi.fn();
const createEntry = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  catalogueApi: {
    groups: { create: (...args: unknown[]) => createGroup(...args) },
    entries: { create: (...args: unknown[]) => createEntry(...args) },
  },
}));

const { default: ServiceGroupDialog } = await import('./ServiceGroupDialog');
const { default: ServiceEntryDialog } = await import('./ServiceEntryDialog');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.useRealTimers();
});

function GroupHost() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Reopen
      </button>
      <ServiceGroupDialog
        portfolioId={1}
        group={null}
        open={open}
        onClose={() => setOpen(false)}
        onCreated={() => {}}
        onUpdated={() => {}}
        onError={() => {}}
      />
    </>
  );
}

describe('catalogue dialogs', () => {
  it('a pending close after a create never closes the dialog opened again', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    createGroup.mockResolvedValue({ success: true, data: { category: { id: 3, name: 'Design' } } });
    render(<GroupHost />);
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.type(screen.getByLabelText('Name'), 'Design');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Category created')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Reopen' }));
    await act(async () => vi.advanceTimersByTime(CLOSE_DELAY_MS * 2));
    expect(screen.getByRole('dialog', { name: 'New Service Group' })).toBeTruthy();
  });

  it('refuses a negative price inline and sends nothing', async () => {
    render(
      <ServiceEntryDialog
        portfolioId={1}
        entry={null}
        groups={[]}
        open
        onClose={() => {}}
        onCreated={() => {}}
        onUpdated={() => {}}
        onError={() => {}}
      />,
    );
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Name'), 'Audit');
    await user.type(screen.getByLabelText('Unit Price'), '-5');
    expect(screen.getByText('The price cannot be negative')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Create' })).toHaveProperty('disabled', true);
    await user.clear(screen.getByLabelText('Unit Price'));
    await user.type(screen.getByLabelText('Unit Price'), '5');
    expect(screen.queryByText('The price cannot be negative')).toBeNull();
    expect(createEntry).not.toHaveBeenCalled();
  });
});
