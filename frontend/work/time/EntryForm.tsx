import { useState } from 'react';
import { Button, Field, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import type { EntryBody, TimeEntry } from '../timeApi';
import { hoursText, readHours } from './timesheetRules';

/** Adds an entry to the week, or edits the one given. */
export function EntryForm({
  tasks,
  entry,
  defaultDate,
  onSubmit,
  onCancel,
}: {
  tasks: Array<{ id: number; title: string }>;
  entry: TimeEntry | null;
  defaultDate: string;
  onSubmit: (body: EntryBody) => Promise<boolean>;
  onCancel: () => void;
}) {
  const [taskId, setTaskId] = useState(entry ? String(entry.task_id) : '');
  const [date, setDate] = useState(entry ? entry.work_date : defaultDate);
  const [hours, setHours] = useState(entry ? hoursText(entry.seconds) : '');
  const [note, setNote] = useState(entry?.note ?? '');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    const typed = readHours(hours);
    if (!taskId) return setProblem('Choose the task the time was spent on.');
    if (!typed) return setProblem('Enter the hours as a number above 0 and at most 24, such as 1.5.');
    setProblem(null);
    setBusy(true);
    const ok = await onSubmit({ task_id: Number(taskId), work_date: date, hours: typed, note: note.trim() });
    setBusy(false);
    if (ok && !entry) {
      setHours('');
      setNote('');
    }
  };

  return (
    <form
      aria-label={entry ? 'Edit time entry' : 'Book time'}
      className="grid items-end gap-3 sm:grid-cols-5"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <Field label="Task" htmlFor="entry-task">
        <Select id="entry-task" value={taskId} onChange={(e) => setTaskId(e.target.value)}>
          <option value="">Select task</option>
          {tasks.map((t) => (
            <option key={t.id} value={String(t.id)}>
              {t.title}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Date" htmlFor="entry-date">
        <Input id="entry-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </Field>
      <Field label="Hours" htmlFor="entry-hours">
        <Input id="entry-hours" inputMode="decimal" placeholder="1.5" value={hours} onChange={(e) => setHours(e.target.value)} />
      </Field>
      <Field label="Note" htmlFor="entry-note">
        <Input id="entry-note" value={note} onChange={(e) => setNote(e.target.value)} />
      </Field>
      <div className="flex gap-2">
        <Button type="submit" disabled={busy}>
          {entry ? 'Save entry' : 'Add entry'}
        </Button>
        {entry ? (
          <Button type="button" variant="outline" onClick={onCancel}>
            Cancel
          </Button>
        ) : null}
      </div>
      {problem ? (
        <p role="alert" className="text-sm text-destructive sm:col-span-5">
          {problem}
        </p>
      ) : null}
    </form>
  );
}
