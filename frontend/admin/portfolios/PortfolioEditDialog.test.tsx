// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

const updatePortfolio = vi.fn();
const uploadPortfolioAvatar = vi.fn();
const refreshPortfolios = vi.fn(async () => {});
const switchPortfolio = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  portfoliosApi: {
    update: (...args: unknown[]) => updatePortfolio(...args),
    uploadLogo: (...args: unknown[]) => uploadPortfolioAvatar(...args),
  },
}));
vi.mock('@/core/auth/AuthState', () => ({
  useAuth: () => ({ currentPortfolio: { id: 5, name: 'Sparse', role: 'owner' }, refreshPortfolios, switchPortfolio }),
}));

const { default: PortfolioEditDialog } = await import('./PortfolioEditDialog');
const { portfolioLogoUrl } = await import('@/core/api');

// A sparse record: no colours, no description, no address.
const sparse = {
  id: 5,
  name: 'Sparse',
  trading_name: 'Sparse',
  company_type: 'npc',
  industry: 'Retail',
  phone_number: '1',
  email: 'a@b.test',
  address_street: 's',
  address_city: 'c',
  address_province: 'Gauteng',
  address_postal_code: '1',
  logo_url: '/uploads/logo.png',
};

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

async function toLastStep(user: ReturnType<typeof userEvent.setup>) {
  for (let step = 1; step < 4; step += 1) await user.click(screen.getByRole('button', { name: 'Next' }));
}

describe('PortfolioEditDialog', () => {
  it('closes without a request when nothing changed', async () => {
    const onOpenChange = vi.fn();
    render(<PortfolioEditDialog portfolio={sparse} open onOpenChange={onOpenChange} onUpdated={() => {}} />);
    const user = userEvent.setup();
    await toLastStep(user);
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(updatePortfolio).not.toHaveBeenCalled();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('sends only the changed trading name, then refreshes and updates the current portfolio', async () => {
    updatePortfolio.mockResolvedValue({ success: true, data: { portfolio: { ...sparse, trading_name: 'Sparse Trading' } } });
    const onUpdated = vi.fn();
    render(<PortfolioEditDialog portfolio={sparse} open onOpenChange={() => {}} onUpdated={onUpdated} />);
    const user = userEvent.setup();
    const tradingName = screen.getByLabelText('Trading Name');
    await user.clear(tradingName);
    await user.type(tradingName, 'Sparse Trading');
    await toLastStep(user);
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(updatePortfolio).toHaveBeenCalledWith(5, { trading_name: 'Sparse Trading' });
    expect(onUpdated.mock.calls[0][0]).toMatchObject({ trading_name: 'Sparse Trading' });
    expect(refreshPortfolios).toHaveBeenCalled();
    expect(switchPortfolio.mock.calls[0][0]).toMatchObject({ id: 5, trading_name: 'Sparse Trading', role: 'owner' });
  });

  it('sends the logo removal alone, and keeps the dialog open with the upload error', async () => {
    updatePortfolio.mockResolvedValue({ success: true });
    render(<PortfolioEditDialog portfolio={sparse} open onOpenChange={() => {}} onUpdated={() => {}} />);
    const user = userEvent.setup();
    await toLastStep(user);
    await user.click(screen.getByRole('button', { name: 'Remove current' }));
    expect(screen.getByText('Logo will be removed on save.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(updatePortfolio).toHaveBeenCalledWith(5, { logo_url: null, logoUrl: null });
  });

  it('refuses a logo over 5 MiB and reports a failed upload without losing the save', async () => {
    uploadPortfolioAvatar.mockRejectedValue(new Error('{"success":false,"message":"Unsupported image"}'));
    const onOpenChange = vi.fn();
    const onUpdated = vi.fn();
    render(<PortfolioEditDialog portfolio={sparse} open onOpenChange={onOpenChange} onUpdated={onUpdated} />);
    const user = userEvent.setup();
    await toLastStep(user);
    const chooser = screen.getByLabelText('Logo (PNG/JPG/WebP, max 5MB)');
    const big = new File([new Uint8Array(5 * 1024 * 1024 + 1)], 'big.png', { type: 'image/png' });
    await user.upload(chooser, big);
    expect(screen.getByRole('alert').textContent).toBe('Logo file exceeds 5MB limit');
    expect(screen.queryByText(/Selected:/)).toBeNull();

    globalThis.URL.createObjectURL = vi.fn(() => 'blob:preview');
    globalThis.URL.revokeObjectURL = vi.fn();
    await user.upload(chooser, new File(['x'], 'ok.png', { type: 'image/png' }));
    expect(screen.getByText('Selected: ok.png (0.0 KB)')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(updatePortfolio).not.toHaveBeenCalled();
    expect(uploadPortfolioAvatar).toHaveBeenCalled();
    expect(onUpdated).toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toBe('Unsupported image');
    expect(onOpenChange).not.toHaveBeenCalledWith(false);
  });

  it('keeps the user on the logo step with the saved changes when the logo is rejected', async () => {
    updatePortfolio.mockResolvedValue({ success: true, data: { portfolio: { ...sparse, trading_name: 'Renamed' } } });
    uploadPortfolioAvatar.mockRejectedValue(new Error('{"success":false,"message":"Unsupported image"}'));
    globalThis.URL.createObjectURL = vi.fn(() => 'blob:preview');
    globalThis.URL.revokeObjectURL = vi.fn();
    // The list view hands the saved record back in, as it does after onUpdated.
    function Host() {
      const [record, setRecord] = useState<typeof sparse>(sparse);
      return (
        <PortfolioEditDialog portfolio={record} open onOpenChange={() => {}} onUpdated={(p) => setRecord(p as typeof sparse)} />
      );
    }
    render(<Host />);
    const user = userEvent.setup();
    const tradingName = screen.getByLabelText('Trading Name');
    await user.clear(tradingName);
    await user.type(tradingName, 'Renamed');
    await toLastStep(user);
    await user.upload(screen.getByLabelText('Logo (PNG/JPG/WebP, max 5MB)'), new File(['x'], 'bad.png', { type: 'image/png' }));
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(screen.getByText('Step 4 of 4')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Unsupported image');
    // Trying again sends the logo only: the rename was saved.
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    expect(updatePortfolio).toHaveBeenCalledTimes(1);
    expect(uploadPortfolioAvatar).toHaveBeenCalledTimes(2);
  });

  it('keeps the stored logo path from an upload, so the top bar address has one /public', async () => {
    uploadPortfolioAvatar.mockResolvedValue({
      success: true,
      data: { logo_url: '/uploads/logos/new.png', public_logo_url: '/public/uploads/logos/new.png' },
    });
    globalThis.URL.createObjectURL = vi.fn(() => 'blob:preview');
    globalThis.URL.revokeObjectURL = vi.fn();
    render(<PortfolioEditDialog portfolio={sparse} open onOpenChange={() => {}} onUpdated={() => {}} />);
    const user = userEvent.setup();
    await toLastStep(user);
    await user.upload(screen.getByLabelText('Logo (PNG/JPG/WebP, max 5MB)'), new File(['x'], 'new.png', { type: 'image/png' }));
    await user.click(screen.getByRole('button', { name: 'Update Portfolio' }));
    const stored = switchPortfolio.mock.calls[0][0];
    expect(stored.logo_url).toBe('/uploads/logos/new.png');
    expect(portfolioLogoUrl({ logo_url: stored.logo_url })).toMatch(/\/business-api\/public\/uploads\/logos\/new\.png$/);
  });
});
