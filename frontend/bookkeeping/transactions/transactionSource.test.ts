import { describe, expect, it } from 'vitest';
import { transactionSource } from './transactionSource';

describe('transactionSource', () => {
  it.each([
    [{ source_type: 'invoice', source_id: '12', reference_number: 'INV-0012' }, 'Invoice INV-0012', '/invoice/12'],
    [{ source_type: 'opening_receivable', source_id: '3', reference_number: '' }, 'Opening receivable', '/invoice/3'],
    [{ source_type: 'payroll_run', source_id: '4', reference_number: 'PR-4' }, 'Payroll run PR-4', '/payroll/runs'],
    [
      { source_type: 'reversal', source_id: '9', reference_number: 'REV-J' },
      'Reversal of transaction 9',
      '/bookkeeping/transactions/9',
    ],
    // An id is a path segment, never a path of its own.
    [{ source_type: 'invoice', source_id: '1/../x', reference_number: '' }, 'Invoice', '/invoice/1%2F..%2Fx'],
    [{ source_type: 'manual', source_id: 'web-ui', reference_number: 'J-1' }, 'Manual entry', null],
    [{ source_type: undefined, source_id: undefined, reference_number: undefined }, 'Manual entry', null],
  ])('%j -> %s at %s', (row, label, path) => {
    expect(transactionSource(row)).toEqual({ label, path });
  });
});
