// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';

const request = vi.fn();
vi.mock('@/core/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/core/api')>()),
  http: { request: (...args: unknown[]) => request(...args) },
}));
let portfolioId: number | undefined = 7;
vi.mock('@/core/lib/usePortfolioScope', () => ({ usePortfolioScope: () => ({ portfolioId }) }));

const { PermissionProvider, Permitted } = await import('./PermissionState');
const { answer, readHeld } = await import('./permissionRules');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  portfolioId = 7;
});

function Actions() {
  return (
    <>
      <Permitted permission="Invoice.create">
        <button type="button">Create Invoice</button>
      </Permitted>
      <Permitted permission="Invoice.delete" whenDenied="disable">
        <button type="button">Delete</button>
      </Permitted>
      <button type="button">Download PDF</button>
    </>
  );
}

describe('the permission check', () => {
  it('hides or disables, with the reason, what the role lacks once the service has answered', async () => {
    request.mockResolvedValue({ success: true, data: { role: 'viewer', permissions: ['Invoice.view'] } });
    render(
      <PermissionProvider>
        <Actions />
      </PermissionProvider>,
    );
    const remove = await screen.findByRole('button', { name: 'Delete' });
    await vi.waitFor(() => expect((remove as HTMLButtonElement).disabled).toBe(true));
    expect(remove.getAttribute('title')).toBe('Your role (Viewer) does not allow this.');
    expect(screen.queryByRole('button', { name: 'Create Invoice' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Download PDF' })).toBeTruthy();
    expect(request.mock.calls[0][0]).toBe('/portfolios/7/permissions/effective');
  });

  it('leaves everything to the service while it has not answered or could not', async () => {
    request.mockRejectedValue(new Error('offline'));
    render(
      <PermissionProvider>
        <Actions />
      </PermissionProvider>,
    );
    await vi.waitFor(() => expect(request).toHaveBeenCalled());
    expect(screen.getByRole('button', { name: 'Create Invoice' })).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Delete' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    ['an owner holds every key', { role: 'owner', permissions: [] }, 'Portfolio.delete', true],
    ['a held key', { role: 'editor', permissions: ['Invoice.create'] }, 'Invoice.create', true],
    ['a key not held', { role: 'editor', permissions: ['Invoice.create'] }, 'Invoice.delete', false],
    ['an unreadable answer allows', { role: 'viewer' }, 'Invoice.delete', true],
  ])('%s', (_name, data, key, allowed) => {
    expect(answer(readHeld(data), key).allowed).toBe(allowed);
  });
});
