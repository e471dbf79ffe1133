import { useEffect, useMemo, useState } from 'react';
import { errorMessage } from '@/core/api';
import { Button, Dialog, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import {
  TARGETS,
  columnLetter,
  duplicateKey,
  effectiveRange,
  initialMapping,
  isImportable,
  normalizeRows,
  parseCsv,
  summaryLine,
  toImportRows,
  type AccountRef,
  type ImportRow,
  type KnownTransaction,
  type Mapping,
  type NormalizedRow,
  type ParsedCsv,
} from './statementImport';
import { knownTransactions } from '../statements/statementsApi';

const EMPTY: ParsedCsv = { headers: [], rows: [] };

interface Props {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  portfolioId: number | string | undefined;
  accounts: readonly AccountRef[];
  /** Rows already in the batch, not yet posted: importing them again would post them twice. */
  pending: readonly KnownTransaction[];
  onImport: (rows: ImportRow[]) => void;
}

/** Date range of the rows that read as dates, for the duplicate check against the ledger. */
function dateSpan(rows: readonly NormalizedRow[]): [string, string] | null {
  const dates = rows
    .map((r) => r.values.transaction_date)
    .filter(Boolean)
    .sort();
  return dates.length ? [dates[0], dates[dates.length - 1]] : null;
}

export function StatementImportDialog({ open, onOpenChange, portfolioId, accounts, pending, onImport }: Props) {
  const [file, setFile] = useState<{ name: string; size: number } | null>(null);
  const [parsed, setParsed] = useState<ParsedCsv>(EMPTY);
  const [mapping, setMapping] = useState<Mapping>({});
  const [choice, setChoice] = useState({ start: '1', end: '' });
  const [limit, setLimit] = useState(20);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<'parsing' | 'checking' | null>(null);
  const [posted, setPosted] = useState<KnownTransaction[]>([]);
  const [includeDuplicates, setIncludeDuplicates] = useState(false);

  const reset = () => {
    setFile(null);
    setParsed(EMPTY);
    setMapping({});
    setChoice({ start: '1', end: '' });
    setLimit(20);
    setError(null);
    setPosted([]);
    setIncludeDuplicates(false);
  };
  const close = () => {
    reset();
    onOpenChange(false);
  };

  const known = useMemo(() => new Set([...posted, ...pending].map(duplicateKey)), [posted, pending]);
  const range = effectiveRange(choice, parsed.rows.length);
  const rows = useMemo(
    () => normalizeRows(parsed, mapping, range, { accounts, known }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [parsed, mapping, range.start, range.end, range.valid, accounts, known],
  );
  const importable = rows.filter((r) => isImportable(r, includeDuplicates));
  const withIssues = rows.length - importable.length;

  const choose = async (chosen: File | undefined) => {
    if (!chosen) return;
    if (!chosen.name.toLowerCase().endsWith('.csv')) {
      setError('Please select a .csv file');
      return;
    }
    setError(null);
    setBusy('parsing');
    try {
      const next = parseCsv(await chosen.text());
      setFile({ name: chosen.name, size: chosen.size });
      setParsed(next);
      setMapping(initialMapping(next.headers));
      setChoice({ start: '1', end: String(next.rows.length) });
      setPosted([]);
    } catch (e) {
      setError(errorMessage(e, 'Failed to parse file'));
    } finally {
      setBusy(null);
    }
  };

  // Rows already posted are looked up once the dates of the selection are known.
  const span = dateSpan(rows);
  const spanKey = span ? span.join('|') : '';
  useEffect(() => {
    if (!spanKey || portfolioId === undefined) return;
    const [from, to] = spanKey.split('|');
    let current = true;
    setBusy('checking');
    knownTransactions(portfolioId, from, to)
      .then((found) => current && setPosted(found))
      .catch((e: unknown) => current && setError(errorMessage(e, 'Failed to check for transactions already imported')))
      .finally(() => current && setBusy(null));
    return () => {
      current = false;
      setBusy(null);
    };
  }, [spanKey, portfolioId]);

  const submit = () => {
    onImport(toImportRows(importable, accounts));
    close();
  };

  const preview = rows.slice(0, limit);
  const duplicates = rows.filter((r) => r.duplicate).length;

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (next ? onOpenChange(true) : close())}
      title="Import Transactions (CSV)"
      className="max-w-6xl"
    >
      <div className="space-y-4 text-sm">
        <div className="flex flex-wrap items-center gap-3">
          <label className="font-medium" htmlFor="statement-file">
            CSV file
          </label>
          <input id="statement-file" type="file" accept=".csv,text/csv" onChange={(e) => void choose(e.target.files?.[0])} />
          {busy === 'parsing' ? <span>Parsing...</span> : null}
        </div>
        <ErrorBanner message={error} />
        {file ? (
          <p data-testid="import-file">
            {file.name} · {(file.size / 1024).toFixed(1)} KB · Headers: {parsed.headers.length} · Rows: {parsed.rows.length}
          </p>
        ) : null}
        {parsed.headers.length > 0 ? (
          <>
            <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
              {TARGETS.map((target) => {
                const header = mapping[target.key];
                const letter = header ? columnLetter(parsed.headers.indexOf(header)) : '';
                return (
                  <label key={target.key} className="space-y-1">
                    <span className="font-medium">
                      {target.label} {letter ? <span className="text-muted-foreground">({letter})</span> : null}
                    </span>
                    <Select
                      value={header ?? ''}
                      onChange={(e) => setMapping((m) => ({ ...m, [target.key]: e.target.value || undefined }))}
                    >
                      <option value="">Select column</option>
                      {parsed.headers.map((h, i) => (
                        <option key={h} value={h}>
                          {columnLetter(i)}: {h}
                        </option>
                      ))}
                    </Select>
                  </label>
                );
              })}
            </div>
            <p className="text-muted-foreground">{parsed.headers.map((h, i) => `${columnLetter(i)} = ${h}`).join(' · ')}</p>
            <div className="flex flex-wrap items-end gap-3">
              <span className="font-medium">Row range</span>
              <label className="flex items-center gap-1">
                Start
                <Input
                  className="w-24"
                  inputMode="numeric"
                  value={choice.start}
                  onChange={(e) => setChoice((c) => ({ ...c, start: e.target.value }))}
                />
              </label>
              <label className="flex items-center gap-1">
                End
                <Input
                  className="w-24"
                  inputMode="numeric"
                  value={choice.end}
                  onChange={(e) => setChoice((c) => ({ ...c, end: e.target.value }))}
                />
              </label>
              <Button size="sm" variant="outline" onClick={() => setChoice({ start: '1', end: String(parsed.rows.length) })}>
                All
              </Button>
              <span>Totals: {parsed.rows.length} rows loaded</span>
              {range.valid ? null : <span className="text-destructive">Invalid range</span>}
            </div>
            <p data-testid="import-summary">{summaryLine(rows, range, parsed.rows.length, includeDuplicates)}</p>
            <div className="flex flex-wrap items-center gap-3">
              {busy === 'checking' ? <span>Checking for rows already imported…</span> : null}
              {duplicates > 0 ? (
                <label className="flex items-center gap-2">
                  <input type="checkbox" checked={includeDuplicates} onChange={(e) => setIncludeDuplicates(e.target.checked)} />
                  Import the {duplicates} rows already imported anyway
                </label>
              ) : null}
            </div>
            <PreviewTable rows={preview} total={rows.length} limit={limit} onLimit={setLimit} />
          </>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={close}>
            Cancel
          </Button>
          <Button disabled={importable.length === 0 || busy !== null} onClick={submit}>
            {withIssues > 0 && importable.length > 0 ? `Import ${importable.length} Valid` : 'Import'}
          </Button>
        </div>
        <div className="space-y-1 text-xs text-muted-foreground">
          {parsed.rows.length > 0 && importable.length === 0 ? (
            <p>No valid rows to import. Map required fields or adjust range.</p>
          ) : null}
          {withIssues > 0 && importable.length > 0 ? (
            <p>Some rows will be skipped due to issues. Only valid rows import.</p>
          ) : null}
          <p>
            CSV assumptions: UTF-8, first row headers, commas as delimiters, quotes allowed. Map only what you need; unmapped
            optional fields default empty.
          </p>
          <p>
            A bank&apos;s own export (title lines, Dr/Cr or money in and out columns, other encodings) reads best through{' '}
            <a className="underline" href="/bookkeeping/bank-accounts/import">
              Import bank statement
            </a>
            , which also skips lines already imported.
          </p>
        </div>
      </div>
    </Dialog>
  );
}

function PreviewTable({
  rows,
  total,
  limit,
  onLimit,
}: {
  rows: readonly NormalizedRow[];
  total: number;
  limit: number;
  onLimit: (n: number) => void;
}) {
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between">
        <p className="font-medium">
          Preview (showing first {Math.min(total, limit)} of {total} rows in selected range)
        </p>
        <Button size="sm" variant="ghost" onClick={() => onLimit(limit === 20 ? 100 : 20)}>
          {limit === 20 ? 'Show 100' : 'Show 20'}
        </Button>
      </div>
      <div className="max-h-80 overflow-auto">
        <table className="w-full text-xs">
          <thead>
            <tr className="border-b border-border text-left">
              <th className="px-2 py-1">Row#</th>
              {TARGETS.map((t) => (
                <th key={t.key} className="px-2 py-1">
                  {t.key}
                </th>
              ))}
              <th className="px-2 py-1">Issues</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => {
              const issues = [...row.issues, ...(row.duplicate ? ['already imported'] : [])];
              return (
                <tr key={row.rowNumber} data-testid="import-preview-row" className={issues.length ? 'bg-destructive/10' : ''}>
                  <td className="px-2 py-1">{row.rowNumber}</td>
                  {TARGETS.map((t) => {
                    const failed = t.key === 'transaction_date' && row.dateFailed;
                    const value = row.values[t.key];
                    return (
                      <td key={t.key} className={`px-2 py-1 ${failed ? 'font-semibold text-destructive' : ''}`}>
                        {failed
                          ? `${value} (raw: ${row.rawDate})`
                          : value || <span className="text-muted-foreground">empty</span>}
                      </td>
                    );
                  })}
                  <td className="px-2 py-1">{issues.join('; ')}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
