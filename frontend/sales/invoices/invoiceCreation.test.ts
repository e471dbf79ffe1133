import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/core/api';
import { createWithFreshNumber } from './invoiceCreation';
import { emptyLine, type CreateForm } from './invoiceForms';

const form: CreateForm = {
  client_id: '1',
  invoice_number: 'INV-123456',
  issue_date: '2026-03-10',
  due_date: '2026-03-17',
  tax_rate: 0,
  discount_amount: '',
  currency: 'ZAR',
  notes: '',
  terms: '',
  lines: [emptyLine()],
};
const taken = () => new ApiError('{"message":"Invoice number INV-123456 is already in use."}', 409);

describe('creating with a fresh number', () => {
  it('gives a typed number in use way to the series, once, and reports the number taken', async () => {
    const send = vi.fn().mockRejectedValueOnce(taken()).mockResolvedValueOnce({ invoice_number: 'INV-000007' });
    const reported = vi.fn();
    await expect(createWithFreshNumber(form, send, reported)).resolves.toEqual({ invoice_number: 'INV-000007' });
    expect(send.mock.calls.map(([sent]) => sent.invoice_number)).toEqual(['INV-123456', '']);
    expect(reported).toHaveBeenCalledWith('INV-000007');
  });

  it('never retries other failures, nor a form that sent no number', async () => {
    const invalid = vi.fn().mockRejectedValue(new ApiError('{"message":"Invalid"}', 422));
    await expect(createWithFreshNumber(form, invalid, () => {})).rejects.toThrow('Invalid');
    expect(invalid).toHaveBeenCalledTimes(1);
    const unnumbered = vi.fn().mockRejectedValue(taken());
    await expect(createWithFreshNumber({ ...form, invoice_number: '' }, unnumbered, () => {})).rejects.toThrow('in use');
    expect(unnumbered).toHaveBeenCalledTimes(1);
  });
});
