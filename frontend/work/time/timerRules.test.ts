import { describe, expect, it } from 'vitest';
import { INITIAL_TIMER, alertDue, elapsedSeconds, formatElapsed, timerKey, timerReducer, type TimerState } from './timerRules';

const at = (h: number, m = 0, s = 0) => Date.UTC(2025, 0, 1, h, m, s);

describe('formatElapsed', () => {
  it.each([
    [0, '00:00:00'],
    [-5, '00:00:00'],
    [59.9, '00:00:59'],
    [3725, '01:02:05'],
    [360000, '100:00:00'],
  ])('%s seconds read %s', (s, text) => {
    expect(formatElapsed(s)).toBe(text);
  });
});

describe('timer reducer', () => {
  const withTask: TimerState = { ...INITIAL_TIMER, selectedTaskId: '4' };

  it('does not start without a task', () => {
    expect(timerReducer(INITIAL_TIMER, { type: 'start', now: at(10) }).startedAt).toBeNull();
  });

  it('start, pause and reset move the elapsed time', () => {
    const running = timerReducer(withTask, { type: 'start', now: at(10) });
    expect(elapsedSeconds(running, at(10, 0, 42))).toBe(42);
    const paused = timerReducer(running, { type: 'pause', now: at(10, 1, 30) });
    expect(paused).toMatchObject({ startedAt: null, baseElapsed: 90 });
    const again = timerReducer(paused, { type: 'start', now: at(11) });
    expect(elapsedSeconds(again, at(11, 0, 10))).toBe(100);
    expect(timerReducer(again, { type: 'reset' })).toMatchObject({ startedAt: null, baseElapsed: 0, selectedTaskId: '4' });
  });

  it('a running timer restored after the program was closed keeps running', () => {
    const stored = JSON.stringify({ ...withTask, startedAt: at(10) });
    const restored = timerReducer(INITIAL_TIMER, { type: 'restore', stored });
    expect(formatElapsed(elapsedSeconds(restored, at(10, 30)))).toBe('00:30:00');
  });

  it('restoring another portfolio never carries a running timer or its task across', () => {
    const running = timerReducer(withTask, { type: 'start', now: at(10) });
    const moved = timerReducer({ ...running, pos: { right: 40, bottom: 50 } }, { type: 'restore', stored: null });
    expect(moved).toEqual({ ...INITIAL_TIMER, pos: { right: 40, bottom: 50 } });
  });

  it('restore takes only fields of the right type', () => {
    const stored = JSON.stringify({
      selectedTaskId: 7,
      baseElapsed: 30,
      startedAt: 0,
      mode: 'lap',
      countdownTotal: 600,
      pos: { right: 5 },
    });
    expect(timerReducer(INITIAL_TIMER, { type: 'restore', stored })).toEqual({
      ...INITIAL_TIMER,
      baseElapsed: 30,
      countdownTotal: 600,
    });
    expect(timerReducer(INITIAL_TIMER, { type: 'restore', stored: 'not json' })).toEqual(INITIAL_TIMER);
  });

  it.each([
    ['0', null],
    ['', null],
    ['abc', null],
    ['1.5', 90],
  ])('an alarm field of %j sets the alarm to %s seconds', (value, seconds) => {
    expect(timerReducer({ ...INITIAL_TIMER, alarmAtSeconds: 60 }, { type: 'alarmMinutes', value }).alarmAtSeconds).toBe(seconds);
  });

  it('keeps a timer per portfolio', () => {
    expect(timerKey(12)).toBe('vessra.tasks.timer.12');
    expect(timerKey(undefined)).toBe('vessra.tasks.timer.global');
  });
});

describe('alerts and booking', () => {
  it('a running countdown alerts once its length has passed; paused it does not', () => {
    const countdown: TimerState = {
      ...INITIAL_TIMER,
      selectedTaskId: '1',
      mode: 'countdown',
      countdownTotal: 60,
      startedAt: at(10),
    };
    expect(alertDue(countdown, at(10, 0, 59))).toBeNull();
    expect(alertDue(countdown, at(10, 1))).toBe('Countdown finished');
    expect(alertDue({ ...countdown, startedAt: null, baseElapsed: 60 }, at(10, 5))).toBeNull();
  });

  it('a stopwatch alarm holds also while stopped', () => {
    expect(alertDue({ ...INITIAL_TIMER, alarmAtSeconds: 60, baseElapsed: 61 }, at(10))).toBe('Timer reached');
  });

  it("takes the service's timer by its counted time, whatever this machine's clock says", () => {
    const now = at(10);
    const running = timerReducer(INITIAL_TIMER, {
      type: 'server',
      timer: { task_id: 7, base_seconds: 120, elapsed_seconds: 1920, running: true },
      now,
    });
    expect(running.selectedTaskId).toBe('7');
    expect(elapsedSeconds(running, now)).toBe(1920);
    expect(elapsedSeconds(running, now + 5000)).toBe(1925);
    const paused = timerReducer(running, {
      type: 'server',
      timer: { task_id: 7, base_seconds: 300, elapsed_seconds: 300, running: false },
      now,
    });
    expect(paused.startedAt).toBeNull();
    expect(elapsedSeconds(paused, now + 60_000)).toBe(300);
    // Saved or reset elsewhere: nothing left here either, the window's own settings kept.
    const moved = { ...paused, pos: { right: 40, bottom: 50 } };
    const cleared = timerReducer(moved, { type: 'server', timer: null, now });
    expect(elapsedSeconds(cleared, now)).toBe(0);
    expect(cleared.pos).toEqual({ right: 40, bottom: 50 });
  });
});
