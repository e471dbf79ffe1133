import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { errorMessage } from '@/core/api';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { formatDate } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { readList, workApi } from '../api';
import { timeApi, type TimeEntry } from '../timeApi';
import { EntryForm } from './EntryForm';
import TimeReportCard from './TimeReportCard';
import UnbilledTimeCard from './UnbilledTimeCard';
import { canChange, hoursText, shiftWeek } from './timesheetRules';

interface Member {
  id: number | string;
  name?: string;
  email?: string;
}

/** A member's week of booked time: add, edit and delete one's own entries; a manager locks the week. */
export default function TimesheetView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const { user } = useAuth();
  const [week, setWeek] = useState<string | undefined>(undefined);
  const [memberId, setMemberId] = useState<string>('');
  const [editing, setEditing] = useState<TimeEntry | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const shownMember = memberId || String(user?.id ?? '');

  const sheet = useEntity(
    portfolioId === undefined ? null : ['timesheet', portfolioId, week ?? 'now', shownMember],
    () => timeApi.getWeek(requireId(), week, shownMember || undefined),
    { errorMessage: 'Failed to load the timesheet' },
  );
  const tasks = useEntity(portfolioId === undefined ? null : ['tasks', portfolioId, 'timesheet'], () =>
    workApi.listTasks(requireId()),
  );
  const members = useEntity(portfolioId === undefined ? null : ['members', portfolioId, 'timesheet'], async () =>
    readList<Member>(await workApi.getPortfolioUsers(requireId()), 'users'),
  );
  const data = sheet.data;
  const own = shownMember === String(user?.id ?? '');
  const changed = () => invalidate(['timesheet', portfolioId ?? '']);

  const act = async (what: () => Promise<unknown>, done: string, failed: string) => {
    setProblem(null);
    try {
      await what();
      toast({ title: done, duration: 3000 });
      changed();
      invalidate(['time', portfolioId ?? '']);
      return true;
    } catch (error) {
      setProblem(`${failed}: ${errorMessage(error, 'please try again.')}`);
      return false;
    }
  };

  const columns: DataColumn<TimeEntry>[] = [
    { header: 'Date', cell: (e: TimeEntry) => formatDate(e.work_date), sortValue: (e: TimeEntry) => e.work_date, kind: 'date' },
    { header: 'Task', cell: (e: TimeEntry) => e.task_title, kind: 'text' },
    { header: 'Project', cell: (e: TimeEntry) => e.project_name || '—', kind: 'text' },
    { header: 'Hours', cell: (e: TimeEntry) => hoursText(e.seconds), kind: 'amount' },
    { header: 'Note', cell: (e: TimeEntry) => e.note || '—', kind: 'text' },
    {
      header: 'State',
      cell: (e: TimeEntry) => (e.billed ? <Badge>Billed</Badge> : e.locked ? <Badge>Locked</Badge> : 'Open'),
    },
    {
      header: 'Actions',
      cell: (e: TimeEntry) =>
        canChange(e, user?.id) ? (
          <div className="flex gap-2">
            <Button size="sm" variant="outline" onClick={() => setEditing(e)} aria-label={`Edit entry ${e.task_title}`}>
              Edit
            </Button>
            <Button
              size="sm"
              variant="outline"
              aria-label={`Delete entry ${e.task_title}`}
              onClick={() => {
                if (window.confirm('Delete this time entry?'))
                  void act(() => timeApi.deleteEntry(requireId(), e.id), 'Time entry deleted', 'Failed to delete');
              }}
            >
              Delete
            </Button>
          </div>
        ) : null,
    },
  ];

  return (
    <main className="space-y-6 p-6">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">Timesheets</h1>
          <p className="text-sm text-muted-foreground">
            {data ? `Week of ${formatDate(data.week_start)} to ${formatDate(data.week_end)}` : 'Loading week…'}
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Select
            aria-label="Member"
            value={shownMember}
            onChange={(e) => {
              setMemberId(e.target.value);
              setEditing(null);
            }}
          >
            {(members.data ?? []).map((m) => (
              <option key={String(m.id)} value={String(m.id)}>
                {m.name || m.email || `Member ${m.id}`}
              </option>
            ))}
            {members.data?.length ? null : <option value={shownMember}>Me</option>}
          </Select>
          <Button variant="outline" disabled={!data} onClick={() => data && setWeek(shiftWeek(data.week_start, -1))}>
            Previous week
          </Button>
          <Button variant="outline" onClick={() => setWeek(undefined)}>
            This week
          </Button>
          <Button variant="outline" disabled={!data} onClick={() => data && setWeek(shiftWeek(data.week_start, 1))}>
            Next week
          </Button>
          {data ? (
            <Button
              variant={data.locked ? 'secondary' : 'primary'}
              onClick={() =>
                void act(
                  () => timeApi.setWeekLocked(requireId(), data.user_id, data.week_start, !data.locked),
                  data.locked ? 'Timesheet unlocked' : 'Timesheet locked',
                  data.locked ? 'Failed to unlock the week' : 'Failed to lock the week',
                )
              }
            >
              {data.locked ? 'Unlock week' : 'Lock week'}
            </Button>
          ) : null}
        </div>
      </header>
      {problem ? <ErrorBanner message={problem} /> : null}
      {data?.locked ? <p role="status">This week is locked: its entries can no longer change.</p> : null}

      <Card>
        <CardHeader>
          <CardTitle>Entries ({data ? hoursText(data.total_seconds) : '0.00'} hours)</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <ul className="grid grid-cols-7 gap-2 text-center text-xs" aria-label="Hours per day">
            {(data?.days ?? []).map((d) => (
              <li key={d.date} className="rounded border p-2">
                <span className="block text-muted-foreground">{formatDate(d.date)}</span>
                <span className="font-mono">{hoursText(d.seconds)}</span>
              </li>
            ))}
          </ul>
          <DataTable
            label="Time entries of the week"
            columns={columns}
            rows={data?.entries ?? []}
            rowKey={(e) => e.id}
            loading={sheet.loading}
            error={sheet.error}
            empty="No time booked this week"
          />
          {own && data && !data.locked ? (
            <EntryForm
              key={editing ? `edit-${editing.id}` : `add-${data.week_start}`}
              tasks={tasks.data ?? []}
              entry={editing}
              defaultDate={data.week_start}
              onCancel={() => setEditing(null)}
              onSubmit={async (body) => {
                const ok = await act(
                  () =>
                    editing
                      ? timeApi.updateEntry(requireId(), editing.id, { ...body, version: editing.version })
                      : timeApi.addEntry(requireId(), body),
                  editing ? 'Time entry updated' : 'Time booked',
                  editing ? 'Failed to update the entry' : 'Failed to book time',
                );
                if (ok) setEditing(null);
                return ok;
              }}
            />
          ) : null}
        </CardContent>
      </Card>

      <UnbilledTimeCard />
      <TimeReportCard />
    </main>
  );
}
