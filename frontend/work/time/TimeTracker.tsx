import { useCallback, useEffect, useReducer, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { Minimize2, RotateCcw, Timer } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { timeApi, type ServiceTimer } from '../timeApi';
import { Button, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { notifyUser, playTone } from './timerEffects';
import {
  INITIAL_TIMER,
  alertDue,
  elapsedSeconds,
  formatElapsed,
  isRunning,
  timerKey,
  timerReducer,
  type TimerState,
} from './timerRules';

export interface TrackedTask {
  id: string | number;
  title: string;
}

/** Tells the tracker's other windows (same browser) that the shared timer changed. */
const syncKey = (portfolioId: unknown) => `vessra.tasks.timer-sync.${String(portfolioId ?? 'global')}`;

/**
 * A floating stopwatch and countdown that books time onto one of the board's tasks. The task,
 * the time counted and the run live on the service, one timer per member, so every window and
 * device shows the same one and a save books it once; position, mode, countdown and alarm are
 * this window's own.
 */
export default function TimeTracker({
  portfolioId,
  tasks,
  onSaved,
}: {
  portfolioId: string | number | undefined;
  tasks: TrackedTask[];
  onSaved: (taskId: number) => void;
}) {
  const key = timerKey(portfolioId);
  const [timer, dispatch] = useReducer(timerReducer, INITIAL_TIMER);
  const [loadedKey, setLoadedKey] = useState<string | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const [expanded, setExpanded] = useState(false);
  const [alert, setAlert] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const running = isRunning(timer);
  const elapsed = elapsedSeconds(timer, now);
  // Only a task of this portfolio's board can be timed or booked.
  const task = tasks.find((t) => String(t.id) === timer.selectedTaskId);

  const refresh = useCallback(async () => {
    if (portfolioId === undefined) return;
    try {
      const shared = await timeApi.getTimer(portfolioId);
      dispatch({ type: 'server', timer: shared, now: Date.now() });
      setNow(Date.now());
    } catch {
      // the board shows the service's state on its next load; the local view stays as it was
    }
  }, [portfolioId]);

  useEffect(() => {
    let stored: string | null = null;
    try {
      stored = localStorage.getItem(key);
    } catch {
      stored = null;
    }
    dispatch({ type: 'restore', stored });
    setLoadedKey(key);
    setNow(Date.now());
    void refresh();
  }, [key, refresh]);

  // Another window of this browser changed the timer, or this one comes back into view.
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === syncKey(portfolioId)) void refresh();
    };
    const onVisible = () => {
      if (document.visibilityState === 'visible') void refresh();
    };
    window.addEventListener('storage', onStorage);
    window.addEventListener('focus', onVisible);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      window.removeEventListener('storage', onStorage);
      window.removeEventListener('focus', onVisible);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [portfolioId, refresh]);

  useEffect(() => {
    if (loadedKey !== key) return; // the state still belongs to the previous key
    try {
      localStorage.setItem(key, JSON.stringify(timer satisfies TimerState));
    } catch {
      // storage full or blocked: the timer still works for this session
    }
  }, [timer, key, loadedKey]);

  useEffect(() => {
    if (!running) return;
    const id = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(id);
  }, [running]);

  useEffect(() => {
    if (alert) {
      const id = window.setTimeout(() => setAlert(null), 4000);
      return () => window.clearTimeout(id);
    }
    const due = alertDue(timer, Date.now());
    if (!due) return;
    setAlert(due);
    playTone();
    notifyUser(due);
  }, [alert, timer, now]);

  /** One change of the shared timer; a refusal (another window got there first) shows why and reloads. */
  const change = async (action: () => Promise<ServiceTimer>, failure: string): Promise<boolean> => {
    setBusy(true);
    try {
      const shared = await action();
      dispatch({ type: 'server', timer: shared, now: Date.now() });
      setNow(Date.now());
      announce(portfolioId);
      return true;
    } catch (error) {
      toast({ title: failure, description: errorMessage(error, failure), variant: 'destructive', duration: 4000 });
      void refresh();
      return false;
    } finally {
      setBusy(false);
    }
  };

  const start = () => {
    if (!task) toast({ title: 'Select a task to start tracking' });
    else if (portfolioId !== undefined && !running)
      void change(() => timeApi.setTimer(portfolioId, { task_id: Number(task.id), running: true }), 'Failed to start');
  };
  const pause = () => {
    if (portfolioId !== undefined) void change(() => timeApi.setTimer(portfolioId, { running: false }), 'Failed to pause');
  };
  const reset = () => {
    if (portfolioId !== undefined) void change(() => timeApi.resetTimer(portfolioId), 'Failed to reset');
  };
  const select = (taskId: string) => {
    dispatch({ type: 'select', taskId });
    if (portfolioId !== undefined && taskId)
      void change(() => timeApi.setTimer(portfolioId, { task_id: Number(taskId) }), 'Failed to choose the task');
  };
  const save = async () => {
    if (!task) {
      toast({ title: 'Select a task to save time against' });
      return;
    }
    if (elapsedSeconds(timer, Date.now()) <= 0) {
      toast({ title: 'Nothing to save yet' });
      return;
    }
    if (portfolioId === undefined) return;
    setBusy(true);
    toast({ title: 'Saving time...' });
    try {
      await timeApi.saveTimer(portfolioId);
      dispatch({ type: 'server', timer: null, now: Date.now() });
      announce(portfolioId);
      toast({ title: 'Time saved to task', duration: 3000 });
      onSaved(Number(task.id));
    } catch (error) {
      // The time stays on the timer (or was booked by another window): show the service's state.
      toast({
        title: 'Failed to save time',
        description: errorMessage(error, 'Failed to save time'),
        variant: 'destructive',
        duration: 4000,
      });
      void refresh();
    } finally {
      setBusy(false);
    }
  };

  const drag = useRef<{ x: number; y: number; right: number; bottom: number; moved: boolean } | null>(null);
  const pressStart = (event: ReactPointerEvent) => {
    drag.current = { x: event.clientX, y: event.clientY, right: timer.pos.right, bottom: timer.pos.bottom, moved: false };
    const move = (e: PointerEvent) => {
      const d = drag.current;
      if (!d) return;
      const dx = e.clientX - d.x;
      const dy = e.clientY - d.y;
      if (Math.abs(dx) + Math.abs(dy) > 3) d.moved = true;
      dispatch({
        type: 'move',
        pos: { right: Math.max(8, Math.round(d.right - dx)), bottom: Math.max(8, Math.round(d.bottom - dy)) },
      });
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const frame = alert ? 'border-destructive ring-2 ring-destructive' : 'border-border';
  const position = { right: timer.pos.right, bottom: timer.pos.bottom };

  if (!expanded)
    return (
      <button
        type="button"
        aria-label="Expand Time Tracker"
        className={`fixed z-30 flex items-center gap-2 rounded-full border bg-background px-4 py-3 font-mono text-sm shadow-lg ${frame}`}
        style={position}
        onPointerDown={pressStart}
        onClick={() => (drag.current?.moved ? undefined : setExpanded(true))}
      >
        <Timer className="h-4 w-4" aria-hidden="true" />
        {formatElapsed(elapsed)}
        {running ? <span aria-hidden="true" className="h-2 w-2 animate-pulse rounded-full bg-destructive" /> : null}
      </button>
    );

  return (
    <section
      aria-label="Time Tracker"
      className={`fixed z-30 w-[280px] space-y-3 rounded-lg border bg-background p-4 shadow-xl ${frame}`}
      style={position}
    >
      <div className="flex items-center justify-between">
        <h2 className="cursor-move select-none font-semibold" onPointerDown={pressStart}>
          Time Tracker
        </h2>
        <Button variant="ghost" size="icon" aria-label="Minimize" onClick={() => setExpanded(false)}>
          <Minimize2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
      <Select
        aria-label="Select task"
        value={task ? timer.selectedTaskId : ''}
        disabled={busy || running}
        onChange={(e) => select(e.target.value)}
      >
        <option value="">{tasks.length === 0 ? 'No tasks' : 'Select task'}</option>
        {tasks.map((t) => (
          <option key={String(t.id)} value={String(t.id)}>
            {t.title}
          </option>
        ))}
      </Select>
      <div className="flex items-center gap-2 text-sm">
        <Button
          size="sm"
          variant={timer.mode === 'stopwatch' ? 'primary' : 'outline'}
          onClick={() => dispatch({ type: 'mode', mode: 'stopwatch' })}
        >
          Stopwatch
        </Button>
        <Button
          size="sm"
          variant={timer.mode === 'countdown' ? 'primary' : 'outline'}
          onClick={() => dispatch({ type: 'mode', mode: 'countdown' })}
        >
          Countdown
        </Button>
      </div>
      <div className="flex items-center gap-2 text-sm">
        {timer.mode === 'countdown' ? (
          <Input
            aria-label="Countdown minutes"
            type="number"
            min={1}
            className="h-8 w-20"
            value={Math.max(1, Math.round(timer.countdownTotal / 60))}
            onChange={(e) => dispatch({ type: 'countdownMinutes', minutes: Number(e.target.value) })}
          />
        ) : (
          <Input
            aria-label="Alarm minutes"
            type="number"
            min={0}
            placeholder="Alarm min"
            className="h-8 w-24"
            value={timer.alarmAtSeconds === null ? '' : timer.alarmAtSeconds / 60}
            onChange={(e) => dispatch({ type: 'alarmMinutes', value: e.target.value })}
          />
        )}
        <span>min</span>
      </div>
      <p className="text-center font-mono text-3xl" aria-live="off" data-testid="tracker-elapsed">
        {formatElapsed(elapsed)}
      </p>
      {alert ? (
        <p role="status" className="text-center text-sm text-destructive">
          {alert}
        </p>
      ) : null}
      <div className="flex items-center justify-between gap-2">
        {running ? (
          <Button size="sm" variant="outline" disabled={busy} onClick={pause}>
            Pause
          </Button>
        ) : (
          <Button size="sm" disabled={busy} onClick={start}>
            Start
          </Button>
        )}
        <Button size="icon" variant="ghost" aria-label="Reset timer" disabled={busy} onClick={reset}>
          <RotateCcw className="h-4 w-4" aria-hidden="true" />
        </Button>
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => void save()}>
          Save
        </Button>
      </div>
    </section>
  );
}

function announce(portfolioId: unknown) {
  try {
    localStorage.setItem(syncKey(portfolioId), String(Date.now()));
  } catch {
    // other windows see the change when they come back into view
  }
}
