// What the run views decide: the label, the status colour, the creation form's checks.
import type { PayrollRun } from '@/core/api/contract';
import { toLocalDateString } from '@/core/lib/dates';

export type { PayrollRun };

export const runLabel = (run: Pick<PayrollRun, 'id' | 'run_number'>) => String(run.run_number || run.id);

export type StatusTone = 'green' | 'yellow' | 'red' | 'neutral';

export function statusTone(status: unknown): StatusTone {
  const s = typeof status === 'string' ? status.toLowerCase() : '';
  if (s.includes('processed') || s === 'done' || s === 'completed') return 'green';
  if (s.includes('processing') || s === 'running') return 'yellow';
  if (s.includes('failed') || s.includes('error')) return 'red';
  return 'neutral';
}

/** A processed run (not itself a reversal) can be reversed; a corrected run may follow. */
export const canReverse = (run: Pick<PayrollRun, 'status' | 'run_type'>) =>
  run.status === 'processed' && run.run_type !== 'reversal';

/** "Monthly", "Weekly supplementary", "Reversal". */
export function runKind(run: Pick<PayrollRun, 'pay_frequency' | 'run_type'>): string {
  if (run.run_type === 'reversal') return 'Reversal';
  const frequency = run.pay_frequency.charAt(0).toUpperCase() + run.pay_frequency.slice(1);
  return run.run_type === 'supplementary' ? `${frequency} supplementary` : frequency;
}

/** Only a draft can be processed: the service refuses a second processing. */
export const canProcess = (run: Pick<PayrollRun, 'status'>) => run.status.toLowerCase() === 'draft';

/** The current month: its first day, and its last day as the period end and payment date. */
export function defaultDates(today = new Date()): { start: string; end: string; payment: string } {
  const first = new Date(today.getFullYear(), today.getMonth(), 1);
  const last = new Date(today.getFullYear(), today.getMonth() + 1, 0);
  return { start: toLocalDateString(first), end: toLocalDateString(last), payment: toLocalDateString(last) };
}

/**
 * The create body, or the message that stops it. The creator is the signed-in user as the
 * service knows it, so the body names none.
 */
export function createRunBody(form: {
  start: string;
  end: string;
  payment: string;
  notes: string;
  frequency?: string;
  runType?: string;
}): { ok: true; body: Record<string, unknown> } | { ok: false; message: string } {
  if (!form.start || !form.end || !form.payment) return { ok: false, message: 'All dates are required' };
  if (form.end < form.start) return { ok: false, message: 'Pay period end must be after start' };
  const body: Record<string, unknown> = {
    pay_period_start: form.start,
    pay_period_end: form.end,
    payment_date: form.payment,
  };
  if (form.notes.trim()) body.notes = form.notes.trim();
  if (form.frequency) body.pay_frequency = form.frequency;
  if (form.runType) body.run_type = form.runType;
  return { ok: true, body };
}
