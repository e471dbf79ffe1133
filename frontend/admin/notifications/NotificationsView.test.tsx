// @vitest-environment jsdom
// The list follows its filters from page 1, and "Mark all read" shows rows read only when the
// service did it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 3 }, user: { id: 9 } }) }));

const list = vi.fn();
const markAllRead = vi.fn();
vi.mock('./api', () => ({
  notificationsApi: { list: (...args: unknown[]) => list(...args), markRead: vi.fn(), markAllRead, preferences: async () => [] },
}));

const { default: NotificationsView } = await import('./NotificationsView');

const page = (status: string) => ({
  success: true,
  data: { notifications: [{ id: 1, title: 'Permission granted', status }], total: 41, pagination: { total: 41, total_pages: 3 } },
});

afterEach(() => {
  cleanup();
  list.mockReset();
  markAllRead.mockReset();
});

describe('NotificationsView', () => {
  it('goes back to page 1 when a filter changes, and sends only set filters', async () => {
    list.mockResolvedValue(page('unread'));
    render(<NotificationsView />, { wrapper: MemoryRouter });
    await screen.findByText('Page 1 of 3');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Page 2 of 3');
    fireEvent.change(screen.getByLabelText('Status'), { target: { value: 'unread' } });
    await screen.findByText('Page 1 of 3');
    expect(list).toHaveBeenLastCalledWith(3, { kind: 'user', userId: 9 }, 1, 20, { status: 'unread' });
    fireEvent.change(screen.getByLabelText('Scope'), { target: { value: 'portfolio' } });
    await waitFor(() => expect(list).toHaveBeenLastCalledWith(3, { kind: 'portfolio' }, 1, 20, { status: 'unread' }));
  });

  it('keeps rows unread when marking all fails, and says so', async () => {
    list.mockResolvedValue(page('unread'));
    markAllRead.mockRejectedValueOnce(new Error('{"success":false,"message":"Server error"}'));
    render(<NotificationsView />, { wrapper: MemoryRouter });
    await screen.findByText('Permission granted');
    fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    await screen.findByText('Server error');
    expect(screen.getByRole('button', { name: /^Mark read/ })).toBeTruthy();

    markAllRead.mockResolvedValueOnce({ success: true });
    fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: /^Mark read/ })).toBeNull());
  });
});
