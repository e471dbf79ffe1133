import { describe, expect, it } from 'vitest';
import { fullYear, normalizeStatementDate } from '../statements/statementDates';
import {
  columnLetter,
  duplicateKey,
  effectiveRange,
  inferKind,
  initialMapping,
  isImportable,
  nameHeaders,
  normalizeRows,
  parseCsv,
  readStatementAmount,
  splitCsvLine,
  summaryLine,
  toImportRows,
} from './statementImport';

const today = new Date(2026, 5, 15);

describe('reading the file', () => {
  it.each([
    ['"Smith, J",100', ['Smith, J', '100']],
    ['a,"say ""hi""",c', ['a', 'say "hi"', 'c']],
    ['  padded , x ,', ['padded', 'x', '']],
    ['', ['']],
  ])('splits %j', (line, fields) => expect(splitCsvLine(line)).toEqual(fields));

  it('names empty and repeated headers', () => {
    expect(nameHeaders(['Date', 'Amount', 'Amount', '', ' '])).toEqual(['Date', 'Amount', 'Amount_2', 'col_4', 'col_5']);
    expect(nameHeaders(['A', 'A', 'A_2'])).toEqual(['A', 'A_2', 'A_2_2']);
  });

  it('drops blank lines, pads short rows and cuts long ones', () => {
    const parsed = parseCsv('Date,Amount\r\n\r\n2024-01-02,5\n  \n2024-01-03\n2024-01-04,6,extra\n');
    expect(parsed.headers).toEqual(['Date', 'Amount']);
    expect(parsed.rows).toEqual([
      { Date: '2024-01-02', Amount: '5' },
      { Date: '2024-01-03', Amount: '' },
      { Date: '2024-01-04', Amount: '6' },
    ]);
    expect(initialMapping(['DESCRIPTION', 'Amount', 'Other'])).toEqual({ description: 'DESCRIPTION', amount: 'Amount' });
  });

  it.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
    [701, 'ZZ'],
    [702, 'AAA'],
  ])('column %i is %s', (n, letter) => expect(columnLetter(n)).toBe(letter));
});

describe('normalizeStatementDate', () => {
  it.each([
    ['2024-03-15', '2024-03-15'],
    ['2024/3/5', '2024-03-05'],
    ['2024-03-15T10:30:00Z', '2024-03-15'],
    ["'2024-03-15'", '2024-03-15'],
    ['"15/03/2024"', '2024-03-15'],
    ['20240315', '2024-03-15'],
    ['03/04/2024', '2024-04-03'],
    ['12/31/2024', '2024-12-31'],
    ['13/13/2024', null],
    ['31/02/2024', null],
    ['29/02/2023', null],
    ['29/02/2024', '2024-02-29'],
    ['5 Mar 24', '2024-03-05'],
    ['05-Mar-2024', '2024-03-05'],
    ['March 5, 2024', '2024-03-05'],
    ["Mar 5 '24", '2024-03-05'],
    ['15/03', '2026-03-15'],
    ['5 Mar', '2026-03-05'],
    ['Mar 5', '2026-03-05'],
    ['45000', '2023-03-15'],
    ['45000.75', '2023-03-15'],
    ['Tue, 05 Mar 2024 10:00:00 +0200', '2024-03-05'],
    // Mended: an impossible ISO date fails instead of being read as a day serial in 1905.
    ['2024-02-30', null],
    ['2024-13-01', null],
    // Mended: two-digit years slide; more than ten years ahead is the previous century.
    ['5 Mar 75', '1975-03-05'],
    ['05/03/24', '2024-03-05'],
    ['05/03/36', '2036-03-05'],
    ['05/03/37', '1937-03-05'],
    ['05/03/99', '1999-03-05'],
    ['5 Foo 2024', null],
    ['', null],
    ['yesterday', null],
    ['999', null],
  ])('%j gives %j', (text, expected) => expect(normalizeStatementDate(text, today)).toBe(expected));

  it('pivots on the current year', () => {
    expect(fullYear('40', 2030)).toBe(2040);
    expect(fullYear('41', 2030)).toBe(1941);
    expect(fullYear('2041', 2030)).toBe(2041);
  });
});

