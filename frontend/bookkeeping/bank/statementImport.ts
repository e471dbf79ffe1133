// Bank statement CSV import: reading the file into named columns, mapping columns to
// transaction fields, choosing a row range, normalising each row and listing its issues, and
// turning the valid rows into batch rows. Pure functions: the dialog only holds their state.
import { normalizeStatementDate } from '../statements/statementDates';
import { newBatchRow, toCents, type BatchRow, type BatchType } from '../transactions/transactionRules';

export const TARGETS = [
  { key: 'transaction_date', label: 'Date *', required: true },
  { key: 'description', label: 'Description *', required: true },
  { key: 'amount', label: 'Amount *', required: true },
  { key: 'transaction_type', label: 'Type *', required: true },
  { key: 'from_account', label: 'From Account', required: false },
  { key: 'to_account', label: 'To Account', required: false },
  { key: 'category_account', label: 'Category Account', required: false },
  { key: 'reference_number', label: 'Reference', required: false },
] as const;

export type TargetKey = (typeof TARGETS)[number]['key'];
export type Mapping = Partial<Record<TargetKey, string>>;

export interface ParsedCsv {
  headers: string[];
  rows: Record<string, string>[];
}

/** Fields of one CSV line: commas outside double quotes end a field, "" inside quotes is one ". */
export function splitCsvLine(line: string): string[] {
  const fields: string[] = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '"') {
      if (quoted && line[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = !quoted;
    } else if (c === ',' && !quoted) {
      fields.push(field.trim());
      field = '';
    } else field += c;
  }
  fields.push(field.trim());
  return fields;
}

/** Trimmed headers; empty ones named col_{position}, repeats given _2, _3, … */
export function nameHeaders(raw: readonly string[]): string[] {
  const used = new Set<string>();
  return raw.map((text, index) => {
    const base = text.trim() || `col_${index + 1}`;
    let name = base;
    for (let n = 2; used.has(name); n++) name = `${base}_${n}`;
    used.add(name);
    return name;
  });
}

export function parseCsv(text: string): ParsedCsv {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
  if (lines.length === 0) return { headers: [], rows: [] };
  const headers = nameHeaders(splitCsvLine(lines[0]));
  const rows = lines.slice(1).map((line) => {
    const fields = splitCsvLine(line);
    const row: Record<string, string> = {};
    headers.forEach((header, k) => (row[header] = fields[k] ?? ''));
    return row;
  });
  return { headers, rows };
}

/** Spreadsheet column letters: 0 → A, 25 → Z, 26 → AA, 702 → AAA. */
export function columnLetter(index: number): string {
  let out = '';
  for (let n = index; n >= 0; n = Math.floor(n / 26) - 1) out = String.fromCharCode(65 + (n % 26)) + out;
  return out;
}

/** Targets whose key equals a header, ignoring case. */
export function initialMapping(headers: readonly string[]): Mapping {
  const mapping: Mapping = {};
  for (const target of TARGETS) {
    const header = headers.find((h) => h.toLowerCase() === target.key);
    if (header !== undefined) mapping[target.key] = header;
  }
  return mapping;
}

/**
 * An amount as written on a statement, in cents: "1,234.50", "1 234.50", "-150.00",
 * "R 99.95" and "1234,50" (decimal comma). Null when it is not one amount.
 */
