// Sending a batch: rows go one after another, and only rows not yet posted are sent.
import { errorMessage, isSuccess } from '@/core/api';
import { readCreated } from '../api';
import { checkRow, rowBody, rowsToSubmit, type BatchRow } from './transactionRules';

export type BatchOutcome =
  | { kind: 'nothing' }
  | { kind: 'invalid'; rows: BatchRow[] }
  | { kind: 'sent'; rows: BatchRow[]; successes: number; sent: number };

/**
 * Checks the unposted rows, then sends them in table order through `create`, reporting each
 * row's new state through `onRow` as it lands. Posted rows are left exactly as they are.
 */
export async function submitBatch(
  rows: readonly BatchRow[],
  create: (body: ReturnType<typeof rowBody>) => Promise<unknown>,
  onRow: (row: BatchRow) => void,
): Promise<BatchOutcome> {
  const pending = rowsToSubmit(rows);
  if (pending.length === 0) return { kind: 'nothing' };
  const checked = rows.map((row) => (row.status === 'success' ? row : { ...row, error: checkRow(row) ?? undefined }));
  if (checked.some((row) => row.status !== 'success' && row.error)) return { kind: 'invalid', rows: checked };

  let current = rows.map((row) => (row.status === 'success' ? row : { ...row, status: 'pending' as const, error: undefined }));
  current.forEach(onRow);
  let successes = 0;
  for (const row of current.filter((r) => r.status === 'pending')) {
    let next: BatchRow;
    try {
      const reply = await create(rowBody(row));
      if (isSuccess(reply)) {
        const created = readCreated(reply);
        next = { ...row, status: 'success', created_transaction_id: created.id, created_posted_lines: created.lines };
        successes += 1;
      } else {
        next = { ...row, status: 'error', error: 'API failed' };
      }
    } catch (caught) {
      next = { ...row, status: 'error', error: errorMessage(caught, 'Error') };
    }
    current = current.map((r) => (r.id === next.id ? next : r));
    onRow(next);
  }
  return { kind: 'sent', rows: current, successes, sent: pending.length };
}

/** What the status column says about a row. */
export function rowStatusText(row: BatchRow): { text: string; hint?: string } {
  if (row.status === 'pending') return { text: 'Pending...' };
  if (row.status === 'error') return { text: 'Error', hint: row.error };
  if (row.status === 'success') {
    if (row.created_transaction_id === undefined) return { text: 'Success' };
    const lines = row.created_posted_lines;
    return {
      text: `Created (id: ${row.created_transaction_id}${typeof lines === 'number' ? `, lines: ${lines}` : ''})`,
      hint: `Lines posted: ${typeof lines === 'number' ? lines : '-'}`,
    };
  }
  return checkRow(row) ? { text: 'Draft' } : { text: 'Ready (allocated)', hint: 'Will be allocated' };
}
