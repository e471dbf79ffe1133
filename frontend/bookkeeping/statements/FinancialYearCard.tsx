import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { isObject, type Json } from '@/core/lib/reply';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Dialog } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { todayLocal } from '@/core/lib/dates';
import { financialYearRange, periodCovering, type FinancialPeriod } from './statementRules';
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
  conflicts: { year?: number; period_name?: string; start_date?: string; end_date?: string; status?: string }[];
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

function readPeriods(reply: unknown): FinancialPeriod[] {
  const data = isObject(reply) && isObject(reply.data) ? reply.data : {};
  return Array.isArray(data.periods) ? (data.periods.filter(isObject) as FinancialPeriod[]) : [];
}

/**
 * The financial year today falls in, and the choice of a year's period to set up or update. A
 * year is "set" when any period covers today, whatever calendar year it is named after.
 */
export function FinancialYearCard({ portfolioId }: { portfolioId: number | string }) {
  const today = todayLocal();
  const [year, setYear] = useState(() => Number(today.slice(0, 4)));
  const [month, setMonth] = useState(1);
  const [availability, setAvailability] = useState<Availability | null>(null);
  const [current, setCurrent] = useState<FinancialPeriod | null | undefined>(undefined);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const [saving, setSaving] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [none, setNone] = useState(false);
  const [checks, setChecks] = useState(0);
  const range = financialYearRange(year, month);

  useEffect(() => {
    let live = true;
    statementsApi
      .listFinancialPeriods(portfolioId)
      .then((reply) => {
        if (!live) return;
        const periods = readPeriods(reply);
        const covering = periodCovering(periods, today);
        setCurrent(covering);
        setNone(periods.length === 0);
        // A business with no year at all is asked as the overview opens; one whose years miss
        // today is told so on the card.
        if (periods.length === 0) setDialog(true);
        // Start from the year today is in, so "Update FY" changes that year's own period.
        if (covering?.year && covering.start_date) {
          setYear(covering.year);
          setMonth(Number(covering.start_date.slice(5, 7)));
        }
      })
      .catch(() => live && setCurrent(null));
    return () => {
      live = false;
    };
  }, [portfolioId, today, checks]);

  useEffect(() => {
    let current = true;
    statementsApi
      .getFinancialPeriodAvailability(portfolioId, year)
      .then((reply) => {
        if (!current) return;
        const next = readAvailability(reply);
        setAvailability(next);
      })
      .catch(() => current && setAvailability(null));
    return () => {
      current = false;
    };
  }, [portfolioId, year, checks]);

  // A period of another year in the way is the one to update: saving it under the chosen year
  // would overlap it.
  const save = async (method: 'POST' | 'PATCH', target = year) => {
    setSaving(true);
    setMessage(null);
    try {
      const reply = await statementsApi.upsertFinancialPeriod(
        portfolioId,
        { year: target, period_name: String(target), start_date: range.start, end_date: range.end },
        method,
      );
      if (isObject(reply) && reply.success === true) {
        setMessage({ text: 'Financial period saved', failed: false });
        setDialog(false);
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
          {none ? <span className="rounded bg-muted px-2 py-0.5 text-xs font-normal">No FY set</span> : null}
        </CardTitle>
        <CardDescription>Check availability and set up the period for reporting.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <p className="text-sm" data-testid="current-fy">
          {current === undefined
            ? 'Checking the financial year…'
            : current
              ? `Current financial year: FY${current.year ?? ''} (${formatDate(current.start_date)} → ${formatDate(current.end_date)})`
              : `No financial year covers today (${formatDate(today)}).`}
        </p>
        {current === null ? (
          <Button size="sm" variant="outline" onClick={() => setDialog(true)}>
            Set up the financial year
          </Button>
        ) : null}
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
            <Button variant="outline" disabled={saving} onClick={() => void save('PATCH', conflict.year ?? year)}>
              {saving ? 'Saving…' : `Update FY${conflict.year ?? ''}`}
            </Button>
          ) : null}
        </div>
        {feedback}
      </CardContent>
      <Dialog open={dialog} onOpenChange={setDialog} title="Set up Financial Year">
        <div className="space-y-3">
          <p className="text-sm">No financial year covers today. Choose the year and start month, then continue.</p>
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
