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
  discount_amount: 0,
  currency: 'ZAR',
  notes: '',
  terms: '',
  lines: [emptyLine()],
};
const taken = () => new ApiError('{"message":"Invoice number INV-123456 is already in use."}', 409);

describe('creating with a fresh number', () => {
  it('replaces a number in use once and reports it', async () => {
    const send = vi.fn().mockRejectedValueOnce(taken()).mockResolvedValueOnce('created');
    const reported = vi.fn();
    await expect(createWithFreshNumber(form, send, reported, () => 1_700_000_123_456)).resolves.toBe('created');
    expect(send.mock.calls.map(([sent]) => sent.invoice_number)).toEqual(['INV-123456', 'INV-123457']);
    expect(reported).toHaveBeenCalledWith('INV-123457');
  });

  it('gives up after the second refusal, and never retries other failures', async () => {
    const twice = vi.fn().mockRejectedValue(taken());
    await expect(createWithFreshNumber(form, twice, () => {})).rejects.toThrow('already in use');
    expect(twice).toHaveBeenCalledTimes(2);
    const invalid = vi.fn().mockRejectedValue(new ApiError('{"message":"Invalid"}', 422));
    await expect(createWithFreshNumber(form, invalid, () => {})).rejects.toThrow('Invalid');
    expect(invalid).toHaveBeenCalledTimes(1);
  });
});
