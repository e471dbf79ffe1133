// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

const getTaxRates = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  taxRatesApi: { list: (...args: unknown[]) => getTaxRates(...args) },
}));

const { default: TaxRatePicker, useTaxRateChoice } = await import('./TaxRatePicker');

// A loaded 2-core machine renders the first reply slower than the default second.
const SLOW = { timeout: 10000 };

function InvoiceTax({ start = 0 }: { start?: number }) {
  const [percentage, setPercentage] = useState(start);
  const choice = useTaxRateChoice(7, percentage, setPercentage);
  return (
    <>
      <TaxRatePicker
        rates={choice.rates}
        loading={choice.loading}
        selectedKey={choice.selectedKey}
        percentage={percentage}
        onChange={(key, value) => {
          choice.setSelectedKey(key);
          setPercentage(value);
        }}
      />
      <output>tax {percentage}</output>
    </>
  );
}

afterEach(() => {
  cleanup();
  getTaxRates.mockReset();
});

describe('TaxRatePicker', () => {
  it('presets the default rate on a fresh document and lets the user choose None', async () => {
    getTaxRates.mockResolvedValue({
      data: {
        items: [
          { id: 1, name: 'Zero', percentage: 0 },
          { id: 2, name: 'Standard', percentage: '15.00', is_default: 1 },
        ],
      },
    });
    render(<InvoiceTax />);
    await waitFor(() => expect(screen.getByRole('combobox', { name: 'Tax Rate (%)' }).textContent).toBe('Standard (15%)'), SLOW);
    expect(screen.getByText('tax 15')).toBeTruthy();
    await userEvent.click(screen.getByRole('combobox'));
    await userEvent.click(screen.getByRole('button', { name: /None/ }));
    expect(screen.getByRole('combobox').textContent).toBe('None (0%)');
    expect(screen.getByText('tax 0')).toBeTruthy();
  });

  it('keeps a document tax that is already set, and falls back to a number field without rates', async () => {
    getTaxRates.mockResolvedValue({ message: { items: [{ id: 2, name: 'Standard', percentage: 15, is_default: 1 }] } });
    render(<InvoiceTax start={7} />);
    await waitFor(() => expect(screen.getByRole('combobox').textContent).toBe('Select tax rate'), SLOW);
    expect(screen.getByText('tax 7')).toBeTruthy();
    cleanup();

    getTaxRates.mockRejectedValue(new Error('offline'));
    render(<InvoiceTax />);
    await waitFor(() => expect(screen.getByLabelText('Tax Rate (%)')).toHaveProperty('inputMode', 'decimal'), SLOW);
  });

  it('refuses a plain percentage outside 0 to 100 and keeps the last valid one', async () => {
    getTaxRates.mockResolvedValue({ data: { items: [] } });
    render(<InvoiceTax start={15} />);
    await waitFor(() => expect(screen.getByLabelText('Tax Rate (%)')).toHaveProperty('inputMode', 'decimal'), SLOW);
    const input = screen.getByLabelText('Tax Rate (%)');
    const user = userEvent.setup();
    for (const [typed, refused] of [
      ['150', true],
      ['-1', true],
      ['7.5', false],
      ['100', false],
    ] as const) {
      await user.clear(input);
      await user.type(input, typed);
      expect([typed, screen.queryByText('Percentage must be between 0 and 100') !== null]).toEqual([typed, refused]);
    }
    expect(screen.getByText('tax 100')).toBeTruthy();
    await user.clear(input);
    // Typed key by key: "10" is taken, "101" is refused and leaves 10.
    await user.type(input, '101');
    expect(screen.getByText('tax 10')).toBeTruthy();
  });
});
