// @vitest-environment jsdom
import { act, cleanup, configure, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, expect, it } from 'vitest';
import { Toaster, toast } from './toast';

// Generous waits: the suite shares two cores with builds running beside it.
configure({ asyncUtilTimeout: 10_000 });

beforeAll(() => {
  // sonner asks for the colour scheme; jsdom has no matchMedia.
  window.matchMedia ??= ((query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addEventListener: () => {},
    removeEventListener: () => {},
    addListener: () => {},
    removeListener: () => {},
    dispatchEvent: () => false,
  })) as unknown as typeof window.matchMedia;
});
afterEach(cleanup);

it('shows one toast at a time, the newest replacing the previous', async () => {
  render(<Toaster />);
  act(() => toast({ title: 'Saved', description: 'Client saved' }));
  await screen.findByText('Saved');
  act(() => toast({ title: 'Insufficient permissions', description: 'Missing permission: a, b', variant: 'destructive' }));
  await screen.findByText('Insufficient permissions');
  await waitFor(() => expect(screen.queryByText('Saved')).toBeNull());
  expect(screen.getByText('Missing permission: a, b')).toBeTruthy();
  expect(document.querySelectorAll('[data-sonner-toast]')).toHaveLength(1);
});
