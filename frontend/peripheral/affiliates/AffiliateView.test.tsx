// @vitest-environment jsdom
// Earnings pages end where the service's count ends, a new page size starts from the first page,
// and the payout entry is whole cents above zero before anything is sent.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 3, currency: 'ZAR' } }) }));
const toast = vi.fn();
vi.mock('@/core/lib/toast', () => ({ toast: (...args: unknown[]) => toast(...args) }));

const earnings = vi.fn();
const requestPayout = vi.fn();
vi.mock('./api', () => ({
  affiliatesApi: {
    getAffiliateStats: async () => ({ success: true, data: { clicks: 2, balance_cents: 5000, commission_percent: 20 } }),
    listAffiliateLinks: async () => ({ success: true, data: { links: [] } }),
    getAffiliateBalance: async () => ({ success: true, data: { balance_cents: 5000, commission_percent: 20, currency: 'ZAR' } }),
    listAffiliateEarnings: (...args: unknown[]) => earnings(...args),
    listAffiliatePayouts: async () => ({ success: true, data: { payouts: [] } }),
    createAffiliateLink: vi.fn(),
    requestAffiliatePayout: (...args: unknown[]) => requestPayout(...args),
  },
}));

const { default: AffiliateView } = await import('./AffiliateView');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('AffiliateView', () => {
  it('pages earnings up to the last page and restarts from the first on a new page size', async () => {
    earnings.mockResolvedValue({ success: true, data: { earnings: [], total: 120, total_cents: 0 } });
    render(<AffiliateView />);
    fireEvent.click(screen.getByRole('tab', { name: 'Earnings' }));
    await waitFor(() => expect(screen.getByText('Page 1 of 3 • 120 total')).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(earnings).toHaveBeenLastCalledWith(50, 50));
    await waitFor(() => expect(screen.getByText('Page 2 of 3 • 120 total')).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(screen.getByText('Page 3 of 3 • 120 total')).toBeTruthy());
    expect(earnings).toHaveBeenLastCalledWith(50, 100);
    expect((screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(screen.getByLabelText('Page size'), { target: { value: '25' } });
    await waitFor(() => expect(earnings).toHaveBeenLastCalledWith(25, 0));
  });

  it('takes the amount in rand, sends cents and refuses an entry that is not above zero', async () => {
    earnings.mockResolvedValue({ success: true, data: { earnings: [] } });
    requestPayout.mockResolvedValue({ success: true, data: { amount_cents: 1290, currency: 'ZAR' } });
    render(<AffiliateView />);
    fireEvent.click(screen.getByRole('tab', { name: 'Request Payouts' }));
    const amount = screen.getByLabelText('Amount (R)');
    for (const entry of ['0', '-5', 'letters']) {
      fireEvent.change(amount, { target: { value: entry } });
      fireEvent.click(screen.getByRole('button', { name: 'Request' }));
    }
    expect(requestPayout).not.toHaveBeenCalled();
    expect(toast).toHaveBeenCalledWith(
      expect.objectContaining({ description: 'Enter an amount in rand above zero, with at most two decimals' }),
    );

    fireEvent.change(amount, { target: { value: '12.9' } });
    fireEvent.click(screen.getByRole('button', { name: 'Request' }));
    await waitFor(() => expect(requestPayout).toHaveBeenCalledWith({ amount_cents: 1290, method: 'eft', destination: '' }));
    await waitFor(() => expect((amount as HTMLInputElement).value).toBe(''));
  });
});
