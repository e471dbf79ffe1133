import { describe, expect, it } from 'vitest';
import { toCsv } from '@/core/lib/files';
import { submitBatch } from './batchSubmit';
import {
  batchTotals,
  checkEditor,
  checkRow,
  editorLinesFrom,
  sentLines,
  exportRows,
  newBatchRow,
  rowLines,
  toCents,
  type BatchRow,
  type EditorLine,
} from './transactionRules';

const row = (fields: Partial<BatchRow>): BatchRow => ({ ...newBatchRow(), description: 'Row', amount: '10', ...fields });

describe('row -> lines', () => {
  it.each([
    ['expense', { from_account: '12', category_account: '40' }, [40, 12]],
    ['income', { to_account: '12', category_account: '41' }, [12, 41]],
    ['transfer', { from_account: '12', to_account: '13' }, [13, 12]],
  ] as const)('%s debits then credits', (transaction_type, accounts, [debit, credit]) => {
    const lines = rowLines(row({ transaction_type, amount: '150.00', ...accounts }));
    expect(lines).toEqual([
      { account_id: debit, description: 'Row', debit_amount: 150, credit_amount: 0 },
      { account_id: credit, description: 'Row', debit_amount: 0, credit_amount: 150 },
    ]);
  });

  it('rounds the amount to cents before sending', () => {
    expect(rowLines(row({ from_account: '1', category_account: '2', amount: '10.005' }))[0].debit_amount).toBe(10.01);
    expect(rowLines(row({ from_account: '1', category_account: '2', amount: '1.005' }))[1].credit_amount).toBe(1.01);
  });
});

describe('checkRow', () => {
  it.each([
    [{ description: '  ' }, 'Description required'],
    [{ amount: '' }, 'Amount must be > 0'],
    [{ amount: '0.004' }, 'Amount must be > 0'],
    [{ amount: '-3' }, 'Amount must be > 0'],
    [{ from_account: '1' }, 'Need paid from & expense category'],
    [{ transaction_type: 'income', to_account: '1' }, 'Need deposit to & income category'],
    [{ transaction_type: 'transfer', from_account: '1', to_account: '1' }, 'Need distinct from/to accounts'],
    [{ transaction_type: 'transfer', from_account: '1', to_account: '2' }, null],
    [{ from_account: '1', category_account: '2' }, null],
  ] as [Partial<BatchRow>, string | null][])('%j -> %s', (fields, expected) => {
    expect(checkRow(row(fields))).toBe(expected);
  });
});

const line = (account_id: string, debit: string, credit: string): EditorLine => ({
  key: account_id + debit + credit,
  account_id,
  description: '',
  debit,
  credit,
});
const header = { date: '2026-03-01', description: 'Edit' };

describe('editor balance rule', () => {
  it.each([
    [[line('1', '100', ''), line('2', '', '99.995')], null],
    [[line('1', '100', ''), line('2', '', '99.99')], 'Debits and credits must balance'],
    [[line('1', '100', ''), line('2', '0', '0'), line('3', '', '100')], null],
    [[line('1', '100', ''), line('2', '0', '0')], 'At least two lines with amounts are required'],
    [[line('1', '100', ''), line('', '', '100')], 'At least two lines with amounts are required'],
    [[line('1', '5', '5'), line('2', '', '0')], 'At least two lines with amounts are required'],
    [[line('1', '5', '5'), line('2', '', '1'), line('3', '1', '')], 'A line cannot have both debit and credit'],
  ])('%j -> %s', (lines, expected) => {
    expect(checkEditor(header, lines, 'inline')).toBe(expected);
  });

  it('checks the header first and orders the last two checks per editor', () => {
    const both = [line('1', '5', '5'), line('2', '', '1'), line('3', '2', '')];
    expect(checkEditor({ date: '', description: 'x' }, both)).toBe('Date required');
    expect(checkEditor({ date: '2026-01-01', description: ' ' }, both)).toBe('Description required');
    expect(checkEditor(header, both, 'inline')).toBe('A line cannot have both debit and credit');
    expect(checkEditor(header, both, 'dialog')).toBe('Debits and credits must balance');
  });

  it('starts from the posted lines', () => {
    const lines = editorLinesFrom([
      { account_id: 7, description: 'Rent', debit_amount: '150.00', credit_amount: '0.00' },
      { account_id: 8, description: 'Bank', debit_amount: '0.00', credit_amount: '150.00' },
    ]);
    expect(lines.map(({ account_id, debit, credit }) => [account_id, debit, credit])).toEqual([
      ['7', '150', ''],
      ['8', '', '150'],
    ]);
    expect(editorLinesFrom([])).toHaveLength(2);
  });

  it('takes a line split by its VAT code back as one VAT-inclusive line, so a re-save splits it once', () => {
    const lines = editorLinesFrom([
      { account_id: 7, description: 'Paper', debit_amount: '1000.00', credit_amount: '0.00', vat_code: 'IN' },
      { account_id: 9, description: 'VAT', debit_amount: '150.00', credit_amount: '0.00', vat_code: 'IN', is_vat_line: true },
      { account_id: 8, description: 'Bank', debit_amount: '0.00', credit_amount: '1150.00' },
    ]);
    expect(lines.map(({ account_id, debit, credit, vat_code }) => [account_id, debit, credit, vat_code])).toEqual([
      ['7', '1150', '', 'IN'],
      ['8', '', '1150', ''],
    ]);
    expect(sentLines(lines)[0]).toEqual({
      account_id: 7,
      description: 'Paper',
      debit_amount: 1150,
      credit_amount: 0,
      vat_code: 'IN',
    });
    expect(sentLines(lines)[1]).not.toHaveProperty('vat_code');
  });
});

