import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { isObject, type Json } from '@/core/lib/reply';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Dialog } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { financialYearRange } from './statementRules';
import { statementsApi } from './statementsApi';

const MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

interface Availability {
  available?: boolean;
  requested?: { start_date?: string; end_date?: string };
  conflicts: { period_name?: string; start_date?: string; end_date?: string; status?: string }[];
}

function readAvailability(reply: unknown): Availability {
  const r = isObject(reply) ? reply : {};
  const o: Json = isObject(r.message) && 'requested' in r.message ? r.message : isObject(r.data) ? r.data : {};
  return {
    available: typeof o.available === 'boolean' ? o.available : undefined,
    requested: isObject(o.requested) ? (o.requested as Availability['requested']) : undefined,
    conflicts: Array.isArray(o.conflicts) ? o.conflicts.filter(isObject) : [],
  };
}

function YearChoices({
  year,
  month,
  onYear,
  onMonth,
}: {
  year: number;
  month: number;
  onYear: (y: number) => void;
  onMonth: (m: number) => void;
}) {
  const now = new Date().getFullYear();
  return (
    <div className="grid grid-cols-2 gap-3">
      <label className="space-y-1 text-sm">
        <span className="font-medium">Year</span>
        <Select value={year} onChange={(e) => onYear(Number(e.target.value))}>
          {Array.from({ length: 11 }, (_, i) => now - 5 + i).map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </Select>
      </label>
      <label className="space-y-1 text-sm">
        <span className="font-medium">Start month</span>
        <Select value={month} onChange={(e) => onMonth(Math.min(12, Math.max(1, Number(e.target.value))))}>
          {MONTHS.map((name, i) => (
            <option key={name} value={i + 1}>
              {name}
            </option>
          ))}
        </Select>
      </label>
    </div>
  );
}

/** Checks whether the chosen financial year has its period and sets it up or updates it. */
export function FinancialYearCard({ portfolioId }: { portfolioId: number | string }) {
  const [year, setYear] = useState(() => new Date().getFullYear());
  const [month, setMonth] = useState(1);
  const [availability, setAvailability] = useState<Availability | null>(null);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const [saving, setSaving] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [checks, setChecks] = useState(0);
  const range = financialYearRange(year, month);

  useEffect(() => {
    let current = true;
    statementsApi
      .getFinancialPeriodAvailability(portfolioId, year)
      .then((reply) => {
        if (!current) return;
        const next = readAvailability(reply);
        setAvailability(next);
        setDialog(next.available === true);
      })
      .catch(() => current && setAvailability(null));
    return () => {
      current = false;
    };
  }, [portfolioId, year, checks]);

  const save = async (method: 'POST' | 'PATCH') => {
    setSaving(true);
    setMessage(null);
    try {
      const reply = await statementsApi.upsertFinancialPeriod(
        portfolioId,
        { year, period_name: String(year), start_date: range.start, end_date: range.end },
        method,
      );
      if (isObject(reply) && reply.success === true) {
        setMessage({ text: 'Financial period saved', failed: false });
        setChecks((n) => n + 1);
      } else {
        setMessage({ text: errorMessage(reply, 'Failed to save financial period'), failed: true });
      }
    } catch (e) {
      setMessage({ text: errorMessage(e, 'Failed to save financial period'), failed: true });
    } finally {
      setSaving(false);
    }
  };

  const conflict = availability?.conflicts[0];
  const rangeText = (
    <>
      {formatDate(range.start)} → {formatDate(range.end)}
    </>
  );
  const feedback = message ? (
    <p
      role={message.failed ? 'alert' : 'status'}
      className={`text-sm ${message.failed ? 'text-destructive' : 'text-green-700 dark:text-green-400'}`}
    >
      {message.text}
    </p>
  ) : null;

  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex items-center gap-3">
          Financial Year
          {availability?.available ? <span className="rounded bg-muted px-2 py-0.5 text-xs font-normal">No FY set</span> : null}
        </CardTitle>
        <CardDescription>Check availability and set up the period for reporting.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <YearChoices year={year} month={month} onYear={setYear} onMonth={setMonth} />
        <p className="text-sm">Selected FY range: {rangeText}</p>
        {availability?.requested ? (
          <p className="text-sm text-muted-foreground">
            Requested period from server: {availability.requested.start_date} → {availability.requested.end_date}
          </p>
        ) : null}
        {conflict ? (
          <p className="text-sm">
            Conflicting period exists: {conflict.period_name} ({conflict.start_date} → {conflict.end_date}) — status{' '}
            {conflict.status}. You can update it.
          </p>
        ) : null}
        <div className="flex gap-2">
          <Button disabled={saving} onClick={() => void save('POST')}>
            {saving ? 'Saving…' : 'Set up FY'}
          </Button>
          {conflict ? (
            <Button variant="outline" disabled={saving} onClick={() => void save('PATCH')}>
              {saving ? 'Saving…' : 'Update FY'}
            </Button>
          ) : null}
        </div>
        {feedback}
      </CardContent>
      <Dialog open={dialog} onOpenChange={setDialog} title="Set up Financial Year">
        <div className="space-y-3">
          <p className="text-sm">No financial year is set for this portfolio. Choose the year and start month, then continue.</p>
          <YearChoices year={year} month={month} onYear={setYear} onMonth={setMonth} />
          <p className="text-sm">Will create period: {rangeText}</p>
          {feedback}
          <div className="flex justify-end">
            <Button disabled={saving} onClick={() => void save('POST')}>
              {saving ? 'Saving…' : 'Set up FY'}
            </Button>
          </div>
        </div>
      </Dialog>
    </Card>
  );
}
