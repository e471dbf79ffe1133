// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { printWhenReady } from './payslipDocument';

describe('printing the payslip document', () => {
  it('waits for the logo to load before printing', async () => {
    const img = document.createElement('img');
    Object.defineProperty(img, 'complete', { value: false });
    document.body.appendChild(img);
    const print = vi.fn();
    const win = { document, focus: vi.fn(), print } as unknown as Window;
    const printing = printWhenReady(win);
    await Promise.resolve();
    expect(print).not.toHaveBeenCalled();
    img.dispatchEvent(new Event('load'));
    await printing;
    expect(print).toHaveBeenCalledTimes(1);
    img.remove();
  });
});
