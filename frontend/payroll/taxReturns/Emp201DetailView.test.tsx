// @vitest-environment jsdom
// The return of a month: an open one is finalised after confirming and then shows as
// declared; a finalised one whose payroll changed says what changed and offers the payment.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';
import { sampleData } from '@/core/testing/contractSamples';

const api = { get: vi.fn(), finalise: vi.fn() };
vi.mock('./api', () => ({
  taxReturnsApi: { get: (...a: unknown[]) => api.get(...a), finalise: (...a: unknown[]) => api.finalise(...a) },
}));
const scope = { portfolio: null, portfolioId: 4, requireId: () => 4 };
vi.mock('@/core/lib/usePortfolioScope', () => ({ usePortfolioScope: () => scope }));
const { default: Emp201DetailView } = await import('./Emp201DetailView');

afterEach(() => {
  cleanup();
  api.get.mockReset();
  api.finalise.mockReset();
});

const declared = sampleData('getEmp201Return').return;
const open = { ...declared, id: null, status: 'open' as const, payments: [], finalised_at: null, paid: '0.00' };

const show = () =>
  render(
    <MemoryRouter initialEntries={['/payroll/returns/2025-07']}>
      <Routes>
        <Route path="/payroll/returns/:period" element={<Emp201DetailView />} />
      </Routes>
    </MemoryRouter>,
  );

it('finalises an open month after confirming and shows the declared figures', async () => {
  api.get.mockResolvedValue(open);
  api.finalise.mockResolvedValue({ ...declared, status: 'finalised' });
  show();
  expect(await screen.findByText('Figures from processed payroll')).toBeTruthy();
  expect(screen.queryByRole('button', { name: 'Record payment' })).toBeNull();
  await userEvent.click(screen.getByRole('button', { name: 'Finalise' }));
  const dialog = screen.getByRole('dialog', { name: 'Finalise return' });
  await userEvent.click(within(dialog).getByRole('button', { name: 'Finalise' }));
  expect(api.finalise).toHaveBeenCalledWith(4, '2025-07');
  expect(await screen.findByText('Declared figures')).toBeTruthy();
  expect(screen.getByRole('button', { name: 'Record payment' })).toBeTruthy();
  expect(screen.queryByRole('button', { name: 'Finalise' })).toBeNull();
});

it('says what changed in the payroll since the month was declared', async () => {
  api.get.mockResolvedValue({
    ...declared,
    status: 'finalised',
    differences: [{ figure: 'paye', label: 'PAYE', declared: '3049.48', current: '0.00', difference: '-3049.48' }],
  });
  show();
  const changed = await screen.findByText('Payroll changed since finalising');
  expect(changed.closest('div')?.parentElement?.textContent).toMatch(/PAYE: declared R\s?3\s?049,48, now R\s?0,00/);
  expect(screen.getByRole('row', { name: /^PAYE R/ }).textContent).toMatch(/3\s?049,48/);
});