export function readStatementAmount(text: string): number | null {
  let t = text
    .trim()
    .replace(/^R\s*/i, '')
    .replace(/(\d)[\s\u00a0\u202f'](?=\d{3}(\D|$))/g, '$1');
  if (/^[+-]?\d{1,3}(,\d{3})+(\.\d+)?$/.test(t)) t = t.replace(/,/g, '');
  else if (/^[+-]?\d+,\d{1,2}$/.test(t)) t = t.replace(',', '.');
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  const cents = Number(`${t}e2`);
  return Number.isFinite(cents) && Math.abs(cents) < 1e14 ? Math.sign(cents) * Math.round(Math.abs(cents)) : null;
}

/**
 * The kind a row posts as. Without a written type the sign decides (money out is an expense).
 * A written type with a negative amount is its reversal: the opposite kind (a refund of an
 * expense is income); a transfer stays a transfer and its ends swap.
 */
export function inferKind(typeText: string, cents: number | null): BatchType {
  const t = typeText.trim().toLowerCase();
  const negative = cents !== null && cents < 0;
  if (t.startsWith('inc')) return negative ? 'expense' : 'income';
  if (t.startsWith('tran')) return 'transfer';
  if (t.startsWith('exp')) return negative ? 'income' : 'expense';
  return cents !== null && cents > 0 ? 'income' : 'expense';
}

export interface RangeChoice {
  start: string;
  end: string;
}

export interface Range {
  start: number;
  end: number;
  valid: boolean;
}

export function effectiveRange(choice: RangeChoice, rowCount: number): Range {
  const startNumber = choice.start.trim() === '' ? 1 : Number(choice.start);
  const start = Number.isFinite(startNumber) ? Math.trunc(startNumber) : 1;
  const endNumber = Number(choice.end);
  const end =
    choice.end.trim() !== '' && Number.isFinite(endNumber) && endNumber > 0
      ? Math.min(Math.trunc(endNumber), rowCount)
      : rowCount;
  const valid = rowCount > 0 && start >= 1 && start <= rowCount && end >= start && end <= rowCount;
  return { start, end, valid };
}

export interface AccountRef {
  id: number | string;
  account_name?: string;
  account_type?: string;
}

export interface NormalizedRow {
  rowNumber: number;
  values: Record<TargetKey, string>;
  amountCents: number | null;
  rawDate: string;
  dateFailed: boolean;
  issues: string[];
  duplicate: boolean;
}

/** A posted or pending transaction the import must not repeat. */
export interface KnownTransaction {
  date: string;
  cents: number;
  description: string;
}

export const duplicateKey = (t: KnownTransaction) => `${t.date}|${Math.abs(t.cents)}|${t.description.trim().toLowerCase()}`;

export interface NormalizeContext {
  accounts: readonly AccountRef[];
  known: ReadonlySet<string>;
  today?: Date;
}

const accountIndex = (accounts: readonly AccountRef[]) =>
  new Map(
    accounts.map((a) => [
      String(a.account_name ?? '')
        .trim()
        .toLowerCase(),
      String(a.id),
    ]),
  );

/** The selected rows, normalised, each with its issues and duplicate flag. */
export function normalizeRows(parsed: ParsedCsv, mapping: Mapping, range: Range, context: NormalizeContext): NormalizedRow[] {
  if (!range.valid) return [];
  const names = accountIndex(context.accounts);
  const today = context.today ?? new Date();
  const out: NormalizedRow[] = [];
  for (let index = range.start - 1; index < range.end; index++) {
    const source = parsed.rows[index];
    const values = {} as Record<TargetKey, string>;
    for (const target of TARGETS) {
      const header = mapping[target.key];
      values[target.key] = header ? (source[header] ?? '').trim() : '';
    }
    const amountCents = values.amount ? readStatementAmount(values.amount) : null;
    values.transaction_type = inferKind(values.transaction_type, amountCents);
    const rawDate = values.transaction_date;
    const date = rawDate ? normalizeStatementDate(rawDate, today) : null;
    values.transaction_date = date ?? '';
    const issues = TARGETS.filter((t) => t.required && (t.key === 'transaction_date' ? rawDate : values[t.key]) === '').map(
      (t) => `${t.key} missing`,
    );
    if (values.amount && amountCents === null) issues.push('amount invalid');
    if (amountCents === 0) issues.push('amount is zero');
    const dateFailed = rawDate !== '' && date === null;
    if (dateFailed) issues.push('date invalid');
    if (values.from_account && !names.has(values.from_account.toLowerCase()))
      issues.push(`from_account unknown: ${values.from_account}`);
    const duplicate =
      date !== null &&
      amountCents !== null &&
      context.known.has(duplicateKey({ date, cents: amountCents, description: values.description }));
    out.push({ rowNumber: index + 1, values, amountCents, rawDate, dateFailed, issues, duplicate });
  }
  return out;
}

export const isImportable = (row: NormalizedRow, includeDuplicates: boolean) =>
  row.issues.length === 0 && (includeDuplicates || !row.duplicate);

export interface ImportRow {
  transaction_date: string;
  description: string;
  amount: string;
  transaction_type: BatchType;
  from_account: string;
  to_account: string;
  category_account: string;
  reference_number: string;
}

/**
 * Import rows for the batch view, amounts as absolute values (the kind carries the direction).
 * An empty source account means the first asset account (the bank the statement is from).
 */
export function toImportRows(rows: readonly NormalizedRow[], accounts: readonly AccountRef[]): ImportRow[] {
  const names = accountIndex(accounts);
  const bank = accounts.find((a) => String(a.account_type ?? '').toLowerCase() === 'asset');
  const idOf = (name: string) => names.get(name.trim().toLowerCase()) ?? '';
  return rows.map((row) => {
    const v = row.values;
    const kind = v.transaction_type as BatchType;
    let from = v.from_account ? idOf(v.from_account) : bank ? String(bank.id) : '';
    let to = idOf(v.to_account);
    if (kind === 'transfer' && (row.amountCents ?? 0) < 0) [from, to] = [to, from];
    // An income row names where money went in "to"; a bank statement's own account is the source.
    if (kind === 'income' && !to) to = from;
    return {
      transaction_date: v.transaction_date,
      description: v.description,
      amount: (Math.abs(row.amountCents ?? 0) / 100).toFixed(2),
      transaction_type: kind,
      from_account: from,
      to_account: to,
      category_account: idOf(v.category_account),
      reference_number: v.reference_number,
    };
  });
}

/** "{n} rows in range ({start}-{end} of {rows}) · {valid} valid · {issues} with issues". */
export function summaryLine(
  selected: readonly NormalizedRow[],
  range: Range,
  rowCount: number,
  includeDuplicates: boolean,
): string {
  const valid = selected.filter((r) => isImportable(r, includeDuplicates)).length;
  const bracket = rowCount === 0 ? `(${range.start}-${range.end})` : `(${range.start}-${range.end} of ${rowCount})`;
  return `${selected.length} rows in range ${bracket} · ${valid} valid · ${selected.length - valid} with issues${range.valid ? '' : ' (range invalid)'}`;
}

/** The batch row of an import row: each kind keeps only the accounts it posts to. */
export function importToBatchRow(row: ImportRow, today: string): BatchRow {
  const kind = row.transaction_type;
  return {
    ...newBatchRow(),
    transaction_date: row.transaction_date || today,
    description: row.description,
    reference_number: row.reference_number,
    transaction_type: kind,
    amount: row.amount,
    from_account: kind === 'expense' || kind === 'transfer' ? row.from_account : '',
    to_account: kind === 'income' || kind === 'transfer' ? row.to_account : '',
    category_account: kind === 'expense' || kind === 'income' ? row.category_account : '',
  };
}

/** Batch rows not yet posted, as the duplicate check compares them. */
export function pendingTransactions(rows: readonly BatchRow[]): KnownTransaction[] {
  return rows
    .filter((r) => r.status !== 'success' && r.description.trim() !== '')
    .map((r) => ({ date: r.transaction_date, cents: toCents(r.amount) ?? 0, description: r.description }));
}
