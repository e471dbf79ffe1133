// The time tracker's state: what it keeps per portfolio, the changes the widget makes, and the
// elapsed-time text.
import { isObject } from '@/core/lib/reply';

export type TimerMode = 'stopwatch' | 'countdown';

export interface TimerState {
  selectedTaskId: string;
  baseElapsed: number;
  startedAt: number | null;
  pos: { right: number; bottom: number };
  mode: TimerMode;
  countdownTotal: number;
  alarmAtSeconds: number | null;
}

export const INITIAL_TIMER: TimerState = {
  selectedTaskId: '',
  baseElapsed: 0,
  startedAt: null,
  pos: { right: 24, bottom: 24 },
  mode: 'stopwatch',
  countdownTotal: 1500,
  alarmAtSeconds: null,
};

export const timerKey = (portfolioId: unknown) =>
  `vessra.tasks.timer.${portfolioId === undefined || portfolioId === null || portfolioId === '' ? 'global' : String(portfolioId)}`;

export const isRunning = (s: TimerState) => s.startedAt !== null && s.startedAt > 0;

export function elapsedSeconds(s: TimerState, now: number): number {
  return isRunning(s) ? s.baseElapsed + Math.max(0, Math.floor((now - (s.startedAt as number)) / 1000)) : s.baseElapsed;
}

export function formatElapsed(seconds: number): string {
  const s = Math.floor(Math.max(0, Number.isFinite(seconds) ? seconds : 0));
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(s / 3600))}:${pad(Math.floor((s % 3600) / 60))}:${pad(s % 60)}`;
}

/** The service's timer as the tracker needs it: the task, the counted base and the run. */
export interface ServerTimerView {
  task_id: number | null;
  base_seconds: number;
  elapsed_seconds: number;
  running: boolean;
}

export type TimerAction =
  | { type: 'restore'; stored: string | null }
  | { type: 'server'; timer: ServerTimerView | null; now: number }
  | { type: 'select'; taskId: string }
  | { type: 'start'; now: number }
  | { type: 'pause'; now: number }
  | { type: 'reset' }
  | { type: 'mode'; mode: TimerMode }
  | { type: 'countdownMinutes'; minutes: number }
  | { type: 'alarmMinutes'; value: string }
  | { type: 'move'; pos: { right: number; bottom: number } };

const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;

/**
 * The saved timer of a portfolio. Each portfolio starts from a stopped, empty timer, so a timer
 * running for one business never carries on against another business's task; only the widget's
 * position goes along.
 */
function restore(current: TimerState, stored: string | null): TimerState {
  const next: TimerState = { ...INITIAL_TIMER, pos: current.pos };
  let parsed: unknown;
  try {
    parsed = stored ? JSON.parse(stored) : null;
  } catch {
    return next;
  }
  if (!isObject(parsed)) return next;
  if (typeof parsed.selectedTaskId === 'string') next.selectedTaskId = parsed.selectedTaskId;
  if (isCount(parsed.baseElapsed)) next.baseElapsed = Math.floor(parsed.baseElapsed);
  if (typeof parsed.startedAt === 'number' && parsed.startedAt > 0) next.startedAt = parsed.startedAt;
  if (parsed.mode === 'stopwatch' || parsed.mode === 'countdown') next.mode = parsed.mode;
  if (isCount(parsed.countdownTotal) && parsed.countdownTotal >= 1) next.countdownTotal = Math.floor(parsed.countdownTotal);
  if (parsed.alarmAtSeconds === null || (isCount(parsed.alarmAtSeconds) && parsed.alarmAtSeconds > 0))
    next.alarmAtSeconds = parsed.alarmAtSeconds as number | null;
  const pos = parsed.pos;
  if (isObject(pos) && typeof pos.right === 'number' && typeof pos.bottom === 'number')
    next.pos = { right: pos.right, bottom: pos.bottom };
  return next;
}

/**
 * The task, base and run of the service's timer, which every window and device shares. The run
 * is placed by the elapsed time the service counted, not its clock, so a machine whose clock is
 * off still shows the right time.
 */
function fromServer(state: TimerState, timer: ServerTimerView | null, now: number): TimerState {
  if (!timer) return { ...state, selectedTaskId: '', baseElapsed: 0, startedAt: null };
  const runSeconds = Math.max(0, timer.elapsed_seconds - timer.base_seconds);
  return {
    ...state,
    selectedTaskId: timer.task_id === null ? '' : String(timer.task_id),
    baseElapsed: timer.base_seconds,
    startedAt: timer.running ? now - runSeconds * 1000 : null,
  };
}

export function timerReducer(state: TimerState, action: TimerAction): TimerState {
  switch (action.type) {
    case 'restore':
      return restore(state, action.stored);
    case 'server':
      return fromServer(state, action.timer, action.now);
    case 'select':
      return { ...state, selectedTaskId: action.taskId };
    case 'start':
      return isRunning(state) || !state.selectedTaskId ? state : { ...state, startedAt: action.now };
    case 'pause':
      return isRunning(state) ? { ...state, baseElapsed: elapsedSeconds(state, action.now), startedAt: null } : state;
    case 'reset':
      return { ...state, baseElapsed: 0, startedAt: null };
    case 'mode':
      return { ...state, mode: action.mode };
    case 'countdownMinutes':
      return { ...state, countdownTotal: Math.max(1, Number.isFinite(action.minutes) ? Math.round(action.minutes) : 1) * 60 };
    case 'alarmMinutes': {
      const v = Number(action.value);
      return { ...state, alarmAtSeconds: action.value.trim() && Number.isFinite(v) && v > 0 ? Math.round(v * 60) : null };
    }
    case 'move':
      return { ...state, pos: action.pos };
  }
}

/** The alert the display should raise now, if any. */
export function alertDue(state: TimerState, now: number): string | null {
  const elapsed = elapsedSeconds(state, now);
  if (state.mode === 'countdown') return isRunning(state) && state.countdownTotal - elapsed <= 0 ? 'Countdown finished' : null;
  return state.alarmAtSeconds !== null && elapsed >= state.alarmAtSeconds ? 'Timer reached' : null;
}