describe('toCents', () => {
  it.each([
    ['19.99', 1999],
    ['1.005', 101],
    ['.5', 50],
    ['abc', null],
    ['', null],
    ['1e3', null],
  ])('%s -> %s', (text, cents) => expect(toCents(text)).toBe(cents));
});

describe('submitBatch', () => {
  const ready = (description: string) => row({ description, from_account: '1', category_account: '2' });

  it('sends every unposted row in order, marks failures and never sends a posted row again', async () => {
    const sent: string[] = [];
    const create = async (body: { description: string }) => {
      sent.push(body.description);
      if (body.description === 'B') return { success: false };
      return { success: true, message: { transaction_id: sent.length, posted_lines: 2 } };
    };
    const first = await submitBatch([ready('A'), ready('B'), ready('C')], create, () => {});
    expect(first.kind).toBe('sent');
    if (first.kind !== 'sent') return;
    expect(first).toMatchObject({ successes: 2, sent: 3 });
    expect(first.rows.map((r) => [r.status, r.error])).toEqual([
      ['success', undefined],
      ['error', 'API failed'],
      ['success', undefined],
    ]);

    const again = await submitBatch(first.rows, create, () => {});
    expect(sent).toEqual(['A', 'B', 'C', 'B']);
    expect(again).toMatchObject({ kind: 'sent', successes: 0, sent: 1 });
    expect(
      await submitBatch(
        first.rows.filter((r) => r.status === 'success'),
        create,
        () => {},
      ),
    ).toEqual({ kind: 'nothing' });
  });

  it('sends nothing while an unposted row fails its check', async () => {
    let calls = 0;
    const outcome = await submitBatch(
      [ready('A'), row({ description: '' })],
      async () => (calls += 1),
      () => {},
    );
    expect(outcome.kind).toBe('invalid');
    expect(calls).toBe(0);
  });
});

describe('export rows', () => {
  it('writes RFC 4180 CSV and neutralises formulas', () => {
    const text = toCsv(
      exportRows([
        {
          id: 1,
          transaction_date: '2026-03-01',
          description: 'He said "hi"',
          reference_number: '=SUM(A1)',
          total_debits: '10.00',
          total_credits: '10.00',
          status: 'allocated',
          posted_lines: 2,
        },
      ]),
    );
    expect(text).toBe(
      'ID,Date,Description,Reference,Debits,Credits,Status,Lines\r\n1,2026-03-01,"He said ""hi""",\'=SUM(A1),10.00,10.00,allocated,2\r\n',
    );
  });
});

describe('batchTotals', () => {
  // 149.99 + 0.01 received, 150 paid out, 50 moved: in 150.00, out 150.00, transfers 50.00 (the
  // old single total read 350.00, as if money paid out had come in).
  it('keeps money in, money out and transfers apart', () => {
    const rows = [
      row({ transaction_type: 'income', amount: '149.99' }),
      row({ transaction_type: 'income', amount: '0.01' }),
      row({ transaction_type: 'expense', amount: '150' }),
      row({ transaction_type: 'transfer', amount: '50' }),
      row({ transaction_type: 'expense', amount: 'abc' }),
    ];
    expect(batchTotals(rows)).toEqual({ moneyIn: 15000, moneyOut: 15000, transfers: 5000 });
  });
});