describe('amounts and kinds', () => {
  it.each([
    ['1,234.50', 123450],
    ['1 234.50', 123450],
    ['1\u00a0234.50', 123450],
    ['-1,234,567.89', -123456789],
    ['R 99.95', 9995],
    ['1234,50', 123450],
    ['-150.00', -15000],
    ['.5', 50],
    ['12abc', null],
    ['1,23,4', null],
    ['', null],
  ])('%j is %j cents', (text, cents) => expect(readStatementAmount(text)).toBe(cents));

  it.each([
    ['Income', 500, 'income'],
    ['transfer out', -500, 'transfer'],
    ['Expense', 500, 'expense'],
    // A written kind with a negative amount is its reversal.
    ['expense', -500, 'income'],
    ['income', -500, 'expense'],
    ['', -15000, 'expense'],
    ['', 15000, 'income'],
    ['', null, 'expense'],
    ['deposit', 100, 'income'],
  ] as const)('type %j with %j cents is %s', (type, cents, kind) => expect(inferKind(type, cents)).toBe(kind));
});

describe('rows, issues and import', () => {
  const accounts = [
    { id: 7, account_name: 'Sales', account_type: 'revenue' },
    { id: 3, account_name: 'Bank Account', account_type: 'asset' },
    { id: 4, account_name: 'Savings', account_type: 'asset' },
    { id: 9, account_name: 'Rent', account_type: 'expense' },
  ];
  const csv = [
    'Date,Description,Amount,Type,From,To,Category',
    '2024-03-01,Invoice 1,"1,500.00",,,,Sales',
    '2024-03-02,Rent March,-800,,bank account,,Rent',
    '2024-03-03,Move to savings,-200,transfer,Bank Account,Savings,',
    '2024-02-30,Bad date,10,,,,',
    '2024-03-04,,abc,,,,',
    '2024-03-05,Coffee,-35,,Petty Cash,,Rent',
  ].join('\n');
  const parsed = parseCsv(csv);
  const mapping = {
    transaction_date: 'Date',
    description: 'Description',
    amount: 'Amount',
    transaction_type: 'Type',
    from_account: 'From',
    to_account: 'To',
    category_account: 'Category',
  };
  const known = new Set([duplicateKey({ date: '2024-03-02', cents: 80000, description: ' rent march ' })]);
  const rows = normalizeRows(parsed, mapping, effectiveRange({ start: '', end: '' }, parsed.rows.length), {
    accounts,
    known,
    today,
  });

  it('lists issues per row', () => {
    expect(rows.map((r) => r.issues)).toEqual([
      [],
      [],
      [],
      ['date invalid'],
      ['description missing', 'amount invalid'],
      // Mended: an unknown source is named, not replaced by the bank account.
      ['from_account unknown: Petty Cash'],
    ]);
    expect(rows[3]).toMatchObject({ dateFailed: true, rawDate: '2024-02-30', values: { transaction_date: '' } });
  });

  it('flags rows already imported and skips them unless asked', () => {
    expect(rows.map((r) => r.duplicate)).toEqual([false, true, false, false, false, false]);
    expect(rows.filter((r) => isImportable(r, false))).toHaveLength(2);
    expect(rows.filter((r) => isImportable(r, true))).toHaveLength(3);
    expect(summaryLine(rows, effectiveRange({ start: '', end: '' }, 6), 6, false)).toBe(
      '6 rows in range (1-6 of 6) · 2 valid · 4 with issues',
    );
  });

  it('hands over absolute amounts with account ids', () => {
    const out = toImportRows(
      rows.filter((r) => isImportable(r, true)),
      accounts,
    );
    expect(out).toEqual([
      {
        transaction_date: '2024-03-01',
        description: 'Invoice 1',
        amount: '1500.00',
        transaction_type: 'income',
        from_account: '3',
        to_account: '3',
        category_account: '7',
        reference_number: '',
      },
      expect.objectContaining({ transaction_type: 'expense', amount: '800.00', from_account: '3', category_account: '9' }),
      // A negative transfer runs the other way.
      expect.objectContaining({ transaction_type: 'transfer', amount: '200.00', from_account: '4', to_account: '3' }),
    ]);
  });

  it.each([
    [{ start: '5', end: '3' }, 6, { start: 5, end: 3, valid: false }],
    [{ start: '', end: '0' }, 6, { start: 1, end: 6, valid: true }],
    [{ start: '2', end: '99' }, 6, { start: 2, end: 6, valid: true }],
    [{ start: '0', end: '' }, 6, { start: 0, end: 6, valid: false }],
    [{ start: '', end: '' }, 0, { start: 1, end: 0, valid: false }],
  ])('range %j of %i rows', (choice, count, range) => expect(effectiveRange(choice, count)).toEqual(range));

  it('selects nothing from an invalid range', () => {
    expect(normalizeRows(parsed, mapping, effectiveRange({ start: '5', end: '3' }, 6), { accounts, known, today })).toEqual([]);
  });
});
