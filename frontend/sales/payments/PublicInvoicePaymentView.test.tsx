// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';

const details = vi.fn();
const session = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  publicInvoiceApi: { details: (...args: unknown[]) => details(...args), session: (...args: unknown[]) => session(...args) },
}));
const handOver = vi.fn();
const rememberPaymentPage = vi.fn();
vi.mock('./handOver', () => ({
  handOver: (...args: unknown[]) => handOver(...args),
  rememberPaymentPage: (...args: unknown[]) => rememberPaymentPage(...args),
}));

const { default: PublicInvoicePaymentView } = await import('./PublicInvoicePaymentView');

const reply = (status: string, gateways: unknown[]) => ({
  success: true,
  data: {
    portfolio: { name: 'Acme', trading_name: 'Acme Trading', payment_instructions: 'FNB 62000000001, branch 250655' },
    invoice: { invoice_number: 'INV-7', status, total_amount: '1500.00', balance_due: '1000.00', currency: 'ZAR', items: [] },
    gateways,
  },
});

function open() {
  render(
    <MemoryRouter initialEntries={['/public/invoice/tok-1/pay']}>
      <Routes>
        <Route path="/public/invoice/:token/pay" element={<PublicInvoicePaymentView />} />
      </Routes>
    </MemoryRouter>,
  );
}

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('PublicInvoicePaymentView', () => {
  it('asks for the balance due and hands over the session it gets for the token', async () => {
    details.mockResolvedValue(
      reply('pending', [{ id: 3, gateway_name: 'Test Gateway', gateway_type: 'test', is_active: true, is_default: true }]),
    );
    session.mockResolvedValue({ success: true, data: { action: '/checkout', method: 'POST', fields: { amount: '1000.00' } } });
    open();
    expect(await screen.findByDisplayValue('1000.00')).toBeTruthy();
    expect(document.title).toBe('Invoice Payment Request - Acme Trading');
    // The banking details, for a payer who pays by EFT.
    expect(screen.getByText('FNB 62000000001, branch 250655')).toBeTruthy();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Pay Now' }));
    await waitFor(() =>
      expect(handOver).toHaveBeenCalledWith({ kind: 'form', action: '/checkout', method: 'POST', fields: { amount: '1000.00' } }),
    );
    expect(details).toHaveBeenCalledWith('tok-1');
    expect(session).toHaveBeenCalledWith('tok-1', { gateway_id: 3, amount: '1000.00', item_name: 'Invoice #INV-7' });
    // "Try Again" after a cancelled payment comes back to this page.
    expect(rememberPaymentPage).toHaveBeenCalledWith('/public/invoice/tok-1/pay');
  });

  it('reports a session with neither address nor form, and leaves an inactive default unchosen', async () => {
    details.mockResolvedValue(
      reply('sent', [
        { id: 1, gateway_name: 'Off', gateway_type: 'payfast', is_active: false, is_default: true },
        { id: 2, gateway_name: 'On', gateway_type: 'yoco', is_active: true },
      ]),
    );
    session.mockResolvedValue({ success: true, data: {} });
    open();
    const chosen = await screen.findByRole('button', { name: 'Selected' });
    expect(chosen.closest('li')?.textContent).toContain('On');
    await userEvent.setup().click(screen.getByRole('button', { name: 'Pay Now' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Invalid payment session response');
    expect(handOver).not.toHaveBeenCalled();
  });

  it('offers nothing to pay on a paid invoice', async () => {
    details.mockResolvedValue(reply('settled', [{ id: 3, is_active: true }]));
    open();
    expect(await screen.findByText('This invoice is already paid. No payment methods are available.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Pay Now' })).toBeNull();
  });
});
